#!/usr/bin/env bash
# Runs every fuzz target in build-asan/ for a bounded time, splitting the given
# number of seconds between them. Any crash, leak, timeout or sanitizer report
# fails the run. The seed is fixed and the corpus starts from fuzz/seeds, so a
# run is repeatable; set CITEFORGE_FUZZ_SEED=0 to explore with a random seed.
set -euo pipefail
cd "$(dirname "$0")/.."
total=${1:-60}
targets=()
for f in build-asan/*_fuzz; do [ -f "$f" ] && [ -x "$f" ] && targets+=("$f"); done
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets built" >&2; exit 1; }
per=$(( total / ${#targets[@]} ))
[ "$per" -lt 5 ] && per=5
for target in "${targets[@]}"; do
  name=$(basename "$target")
  work="build-asan/corpus-$name"
  rm -rf "$work"
  mkdir -p "$work"
  echo "--- $name for ${per}s"
  "$target" -seed="${CITEFORGE_FUZZ_SEED:-1}" -runs=150000 -max_total_time="$per" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix=build-asan/ "$work" fuzz/seeds 2>&1 | tail -n 12
done
