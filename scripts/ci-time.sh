#!/usr/bin/env bash
# Times what CI runs on a new machine: a fresh clone of this checkout's last
# commit, built and tested by scripts/test.sh with an empty compiler cache of
# its own (the usual cache is neither read nor touched), pinned to two cores.
# Prints the build, test and ThreadSanitizer minutes with the load average,
# so that a figure taken on a busy machine says so. Exit status is test.sh's.
#   VORNA_CI_CPUS  the cores to pin the run to, as taskset lists them
#                  (default 0,1; 0-7 times eight cores)
#   --loaded       keeps those cores busy with one spinning process each
#                  for the whole run: a test that waits on wall time, or on
#                  an order the scheduler may change, fails
#   --keep         leaves the temporary folder (clone, build, logs) in place
set -euo pipefail

SOURCE="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CPUS="${VORNA_CI_CPUS:-0,1}"
LOADED=0
KEEP=0
for arg in "$@"; do
  case "$arg" in
    --loaded) LOADED=1 ;;
    --keep) KEEP=1 ;;
    *) echo "Usage: $0 [--loaded] [--keep]" >&2; exit 2 ;;
  esac
done

CORES=$(taskset -c "$CPUS" nproc)
if [ -n "$(git -C "$SOURCE" status --porcelain --untracked-files=no)" ]; then
  echo "Note: the clone holds the last commit; uncommitted changes are not timed."
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/vorna-ci-time.XXXXXX")
PIDS=()
cleanup() {
  local pid
  for pid in "${PIDS[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  if [ "$KEEP" -eq 1 ]; then
    echo "Kept $WORK"
  else
    rm -rf "$WORK"
  fi
}
trap cleanup EXIT

git clone --quiet --no-local "$SOURCE" "$WORK/vorna"

# The 1-minute load average every 15 seconds.
(
  while :; do
    cut -d' ' -f1 /proc/loadavg >>"$WORK/load"
    sleep 15
  done
) &
PIDS+=($!)

if [ "$LOADED" -eq 1 ]; then
  for _ in $(seq "$CORES"); do
    taskset -c "$CPUS" sh -c 'while :; do :; done' &
    PIDS+=($!)
  done
fi

echo "Cold run of scripts/test.sh on $CORES core(s) ($CPUS)$([ "$LOADED" -eq 1 ] && echo ", kept busy"), load before: $(cut -d' ' -f1-3 /proc/loadavg)"
set +e
(
  cd "$WORK/vorna"
  CCACHE_DIR="$WORK/ccache" VORNA_JOBS="$CORES" taskset -c "$CPUS" scripts/test.sh
) 2>&1 | tee "$WORK/test.log"
status=${PIPESTATUS[0]}
set -e

echo
grep -E '^Minutes:' "$WORK/test.log" || echo "test.sh printed no times (it stopped early)"
echo "Load average after: $(cut -d' ' -f1-3 /proc/loadavg); 1-minute load during the run: $(awk '
  { sum += $1; if ($1 > max) max = $1 } END { if (NR) printf "mean %.1f, max %.1f over %d samples", sum / NR, max, NR }' "$WORK/load")"
echo "test.sh exit status: $status"
exit "$status"
