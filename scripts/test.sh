#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test in three build trees:
#  1. Release (g++): every unit, host and window test, and the fuzz targets' replay driver;
#  2. clang with AddressSanitizer+UBSan and libFuzzer's coverage feedback: the unit tests
#     and the fuzz targets' corpora, then every fuzz target for a bounded time;
#  3. ThreadSanitizer (g++): the threaded tests only.
# VANTOR_CI_FUZZ_SECONDS sets the fuzzing time (default 75 s; the targets run side by side
# and share the machine's cores). Here a warning in the project's own code stops the build.
set -euo pipefail
source "$(dirname "$0")/env.sh"
bash "$ROOT/scripts/setup.sh"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$ROOT/tests/tsan.supp"
export LSAN_OPTIONS="suppressions=$ROOT/tests/lsan.supp"

stage() { echo "== $1 ($(date -u +%H:%M:%S))"; }

stage "Release build and tests"
# The window tests must run here: without a display or xdotool they fail instead of skipping.
export VANTOR_WINDOW_TESTS_REQUIRED=1
# So must the runs in Ardour 7.3.
export VANTOR_ARDOUR_TESTS_REQUIRED=1
# The benchmarks are only built here, not timed: no link-time optimisation for them.
configure_and_build "$ROOT/build/release" -DCMAKE_BUILD_TYPE=Release -DVANTOR_BENCHMARKS_LINK_TIME_OPTIMISED=OFF \
  -DVANTOR_WARNINGS_AS_ERRORS=ON
ctest --test-dir "$ROOT/build/release" --output-on-failure -j "$JOBS"

stage "AddressSanitizer + UBSan (clang): unit tests and fuzz corpora"
fuzz_tree_configure -DVANTOR_WARNINGS_AS_ERRORS=ON
cmake --build "$ROOT/build/fuzz" -j "$JOBS"
ctest --test-dir "$ROOT/build/fuzz" --output-on-failure -j "$JOBS"

stage "Fuzz targets (libFuzzer, ASan+UBSan, ${VANTOR_CI_FUZZ_SECONDS:-75} s, side by side)"
bash "$ROOT/scripts/fuzz.sh" "${VANTOR_CI_FUZZ_SECONDS:-75}" 1

stage "ThreadSanitizer (threaded tests)"
configure_and_build "$ROOT/build/tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOR_SANITIZER=thread -DVANTOR_WARNINGS_AS_ERRORS=ON \
  -DVANTOR_BUILD_BENCHMARKS=OFF -DVANTOR_BUILD_PLUGIN=OFF -DVANTOR_BUILD_HOST=OFF -DVANTOR_BUILD_FUZZERS=OFF \
  -- threaded_tests
ctest --test-dir "$ROOT/build/tsan" --output-on-failure -j "$JOBS" -R 'Threaded'
stage "done"
