#!/usr/bin/env bash
# Durable POST /withdraws/ on PostgreSQL beside the same on SQLite, in one run: a
# throw-away cluster on a free loopback port (fsync and synchronous commit on, as
# shipped), the service on it and on an SQLite file in the same folder, under the same
# wrk load (64 connections). The two stores take turns (SQLite, PostgreSQL, SQLite,
# PostgreSQL, SQLite) and each PostgreSQL run is set against the SQLite runs either side
# of it. PostgreSQL's own count of committed transactions (pg_stat_database) over each
# run gives the transactions a POST cost. Then two instances of the service on the one
# PostgreSQL, each under half the connections, beside one instance under all of them.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-build-release}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
bin="$build/server/fizzmarrow-server"
[ -x "$bin" ] || { echo "no $bin" >&2; exit 1; }
command -v wrk >/dev/null || { echo "wrk is needed (./run bench installs it)" >&2; exit 1; }
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[ -n "$pgbin" ] || { echo "PostgreSQL is needed (./run bench installs it)" >&2; exit 1; }

cores=$(nproc)
workers=$((cores >= 8 ? 4 : (cores >= 4 ? 2 : 1)))
duration=${FZ_BENCH_SECONDS:-5}
connections=64
work=$(mktemp -d -p "${FZ_BENCH_DIR:-${TMPDIR:-/tmp}}")
chmod 755 "$work"
as_pg() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
[ "$(id -u)" -eq 0 ] && chown postgres "$work"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  as_pg "$pgbin/pg_ctl" -D "$work/data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
wait_up() { for _ in $(seq 200); do curl -fs -o /dev/null "$1" && return 0; sleep 0.05; done; echo "not up: $1" >&2; exit 1; }

pgport=$(port)
as_pg "$pgbin/initdb" -D "$work/data" -U fz --auth=trust -E UTF8 --locale=C.UTF-8 >/dev/null
as_pg "$pgbin/pg_ctl" -D "$work/data" -w -t 60 -l "$work/postgres.log" \
  -o "-p $pgport -k $work -c listen_addresses=127.0.0.1 -c max_connections=300" start >/dev/null
as_pg "$pgbin/createdb" -h 127.0.0.1 -p "$pgport" -U fz bench
pgurl="postgresql://fz@127.0.0.1:$pgport/bench"
psql_value() { as_pg "$pgbin/psql" -h 127.0.0.1 -p "$pgport" -U fz -d bench -Atc "$1"; }
commits() { psql_value "SELECT xact_commit FROM pg_stat_database WHERE datname = 'bench'"; }

key=BENCH_KEY_FOR_THE_SERVICE
start_service() { # DB PORT
  env FIZZMARROW_SERVER_DYNAMIC_KEY=$key "$bin" --listen "127.0.0.1:$2" --db "$1" --threads "$workers" \
    >"$work/service-$2.log" 2>&1 &
  pids+=($!)
  wait_up "http://127.0.0.1:$2/generate_204"
}

hexkey=$(printf '%s' "$key" | openssl dgst -md5 -r | cut -c1-32)
cipher=$(printf '1000.00000000' | openssl enc -des-ede3 -K "${hexkey}${hexkey:0:16}" -nosalt | base64 -w0)
snapshot=$(python3 -c 'import json,sys,urllib.parse; print(urllib.parse.quote(json.dumps({"LTC_AMOUNT": sys.argv[1]})))' "$cipher")
# The service pays only what its ledger holds: the POSTs come from a pool of players whose
# ledger holds enough (as won levels would have left it), each to a wallet and an e-mail
# address of its own. Each wrk script starts at a share of the pool of its own, so that no
# player's quota of pending requests fills up over the runs.
share=50000
pool=$((share * 12))
echo 0 >"$work/scripts"  # how many scripts were made (each is made in a subshell)
fund_sqlite() {
  python3 - "$1" "$pool" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1], timeout=30)
db.executemany("INSERT OR REPLACE INTO ledger_accounts (unity_id, network, balance) VALUES (?, 'LTC', '100')",
               (("17%08d" % p,) for p in range(int(sys.argv[2]))))
db.commit()
PY
}
fund_postgres() {
  psql_value "INSERT INTO ledger_accounts (unity_id, network, balance)
    SELECT '17' || lpad(p::text, 8, '0'), 'LTC', '100' FROM generate_series(0, $((pool - 1))) AS p
    ON CONFLICT (unity_id, network) DO UPDATE SET balance = excluded.balance" >/dev/null
}
# post_script: a new wrk script for POST /withdraws/, printed as its path.
post_script() {
  local tag=$((RANDOM * 32768 + RANDOM + 1)) made offset file
  made=$(cat "$work/scripts")
  echo $((made + 1)) >"$work/scripts"
  offset=$(((made % 12) * share))
  file="$work/post-$tag.lua"
  cat >"$file" <<LUA
local counter = 0
local thread_id = 0
setup = function(thread) thread:set("tid", thread_id); thread_id = thread_id + 1 end
request = function()
  counter = counter + 1
  local g = counter * $workers + tid
  local p = (g + $offset) % $pool
  local amount = 1000 + (math.floor(g / $share) + $tag) % 9000
  local body = "game=Fizzmarrow&transactionHash=&network=LTC&walletAddress=" .. string.format("LZx9vUQzq4tYxJ7p%010d", p) ..
    "&email=" .. string.format("bench%d", p) .. "%40example.com&unityId=" .. string.format("17%08d", p) ..
    "&weiRequested=0.00" .. amount .. "&playerPrefsOnRequest=$snapshot"
  return wrk.format("POST", "/withdraws/", {["Content-Type"] = "application/x-www-form-urlencoded"}, body)
end
LUA
  echo "$file"
}
# post LABEL PORT CONNECTIONS: wrk's POSTs; keeps $rps, $p99 (ms) and $answered.
post() {
  local out
  out=$(wrk -t "$workers" -c "$3" -d "${duration}s" --latency -s "$(post_script)" "http://127.0.0.1:$2/withdraws/")
  rps=$(awk '/^Requests\/sec:/ {print $2}' <<<"$out")
  answered=$(awk '/requests in/ {print $1}' <<<"$out")
  p99=$(awk '$1=="99%" {v=$2; if (v ~ /us$/) {sub(/us/,"",v); v/=1000} else if (v ~ /ms$/) {sub(/ms/,"",v)} else if (v ~ /s$/) {sub(/s/,"",v); v*=1000}; print v}' <<<"$out")
  errors=$(awk '/Non-2xx|Socket errors/' <<<"$out")
  [ -z "$1" ] || printf '%-40s %10.0f req/s   p99 %8.2f ms %s\n' "$1" "$rps" "$p99" "${errors:+  ($errors)}"
}

sq=$(port)
start_service "sqlite://$work/bench.db" "$sq"
fund_sqlite "$work/bench.db"
pg=$(port)
start_service "$pgurl" "$pg"
fund_postgres
echo "== durable POST /withdraws/: PostgreSQL beside SQLite, $workers worker(s), $connections connections, ${duration}s per run"
echo "stores in $work, on $(findmnt -n -o SOURCE,FSTYPE -T "$work" 2>/dev/null || df --output=source,fstype "$work" | tail -1)"
post "" "$pg" "$connections"  # the first connections and statements of each instance
sqlites=() postgreses=() pg_p99s=() per_post=()
post "SQLite" "$sq" "$connections"
sqlites+=("$rps")
for round in 1 2; do
  before=$(commits)
  post "PostgreSQL" "$pg" "$connections"
  after=$(commits)
  postgreses+=("$rps")
  pg_p99s+=("$p99")
  per_post+=("$(awk -v a="$before" -v b="$after" -v n="$answered" 'BEGIN {printf "%.3f", (n > 0 ? (b - a) / n : 0)}')")
  printf '%-40s %10d transactions for %d POSTs: %s a POST\n' "  PostgreSQL's commits meanwhile" "$((after - before))" "$answered" "${per_post[-1]}"
  post "SQLite" "$sq" "$connections"
  sqlites+=("$rps")
done
awk -v s="${sqlites[*]}" -v p="${postgreses[*]}" -v q="${pg_p99s[*]}" -v t="${per_post[*]}" 'BEGIN {
  split(s, S); k = split(p, P); split(q, Q); split(t, T)
  for (i = 1; i <= k; i++) { fs += (S[i] + S[i + 1]) / 2; ps += P[i]; if (Q[i] > worst) worst = Q[i]; if (T[i] > most) most = T[i] }
  printf "ratio POST PostgreSQL/SQLite: %.2f (target >= 0.8) %s   p99 %.2f ms (target <= 50) %s\n", ps / fs,
         (ps / fs >= 0.8 ? "MET" : "NOT MET"), worst, (worst <= 50 ? "MET" : "NOT MET")
  printf "transactions a POST on PostgreSQL: %.3f at most (target well under 0.1) %s\n", most, (most < 0.1 ? "MET" : "NOT MET")
}'

# Two instances on the one store, each under half the connections, beside one under all.
pg2=$(port)
start_service "$pgurl" "$pg2"
post "" "$pg2" "$connections"
post "PostgreSQL, one instance" "$pg" "$connections"
one=$rps
wrk -t "$workers" -c $((connections / 2)) -d "${duration}s" -s "$(post_script)" "http://127.0.0.1:$pg2/withdraws/" >"$work/second.out" &
second=$!
post "PostgreSQL, two instances: the first" "$pg" $((connections / 2))
first=$rps
wait "$second"
other=$(awk '/^Requests\/sec:/ {print $2}' "$work/second.out")
printf '%-40s %10.0f req/s\n' "PostgreSQL, two instances: the second" "$other"
awk -v a="$first" -v b="$other" -v o="$one" 'BEGIN {
  printf "POST on PostgreSQL, two instances: %.0f req/s together against %.0f for one (%.2fx)\n", a + b, o, (a + b) / o }'
