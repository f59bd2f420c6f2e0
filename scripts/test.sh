#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: Release, then
# AddressSanitizer+UBSan, then every fuzz target for a bounded time (clang, libFuzzer,
# ASan+UBSan), then the threaded tests under ThreadSanitizer.
set -euo pipefail
source "$(dirname "$0")/env.sh"
bash "$ROOT/scripts/setup.sh"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$ROOT/tests/tsan.supp"
export LSAN_OPTIONS="suppressions=$ROOT/tests/lsan.supp"

echo "== Release build and tests"
configure_and_build "$ROOT/build/release" -DCMAKE_BUILD_TYPE=Release
ctest --test-dir "$ROOT/build/release" --output-on-failure -j "$JOBS"

echo "== AddressSanitizer + UBSan"
configure_and_build "$ROOT/build/asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOR_SANITIZER=address \
  -DVANTOR_BUILD_BENCHMARKS=OFF -DVANTOR_BUILD_PLUGIN=OFF -DVANTOR_BUILD_HOST=OFF
ctest --test-dir "$ROOT/build/asan" --output-on-failure -j "$JOBS"

echo "== Fuzz targets (libFuzzer, ASan+UBSan, ${VANTOR_CI_FUZZ_SECONDS:-75} s each, in parallel)"
bash "$ROOT/scripts/fuzz.sh" "${VANTOR_CI_FUZZ_SECONDS:-75}" 1

echo "== ThreadSanitizer (threaded tests)"
configure_and_build "$ROOT/build/tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOR_SANITIZER=thread \
  -DVANTOR_BUILD_BENCHMARKS=OFF -DVANTOR_BUILD_PLUGIN=OFF -DVANTOR_BUILD_HOST=OFF -DVANTOR_BUILD_FUZZERS=OFF \
  -- dsp_tests plugin_tests ui_tests
ctest --test-dir "$ROOT/build/tsan" --output-on-failure -j "$JOBS" -R 'Threaded'
