#!/usr/bin/env bash
# Throughput and peak memory of `citeforge check` (report to /dev/null) and
# `citeforge check --fix` on the large benchmark bibliography (built by
# bench/make_big_bib.sh).
source "$(dirname "$0")/lib.sh"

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
for mode in report fix structure; do print_throughput "check ($mode)" "$mode.csv"; done
"$bin" check big.bib | tail -2 | head -1 || true
cp "$big" fixed.bib
print_peak_memory "check big.bib" check big.bib
print_peak_memory "check --fix fixed.bib" check --fix fixed.bib
