#!/usr/bin/env bash
# The HTTPS front as an outside scanner sees it (testssl.sh, Debian's): its protocols,
# cipher suites and their order, forward secrecy, the known TLS attacks and the reply's
# headers. Any finding above "LOW" fails. The certificate itself is the operator's, and a
# test's own is self-signed, so its checks are not run here.
set -euo pipefail
command -v testssl >/dev/null || { echo "55-tls-scan: testssl.sh is not installed (tools/packages/test.list)" >&2; exit 1; }
# shellcheck source=tools/test.d/lib/loopback-service.sh
source "$(dirname "$0")/lib/loopback-service.sh"
openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -days 2 -keyout "$work/key.pem" \
  -out "$work/cert.pem" >/dev/null 2>&1
scheme=https start_service --cert "$work/cert.pem" --key "$work/key.pem"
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
