#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test (unit, integration, browser,
# brief fuzzing; the console's tests under the sanitizers too with OVL_ASAN=1), then prints one
# summary line.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
build=${OVL_BUILD_DIR:-build}
# A build that warns fails here: on a fresh machine that covers every file, elsewhere the files
# that were compiled again.
build_log=$(mktemp)
trap 'rm -f "$build_log"' EXIT
scripts/build.sh 2>&1 | tee "$build_log"
# Compiler and linker warnings only ("file:line: warning:", "ld: warning:"), not the package tools'.
warning_lines=':[0-9]+(:[0-9]+)?: warning:|(^|/)ld: warning:'
if grep -qE "$warning_lines" "$build_log"; then
  echo "test.sh: the build printed warnings:" >&2
  grep -E "$warning_lines" "$build_log" >&2
  exit 1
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
