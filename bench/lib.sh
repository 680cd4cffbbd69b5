# Set-up shared by the throughput benchmarks; sourced, not run. Works in a
# temporary directory holding a copy of the large benchmark bibliography
# (built by bench/make_big_bib.sh on first use) as big.bib, and sets:
#   root  the repository,  bin  the citeforge binary (CITEFORGE overrides),
#   big   the benchmark file (BIG_BIB overrides),  size  its size in bytes.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD
bin=${CITEFORGE:-$PWD/build/citeforge}
big=${BIG_BIB:-/tmp/citeforge-bench/big.bib}
[ -f "$big" ] || bench/make_big_bib.sh "$big"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$big" "$work/big.bib"
cd "$work"
size=$(stat -c %s big.bib)
echo "file: $big ($((size / 1000000)) MB)"

# Prints the throughput of the first command in a hyperfine CSV export.
print_throughput() {
  local label=$1 csv=$2
  awk -F, -v size="$size" -v label="$label" 'NR == 2 {
    printf "%s: %.1f ms, %.0f MB/s\n", label, $2 * 1000, size / $2 / 1e6 }' "$csv"
}

# Runs `citeforge ARGS...` once and prints its peak memory against the file size.
print_peak_memory() {
  local label=$1 peak_kb
  shift
  peak_kb=$( { /usr/bin/time -f %M "$bin" "$@" >/dev/null || true; } 2>&1 | tail -1 )
  awk -v kb="$peak_kb" -v size="$size" -v label="$label" 'BEGIN {
    printf "peak memory (%s): %.0f MB = %.2f x file size\n", label, kb / 1024, kb * 1024 / size }'
}
