#!/usr/bin/env bash
# Runs the test site as an operator would: installs what is missing, builds, starts the site exam
# server simulator, then the console ovl4_quill on a fresh copy of the staged tree (build/run),
# which switches the web executor on by itself. Prints the address where a participant takes the
# sample exam. Ctrl-C ends the console, which stops its web server; the script then stops
# whatever it started that is still running.
#   OVL_BUILD_DIR   build folder (default build)
#   OVL_WEB_PORT    the web executor's port (default: the first free one from 8080)
#   OVL_VNC_PORT    without a display, the port of the console's VNC screen (default 5900)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/build.sh
build=${OVL_BUILD_DIR:-build}
build=$(cd "$build" && pwd)
# A fresh copy of the staged tree for this run, so that the stage itself stays clean (the tests
# copy it and expect no site configuration or sessions in it).
tree="$build/run"
rm -rf "$tree"
cp -a "$build/stage" "$tree"
logs="$tree/jtweb/logs"
mkdir -p "$logs"
# The web server listens on loopback only, so the demo is not open to the network.
printf '[httpd]\nserver.bind = "127.0.0.1"\n' >"$tree/ovl4_quill.conf"

port_free() { ! ss -Hltn "sport = :$1" | grep -q .; }
web_port=${OVL_WEB_PORT:-}
if [ -z "$web_port" ]; then
  for p in $(seq 8080 8180); do
    if port_free "$p"; then web_port=$p; break; fi
  done
fi
[ -n "$web_port" ] || { echo "run.sh: no free port from 8080 to 8180; set OVL_WEB_PORT" >&2; exit 1; }

# The lighttpd that the console started from this tree (its configuration file is in the tree).
tree_lighttpd() { pgrep -f -- "-f $tree/jtweb/tmp/jtsignal/srv.conf" || true; }

sim_pid=""
quill_pid=""
stop() {
  trap - EXIT INT TERM
  echo
  echo "Stopping."
  if [ -n "$quill_pid" ] && kill -0 "$quill_pid" 2>/dev/null; then
    kill -TERM "$quill_pid" 2>/dev/null || true
    for _ in $(seq 100); do kill -0 "$quill_pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$quill_pid" 2>/dev/null || true
  fi
  for pid in $(tree_lighttpd); do kill "$pid" 2>/dev/null || true; done
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap stop EXIT
trap 'exit 0' INT TERM

# The simulator picks a free port itself and prints it.
sim_out="$logs/sitesim.out"
: >"$sim_out"
"$build/tools/sitesim/sitesim" --port 0 --log >"$sim_out" 2>"$logs/sitesim.log" &
sim_pid=$!
sim_port=""
for _ in $(seq 100); do
  sim_port=$(sed -n 's/^listening on [^:]*:\([0-9]*\)$/\1/p' "$sim_out")
  [ -n "$sim_port" ] && break
  kill -0 "$sim_pid" 2>/dev/null || { cat "$logs/sitesim.log" >&2; exit 1; }
  sleep 0.1
done
[ -n "$sim_port" ] || { echo "run.sh: sitesim did not start" >&2; exit 1; }

# Without a display the console draws on Qt's VNC screen.
vnc_note=""
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  vnc_port=${OVL_VNC_PORT:-5900}
  export QT_QPA_PLATFORM="vnc:port=$vnc_port"
  vnc_note="No display here: the console is on VNC port $vnc_port (for example: vncviewer 127.0.0.1::$vnc_port)"
fi

# The console's start-up timer applies the switches two seconds after it starts.
"$tree/ovl4_quill" --server 127.0.0.1 --port "$sim_port" --jtweb "$web_port" \
  >"$logs/ovl4_quill.out" 2>&1 &
quill_pid=$!
for _ in $(seq 200); do
  port_free "$web_port" || break
  kill -0 "$quill_pid" 2>/dev/null || { cat "$logs/ovl4_quill.out" >&2; exit 1; }
  sleep 0.1
done
port_free "$web_port" && { echo "run.sh: the web executor did not start; see $logs" >&2; exit 1; }

echo
echo "Site exam server simulator on 127.0.0.1:$sim_port (log: $logs/sitesim.log)"
[ -n "$vnc_note" ] && echo "$vnc_note"
echo "Open http://127.0.0.1:$web_port/ — participant P0001, code ABC123"
echo "Press Ctrl-C to stop."
wait "$quill_pid" || true
