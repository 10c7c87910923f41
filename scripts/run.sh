#!/usr/bin/env bash
# Runs the test site as an operator would: installs what is missing, builds the staged tree and the
# site exam server simulator, starts the simulator, then the console ovl4_quill on a fresh copy of
# the staged tree (<build>/run), which switches the web executor on by itself. Without a display
# the console gets a desktop that the operator opens in a browser (lib/desktop.sh). Prints the
# addresses to open. Ctrl-C ends the console, which stops its web server; the script then stops
# whatever it started that is still running. One site per build folder: while one runs, a second
# run on the same folder is refused.
#   OVL_BUILD_DIR     build folder (default build)
#   OVL_WEB_PORT      the web executor's port (default: the first free one from 8080)
#   OVL_VNC_PORT      without a display, the desktop's VNC port (default: the first free from 5900)
#   OVL_NOVNC_PORT    without a display, the browser client's port (default: the first free from 6080)
#   OVL_RUN_NO_BUILD  1: run what the build folder holds, without installing or building
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
source scripts/lib/ports.sh
source scripts/lib/processes.sh
source scripts/lib/desktop.sh
build=${OVL_BUILD_DIR:-build}
mkdir -p "$build"
build=$(cd "$build" && pwd)
tree="$build/run"

# The lock is taken before anything else and is inherited by every program this run starts, so a
# second run neither replaces the tree nor stops the programs of a site that still runs from it.
exec {lock_fd}>"$build/run.lock"
if ! flock -n "$lock_fd"; then
  echo "run.sh: a site already runs from $tree; stop it first (Ctrl-C where it was started)" >&2
  exit 1
fi

if [ "${OVL_RUN_NO_BUILD:-0}" != 1 ]; then
  OVL_BUILD_DIR=$build scripts/build.sh stage sitesim
fi
web_port=$(chosen_port OVL_WEB_PORT 8080 8180)

# A fresh copy of the staged tree for this run, so that the stage itself stays clean (the tests
# copy it and expect no site configuration or sessions in it).
rm -rf "$tree"
mkdir -p "$tree"
cp -a "$build/stage/." "$tree/"
logs="$tree/jtweb/logs"
mkdir -p "$logs"
# The web server listens on loopback only, so the demo is not open to the network.
printf '[httpd]\nserver.bind = "127.0.0.1"\n' >"$tree/ovl4_quill.conf"

# The lighttpd that the console started from this tree (its configuration file is in the tree).
tree_lighttpd() { pgrep -f -- "-f $tree/jtweb/tmp/jtsignal/srv.conf" || true; }
# Whether that lighttpd is the one listening on the web port.
tree_serves_port() {
  local owners pid
  owners=$(port_owners "$web_port")
  for pid in $(tree_lighttpd); do
    grep -qx "$pid" <<<"$owners" && return 0
  done
  return 1
}

sim_pid=""
quill_pid=""
stop() {
  # A second Ctrl-C while stopping would leave programs behind.
  trap - EXIT
  trap '' INT TERM
  echo
  echo "Stopping."
  [ -z "$quill_pid" ] || stop_process "$quill_pid" 100
  for pid in $(tree_lighttpd); do kill "$pid" 2>/dev/null || true; done
  # The desktop goes after the console, which needs it to close its windows.
  desktop_stop
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap stop EXIT
trap 'trap "" INT TERM; exit 0' INT TERM

# The simulator picks a free port itself and prints it.
sim_out="$logs/sitesim.out"
: >"$sim_out"
"$build/tools/sitesim/sitesim" --port 0 --log >"$sim_out" 2>"$logs/sitesim.log" &
sim_pid=$!
sim_port=""
sim_listening() {
  sim_port=$(sed -n 's/^listening on [^:]*:\([0-9]*\)$/\1/p' "$sim_out")
  [ -n "$sim_port" ]
}
wait_while_running "$sim_pid" 100 sim_listening || case $? in
  1) cat "$logs/sitesim.log" >&2; exit 1 ;;
  *) echo "run.sh: sitesim did not start" >&2; exit 1 ;;
esac

# Where a display exists the console uses it; otherwise it gets a desktop of its own.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  desktop_start "$build/run-desktop"
fi

# The console's start-up timer applies the switches two seconds after it starts.
"$tree/ovl4_quill" --server 127.0.0.1 --port "$sim_port" --jtweb "$web_port" \
  >"$logs/ovl4_quill.out" 2>&1 &
quill_pid=$!
# The address is printed only once this tree's lighttpd holds the port (another program may have
# taken it meanwhile; the console then says so in its window).
wait_while_running "$quill_pid" 200 tree_serves_port || case $? in
  1) echo "run.sh: the console ended:" >&2; cat "$logs/ovl4_quill.out" >&2; exit 1 ;;
  *) echo "run.sh: the web executor did not open port $web_port; see $logs" >&2; exit 1 ;;
esac

echo
echo "Site exam server simulator on 127.0.0.1:$sim_port (log: $logs/sitesim.log)"
echo "Participant page: http://127.0.0.1:$web_port/ — participant P0001, code ABC123"
[ -z "$desktop_url" ] || echo "Console in the browser: $desktop_url $desktop_note"
echo "Press Ctrl-C to stop."
wait "$quill_pid" || true
