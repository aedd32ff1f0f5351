#!/usr/bin/env bash
# The leaderboard benchmark again on PostgreSQL: a throw-away cluster on a free loopback
# port in a temporary folder (as the postgres user when run as root), removed after.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-build-release}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
bin="$build/bench/bench_LeaderboardBench"
[ -x "$bin" ] || { echo "no $bin" >&2; exit 1; }
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[ -n "$pgbin" ] || { echo "PostgreSQL is needed (./run bench installs it)" >&2; exit 1; }

work=$(mktemp -d)
chmod 755 "$work"
as_pg() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
[ "$(id -u)" -eq 0 ] && chown postgres "$work"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cleanup() { as_pg "$pgbin/pg_ctl" -D "$work/data" -m immediate -w stop >/dev/null 2>&1 || true; rm -rf "$work"; }
trap cleanup EXIT
as_pg "$pgbin/initdb" -D "$work/data" -U fz --auth=trust --no-sync -E UTF8 --locale=C.UTF-8 >/dev/null
as_pg "$pgbin/pg_ctl" -D "$work/data" -w -t 60 -l "$work/server.log" \
  -o "-p $port -k $work -c listen_addresses=127.0.0.1" start >/dev/null
as_pg "$pgbin/createdb" -h 127.0.0.1 -p "$port" -U fz bench
FZ_BENCH_POSTGRES="postgresql://fz@127.0.0.1:$port/bench" FZ_BENCH_SKIP_SQLITE=1 "$bin"
