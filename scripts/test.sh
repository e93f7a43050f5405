#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UBSan, runs every
# test through CTest (under Xvfb, so the GL tests have a display), the fuzz
# targets over their seeds among them (scripts/fuzz.sh fuzzes beyond them),
# then the ThreadSanitizer tests (scripts/tsan.sh; VORNA_SKIP_TSAN=1 leaves
# them out). Exit status is CTest's (or non-zero when the ThreadSanitizer
# tests fail). Safe to run again: only what changed is rebuilt.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing_packages

BUILD_DIR="${VORNA_TEST_BUILD_DIR:-$VORNA_ROOT/build/asan}"
phase_start=$SECONDS
# Line tables are all a sanitizer report needs; shared layer libraries keep
# each of the many test executables' links small.
configure_and_build "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Debug -DVORNA_SANITIZE=ON -DVORNA_SHARED_LIBS=ON \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1"
build_seconds=$((SECONDS - phase_start))

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export LSAN_OPTIONS="suppressions=$VORNA_ROOT/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM_PLUGIN_PATH="${QT_QPA_PLATFORM_PLUGIN_PATH:-}"
[ -n "$QT_QPA_PLATFORM_PLUGIN_PATH" ] || unset QT_QPA_PLATFORM_PLUGIN_PATH

cd "$BUILD_DIR"
phase_start=$SECONDS
set +e
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --output-on-failure -j "$JOBS" --timeout 1200 "$@"
status=$?
set -e
test_seconds=$((SECONDS - phase_start))

# The loops that read solutions on the thread pool under ThreadSanitizer: a
# build of their own of just those tests and the libraries they link.
tsan_minutes="not run"
if [ -z "${VORNA_SKIP_TSAN:-}" ] && [ $# -eq 0 ]; then
  phase_start=$SECONDS
  if ! "$VORNA_ROOT/scripts/tsan.sh"; then
    echo "The ThreadSanitizer tests failed."
    [ $status -ne 0 ] || status=1
  fi
  tsan_minutes=$(minutes $((SECONDS - phase_start)))
fi

echo "Minutes: build $(minutes $build_seconds), tests $(minutes $test_seconds), ThreadSanitizer (build and tests) $tsan_minutes"

exit $status
