#!/usr/bin/env bash
# `check --fix` on the large benchmark bibliography against a single pass of
# the same command: fixing goes on in passes until nothing more can be fixed,
# and should take at most twice the time of one pass. One pass is measured as
# `check --fix` on a copy that is already fixed (its first pass finds nothing
# to change, and the file is still written), and, for scale, as `check`
# reporting on the same file. Also prints the peak memory of a full fix.
# OLD_CITEFORGE, when set, names a binary whose `check --fix` to compare too
# (such as one built from a commit that made a single pass). ROUNDS sets the
# number of rounds (default 15).
#
# The commands take turns, one run each per round, and the medians are
# compared: on a machine shared with other work the load changes from one
# minute to the next, and measuring each command in a block of its own would
# give one of them the quiet minutes.
source "$(dirname "$0")/lib.sh"

rounds=${ROUNDS:-15}
cp big.bib settled.bib
"$bin" check --fix settled.bib >/dev/null || true

labels=("check --fix (to a fixed point)" "check --fix (one pass: nothing to fix)" "check (report)")
prepares=("cp big.bib work.bib" "cp settled.bib work.bib" "true")
commands=("$bin check --fix work.bib" "$bin check --fix work.bib" "$bin check big.bib")
if [ -n "${OLD_CITEFORGE:-}" ]; then
  labels+=("check --fix of OLD_CITEFORGE")
  prepares+=("cp big.bib work.bib")
  commands+=("$OLD_CITEFORGE check --fix work.bib")
fi

# Milliseconds of one run of command i (its preparation not counted).
time_run() {
  local i=$1 start end
  eval "${prepares[$i]}"
  start=$(date +%s%N)
  eval "${commands[$i]}" >/dev/null 2>&1 || true
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}

for i in "${!commands[@]}"; do time_run "$i" >/dev/null; done  # warm-up
: >times.txt
for _ in $(seq "$rounds"); do
  for i in "${!commands[@]}"; do echo "$i $(time_run "$i")" >>times.txt; done
done

# Median per command, in microseconds.
medians=()
for i in "${!commands[@]}"; do
  medians+=("$(awk -v i="$i" '$1 == i { print $2 }' times.txt | sort -n |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')")
done
for i in "${!commands[@]}"; do
  awk -v us="${medians[$i]}" -v size="$size" -v label="${labels[$i]}" \
    'BEGIN { printf "%s: median %.1f ms, %.0f MB/s\n", label, us / 1000, size / us }'
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "ratio to one pass: $(ratio "${medians[0]}" "${medians[1]}") (bar: 2.00)"
echo "ratio to check: $(ratio "${medians[0]}" "${medians[2]}")"
if [ -n "${OLD_CITEFORGE:-}" ]; then
  echo "ratio to OLD_CITEFORGE: $(ratio "${medians[0]}" "${medians[3]}")"
fi
cp big.bib work.bib
print_peak_memory "check --fix work.bib" check --fix work.bib
