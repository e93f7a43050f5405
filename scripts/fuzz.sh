#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UBSan on the
# libraries too) and runs each over its seed corpus and then for a short time
# beyond it. Exit status is non-zero when a target crashes.
#   FUZZ_SECONDS  time to fuzz past the seeds per target (default 20)
#   FUZZ_SEED     the fuzzer's random seed (default 1, so a run on a slower
#                 machine explores a prefix of what a faster one did; 0 picks
#                 a new seed each run)
#   FUZZ_TARGETS  extended regular expression: only the targets whose name
#                 (fuzz_<area>[_<what>]) it matches are run (default all)
set -euo pipefail
VORNA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${VORNA_FUZZ_BUILD_DIR:-$VORNA_ROOT/build/fuzz}"
JOBS="${VORNA_JOBS:-$(nproc)}"
SECONDS_PER_TARGET="${FUZZ_SECONDS:-20}"
SEED="${FUZZ_SEED:-1}"
TARGETS="${FUZZ_TARGETS:-}"
FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g -O1"

if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S "$VORNA_ROOT" -B "$BUILD_DIR" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS="$FLAGS" -DCMAKE_CXX_FLAGS="$FLAGS" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DVORNA_BUILD_FUZZ=ON -DVORNA_BUILD_TESTS=OFF -DVORNA_BUILD_BENCH=OFF
fi
cmake --build "$BUILD_DIR" -j "$JOBS"

# HDF5 asks for absurd sizes on some damaged headers and copes with a null
# answer; libFuzzer's malloc limit still reports our own large allocations.
# Allocation stacks are unwound fast: fully unwound ones cost several times
# the input itself; the targets whose leak suppressions must see through Qt
# ask for them (fuzz/fullstacks.h). These options are the fuzzers' own, not
# whatever a calling script exported for its tests; FUZZ_ASAN_OPTIONS adds.
# Freed blocks wait in a 32 MiB quarantine, not the default 256 MiB: a leak
# scan walks every block the allocator has mapped, and the scans that inputs
# with HDF5's own leaks set off, with the fresh pages a large quarantine
# keeps asking for, took most of each run of the HDF5 targets.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1:quarantine_size_mb=32${FUZZ_ASAN_OPTIONS:+:$FUZZ_ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$VORNA_ROOT/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

status=0
failed=()
shopt -s nullglob
for target in "$BUILD_DIR"/fuzz/fuzz_*; do
  [ -x "$target" ] && [ -f "$target" ] || continue
  name="$(basename "$target")"
  if [ -n "$TARGETS" ] && ! [[ "$name" =~ $TARGETS ]]; then
    continue
  fi
  # fuzz_<area>[_<what>] takes its seeds from fuzz/corpus/<area>/.
  area="${name#fuzz_}"
  area="${area%%_*}"
  seeds="$VORNA_ROOT/fuzz/corpus/$area"
  # libFuzzer reads every file of the folder it grows as inputs: the log and
  # the reproducers stay beside it.
  work="$BUILD_DIR/fuzz/work/$name"
  corpus="$work/corpus"
  rm -rf "$work"
  mkdir -p "$corpus"
  echo "== $name over $seeds, then ${SECONDS_PER_TARGET}s"
  if ! "$target" -max_total_time="$SECONDS_PER_TARGET" -timeout=30 -rss_limit_mb=2048 -seed="$SEED" \
      -max_len=65536 -print_final_stats=1 -artifact_prefix="$work/" "$corpus" "$seeds" \
      > "$work/log" 2>&1; then
    echo "!! $name failed; reproducer in $work/"
    failed+=("$name")
    status=1
  fi
  # The fuzzer's progress lines are long; the end of the log says how it went.
  tail -n 5 "$work/log"
done

# A CI log keeps only its end: repeat what went wrong here.
for name in "${failed[@]}"; do
  log="$BUILD_DIR/fuzz/work/$name/log"
  echo "!! $name:"
  grep -E "ERROR:|SUMMARY:|runtime error|^ +#[0-9]+ |Test unit written|Base64:" "$log" | head -n 40
done
exit $status
