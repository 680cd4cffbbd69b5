#!/usr/bin/env bash
# Wall time of the network pass of `citeforge check --online`: 200 entries
# whose URLs answer after 200 ms, from a small local server on 127.0.0.1.
# Each entry needs one request (a HEAD), so with 8 entries in flight the ideal
# is 200 x 1 x 200 ms / 8 = 5 s; the run must stay within 1.2 times that.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bin=${CITEFORGE:-$PWD/build/citeforge}
entries=200
delay_ms=200
in_flight=8
work=$(mktemp -d)
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Answers every HEAD and GET with 200 after the delay, one thread per
# connection; it stops by itself after ten minutes at the latest.
cat > "$work/server.py" <<'PY'
import http.server, sys, threading, time
delay = float(sys.argv[1]) / 1000
class Slow(http.server.BaseHTTPRequestHandler):
    def answer(self, body):
        time.sleep(delay)
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", "2")
        self.end_headers()
        if body:
            self.wfile.write(b"ok")
    def do_HEAD(self):
        self.answer(False)
    def do_GET(self):
        self.answer(True)
    def log_message(self, *args):
        pass
class Server(http.server.ThreadingHTTPServer):
    request_queue_size = 64
server = Server(("127.0.0.1", 0), Slow)
print(server.server_address[1], flush=True)
threading.Timer(600, server.shutdown).start()
server.serve_forever()
PY
python3 "$work/server.py" "$delay_ms" > "$work/port" &
server_pid=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
port=$(cat "$work/port")

for i in $(seq "$entries"); do
  printf '@misc{e%d,\n  title = {Entry %d},\n  url = {http://127.0.0.1:%s/e%d},\n}\n\n' \
    "$i" "$i" "$port" "$i"
done > "$work/refs.bib"

cd "$work"
start=$(date +%s.%N)
"$bin" check --online refs.bib > report.txt || true
end=$(date +%s.%N)
tail -1 report.txt

awk -v start="$start" -v end="$end" -v n="$entries" -v d="$delay_ms" -v k="$in_flight" 'BEGIN {
  took = end - start; ideal = n * 1 * d / 1000 / k
  printf "check --online, %d entries, %d ms per answer: %.2f s, ideal %.2f s, %.3f x ideal\n",
         n, d, took, ideal, took / ideal
  exit (took <= 1.2 * ideal) ? 0 : 1 }'
