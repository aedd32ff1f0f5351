#!/usr/bin/env bash
# The backend service under wrk on loopback, beside nginx serving the same network list
# as a static file with the same number of workers. Prints requests per second, the 99th
# percentile latency and the ratios.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-build-release}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
bin="$build/server/fizzmarrow-server"
[ -x "$bin" ] || { echo "no $bin" >&2; exit 1; }
command -v wrk >/dev/null && command -v nginx >/dev/null || { echo "wrk and nginx are needed (./run bench installs them)" >&2; exit 1; }

cores=$(nproc)
workers=$(( cores >= 8 ? 4 : (cores >= 4 ? 2 : 1) ))
duration=${FZ_BENCH_SECONDS:-5}
connections=64
# Every store of this benchmark (the service's, the floor's, the service as before) lies
# in this one folder, so the durable figures and their floor pay the same disk's flush.
# FZ_BENCH_DIR picks the disk; a memory file system makes every flush free.
work=$(mktemp -d -p "${FZ_BENCH_DIR:-${TMPDIR:-/tmp}}")
chmod 755 "$work"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
wait_up() { for _ in $(seq 200); do curl -fs -o /dev/null "$1" && return 0; sleep 0.05; done; echo "not up: $1" >&2; exit 1; }

key=BENCH_KEY_FOR_THE_SERVICE
start_service() {  # db port
  env FIZZMARROW_SERVER_DYNAMIC_KEY=$key ${baseline:+FIZZMARROW_SERVER_STORAGE_BASELINE=1} "$bin" --listen "127.0.0.1:$2" --db "sqlite://$1" --threads "$workers" \
    >"$work/service-$2.log" 2>&1 &
  pids+=($!)
  wait_up "http://127.0.0.1:$2/generate_204"
}

# wrk LABEL URL [LUA]: prints "LABEL rps p99"; keeps the figures in $rps and $p99 (ms).
measure() {
  local label=$1 url=$2 lua=${3:-} out
  out=$(wrk -t "$workers" -c "$connections" -d "${duration}s" --latency ${lua:+-s "$lua"} "$url")
  rps=$(awk '/^Requests\/sec:/ {print $2}' <<<"$out")
  p99=$(awk '$1=="99%" {v=$2; if (v ~ /us$/) {sub(/us/,"",v); v/=1000} else if (v ~ /ms$/) {sub(/ms/,"",v)} else if (v ~ /s$/) {sub(/s/,"",v); v*=1000}; print v}' <<<"$out")
  errors=$(awk '/Non-2xx|Socket errors/' <<<"$out")
  printf '%-34s %10.0f req/s   p99 %8.2f ms %s\n' "$label" "$rps" "$p99" "${errors:+  ($errors)}"
}

sp=$(port); start_service "$work/bench.db" "$sp"
curl -fs "http://127.0.0.1:$sp/chainsAvalaible" >"$work/chainsAvalaible"
chmod 644 "$work/chainsAvalaible"

np=$(port)
cat >"$work/nginx.conf" <<NGINX
worker_processes $workers;
daemon off;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 4096; }
http {
  access_log off;
  default_type application/json;
  keepalive_requests 1000000;
  server { listen 127.0.0.1:$np; root $work; location / { try_files \$uri =404; } }
}
NGINX
nginx -c "$work/nginx.conf" -p "$work" &
pids+=($!)
wait_up "http://127.0.0.1:$np/chainsAvalaible"

# A snapshot whose LTC balance (1000 coins) is encrypted the way the game stores it.
hexkey=$(printf '%s' "$key" | openssl dgst -md5 -r | cut -c1-32)
cipher=$(printf '1000.00000000' | openssl enc -des-ede3 -K "${hexkey}${hexkey:0:16}" -nosalt | base64 -w0)
snapshot=$(python3 -c 'import json,sys,urllib.parse; print(urllib.parse.quote(json.dumps({"LTC_AMOUNT": sys.argv[1]})))' "$cipher")
# The service pays only what its ledger holds: the POSTs come from a pool of players whose
# ledger holds enough (as won levels would have left it), each to a wallet and an e-mail
# address of its own. fund_pool DB puts the pool on a store the service has made.
pool=200000
fund_pool() {
  python3 - "$1" "$pool" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1], timeout=30)
db.executemany("INSERT OR REPLACE INTO ledger_accounts (unity_id, network, balance) VALUES (?, 'LTC', '100')",
               (("17%08d" % p,) for p in range(int(sys.argv[2]))))
db.commit()
PY
}
# post_script: a new wrk script for POST /withdraws/, printed as its path. The requests of
# a run go round the pool, a player's each time with another amount (the script's own
# offset apart), so that none is a repeat of another and no player's quota of pending
# requests fills up within a run.
post_script() {
  local tag=$((RANDOM * 32768 + RANDOM + 1)) file
  file="$work/post-$tag.lua"
  cat >"$file" <<LUA
local counter = 0
local thread_id = 0
setup = function(thread) thread:set("tid", thread_id); thread_id = thread_id + 1 end
request = function()
  counter = counter + 1
  local g = counter * $workers + tid
  local p = g % $pool
  local amount = 1000 + (math.floor(g / $pool) + $tag) % 9000
  local body = "game=Fizzmarrow&transactionHash=&network=LTC&walletAddress=" .. string.format("LZx9vUQzq4tYxJ7p%010d", p) ..
    "&email=" .. string.format("bench%d", p) .. "%40example.com&unityId=" .. string.format("17%08d", p) ..
    "&weiRequested=0.00" .. amount .. "&playerPrefsOnRequest=$snapshot"
  return wrk.format("POST", "/withdraws/", {["Content-Type"] = "application/x-www-form-urlencoded"}, body)
end
LUA
  echo "$file"
}
fund_pool "$work/bench.db"

echo "== backend service vs nginx: $workers worker(s) each, $connections connections, ${duration}s per run"
disk=$(findmnt -n -o SOURCE,FSTYPE -T "$work" 2>/dev/null || df --output=source,fstype "$work" | tail -1)
echo "stores (service, floor, before) in $work, on $disk"
case "$disk" in *tmpfs* | *ramfs*) echo "  (a memory file system: its flush costs nothing, so the durable figures below measure no disk)" ;; esac
measure "nginx static /chainsAvalaible" "http://127.0.0.1:$np/chainsAvalaible"; nginx_rps=$rps; nginx_p99=$p99
measure "service GET /chainsAvalaible" "http://127.0.0.1:$sp/chainsAvalaible"; get_rps=$rps; get_p99=$p99
measure "service POST /withdraws/ (durable)" "http://127.0.0.1:$sp/withdraws/" "$(post_script)"; post_rps=$rps; post_p99=$p99
awk -v a="$get_rps" -v b="$nginx_rps" -v c="$post_rps" -v pa="$get_p99" -v pb="$nginx_p99" 'BEGIN {
  printf "ratio GET service/nginx: %.2f (target >= 0.6)   p99 service/nginx: %.2f\n", a/b, pa/pb
  printf "ratio POST (durable)/nginx GET: %.3f\n", c/b }'

# The cached GET while POSTs are being stored: the write threads take the POSTs and the
# network threads must go on answering. The POSTs come at a bounded rate (each of 16
# connections pauses 8 ms after each answer: at most 2,000 a second, a fifth of what the
# write path takes at full speed), so that the ratio shows whether storing stalls the
# network threads, not how much CPU a POST flood takes from a GET flood on the same cores:
# unbounded, the faster the write path the more CPU it would take, and the lower the ratio.
# The machine's other load moves from one run to the next, so the GET alone and the GET
# under load take turns (alone, loaded, alone, loaded, alone, loaded, alone), each loaded
# run is set against the mean of the runs alone on either side, and the median of the
# three ratios is the figure.
post_delay_ms=8
paced_post_script() {
  local file; file=$(post_script)
  printf 'delay = function() return %d end\n' "$post_delay_ms" >>"$file"
  echo "$file"
}
alones=("$get_rps"); loadeds=(); posteds=()
for round in 1 2 3; do
  wrk -t 1 -c 16 -d "$((duration + 2))s" -s "$(paced_post_script)" "http://127.0.0.1:$sp/withdraws/" >"$work/post-load.out" &
  post_load=$!
  sleep 1
  measure "service GET under POST load" "http://127.0.0.1:$sp/chainsAvalaible"; loadeds+=("$rps")
  wait "$post_load"
  posted_rps=$(awk '/^Requests\/sec:/ {print $2}' "$work/post-load.out"); posteds+=("$posted_rps")
  printf '%-34s %10.0f req/s   (16 connections, %d ms pause after each answer)\n' "  POSTs stored meanwhile" "$posted_rps" "$post_delay_ms"
  measure "service GET /chainsAvalaible, alone" "http://127.0.0.1:$sp/chainsAvalaible"; alones+=("$rps")
done
awk -v a="${alones[*]}" -v l="${loadeds[*]}" 'BEGIN {
  split(a, A); k = split(l, L)
  for (i = 1; i <= k; i++) { r[i] = L[i] / ((A[i] + A[i + 1]) / 2); line = line sprintf(" %.2f", r[i]) }
  # median of three
  if (r[1] > r[2]) { t = r[1]; r[1] = r[2]; r[2] = t } if (r[2] > r[3]) { t = r[2]; r[2] = r[3]; r[3] = t } if (r[1] > r[2]) { t = r[1]; r[1] = r[2]; r[2] = t }
  printf "ratio GET under POST load/GET alone: %.2f (target >= 0.8; median of%s)\n", r[2], line }'

# A write lock held by another process: the probe is still answered at once, and a POST
# gets 503 with Retry-After within the short bound instead of waiting for the lock.
python3 - "$work/bench.db" 10 <<'PY' &
import sqlite3, sys, time
db = sqlite3.connect(sys.argv[1], isolation_level=None)
db.execute("BEGIN IMMEDIATE")
time.sleep(float(sys.argv[2]))
db.execute("ROLLBACK")
PY
holder=$!
sleep 1
measure "service /generate_204, store locked" "http://127.0.0.1:$sp/generate_204"
locked=$(curl -s -o /dev/null -D - -w 'status %{http_code} after %{time_total} s\n' -X POST \
  -H 'Content-Type: application/x-www-form-urlencoded' \
  --data "game=Fizzmarrow&network=LTC&walletAddress=LZx9vUQzq4tYxJ7pWkcR2mN8bH3sD5fG6a&email=b%40example.com&unityId=1699999998&weiRequested=0.002&playerPrefsOnRequest=$snapshot" \
  "http://127.0.0.1:$sp/withdraws/" | tr -d '\r' | awk 'tolower($1) == "retry-after:" {r = $2} /^status/ {print $0 "  Retry-After: " r}')
echo "POST /withdraws/, store locked: $locked"
wait "$holder"

# The floor for durable writes: one thread, one synced commit per row, into a store of the
# same schema beside the service's on the same disk. The disk's flush time changes from
# one minute to the next on a shared machine, so the floor, the service and the service as
# before take turns, and each service run is set against the floor runs either side of it.
floor=$build/bench/floor_sqlite_commit_loop
if [ -x "$floor" ]; then
  fl=$(port); start_service "$work/floor.db" "$fl"
  kill "${pids[-1]}"; wait "${pids[-1]}" 2>/dev/null || true; unset 'pids[-1]'
  # The same POSTs with one transaction per request, as before they were committed together.
  op=$(port); baseline=1 start_service "$work/before.db" "$op"
  fund_pool "$work/before.db"
  run_floor() {
    read -r floor_rps floor_p99 < <("$floor" "$work/floor.db" "$duration")
    printf '%-34s %10.0f rows/s  p99 %8.2f ms\n' "floor: SQLite, one commit per row" "$floor_rps" "$floor_p99"
    floors+=("$floor_rps")
  }
  floors=(); nows=(); befores=(); now_p99s=()
  run_floor
  for round in 1 2; do
    measure "service POST (durable), now" "http://127.0.0.1:$sp/withdraws/" "$(post_script)"
    nows+=("$rps"); now_p99s+=("$p99")
    measure "service POST (durable), before" "http://127.0.0.1:$op/withdraws/" "$(post_script)"
    befores+=("$rps")
    run_floor
  done
  awk -v f="${floors[*]}" -v n="${nows[*]}" -v b="${befores[*]}" -v p="${now_p99s[*]}" 'BEGIN {
    split(f, F); k = split(n, N); split(b, B); split(p, P)
    for (i = 1; i <= k; i++) { floor = (F[i] + F[i + 1]) / 2; fs += floor; ns += N[i]; bs += B[i]; if (P[i] > worst) worst = P[i] }
    printf "ratio POST (durable)/floor: %.2f (target >= 2)   p99 %.2f ms (target <= 50)   before/floor: %.2f\n",
      ns / fs, worst, bs / fs }'
fi

# History of one player among a million stored requests, against the same on a store of one.
# (One request stored: lookups that find nothing are limited per client address.)
hp=$(port); start_service "$work/empty.db" "$hp"
"$bin" admin --db "sqlite://$work/empty.db" credit 1699999999 LTC 1 bench >/dev/null
curl -fs -o /dev/null -H 'Content-Type: application/x-www-form-urlencoded' \
  --data "game=Fizzmarrow&network=LTC&walletAddress=LZx9vUQzq4tYxJ7pWkcR2mN8bH3sD5fG6a&email=b%40example.com&unityId=1699999999&weiRequested=0.002&playerPrefsOnRequest=$snapshot" \
  "http://127.0.0.1:$hp/withdraws/"
measure "history GET, 1 stored" "http://127.0.0.1:$hp/withdraws/1699999999/Fizzmarrow"; empty_p99=$p99
fp=$(port); start_service "$work/full.db" "$fp"
kill "${pids[-1]}"; wait "${pids[-1]}" 2>/dev/null || true; unset 'pids[-1]'
python3 - "$work/full.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("PRAGMA synchronous=OFF")
db.execute("""INSERT INTO withdrawals (id, game, transaction_hash, email, network, wallet_address, unity_id,
  wei_requested, amount_key, status, pending_on, snapshot, created_at, updated_at, version, source)
  WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000)
  SELECT printf('%024x', x), 'Fizzmarrow', NULL, 'p@example.com', 'LTC', 'LZx9vUQzq4tYxJ7pWkcR2mN8bH3sD5fG6a',
    CAST(1600000000 + x % 200000 AS TEXT), '0.0015', '0.0015', 'pending', 0, '{}', 0, 0, 0, 'game' FROM c""")
db.commit()
print("filled:", db.execute("SELECT COUNT(*) FROM withdrawals").fetchone()[0], "requests")
PY
start_service "$work/full.db" "$fp"
measure "history GET, 1,000,000 stored" "http://127.0.0.1:$fp/withdraws/1600000005/Fizzmarrow"; full_p99=$p99; full_rps=$rps
awk -v a="$full_p99" -v b="$empty_p99" 'BEGIN { printf "ratio history p99 full/empty: %.2f (target <= 2)\n", a/b }'

# The same history read by the service as it read before it kept its statements and turned
# SQLite's memory statistics off (the switch the service keeps for this comparison).
bp=$(port); baseline=1 start_service "$work/full.db" "$bp"
measure "history GET, 1,000,000, before" "http://127.0.0.1:$bp/withdraws/1600000005/Fizzmarrow"; before_rps=$rps; before_p99=$p99
awk -v a="$full_rps" -v b="$before_rps" -v pa="$full_p99" -v pb="$before_p99" 'BEGIN {
  printf "ratio history GET now/before: %.2f (target >= 4)   p99 %.2f ms against %.2f ms\n", a/b, pa, pb }'
