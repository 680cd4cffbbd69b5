#!/usr/bin/env bash
# Runs every fuzz target in build-asan/ for a bounded time, splitting the given
# number of seconds between them. Any crash, leak, timeout or sanitizer report
# fails the run. The seed is fixed and each target starts from its seeds, so a
# run is repeatable; set CITEFORGE_FUZZ_SEED=0 to explore with a random seed.
#
# Seeds: fuzz/seeds/<kind>/ in the repository (small hand-made inputs and the
# inputs of past findings), the test fixtures, chunks of the .bib corpus cut at
# run time, and the recorded service answers, read where they are
# (CITEFORGE_FIXTURES, by default ../shared/fixtures beside the repository;
# left out when absent). A finding's input goes to fuzz/seeds/<kind>/ as
# regression-*, beside a test of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
total=${1:-60}
fixtures=${CITEFORGE_FIXTURES:-../shared/fixtures}
targets=()
for f in build-asan/*_fuzz; do [ -f "$f" ] && [ -x "$f" ] && targets+=("$f"); done
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets built" >&2; exit 1; }
per=$(( total / ${#targets[@]} ))
[ "$per" -lt 5 ] && per=5

# The first two pieces of about 4 kB of whole entries of each corpus file:
# whole files, or all of their pieces, would take a short run's time just to
# be read in.
bib_chunks=build-asan/seeds-bib-corpus
rm -rf "$bib_chunks"
mkdir -p "$bib_chunks"
for file in tests/corpus/*.bib; do
  awk -v out="$bib_chunks/$(basename "$file" .bib)" '
    /^[ \t]*@/ && size > 4000 { n++; size = 0 }
    n < 2 { print > (out "-" n ".bib"); size += length($0) + 1 }' n=0 "$file"
done

# The seed directories of a target, those that exist.
seeds_of() {
  local dirs
  case "$1" in
    bib_parser_fuzz | format_fuzz | check_fix_fuzz) dirs="fuzz/seeds/bib $bib_chunks" ;;
    ris_fuzz) dirs="fuzz/seeds/ris tests/fixtures/ris tests/fixtures/doi-to" ;;
    csl_json_fuzz) dirs="fuzz/seeds/csl-json tests/fixtures/csl tests/fixtures/doi-csl-json" ;;
    config_fuzz) dirs="fuzz/seeds/config" ;;
    crossref_answer_fuzz) dirs="fuzz/seeds/crossref $fixtures/crossref" ;;
    dblp_answer_fuzz) dirs="fuzz/seeds/dblp $fixtures/dblp" ;;
    openalex_answer_fuzz) dirs="fuzz/seeds/openalex $fixtures/openalex" ;;
    pubmed_search_fuzz | pubmed_summary_fuzz) dirs="fuzz/seeds/pubmed $fixtures/pubmed" ;;
    doi_answer_fuzz) dirs="fuzz/seeds/doi $fixtures/doi-csl-json tests/fixtures/doi-csl-json" ;;
    *) dirs="" ;;
  esac
  for d in $dirs; do [ -d "$d" ] && echo "$d"; done
  return 0
}

for target in "${targets[@]}"; do
  name=$(basename "$target")
  work="build-asan/corpus-$name"
  rm -rf "$work"
  mkdir -p "$work"
  mapfile -t seeds < <(seeds_of "$name")
  echo "--- $name for ${per}s"
  "$target" -seed="${CITEFORGE_FUZZ_SEED:-1}" -runs="${CITEFORGE_FUZZ_RUNS:-150000}" \
    -max_total_time="$per" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix=build-asan/ "$work" "${seeds[@]}" 2>&1 | tail -n 12
done
