# Shared by the end-to-end hooks (sourced, not run): the real service on a free
# loopback port with its own SQLite file, the game's settings pointed at it, and
# the stored-value cipher under the key the service hands out.
# Sets root (the checkout), build (BUILD_DIR, made absolute) and a fail function that
# names the hook and shows the end of each run's output; makes the scratch folder
# work, removed with the service stopped when the hook ends.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
build=${BUILD_DIR:-build-test}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
hook=$(basename "$0" .sh)
fail() {
  echo "$hook: $*" >&2
  for f in "$work"/game.out "$work"/run*.out; do [ -f "$f" ] && { echo "--- $f" >&2; tail -n 30 "$f" >&2; }; done
  exit 1
}

work=$(mktemp -d)
server_pid=""
cleanup() {
  stop_service
  rm -rf "$work"
}
trap cleanup EXIT

# start_service [SERVICE-OPTIONS...]: starts the service; sets port, base and
# server_pid (a few tries, in case another test took the port drawn). With
# scheme=https set first, the options must name a certificate, and the service's
# own self-signed one is taken as it is.
start_service() {
  server_pid=""
  local insecure=""
  [ "${scheme:-http}" = https ] && insecure=1
  for _ in 1 2 3 4 5; do
    port=$((20000 + RANDOM % 20000))
    ASAN_OPTIONS=detect_leaks=0 "$build/server/fizzmarrow-server" --listen "127.0.0.1:$port" \
      --db "sqlite://$work/service.db" "$@" >"$work/server.log" 2>&1 &
    server_pid=$!
    local up=""
    for _ in $(seq 50); do
      if curl -fs ${insecure:+-k} -o /dev/null "${scheme:-http}://127.0.0.1:$port/generate_204"; then up=1; break; fi
      kill -0 "$server_pid" 2>/dev/null || break
      sleep 0.1
    done
    [ -n "$up" ] && break
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    server_pid=""
  done
  [ -n "$server_pid" ] || fail "the service did not start: $(tail -n 5 "$work/server.log")"
  base="${scheme:-http}://127.0.0.1:$port"
  export FIZZMARROW_HOST="$base" FIZZMARROW_FRONTEND_WEB="$base" FIZZMARROW_REACHABILITY_URL="$base/generate_204"
}

stop_service() {
  if [ -n "${server_pid:-}" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
}

# Stored values are Triple DES (two-key, ECB, PKCS#7) under the MD5 of the key the
# service hands out, in Base64.
load_service_key() {
  local key
  key=$(curl -fs "$base/stats" | sed -n 's/.*"dynamic_key":"\([^"\\]*\)".*/\1/p')
  [ -n "$key" ] || fail "the service's stats carry no key"
  hex=$(printf %s "$key" | md5sum | cut -c1-32)
}
encrypt() { printf %s "$1" | openssl enc -des-ede-ecb -K "$hex" | base64 -w0; }
decrypt() { printf %s "$1" | base64 -d | openssl enc -d -des-ede-ecb -K "$hex"; }

# The game as the end-to-end hooks run it: headless, its store in the scratch folder,
# the desktop's opener a stand-in that writes down how many arguments it got and the
# first ("$work/opened.txt", two lines a call). Sets game (the command as an array),
# store, and the service's key; call after start_service. Extra FIZZMARROW_* settings
# can be exported before. (Leaks at exit are not these checks' business: SDL's offscreen
# driver keeps its window surfaces to the end; the sanitizers still stop on any memory error.)
prepare_game() {
  cat >"$work/opener" <<OPENER
#!/bin/sh
printf '%s\n' "\$#" "\$1" >> "$work/opened.txt"
OPENER
  chmod +x "$work/opener"
  export FIZZMARROW_BROWSER_OPENER="$work/opener"
  export FIZZMARROW_DATA="$work/data" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
  export ASAN_OPTIONS=detect_leaks=0
  game=("$build/game/fizzmarrow" --headless --assets "$build/assets")
  store="$work/data/prefs.db"
  load_service_key
}

# The stored LTC balance, in plain text.
balance() { decrypt "$(sqlite3 "$store" "SELECT value FROM prefs WHERE key = 'LTC_AMOUNT'")"; }

# start_with_balance AMOUNT GAME-OPTIONS...: a short first start (which makes the
# store and runs the first start's wipe); then the player holds AMOUNT of LTC
# (encrypted as the game keeps it), the chosen network.
start_with_balance() {
  local amount=$1; shift
  "${game[@]}" "$@" --frames 2 >"$work/run0.out" 2>&1 || fail "the first start failed"
  [ -f "$store" ] || fail "no store at $store"
  sqlite3 "$store" "INSERT OR REPLACE INTO prefs VALUES ('LTC_AMOUNT', 2, '$(encrypt "$amount")');
                    INSERT OR REPLACE INTO prefs VALUES ('SELECTED_CHAIN', 2, 'LTC');"
}

# The operator's command line on the hook's store: admin COMMAND ARGUMENTS...
admin() { ASAN_OPTIONS=detect_leaks=0 "$build/server/fizzmarrow-server" admin --db "sqlite://$work/service.db" "$@"; }

# The installation identifier the game made in its first start.
player() { sqlite3 "$store" "SELECT value FROM prefs WHERE key = 'TIMESTAMP_ID'"; }

# credit_ledger AMOUNT: the service's ledger holds AMOUNT of LTC for the game's
# installation, as the operator puts it there (the service pays only what its ledger
# holds, and a withdrawal of a thousandth of a coin is more than a few won levels).
credit_ledger() {
  local id
  id=$(player)
  [ -n "$id" ] || fail "the game has no installation identifier yet"
  admin credit "$id" LTC "$1" "end-to-end hook $hook" >/dev/null || fail "the operator could not credit $1 LTC to $id"
}

# The service's ledger balance of LTC for the game's installation ("" without an account).
ledger_balance() { admin ledger "$(player)" | sed -n 's/^LTC  *\([0-9.]*\)$/\1/p' | head -n 1; }
