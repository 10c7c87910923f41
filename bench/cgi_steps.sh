#!/usr/bin/env bash
# All page-step figures in one table: builds the CGI programs and bench_cgi_steps, then runs it
# (whole processes against the static trivial CGI, page faults per step, requests per second
# through lighttpd under wrk). With LOAD=N it also runs N participants' whole exams through
# lighttpd (bench_load).
# Usage: bench/cgi_steps.sh [runs per batch (60)] [batches (5)] [wrk seconds, 0 = skip (5)]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${OVL_BUILD_DIR:-$top/build}
command -v wrk >/dev/null || { echo "wrk is missing: apt-get install wrk" >&2; exit 1; }

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target bench_cgi_steps bench_load >/dev/null

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)," \
  "transparent huge pages $(cat /sys/kernel/mm/transparent_hugepage/enabled 2>/dev/null || echo unknown)"
"$build/bench/cgi_steps/bench_cgi_steps" "${1:-60}" "${2:-5}" "${3:-5}"
if [ -n "${LOAD:-}" ]; then
  echo
  echo "whole exams through lighttpd:"
  "$build/bench/load/bench_load" "$LOAD"
fi
