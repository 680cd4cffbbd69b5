#!/usr/bin/env bash
# Start-up time of citeforge: `--version` and `--help` do no work beyond
# parsing the command line, so their wall time is the fixed cost every
# invocation pays (dynamic linking, static initialisers, parser set-up).
# The target is well under 5 ms each. `true` runs alongside as the
# machine's floor for starting any process, to read the figures against.
#
# Usage: bench/startup.sh [path/to/citeforge] [runs]
set -euo pipefail

binary="${1:-$(dirname "$0")/../build/citeforge}"
runs="${2:-200}"

if ! command -v hyperfine >/dev/null; then
  echo "hyperfine is not installed" >&2
  exit 1
fi
if [[ ! -x "$binary" ]]; then
  echo "no citeforge binary at $binary (build first or pass its path)" >&2
  exit 1
fi

export_file="$(mktemp)"
trap 'rm -f "$export_file"' EXIT

# -N runs the command without a shell in between, so the shell's own start-up
# is not counted.
hyperfine -N --warmup 20 --runs "$runs" --export-json "$export_file" \
  "$(command -v true)" "$binary --version" "$binary --help" >&2

python3 - "$export_file" <<'PY'
import json, sys
for result in json.load(open(sys.argv[1]))["results"]:
    print(f"{result['command']}: mean {result['mean'] * 1000:.2f} ms "
          f"(± {result['stddev'] * 1000:.2f} ms, min {result['min'] * 1000:.2f} ms)")
PY
