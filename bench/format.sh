#!/usr/bin/env bash
# Throughput and peak memory of `citeforge format --check` and `citeforge format`
# on the large benchmark bibliography (built by bench/make_big_bib.sh).
source "$(dirname "$0")/lib.sh"

# The first format leaves the file canonical; --check is then measured on it
# (the no-change case users run in CI) and format rewrites it each time.
"$bin" format big.bib
hyperfine --warmup 1 --runs 10 --export-csv check.csv "$bin format --check big.bib" >/dev/null
hyperfine --warmup 1 --runs 10 --export-csv write.csv "$bin format big.bib" >/dev/null
for mode in check write; do print_throughput "format ($mode)" "$mode.csv"; done
print_peak_memory "format --check big.bib" format --check big.bib
print_peak_memory "format big.bib" format big.bib
