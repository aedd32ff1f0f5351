#!/usr/bin/env bash
# The Debian packages, built as ./run package builds them, judged by the tools Debian and
# the desktops judge packages with: lintian (no error, and every warning left is named in
# tools/lintian-warnings with its reason), desktop-file-validate, appstreamcli,
# systemd-analyze (verify, and a security exposure of 2.0 at most) and promtool on a live
# /metrics. Then installed for real and purged afterwards, whatever happens: the game
# wins level 1 headless from /usr/games with no build tree; the service, started with its
# unit's own command line as its own user, answers /healthz, serves the withdrawal page
# and /metrics (at --metrics-listen's address when given); both manual pages show;
# removing keeps the store and purging takes it.
#
# systemd is not the first process in the sandboxes this runs in, so systemctl cannot
# start the unit: the unit's ExecStart runs as its User= through setpriv, with its
# EnvironmentFile=, WorkingDirectory=, UMask= and no new privileges, as systemd would.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
hook=70-packages
work=$(mktemp -d)
service_pid=""
installed=""
user_before=$(getent passwd fizzmarrow-server || true)
group_before=$(getent group fizzmarrow-server || true)

fail() {
  echo "$hook: $*" >&2
  for f in "$work"/*.out; do [ -f "$f" ] && { echo "--- $f" >&2; tail -n 20 "$f" >&2; }; done
  exit 1
}

stop_service() {
  if [ -n "$service_pid" ]; then kill "$service_pid" 2>/dev/null || true; wait "$service_pid" 2>/dev/null || true; fi
  service_pid=""
}

# The machine as it was: the packages purged, the user and group the package made gone.
cleanup() {
  stop_service
  if [ -n "$installed" ]; then
    dpkg --purge fizzmarrow fizzmarrow-server >/dev/null 2>&1 || true
    [ -n "$user_before" ] || userdel fizzmarrow-server 2>/dev/null || true
    [ -n "$group_before" ] || groupdel fizzmarrow-server 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# Checkouts on one machine may run this at once; they install the same packages.
exec 9>/tmp/fizzmarrow-packages-test.lock
flock 9

bash tools/package.sh >"$work/package.out" 2>&1 || fail "./run package failed"
game_deb=$(ls build-package/fizzmarrow_*.deb)
server_deb=$(ls build-package/fizzmarrow-server_*.deb)

# lintian: errors fail; a warning passes only when tools/lintian-warnings gives its reason.
lintian --fail-on error --tag-display-limit 0 "$game_deb" "$server_deb" >"$work/lintian.out" 2>&1 ||
  fail "lintian found errors: $(grep '^E:' "$work/lintian.out" | head -n 10)"
while read -r kind _ tag _; do
  [ "$kind" = "W:" ] || continue
  grep -q "^$tag " tools/lintian-warnings || fail "lintian warns $tag, and tools/lintian-warnings gives no reason"
done <"$work/lintian.out"
echo "$hook: lintian: $(grep -c '^E:' "$work/lintian.out" || true) errors, $(grep -c '^W:' "$work/lintian.out" || true) warnings (each with its reason), $(grep -c '^[IP]:' "$work/lintian.out" || true) notes"

dpkg-deb -x "$game_deb" "$work/game"
desktop=$(ls "$work"/game/usr/share/applications/*.desktop)
desktop-file-validate "$desktop" >"$work/desktop.out" 2>&1 || fail "desktop-file-validate: $(cat "$work/desktop.out")"
[ ! -s "$work/desktop.out" ] || fail "desktop-file-validate: $(cat "$work/desktop.out")"
echo "$hook: desktop-file-validate $(basename "$desktop"): clean"
metainfo=$(ls "$work"/game/usr/share/metainfo/*.metainfo.xml)
appstreamcli validate --no-net --explain "$metainfo" >"$work/appstream.out" 2>&1 ||
  fail "appstreamcli validate: $(cat "$work/appstream.out")"
echo "$hook: appstreamcli validate --no-net $(basename "$metainfo"): $(tail -n 1 "$work/appstream.out")"

if [ "$(id -u)" -ne 0 ]; then
  echo "$hook: not root: the packages are not installed (the rest runs as root, as CI does)"
  exit 0
fi
for p in fizzmarrow fizzmarrow-server; do
  if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed'; then
    echo "$hook: $p is installed on this machine already: the install checks are left out, so as not to remove it"
    exit 0
  fi
done
installed=1
dpkg -i "$game_deb" "$server_deb" >"$work/install.out" 2>&1 || fail "dpkg -i failed"
# Where systemd does run, the install started the unit on its default address: stopped, so
# that the checks below run the one instance they start.
if [ -d /run/systemd/system ]; then systemctl stop fizzmarrow-server 2>/dev/null || true; fi

unit=/lib/systemd/system/fizzmarrow-server.service
[ -f "$unit" ] || fail "no unit at $unit"
systemd-analyze verify "$unit" >"$work/verify.out" 2>&1 || fail "systemd-analyze verify: $(cat "$work/verify.out")"
# (Lines about the machine's own units are not this unit's.)
if grep -v -e '^/lib/systemd/system/[^f]' -e '^/etc/systemd' "$work/verify.out" | grep -q .; then
  fail "systemd-analyze verify: $(cat "$work/verify.out")"
fi
echo "$hook: systemd-analyze verify: clean"
systemd-analyze security --offline=yes --threshold=20 "$unit" >"$work/security.out" 2>&1 ||
  fail "systemd-analyze security: exposure above 2.0: $(tail -n 1 "$work/security.out")"
echo "$hook: systemd-analyze security: $(tail -n 1 "$work/security.out" | sed 's/^→ //')"

# The secrets are root's alone, the store's folder the service user's alone.
[ "$(stat -c '%U %a' /etc/fizzmarrow-server/secrets.conf)" = "root 600" ] ||
  fail "secrets.conf is $(stat -c '%U %a' /etc/fizzmarrow-server/secrets.conf), not root 600"
[ "$(stat -c '%U %a' /var/lib/fizzmarrow-server)" = "fizzmarrow-server 700" ] ||
  fail "the store's folder is $(stat -c '%U %a' /var/lib/fizzmarrow-server)"

# A port no one listens on now (another checkout's tests may take it before the service
# does: start_service then tries again).
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
# The unit's ExecStart with its environment files read and its options given, run as its
# user; extra options go after the settings file's (a later --listen wins). Sets port and
# base, and metrics_port for "apart" (--metrics-listen on an address of its own) or "off".
start_service() {
  local mode=${1:-} exec_start options extra cmd
  exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
  options=$(
    set -a
    . /etc/fizzmarrow-server/fizzmarrow-server.conf
    printf %s "$FIZZMARROW_SERVER_OPTIONS"
  )
  for _ in 1 2 3 4 5; do
    port=$(free_port)
    base="http://127.0.0.1:$port"
    extra="--listen 127.0.0.1:$port"
    case "$mode" in
      apart) metrics_port=$(free_port); extra+=" --metrics-listen 127.0.0.1:$metrics_port" ;;
      off) extra+=" --metrics-listen off" ;;
    esac
    read -r -a cmd <<<"${exec_start//\$FIZZMARROW_SERVER_OPTIONS/$options $extra}"
    (
      cd /var/lib/fizzmarrow-server
      umask 0077
      exec env -i PATH=/usr/bin:/bin setpriv --reuid=fizzmarrow-server --regid=fizzmarrow-server --init-groups \
        --no-new-privs --inh-caps=-all --bounding-set=-all -- "${cmd[@]}"
    ) >"$work/service.out" 2>&1 &
    service_pid=$!
    # Up once it says so: an answer alone could come from another program on the port.
    for _ in $(seq 100); do
      kill -0 "$service_pid" 2>/dev/null || break
      grep -q '^fizzmarrow-server listening on' "$work/service.out" && return 0
      sleep 0.1
    done
    stop_service
    grep -q 'Address already in use' "$work/service.out" || break
  done
  fail "the installed service did not start"
}

start_service
[ "$(curl -fs "$base/healthz")" = ok ] || fail "/healthz did not answer ok"
curl -fs "$base/withdraws.html" | grep -q '<form' || fail "the withdrawal page is not served"
[ "$(stat -c '%U %a' /var/lib/fizzmarrow-server/fizzmarrow-server.db)" = "fizzmarrow-server 600" ] ||
  fail "the store is $(stat -c '%U %a' /var/lib/fizzmarrow-server/fizzmarrow-server.db)"
echo "$hook: the installed service runs as $(ps -o user= -p "$service_pid" | tr -d ' '): /healthz ok, the withdrawal page served"

# The game as a player runs it: from /usr/games, in a folder with no build tree, nothing of
# the build's environment, against the installed service.
mkdir -p "$work/player"
(cd "$work/player" && env -i PATH=/usr/bin:/bin HOME="$work/player" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  FIZZMARROW_HOST="$base" FIZZMARROW_FRONTEND_WEB="$base" FIZZMARROW_REACHABILITY_URL="$base/generate_204" \
  timeout 240 /usr/games/fizzmarrow --headless --level 1 --autoplay --seed 1) >"$work/game.out" 2>&1 ||
  fail "the installed game did not run"
grep -q '^Level 1 ended: won' "$work/game.out" || fail "the installed game did not win level 1"
echo "$hook: /usr/games/fizzmarrow won level 1 headless: $(grep '^End panel:' "$work/game.out" | tail -n 1)"

curl -fs "$base/metrics" >"$work/metrics.txt" || fail "no /metrics"
promtool check metrics <"$work/metrics.txt" >"$work/promtool.out" 2>&1 || fail "promtool: $(cat "$work/promtool.out")"
grep -q 'fizzmarrow_http_replies_total{route="/healthz",method="GET",status="200"} 1' "$work/metrics.txt" ||
  fail "/metrics does not count the /healthz reply"
echo "$hook: promtool check metrics on the live /metrics ($(grep -c -v '^#' "$work/metrics.txt") samples): clean"
stop_service

start_service apart
[ "$(curl -s -o /dev/null -w '%{http_code}' "$base/metrics")" = 404 ] || fail "/metrics is still on --listen's address"
curl -fs "http://127.0.0.1:$metrics_port/metrics" | promtool check metrics >/dev/null 2>&1 ||
  fail "no clean /metrics at --metrics-listen's address"
stop_service
start_service off
[ "$(curl -s -o /dev/null -w '%{http_code}' "$base/metrics")" = 404 ] || fail "--metrics-listen off still serves /metrics"
stop_service
echo "$hook: --metrics-listen moves /metrics to its own address, off turns it off"

MANPAGER=cat man fizzmarrow 2>/dev/null | grep -q -- '--autoplay' || fail "man fizzmarrow shows no page"
MANPAGER=cat man fizzmarrow-server 2>/dev/null | grep -q 'ADMIN COMMANDS' || fail "man fizzmarrow-server shows no page"
echo "$hook: man fizzmarrow, man fizzmarrow-server: shown"

dpkg --remove fizzmarrow-server >"$work/remove.out" 2>&1 || fail "dpkg --remove failed"
[ -f /var/lib/fizzmarrow-server/fizzmarrow-server.db ] || fail "removing the package lost the store"
dpkg --purge fizzmarrow fizzmarrow-server >"$work/purge.out" 2>&1 || fail "dpkg --purge failed"
grep -q 'purging removes the store /var/lib/fizzmarrow-server' "$work/purge.out" || fail "purging does not say what it removes"
[ ! -e /var/lib/fizzmarrow-server ] || fail "purging left the store"
[ ! -e /etc/fizzmarrow-server ] || fail "purging left /etc/fizzmarrow-server"
echo "$hook: remove kept the store; purge said what it removes and removed it"
