#!/usr/bin/env bash
# Throughput and peak memory of `citeforge convert` from the large benchmark
# bibliography (built by bench/make_big_bib.sh) to CSL-JSON and to RIS, and,
# when pandoc is installed, pandoc's time and memory for the same .bib to
# CSL-JSON conversion as a point of comparison.
source "$(dirname "$0")/lib.sh"

for ext in json ris; do
  hyperfine --warmup 1 --runs 10 --export-csv "$ext.csv" "$bin convert big.bib out.$ext" >/dev/null
  # On a shared machine the wall time includes waiting for a processor; the
  # processor time (user + system) is given beside it.
  awk -F, -v size="$size" -v ext="$ext" 'NR == 2 {
    printf "convert to .%s: %.1f ms, %.0f MB/s (processor time %.1f ms, %.0f MB/s)\n",
      ext, $2 * 1000, size / $2 / 1e6, ($5 + $6) * 1000, size / ($5 + $6) / 1e6 }' "$ext.csv"
  print_peak_memory "convert to .$ext" convert big.bib "out.$ext"
  echo "output .$ext: $(($(stat -c %s "out.$ext") / 1000000)) MB"
done

# pandoc is far slower, so each program runs once here, with /usr/bin/time.
# pandoc rejects one corpus file's @string syntax and so the whole benchmark
# file; it is then compared on a file of the same size made of the corpus
# files it reads, on which citeforge is timed as well.
once() {  # label, command...: wall time, throughput and peak memory of one run
  local label=$1 secs peak_kb
  shift
  /usr/bin/time -f "%e %M" -o run.time "$@" >/dev/null 2>&1 || return 1
  read -r secs peak_kb < run.time
  awk -v s="$secs" -v kb="$peak_kb" -v size="$(stat -c %s "$input")" -v l="$label" 'BEGIN {
    printf "%s: %.1f s, %.1f MB/s, peak memory %.0f MB = %.2f x file size\n",
      l, s, size / s / 1e6, kb / 1024, kb * 1024 / size }'
}
if command -v pandoc >/dev/null; then
  version=$(pandoc --version | head -1)
  input=big.bib
  if ! once "$version, .bib to CSL-JSON" pandoc -f bibtex -t csljson big.bib -o pandoc.json; then
    corpus="$root/tests/corpus"
    readable=()
    for file in "$corpus"/*.bib; do
      iconv -f UTF-8 -t UTF-8 "$file" >/dev/null 2>&1 || continue
      pandoc -f bibtex -t csljson "$file" -o /dev/null 2>/dev/null && readable+=("$file")
    done
    while [ "$(stat -c %s pandoc.bib 2>/dev/null || echo 0)" -lt "$size" ]; do
      cat "${readable[@]}" >> pandoc.bib
    done
    input=pandoc.bib
    echo "pandoc rejects big.bib; on pandoc.bib ($(($(stat -c %s pandoc.bib) / 1000000)) MB," \
      "${#readable[@]} corpus files repeated):"
    once "$version, .bib to CSL-JSON" pandoc -f bibtex -t csljson pandoc.bib -o pandoc.json \
      || echo "pandoc failed on pandoc.bib too"
    once "citeforge, .bib to CSL-JSON" "$bin" convert pandoc.bib out.json
  fi
else
  echo "pandoc not installed: no comparison"
fi
