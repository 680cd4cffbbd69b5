#!/usr/bin/env bash
# Throughput and peak memory of `citeforge format --check` and `citeforge format`
# on the large benchmark bibliography (built by bench/make_big_bib.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${CITEFORGE:-$PWD/build/citeforge}
big=${BIG_BIB:-/tmp/citeforge-bench/big.bib}
[ -f "$big" ] || bench/make_big_bib.sh "$big"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$big" "$work/big.bib"
cd "$work"
size=$(stat -c %s big.bib)
echo "file: $big ($((size / 1000000)) MB)"

# The first format leaves the file canonical; --check is then measured on it
# (the no-change case users run in CI) and format rewrites it each time.
"$bin" format big.bib
hyperfine --warmup 1 --runs 10 --export-csv check.csv "$bin format --check big.bib" >/dev/null
hyperfine --warmup 1 --runs 10 --export-csv write.csv "$bin format big.bib" >/dev/null
for mode in check write; do
  awk -F, -v size="$size" -v mode="$mode" 'NR == 2 {
    printf "format (%s): %.1f ms, %.0f MB/s\n", mode, $2 * 1000, size / $2 / 1e6 }' "$mode.csv"
done
for args in "format --check big.bib" "format big.bib"; do
  peak_kb=$( { /usr/bin/time -f %M "$bin" $args; } 2>&1 >/dev/null | tail -1 )
  awk -v kb="$peak_kb" -v size="$size" -v args="$args" 'BEGIN {
    printf "peak memory (%s): %.0f MB = %.2f x file size\n", args, kb / 1024, kb * 1024 / size }'
done
