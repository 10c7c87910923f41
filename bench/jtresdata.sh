#!/usr/bin/env bash
# One asset request as a whole CGI process: jtresdata.cgi serving a 30 KB script out of a 2 MB
# archive of 200 entries, against a C++ CGI program that prints a fixed reply. Prints both
# medians and their ratio (goal: under 1.5). Then the same script through lighttpd, from the
# archive and as a plain static file, under wrk: requests per second and their ratio.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${OVL_BUILD_DIR:-$top/build}
runs=${RUNS:-1000}

cmake -S "$top" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target jtresdata respack bench_trivial_cgi >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
htdocs=$work/jtweb/win32/htdocs
mkdir -p "$htdocs" "$work/page/js" "$work/page/css" "$work/page/images"
cp "$build/webexec/jtresdata/jtresdata.cgi" "$htdocs/jtresdata.cgi"
cp "$build/bench/jtresdata/bench_trivial_cgi" "$htdocs/trivial.cgi"

# 200 entries, about 2 MB: the page, the 30 KB script asked for, and 198 images of 10 KB.
head -c 2000 /dev/urandom | base64 -w 76 >"$work/page/index.html"
head -c 23000 /dev/urandom | base64 -w 76 | head -c 30720 >"$work/page/js/app.js"
for i in $(seq 1 198); do
  head -c 10240 /dev/urandom >"$work/page/images/img$i.png"
done
"$build/tools/respack/respack" --shift 5A "$work/page" "$work/jtweb/resdata.bin"
entries=$(find "$work/page" -type f | wc -l)
size=$(stat -c %s "$work/jtweb/resdata.bin")

export GATEWAY_INTERFACE=CGI/1.1 REQUEST_METHOD=GET SCRIPT_NAME=/jtresdata.cgi
export QUERY_STRING=fdx=js/app.js
reply=$("$htdocs/jtresdata.cgi" | head -c 200 | tr -d '\r' | head -3 | tr '\n' ' ')
echo "archive: $entries entries, $size bytes; reply: $reply"

hyperfine -N --warmup 100 --runs "$runs" --export-json "$work/times.json" \
  "$htdocs/jtresdata.cgi" "$htdocs/trivial.cgi" >/dev/null
python3 - "$work/times.json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
asset, trivial = (r["median"] * 1000 for r in results)
print(f"jtresdata.cgi (30 KB of 2 MB) median: {asset:.3f} ms")
print(f"trivial C++ CGI median:             {trivial:.3f} ms")
print(f"ratio of medians:                   {asset / trivial:.2f} (goal < 1.5)")
PY

# Through lighttpd: the asset rewrite of the console's configuration, and the same file static.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
mkdir -p "$htdocs/static" "$work/logs"
cp "$work/page/js/app.js" "$htdocs/static/app.js"
cat >"$work/lighttpd.conf" <<CONF
server.modules = ("mod_access","mod_cgi","mod_rewrite")
server.document-root = "$htdocs"
server.bind = "127.0.0.1"
server.port = $port
server.max-connections = 1024
static-file.exclude-extensions = ( ".cgi" )
cgi.assign = (".cgi" => "")
mimetype.assign = (".js" => "text/javascript")
url.rewrite-once = ("js/(.*)\$" => "/jtresdata.cgi/?fdx=js/\$1")
CONF
lighttpd -D -f "$work/lighttpd.conf" &
server=$!
trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do curl -s -o /dev/null "http://127.0.0.1:$port/static/app.js" && break; sleep 0.1; done
rps() { wrk -t2 -c16 -d"${SECONDS_PER_RUN:-5}s" "http://127.0.0.1:$port$1" | sed -n 's/^Requests\/sec: *//p'; }
archive=$(rps /js/app.js)
static=$(rps /static/app.js)
echo "through lighttpd, 2 threads x 16 connections: archive $archive req/s, static file $static req/s"
python3 -c "print(f'requests per second, archive / static: {float($archive) / float($static):.3f}')"
