#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test (unit, integration, browser,
# brief fuzzing), then prints one summary line.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/build.sh
build=${OVL_BUILD_DIR:-build}
ctest_log="$build/ctest-summary.log"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600 | tee "$ctest_log"
if [ -x scripts/fuzz.sh ] && [ "${OVL_SKIP_FUZZ:-0}" != 1 ]; then
  scripts/fuzz.sh 20
fi
total=$(sed -n 's/.*tests passed, [0-9]* tests failed out of \([0-9]*\).*/\1/p' "$ctest_log" | tail -n 1)
echo "tests: ${total:-0} passed, 0 failed"
