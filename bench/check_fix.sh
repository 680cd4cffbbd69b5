#!/usr/bin/env bash
# `check --fix` on the large benchmark bibliography against a single pass of
# the same command: fixing goes on in passes until nothing more can be fixed,
# and should take at most twice the time of one pass. One pass is measured as
# `check --fix` on a copy that is already fixed (its first pass finds nothing
# to change, and the file is still written), and, for scale, as `check`
# reporting on the same file. Also prints the peak memory of a full fix.
# OLD_CITEFORGE, when set, names a binary whose `check --fix` to compare too
# (such as one built from a commit that made a single pass).
source "$(dirname "$0")/lib.sh"

cp big.bib settled.bib
"$bin" check --fix settled.bib >/dev/null || true
commands=(
  --prepare "cp big.bib work.bib" "$bin check --fix work.bib"
  --prepare "cp settled.bib work.bib" "$bin check --fix work.bib"
  --prepare "true" "$bin check big.bib"
)
if [ -n "${OLD_CITEFORGE:-}" ]; then
  commands+=(--prepare "cp big.bib work.bib" "$OLD_CITEFORGE check --fix work.bib")
fi
hyperfine --warmup 2 --runs 15 -i --export-csv fix.csv "${commands[@]}" >/dev/null
awk -F, -v size="$size" 'NR > 1 {
    mean[NR - 1] = $2
    label[NR - 1] = $1
  }
  END {
    names[1] = "check --fix (to a fixed point)"
    names[2] = "check --fix (one pass: nothing to fix)"
    names[3] = "check (report)"
    names[4] = "check --fix of OLD_CITEFORGE"
    for (i = 1; i in mean; i++) printf "%s: %.1f ms, %.0f MB/s\n", names[i], mean[i] * 1000, size / mean[i] / 1e6
    printf "ratio to one pass: %.2f (bar: 2.00)\n", mean[1] / mean[2]
    printf "ratio to check: %.2f\n", mean[1] / mean[3]
    if (4 in mean) printf "ratio to OLD_CITEFORGE: %.2f\n", mean[1] / mean[4]
  }' fix.csv
cp big.bib work.bib
print_peak_memory "check --fix work.bib" check --fix work.bib
