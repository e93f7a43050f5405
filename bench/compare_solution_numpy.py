#!/usr/bin/python3
"""Times the value range of a stored solution of 8 million doubles
(bench_solution's StorageScanRange, which finds the minimum, the maximum and
the first index of each in one pass, compared through the nearest floats)
against numpy's min() and max() on the very same array. The two alternate
in one run, round by round; medians are reported, because other work on
the machine skews single runs.

Needs Debian's python3-numpy (run with the system Python); it is not a build
dependency.

    bench/compare_solution_numpy.py build/release/bench/bench_solution [ROUNDS]
"""
import json
import subprocess
import sys
import time

import numpy as np

SIDE = 200  # 200^3 values, as in the benchmark


def values():
    # The benchmark's integer recipe: exactly the same doubles.
    n = np.arange(SIDE ** 3, dtype=np.int64)
    return ((n * 2654435761) % 1000003).astype(np.float64) * 0.001 - 500.0


def numpy_times(a, repeats=5):
    both, alone = [], []
    for _ in range(repeats):
        start = time.perf_counter()
        lo = a.min()
        hi = a.max()
        both.append(time.perf_counter() - start)
        start = time.perf_counter()
        a.min()
        alone.append(time.perf_counter() - start)
    return median(both), median(alone), lo, hi


def ours(bench, repeats=5):
    out = subprocess.run([bench, "--benchmark_filter=StorageScanRange", "--benchmark_format=json",
                          "--benchmark_repetitions=%d" % repeats, "--benchmark_report_aggregates_only=true"],
                         check=True, capture_output=True, text=True).stdout
    runs = json.loads(out)["benchmarks"]
    result = {}
    for run in runs:
        if run.get("aggregate_name") == "median":
            # real_time is in the benchmark's unit, milliseconds.
            result[run["run_name"]] = (run["real_time"] / 1e3, run.get("minimum"), run.get("maximum"))
    return result


def median(xs):
    xs = sorted(xs)
    return xs[len(xs) // 2]


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    bench = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    a = values()
    np_both, np_alone, mine = [], [], {}
    for _ in range(rounds):
        both, alone, lo, hi = numpy_times(a)
        np_both.append(both)
        np_alone.append(alone)
        for name, (seconds, mn, mx) in ours(bench).items():
            mine.setdefault(name, []).append((seconds, mn, mx))
    # The benchmark compares through the nearest floats: its extremes are
    # numpy's, rounded to float.
    print("numpy %s: min() and max() %.2f ms, min() alone %.2f ms; range (%r, %r)"
          % (np.__version__, median(np_both) * 1e3, median(np_alone) * 1e3,
             float(np.float32(lo)), float(np.float32(hi))))
    for name, runs in mine.items():
        seconds = median([r[0] for r in runs])
        print("%s: %.2f ms, range (%r, %r); %.2fx the speed of numpy's min() and max()"
              % (name, seconds * 1e3, runs[0][1], runs[0][2], median(np_both) / seconds))
    return 0


if __name__ == "__main__":
    sys.exit(main())
