#!/usr/bin/env bash
# scripts/run.sh as an operator meets it on a PC without a display: the first run serves the
# participant page and the console's desktop (loopback only, a password asked); a second run on
# the same folder and a run with a busy OVL_WEB_PORT are refused with one line and leave the first
# untouched; Ctrl-C on the first stops everything it started.
#   run_site_test.sh SOURCE STAGE SITESIM   the checkout, the staged tree and the simulator
# The console ends its web server with taskkill by program name; where the test may make a PID
# namespace it runs in one, so that only its own processes carry that name.
set -euo pipefail
src=$1 stage=$2 sitesim=$3

skip() { echo "SKIP: $*"; exit 77; }
for tool in Xvnc openbox websockify curl ss; do command -v "$tool" >/dev/null || skip "$tool is not installed"; done
[ -x "$stage/ovl4_quill" ] || skip "the console is not staged in $stage"
if [ -z "${OVL_RUN_TEST_NS:-}" ] && OVL_RUN_TEST_NS=1 unshare --pid --fork --mount-proc true 2>/dev/null; then
  OVL_RUN_TEST_NS=1 exec unshare --pid --fork --mount-proc "$0" "$@"
fi

# Job control: the run gets a process group of its own, as in a terminal, where Ctrl-C sends
# SIGINT to the whole group.
set -m
work=$(mktemp -d /tmp/ovl-run-test-XXXXXX)
first=""
cleanup() {
  [ -z "$first" ] || kill -INT -- "-$first" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  for f in "$work"/*.out; do echo "--- $f"; cat "$f"; done
  exit 1
}

# Two build folders with the one staged tree and simulator: run.sh builds nothing here.
for folder in a b; do
  mkdir -p "$work/$folder/tools/sitesim"
  ln -s "$stage" "$work/$folder/stage"
  ln -s "$sitesim" "$work/$folder/tools/sitesim/sitesim"
done
# run.sh without a display on build folder $1, with the settings that follow; run_briefly stops it
# as Ctrl-C would after 30 s (a run that is to be refused).
without_display=(env -u DISPLAY -u WAYLAND_DISPLAY OVL_RUN_NO_BUILD=1)
run() { "${without_display[@]}" OVL_BUILD_DIR="$work/$1" "${@:2}" "$src/scripts/run.sh"; }
run_briefly() { timeout --foreground -s INT 30 "${without_display[@]}" OVL_BUILD_DIR="$work/$1" "${@:2}" "$src/scripts/run.sh"; }
status_of() { curl -s -o /dev/null -w '%{http_code}' --max-time 10 "$1" || true; }

run a >"$work/first.out" 2>&1 &
first=$!
for _ in $(seq 600); do
  grep -q '^Console in the browser: ' "$work/first.out" && break
  kill -0 "$first" 2>/dev/null || fail "the first run ended"
  sleep 0.1
done
web=$(sed -n 's|^Participant page: http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$work/first.out")
novnc=$(sed -n 's|^Console in the browser: http://127.0.0.1:\([0-9]*\)/vnc.html#.*|\1|p' "$work/first.out")
vnc=$(sed -n 's|.*VNC viewer on 127.0.0.1::\([0-9]*\),.*|\1|p' "$work/first.out")
[ -n "$web" ] && [ -n "$novnc" ] && [ -n "$vnc" ] || fail "the first run printed no addresses"
grep -q "password=[A-Za-z0-9]\{8\}\b" "$work/first.out" || fail "no password made for the run"

# The first run: the page, the browser client, and a VNC screen on loopback that asks a password.
[ "$(status_of "http://127.0.0.1:$web/")" = 200 ] || fail "the participant page is not served"
[ "$(status_of "http://127.0.0.1:$novnc/vnc.html")" = 200 ] || fail "the browser VNC client is not served"
for port in "$vnc" "$novnc" "$web"; do
  others=$(ss -Hltn "sport = :$port" | awk '{print $4}' | grep -vE '^(127\.0\.0\.1|\[::1\]):' || true)
  [ -z "$others" ] || fail "port $port listens beyond loopback: $others"
done
exec 3<>"/dev/tcp/127.0.0.1/$vnc"
head -c 12 <&3 >"$work/rfb-version"
printf 'RFB 003.008\n' >&3
security=$(head -c 2 <&3 | od -An -tu1 | tr -s ' ')
exec 3>&-
[ "$security" = " 1 2" ] || fail "the VNC screen offers security types '$security', not the password alone"
session="$work/a/run/jtweb/tmp/jtsess/kept-by-the-first-run"
echo kept >"$session"
server=$(pgrep -f -- "-f $work/a/run/jtweb/tmp/jtsignal/srv.conf") || fail "no lighttpd of the first run"

# A second run on the same folder, and a run on another folder with the first run's port.
refused() {
  local name=$1 want=$2 code=0
  shift 2
  "$@" >"$work/$name.out" 2>&1 || code=$?
  [ "$code" -ne 0 ] || fail "the $name run was not refused"
  [ "$(wc -l <"$work/$name.out")" -eq 1 ] || fail "the $name run said more than one line"
  grep -q -- "$want" "$work/$name.out" || fail "the $name run said: $(cat "$work/$name.out")"
  [ -f "$session" ] || fail "the $name run removed the first run's session file"
  kill -0 "$server" 2>/dev/null || fail "the $name run stopped the first run's lighttpd"
  [ "$(status_of "http://127.0.0.1:$web/")" = 200 ] || fail "the page is gone after the $name run"
  echo "$name run refused: $(cat "$work/$name.out")"
}
refused second "a site already runs from $work/a/run" run_briefly a
refused busy-port "port $web (OVL_WEB_PORT) is in use by another program" run_briefly b OVL_WEB_PORT="$web"
[ ! -e "$work/b/run" ] || fail "the busy-port run laid out a tree"

# Ctrl-C on the first run stops everything it started.
kill -INT -- "-$first"
wait "$first" || true
first=""
for port in "$web" "$vnc" "$novnc"; do port_left=$(ss -Hltn "sport = :$port"); [ -z "$port_left" ] || fail "port $port still open"; done
for proc in /proc/[0-9]*; do
  [ "${proc#/proc/}" != $$ ] || continue
  if ls -l "$proc/cwd" "$proc/fd/" 2>/dev/null | grep -q -- "$work/"; then
    fail "process $(tr '\0' ' ' <"$proc/cmdline") is left"
  fi
done
echo "PASS"
