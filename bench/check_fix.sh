#!/usr/bin/env bash
# `check --fix` on the large benchmark bibliography against a single pass of
# the same command: fixing goes on in passes until nothing more can be fixed,
# and should take at most twice the time of one pass. One pass is measured as
# `check --fix` on a copy that is already fixed (its first pass finds nothing
# to change). Also prints the passes' effect: the summary line of each run.
source "$(dirname "$0")/lib.sh"

cp big.bib settled.bib
"$bin" check --fix settled.bib || true
"$bin" check --fix settled.bib || true
hyperfine --warmup 1 --runs 10 -i --export-csv fix.csv \
  --prepare "cp big.bib work.bib" "$bin check --fix work.bib >/dev/null" >/dev/null
hyperfine --warmup 1 --runs 10 -i --export-csv one-pass.csv \
  --prepare "cp settled.bib work.bib" "$bin check --fix work.bib >/dev/null" >/dev/null
print_throughput "check --fix (to a fixed point)" fix.csv
print_throughput "check --fix (one pass, nothing to fix)" one-pass.csv
paste -d, fix.csv one-pass.csv | awk -F, 'NR == 2 {
  n = NF / 2; printf "ratio: %.2f (bar: 2.00)\n", $2 / $(n + 2) }'
cp big.bib work.bib
print_peak_memory "check --fix work.bib" check --fix work.bib
