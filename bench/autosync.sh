#!/usr/bin/env bash
# `autosync --check` over 3,000 entries whose answers are all in the cache
# and fresh: the second run of the day. It must make no request and handle at
# least 2,000 entries per second. Any attempt to reach the network would fail:
# the proxy variables point at a closed port, and a failed lookup would show
# as "no match found".
#
# Usage: bench/autosync.sh [path/to/citeforge] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
binary="$(realpath "${1:-$PWD/build/citeforge}")"
runs="${2:-10}"
entries=3000
command -v hyperfine >/dev/null || { echo "hyperfine is not installed" >&2; exit 1; }
[[ -x "$binary" ]] || { echo "no citeforge binary at $binary" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
answer=tests/fixtures/doi-csl-json/crossref-2026-journal-article-10.1126_science.169.3946.635.json

# A cache key is the BLAKE3 digest of the request's key text, computed with
# the reference sources the build also uses; one process hashes every line.
blake3_dir=$(ls -d /usr/share/cargo/registry/blake3-*/c | sort | tail -1)
cat >"$work/b3.c" <<'C'
#include <stdio.h>
#include <string.h>
#include "blake3.h"
// Each input line is a DOI; prints the key of its resolver request.
int main(void) {
  char doi[512];
  while (fgets(doi, sizeof doi, stdin)) {
    doi[strcspn(doi, "\n")] = 0;
    char text[1024];
    int n = snprintf(text, sizeof text,
                     "https://doi.org/%s\napplication/vnd.citationstyles.csl+json\n", doi);
    blake3_hasher h; blake3_hasher_init(&h); blake3_hasher_update(&h, text, (size_t)n);
    unsigned char out[BLAKE3_OUT_LEN]; blake3_hasher_finalize(&h, out, BLAKE3_OUT_LEN);
    for (int i = 0; i < BLAKE3_OUT_LEN; i++) printf("%02x", out[i]);
    printf("\n");
  }
  return 0;
}
C
cc -O2 -DBLAKE3_NO_SSE2 -DBLAKE3_NO_SSE41 -DBLAKE3_NO_AVX2 -DBLAKE3_NO_AVX512 -I"$blake3_dir" \
  "$work/b3.c" "$blake3_dir/blake3.c" "$blake3_dir/blake3_dispatch.c" \
  "$blake3_dir/blake3_portable.c" -o "$work/b3"

# The bibliography, its DOIs, and a cache answering each DOI.
seq 1 "$entries" | awk '{ printf "10.1126/bench.%d\n", $1 }' >"$work/dois"
awk '{ printf "@article{k%d,\n  title = {Entry %d},\n  doi = {%s},\n}\n\n", NR, NR, $1 }' \
  "$work/dois" >"$work/refs.bib"
printf '[sync]\nsources = ["Doi"]\n' >"$work/citeforge.toml"
"$work/b3" <"$work/dois" >"$work/keys"
python3 - "$work/xdg/citeforge" "$work/keys" "$answer" <<'PY'
import json, os, sys, time
cache, keys, answer = sys.argv[1:4]
value = json.dumps([{"Success": open(answer).read()}, int(time.time())], separators=(",", ":"))
for key in open(keys).read().split():
    os.makedirs(os.path.join(cache, key[:2]), exist_ok=True)
    with open(os.path.join(cache, key[:2], key), "w") as f:
        f.write(value)
PY

export XDG_CACHE_HOME="$work/xdg" https_proxy=http://127.0.0.1:9 http_proxy=http://127.0.0.1:9
cd "$work"
updates=$("$binary" autosync --check --quiet refs.bib | grep -c ': would update (via ' || true)
[[ "$updates" == "$entries" ]] || {
  echo "expected $entries entries answered from the cache, got $updates" >&2
  exit 1
}

hyperfine -N -i --warmup 1 --runs "$runs" --export-json "$work/run.json" \
  "$binary autosync --check --quiet refs.bib" >/dev/null
python3 - "$work/run.json" "$entries" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"][0]
n = int(sys.argv[2])
print(f"autosync --check, {n} entries from a warm cache: mean {r['mean'] * 1000:.1f} ms "
      f"(± {r['stddev'] * 1000:.1f} ms), {n / r['mean']:.0f} entries/s")
PY
