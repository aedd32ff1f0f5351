#!/usr/bin/env bash
# The HTTPS front as an outside scanner sees it (testssl.sh, Debian's): its protocols,
# cipher suites and their order, forward secrecy, the known TLS attacks and the reply's
# headers. Any finding above "LOW" fails. The certificate itself is the operator's, and a
# test's own is self-signed, so its checks are not run here.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-build-test}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
command -v testssl >/dev/null || { echo "55-tls-scan: testssl.sh is not installed (tools/packages/test.list)" >&2; exit 1; }
work=$(mktemp -d)
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -days 2 -keyout "$work/key.pem" \
  -out "$work/cert.pem" >/dev/null 2>&1
for _ in 1 2 3 4 5; do
  port=$((20000 + RANDOM % 20000))
  ASAN_OPTIONS=detect_leaks=0 "$build/server/fizzmarrow-server" --listen "127.0.0.1:$port" \
    --db "sqlite://$work/service.db" --cert "$work/cert.pem" --key "$work/key.pem" >"$work/server.log" 2>&1 &
  server_pid=$!
  up=""
  for _ in $(seq 50); do
    if curl -fsk -o /dev/null "https://127.0.0.1:$port/generate_204"; then up=1; break; fi
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$up" ] && break
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=""
done
[ -n "$server_pid" ] || { echo "55-tls-scan: the service did not start" >&2; tail -n 5 "$work/server.log" >&2; exit 1; }
# -p protocols, -s cipher groups, -f forward secrecy, -P the server's order, -U the
# known attacks, -h the HTTP headers.
testssl --quiet --color 0 --warnings off --fast -p -s -f -P -U -h --jsonfile "$work/scan.json" \
  "127.0.0.1:$port" >"$work/scan.txt" 2>&1 || true
[ -s "$work/scan.json" ] || { echo "55-tls-scan: testssl.sh wrote no findings" >&2; tail -n 20 "$work/scan.txt" >&2; exit 1; }
python3 - "$work/scan.json" <<'PY'
import json, sys
findings = json.load(open(sys.argv[1]))
worse = [f for f in findings if f.get("severity") in ("MEDIUM", "HIGH", "CRITICAL")]
for f in worse:
    print(f"55-tls-scan: {f['severity']} {f['id']}: {f['finding']}", file=sys.stderr)
if worse:
    sys.exit(1)
print(f"55-tls-scan: {len(findings)} findings, none above LOW")
PY
