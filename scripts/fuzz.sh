#!/usr/bin/env bash
# Runs every fuzz target in build-fuzz/ for a bounded time, splitting the given
# number of seconds between them. Any crash, leak, timeout or sanitizer report
# fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
total=${1:-60}
targets=(build-fuzz/*_fuzz)
[ -e "${targets[0]}" ] || { echo "no fuzz targets built" >&2; exit 1; }
per=$(( total / ${#targets[@]} ))
[ "$per" -lt 5 ] && per=5
for target in "${targets[@]}"; do
  name=$(basename "$target")
  work="build-fuzz/corpus-$name"
  mkdir -p "$work"
  echo "--- $name for ${per}s"
  "$target" -max_total_time="$per" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix=build-fuzz/ "$work" fuzz/seeds 2>&1 | tail -n 12
done
