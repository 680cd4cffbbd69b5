#!/usr/bin/env bash
# Many files and standard input:
#  - `format --check` over a folder of 1,000 real files (the UTF-8 corpus
#    files that parse, repeated, in ten subfolders) against `format --check`
#    on the same bytes in one file, in MB/s; the folder should reach at least
#    80% of the single file's speed;
#  - `format -` on a 100 KB text from standard input, start-up included
#    (target: under 10 ms). hyperfine runs it through a shell with a
#    redirection and subtracts the shell's own start-up.
#
# Usage: bench/paths.sh   (CITEFORGE=path/to/citeforge to time another build)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bin=${CITEFORGE:-$PWD/build/citeforge}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

inputs=()
for file in tests/corpus/*.bib; do
  iconv -f UTF-8 -t UTF-8 "$file" >/dev/null 2>&1 || continue
  # Status 1 also means "would change"; an error is told by its message.
  errors=$("$bin" format --check "$file" 2>&1 >/dev/null || true)
  [[ -z "$errors" ]] && inputs+=("$file")
done

mkdir -p "$work/folder"
for i in $(seq 0 999); do
  dir="$work/folder/$((i / 100))"
  mkdir -p "$dir"
  file=${inputs[$((i % ${#inputs[@]}))]}
  cp "$file" "$dir/$i-$(basename "$file")"
done
cat "$work"/folder/*/*.bib >"$work/single.bib"
# Both canonical first: --check is measured on the no-change case users run in CI.
"$bin" format "$work/folder"
"$bin" format "$work/single.bib"
folder_size=$(cat "$work"/folder/*/*.bib | wc -c)
single_size=$(stat -c %s "$work/single.bib")
echo "folder: 1000 files, $((folder_size / 1000)) kB; single file: $((single_size / 1000)) kB"

hyperfine --warmup 2 --runs 15 --export-csv "$work/folder.csv" \
  "$bin format --check $work/folder" >/dev/null
hyperfine --warmup 2 --runs 15 --export-csv "$work/single.csv" \
  "$bin format --check $work/single.bib" >/dev/null
folder_s=$(awk -F, 'NR == 2 { print $2 }' "$work/folder.csv")
single_s=$(awk -F, 'NR == 2 { print $2 }' "$work/single.csv")
awk -v fs="$folder_size" -v ft="$folder_s" -v ss="$single_size" -v st="$single_s" 'BEGIN {
  f = fs / ft / 1e6; s = ss / st / 1e6
  printf "format --check folder: %.1f ms, %.0f MB/s\n", ft * 1000, f
  printf "format --check single: %.1f ms, %.0f MB/s\n", st * 1000, s
  printf "folder / single: %.0f%% (bar: at least 80%%)\n", 100 * f / s }'

# About 100 KB of whole entries: lines up to 100,000 bytes, then on to the
# next line that starts an entry.
awk '{ if (total >= 100000 && /^@/) exit; total += length($0) + 1; print }' \
  "$work/single.bib" >"$work/piece.bib"
echo "standard input: $(stat -c %s "$work/piece.bib") bytes"
# `--version` alongside: the start-up every run pays, to read the figure
# against on a busy machine.
hyperfine --warmup 5 --runs 100 --export-csv "$work/stdin.csv" \
  "$bin format - <$work/piece.bib" "$bin --version" >/dev/null 2>&1
awk -F, 'NR > 1 { printf "%s: mean %.2f ms, median %.2f ms, min %.2f ms\n", \
  (NR == 2 ? "format - (100 KB, target: under 10 ms)" : "--version"), $2 * 1000, $4 * 1000, \
  $7 * 1000 }' "$work/stdin.csv"
