#!/usr/bin/env bash
# Throughput and peak memory of `citeforge check` (report to /dev/null) and
# `citeforge check --fix` on the large benchmark bibliography (built by
# bench/make_big_bib.sh).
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

# check exits 1 when it finds something, which is the normal case here.
# --fix rewrites the file, so each run starts from a fresh copy.
hyperfine --warmup 1 --runs 10 -i --export-csv report.csv \
  "$bin check big.bib >/dev/null" >/dev/null
hyperfine --warmup 1 --runs 10 -i --export-csv fix.csv \
  --prepare "cp '$big' fixed.bib" "$bin check --fix fixed.bib >/dev/null" >/dev/null
# The structure and value rules alone: the character, title-protection, name
# and venue rules ignored through a citeforge.toml next to the file.
mkdir structure
cp "$big" structure/big.bib
cat > structure/citeforge.toml <<'TOML'
[lint]
ignore = ["BIB04", "BIB09", "BIB10", "BIB12", "BIB15", "BIB17", "BIB23", "BIB24", "BIB26",
          "BIB27", "BIB34", "BIB35", "BIB39"]
TOML
(cd structure && hyperfine --warmup 1 --runs 10 -i --export-csv ../structure.csv \
  "$bin check big.bib >/dev/null" >/dev/null)
for mode in report fix structure; do
  awk -F, -v size="$size" -v mode="$mode" 'NR == 2 {
    printf "check (%s): %.1f ms, %.0f MB/s\n", mode, $2 * 1000, size / $2 / 1e6 }' "$mode.csv"
done
"$bin" check big.bib | tail -2 | head -1 || true
cp "$big" fixed.bib
for args in "check big.bib" "check --fix fixed.bib"; do
  peak_kb=$( { /usr/bin/time -f %M "$bin" $args >/dev/null || true; } 2>&1 | tail -1 )
  awk -v kb="$peak_kb" -v size="$size" -v args="$args" 'BEGIN {
    printf "peak memory (%s): %.0f MB = %.2f x file size\n", args, kb / 1024, kb * 1024 / size }'
done
