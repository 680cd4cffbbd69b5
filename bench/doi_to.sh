#!/usr/bin/env bash
# `doi-to bibtex DOI` answered from a warm cache: the wall time of a lookup
# that needs no network (target: under 15 ms), first with a cache of 10
# entries, then with 100,000, where a hit must cost the same. Any attempt to
# reach the network would fail: the proxy variables point at a closed port.
#
# Usage: bench/doi_to.sh [path/to/citeforge] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
binary="${1:-$PWD/build/citeforge}"
runs="${2:-100}"
command -v hyperfine >/dev/null || { echo "hyperfine is not installed" >&2; exit 1; }
[[ -x "$binary" ]] || { echo "no citeforge binary at $binary" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
doi=10.1126/science.169.3946.635
answer=tests/fixtures/doi-csl-json/crossref-2026-journal-article-10.1126_science.169.3946.635.json

# A cache key is the BLAKE3 digest of the request's key text; a few lines of
# C over the reference sources that the build also uses compute it.
blake3_dir=$(ls -d /usr/share/cargo/registry/blake3-*/c | sort | tail -1)
cat >"$work/b3.c" <<'C'
#include <stdio.h>
#include "blake3.h"
int main(void) {
  blake3_hasher h; blake3_hasher_init(&h);
  unsigned char buf[4096], out[BLAKE3_OUT_LEN]; size_t n;
  while ((n = fread(buf, 1, sizeof buf, stdin)) > 0) blake3_hasher_update(&h, buf, n);
  blake3_hasher_finalize(&h, out, BLAKE3_OUT_LEN);
  for (int i = 0; i < BLAKE3_OUT_LEN; i++) printf("%02x", out[i]);
  return 0;
}
C
cc -O2 -DBLAKE3_NO_SSE2 -DBLAKE3_NO_SSE41 -DBLAKE3_NO_AVX2 -DBLAKE3_NO_AVX512 -I"$blake3_dir" \
  "$work/b3.c" "$blake3_dir/blake3.c" "$blake3_dir/blake3_dispatch.c" \
  "$blake3_dir/blake3_portable.c" -o "$work/b3"

cache="$work/xdg/citeforge"
key=$(printf 'https://doi.org/%s\napplication/vnd.citationstyles.csl+json\n' "$doi" | "$work/b3")
python3 - "$cache" "$key" "$answer" <<'PY'
import json, os, random, sys, time
cache, key, answer = sys.argv[1:4]
def put(k, value):
    os.makedirs(os.path.join(cache, k[:2]), exist_ok=True)
    with open(os.path.join(cache, k[:2], k), "w") as f:
        f.write(value)
put(key, json.dumps([{"Success": open(answer).read()}, int(time.time())], separators=(",", ":")))
for _ in range(9):
    put("%064x" % random.getrandbits(256), '["NotFound",1700000000]')
PY

export XDG_CACHE_HOME="$work/xdg" https_proxy=http://127.0.0.1:9 http_proxy=http://127.0.0.1:9
"$binary" doi-to bibtex "$doi" >/dev/null || { echo "the warm-cache lookup failed" >&2; exit 1; }

measure() {
  hyperfine -N --warmup 10 --runs "$runs" --export-json "$work/$1.json" \
    "$binary doi-to bibtex $doi" >/dev/null
  python3 - "$work/$1.json" "$1" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"][0]
print(f"doi-to bibtex, warm cache of {sys.argv[2]} entries: mean {r['mean'] * 1000:.2f} ms "
      f"(± {r['stddev'] * 1000:.2f} ms, min {r['min'] * 1000:.2f} ms)")
PY
}
measure 10

python3 - "$cache" <<'PY'
import os, random, sys
cache = sys.argv[1]
for _ in range(100000 - 10):
    k = "%064x" % random.getrandbits(256)
    os.makedirs(os.path.join(cache, k[:2]), exist_ok=True)
    with open(os.path.join(cache, k[:2], k), "w") as f:
        f.write('["NotFound",1700000000]')
PY
measure 100000
