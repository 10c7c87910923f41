#!/usr/bin/env bash
# Installs what is missing, builds everything with g++ and once more with clang (both must print no
# warning) and runs every test (unit, integration, browser, brief fuzzing; the console's tests under
# the sanitizers too with OVL_ASAN=1), then prints one summary line.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
build=${OVL_BUILD_DIR:-build}
# A build that warns fails here: on a fresh machine that covers every file, elsewhere the files
# that were compiled again.
build_log=$(mktemp)
clang_log=$(mktemp)
trap 'rm -f "$build_log" "$clang_log"' EXIT
# Compiler and linker warnings only ("file:line: warning:" and "file:line:col: warning:" of g++
# and clang, the drivers' own "clang++: warning:", "ld: warning:"), not the package tools'.
warning_lines=':[0-9]+(:[0-9]+)?: warning:|(^|/)(ld|ld\.lld|cc1plus|(clang|gcc|g|c)\+\+|clang|gcc)(-[0-9.]+)?: warning:'
fail_on_warnings() {  # log, compiler
  if grep -qE "$warning_lines" "$1"; then
    echo "test.sh: the $2 build printed warnings:" >&2
    grep -E "$warning_lines" "$1" >&2
    exit 1
  fi
}
scripts/build.sh 2>&1 | tee "$build_log"
fail_on_warnings "$build_log" "g++"
# The same tree once more with clang, which warns about other things than g++ does (build-clang;
# Release, as the fuzzers build RelWithDebInfo). OVL_SKIP_CLANG=1 leaves it out.
if [ "${OVL_SKIP_CLANG:-0}" != 1 ]; then
  clang_build=${OVL_CLANG_BUILD_DIR:-build-clang}
  CC=clang CXX=clang++ cmake -S . -B "$clang_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
  cmake --build "$clang_build" -j "$(nproc)" 2>&1 | tee "$clang_log"
  fail_on_warnings "$clang_log" "clang"
fi
ctest_log="$build/ctest-summary.log"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600 | tee "$ctest_log"
if [ -x scripts/fuzz.sh ] && [ "${OVL_SKIP_FUZZ:-0}" != 1 ]; then
  scripts/fuzz.sh 20
fi
# The console's tests under the sanitizers: a second compile of the console, so only on request.
if [ "${OVL_ASAN:-0}" = 1 ]; then
  scripts/asan.sh
fi
total=$(sed -n 's/.*tests passed, [0-9]* tests failed out of \([0-9]*\).*/\1/p' "$ctest_log" | tail -n 1)
echo "tests: ${total:-0} passed, 0 failed"
