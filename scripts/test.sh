#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test (unit, integration, brief fuzzing).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/setup.sh
build=${OVL_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600
if [ -x scripts/fuzz.sh ] && [ "${OVL_SKIP_FUZZ:-0}" != 1 ]; then
  scripts/fuzz.sh 20
fi
