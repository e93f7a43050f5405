#!/usr/bin/env bash
# Builds the tests of the loops that read solutions on the thread pool, of
# the surface stencils' search and of the debug log, with ThreadSanitizer, in
# a build folder of their own (it cannot share one with AddressSanitizer),
# and runs them. Only those test
# executables and the libraries they link are built. Exit status is non-zero
# when a test fails or the sanitizer reports a race.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# The test classes (<area>_<name>) to build and run; each folder's executable
# holds just these. The streamline test (selectables_streamlinereadthreads)
# reads through the same helper but builds its cell index with
# QtConcurrent::run, whose hand-over inside Qt the sanitizer cannot see; it
# runs in the main build. The debug log filtered off the thread that owns the
# preferences (core_debuglog) runs here too. The remote tests do not: the
# connection hands its work to its session thread as lambdas posted through
# Qt's event queue, whose hand-over the sanitizer cannot see either, so every
# job it posts is reported.
TSAN_TESTS=(solution_workersolutions drawables_stagereadthreads analysis_surfacestencils selectables_streamlinezonesearch grid_cellcut core_debuglog)
TSAN_TARGETS=()
for test in "${TSAN_TESTS[@]}"; do
  TSAN_TARGETS+=("tst_${test%%_*}")
done

BUILD_DIR="${VORNA_TSAN_BUILD_DIR:-$VORNA_ROOT/build/tsan}"

cmake -S "$VORNA_ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORNA_TSAN=ON -DVORNA_SHARED_LIBS=ON \
  -DVORNA_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  -DVORNA_TEST_ONLY="$(IFS=';'; echo "${TSAN_TESTS[*]}")" >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS" --target "${TSAN_TARGETS[@]}"

# halt_on_error: a race fails the test that shows it. The helpers of a range
# loop are plain threads in this build and our calls of Qt's locks are made
# visible (src/core/racedetectorlocks.cpp); tsan.supp holds only races inside
# Qt that its own locks order.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$VORNA_ROOT/scripts/tsan.supp${VORNA_TSAN_OPTIONS:+:$VORNA_TSAN_OPTIONS}"
regex="^tst_($(IFS='|'; echo "${TSAN_TESTS[*]}"))\$"
cd "$BUILD_DIR"
ctest --output-on-failure -j "$JOBS" --timeout 1200 -R "$regex"
