#!/usr/bin/env bash
# One asset request as a whole CGI process: jtresdata.cgi serving a 30 KB script out of a 2 MB
# archive of 200 entries, against a C++ CGI program that prints a fixed reply. Prints both
# medians and their ratio (goal: under 1.5).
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
