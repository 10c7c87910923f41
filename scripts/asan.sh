#!/usr/bin/env bash
# Builds the console's core and window tests with AddressSanitizer and UndefinedBehaviorSanitizer in
# a build folder of their own (OVL_ASAN_BUILD_DIR, default build-asan) and runs them; exits non-zero
# on a failed test or a sanitizer report. Not part of scripts/test.sh: the console and everything
# below it are compiled a second time for it. Run it after changing the console's threads.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
build=${OVL_ASAN_BUILD_DIR:-build-asan}
# The tests copy the staged tree. Its CGI programs are linked fully static, which the sanitizers'
# run-time libraries do not allow: they come from the normal build's stage, copied into a stage of
# this folder's own (the programs this build makes, instrumented, are staged over them there).
scripts/build.sh stage
mkdir -p "$build/stage"
cp -a "${OVL_BUILD_DIR:-build}/stage/." "$build/stage/"
stage=$(cd "$build/stage" && pwd)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -fno-omit-frame-pointer" \
  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" \
  "-DOVL_STAGE_DIR=$stage" >/dev/null
cmake --build "$build" -j "$(nproc)" --target console_core_tests console_ui_tests sitesim
# The first report ends the run. Leak reports are left out: Qt keeps some allocations to the end of
# the program on purpose.
export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
"$build/tests/console/core/console_core_tests"
QT_QPA_PLATFORM=offscreen "$build/tests/console/ui/console_ui_tests"
echo "asan: console core and window tests passed without a sanitizer report"
