#!/usr/bin/env bash
# Builds a large bibliography for the parser benchmark by concatenating copies
# of the UTF-8 corpus files until the output reaches the target size. Each copy
# gets its own key suffix "-c{n}", so the keys stay unique per copy as in a
# real bibliography.
#
# Usage: bench/make_big_bib.sh [output] [target-bytes]
#   output        default /tmp/citeforge-bench/big.bib
#   target-bytes  default 50000000 (about 50 MB)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
corpus="$here/../tests/corpus"
out="${1:-/tmp/citeforge-bench/big.bib}"
target="${2:-50000000}"

# Corpus files that are UTF-8 but do not parse, with the reason.
excluded=(
  # A value opened with "\{" (a literal brace in TeX, an opening brace to
  # BibTeX) never closes, so the file ends inside it.
  retorquere__zotero-better-bibtex__import-873-paren-entries.bib
)

inputs=()
for file in "$corpus"/*.bib; do
  name="$(basename "$file")"
  skip=0
  for bad in "${excluded[@]}"; do [[ "$name" == "$bad" ]] && skip=1; done
  ((skip)) && continue
  iconv -f UTF-8 -t UTF-8 "$file" >/dev/null 2>&1 || continue  # not UTF-8
  inputs+=("$file")
done
if ((${#inputs[@]} == 0)); then
  echo "no usable corpus files in $corpus" >&2
  exit 1
fi

mkdir -p "$(dirname "$out")"
tmp="$out.tmp.$$"
trap 'rm -f "$tmp"' EXIT
: >"$tmp"

# Renames the key after "@type{" or "@type(" on each line; @string, @comment
# and @preamble have no key and are left alone.
rename_keys() {
  local n="$1"
  perl -pe 's/(\@\s*(?!(?i:string|comment|preamble)\b)[^\s"#%'"'"'(),={}\@]+\s*[({]\s*)([^\s,{}()]+)(?=\s*[,})])/$1$2-c'"$n"'/g'
}

copy=0
while (($(stat -c %s "$tmp") < target)); do
  copy=$((copy + 1))
  for file in "${inputs[@]}"; do
    rename_keys "$copy" <"$file" >>"$tmp"
    printf '\n' >>"$tmp"
    (($(stat -c %s "$tmp") >= target)) && break
  done
done

mv "$tmp" "$out"
trap - EXIT
echo "wrote $out: $(stat -c %s "$out") bytes, $copy copies of ${#inputs[@]} files"
