#!/usr/bin/env bash
# Instructions executed by `citeforge check` (report, and --fix) and by
# `citeforge format --check` on the first ~5 MB of the benchmark bibliography,
# counted by callgrind. Unlike wall time, the counts do not move with the load
# of a shared machine, so a change of a few per cent shows up reliably; the
# throughput benchmarks remain the measure of the targets. Needs valgrind.
#
# Usage: bench/instructions.sh [slice-bytes]   (default 5000000)
source "$(dirname "$0")/lib.sh"

if ! command -v valgrind >/dev/null; then
  echo "valgrind is not installed" >&2
  exit 1
fi
slice_bytes=${1:-5000000}

# The slice ends before the last entry that starts inside the first
# `slice_bytes` bytes, so that it parses like the whole file.
head -c "$slice_bytes" big.bib > head.bib
cut=$(grep -b -n '^@' head.bib | tail -1 | cut -d: -f2)
head -c "$cut" big.bib > slice.bib
echo "slice: $(stat -c %s slice.bib) bytes"

# Prints the instructions of `citeforge ARGS...` in total and per input byte.
count_instructions() {
  local label=$1 total
  shift
  valgrind --tool=callgrind --callgrind-out-file=callgrind.out "$bin" "$@" \
    >/dev/null 2>callgrind.log || true
  total=$(grep -o 'Collected : [0-9]*' callgrind.log | grep -o '[0-9]*$')
  awk -v total="$total" -v size="$(stat -c %s slice.bib)" -v label="$label" 'BEGIN {
    printf "%s: %.1f M instructions, %.1f per byte\n", label, total / 1e6, total / size }'
}

count_instructions "check (report)" check slice.bib
cp slice.bib fixed.bib
count_instructions "check (fix)" check --fix fixed.bib
count_instructions "format (check)" format --check slice.bib
