#!/usr/bin/env bash
# Builds every libFuzzer target with clang and runs each for a while (first argument: seconds per
# target, 20 by default) on its corpus in .fuzz/<name>; exits non-zero when any target crashed.
set -euo pipefail
seconds=${1:-20}
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
build=${OVL_FUZZ_BUILD_DIR:-build-fuzz}

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DOVL_BUILD_FUZZERS=ON -DOVL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzzers

failed=0
while read -r fuzzer; do
  [ -n "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  corpus=".fuzz/$name"
  mkdir -p "$corpus" ".fuzz/$name-crashes"
  log="$build/$name.log"
  status=ok
  if ! "$fuzzer" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix=".fuzz/$name-crashes/" "$corpus" >"$log" 2>&1; then
    status=CRASHED
    failed=1
  fi
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  done_line=$(grep -E '^Done [0-9]+ runs' "$log" | tail -n 1 || true)
  echo "$name: $status, ${executions:-?} executions in ${seconds}s${done_line:+ ($done_line)}"
  if [ "$status" != ok ]; then
    tail -n 40 "$log"
    echo "$name: input that crashed it: $(ls ".fuzz/$name-crashes" | head -n 1)"
  fi
done < "$build/fuzz/fuzzers.txt"
exit "$failed"
