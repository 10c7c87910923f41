#!/usr/bin/env bash
# Runs the system with embedded defaults: installs what is missing, builds, starts the site exam
# server simulator and lighttpd on a copy of the staged tree (build/run), and prints the address
# where a participant takes the sample exam. Ctrl-C stops both.
#   OVL_BUILD_DIR   build folder (default build)
#   OVL_WEB_PORT    lighttpd's port (default: the first free one from 8080)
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
webroot="$tree/jtweb"
mkdir -p "$webroot/logs"

port_free() { ! ss -Hltn "sport = :$1" | grep -q .; }
web_port=${OVL_WEB_PORT:-}
if [ -z "$web_port" ]; then
  for p in $(seq 8080 8180); do
    if port_free "$p"; then web_port=$p; break; fi
  done
fi
[ -n "$web_port" ] || { echo "run.sh: no free port from 8080 to 8180; set OVL_WEB_PORT" >&2; exit 1; }

sim_pid=""
web_pid=""
stop() {
  trap - EXIT INT TERM
  [ -n "$web_pid" ] && kill "$web_pid" 2>/dev/null || true
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap stop EXIT
trap 'echo; echo "Stopping."; exit 0' INT TERM

# The simulator picks a free port itself and prints it.
sim_out="$webroot/logs/sitesim.out"
: >"$sim_out"
"$build/tools/sitesim/sitesim" --port 0 --log >"$sim_out" 2>"$webroot/logs/sitesim.log" &
sim_pid=$!
sim_port=""
for _ in $(seq 100); do
  sim_port=$(sed -n 's/^listening on [^:]*:\([0-9]*\)$/\1/p' "$sim_out")
  [ -n "$sim_port" ] && break
  kill -0 "$sim_pid" 2>/dev/null || { cat "$webroot/logs/sitesim.log" >&2; exit 1; }
  sleep 0.1
done
[ -n "$sim_port" ] || { echo "run.sh: sitesim did not start" >&2; exit 1; }

# The site configuration and srv.conf, as the console writes them when it switches the web on.
"$build/tools/demo-setup/demo-setup" --tree "$tree" --server "127.0.0.1:$sim_port" --port "$web_port"

(cd "$webroot/win32" && exec ./lighttpd-jtweb.exe -D -f "$webroot/tmp/jtsignal/srv.conf") \
  >>"$webroot/logs/lighttpd-run.log" 2>&1 &
web_pid=$!
for _ in $(seq 100); do
  port_free "$web_port" || break
  kill -0 "$web_pid" 2>/dev/null || { cat "$webroot/logs/lighttpd-run.log" >&2; exit 1; }
  sleep 0.1
done

echo
echo "Site exam server simulator on 127.0.0.1:$sim_port (log: $webroot/logs/sitesim.log)"
echo "Open http://127.0.0.1:$web_port/ — participant P0001, code ABC123"
echo "Press Ctrl-C to stop."
wait -n "$sim_pid" "$web_pid"
