#!/usr/bin/python3
"""Times the filtering step of a data filter over one million samples with
bench_datafilter and the same masks and counts with numpy:

    kept samples (70 % of the table) -> mask; two range filters, where a value
    of 999999.0 never passes and NaN always does; remaining and selected
    counts; the samples whose remaining flag changed; selection cleared where
    a sample no longer remains.

Both start every round from the same flags. The runs alternate round by round
and the medians are reported; the counts are checked against each other.

Needs Debian's python3-numpy (run with the system Python).

    bench/compare_datafilter_numpy.py build/release/bench/bench_datafilter [rounds]
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np

SAMPLES = 1_000_000
RANGE_A = (-0.5, 0.8)
RANGE_B = (0.1, 2.0)
UNSET = 999999.0


def make_data():
    rng = np.random.default_rng(2024)
    a = rng.standard_normal(SAMPLES)
    a[::97] = UNSET
    b = rng.uniform(0.0, 2.5, SAMPLES)
    b[::101] = np.nan
    kept = np.flatnonzero(rng.random(SAMPLES) < 0.7).astype(np.int64)
    selected = rng.random(SAMPLES) < 0.2
    remaining = rng.random(SAMPLES) < 0.5
    return a, b, kept, selected, remaining


def numpy_recount(a, b, kept, selected, remaining):
    mask = np.zeros(SAMPLES, dtype=bool)
    mask[kept] = True
    for values, (low, high) in ((a, RANGE_A), (b, RANGE_B)):
        # Comparisons with NaN are false, so NaN stays.
        mask &= (values != UNSET) & ~(values < low) & ~(values > high)
    remaining_count = int(np.count_nonzero(mask))
    selected_count = int(np.count_nonzero(mask & selected))
    changed = np.flatnonzero(mask != remaining)
    new_selected = selected & mask
    return remaining_count, selected_count, changed, new_selected


def time_numpy(data):
    start = time.perf_counter()
    result = numpy_recount(*data)
    return time.perf_counter() - start, result


def time_ours(bench, data_path):
    env = dict(os.environ, VORNA_DATAFILTER_BENCH_DATA=data_path)
    out = subprocess.run([bench, "--benchmark_format=json", "--benchmark_filter=BM_RecountSamples",
                          "--benchmark_min_time=0.5"],
                         check=True, capture_output=True, text=True, env=env).stdout
    run = json.loads(out)["benchmarks"][0]
    return run["real_time"] / 1000.0, run  # reported in milliseconds


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    bench = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    data = make_data()
    a, b, kept, selected, remaining = data
    expected = numpy_recount(*data)

    with tempfile.TemporaryDirectory() as folder:
        data_path = os.path.join(folder, "samples.bin")
        with open(data_path, "wb") as f:
            f.write(np.array([SAMPLES, kept.size], dtype="<i8").tobytes())
            f.write(a.astype("<f8").tobytes())
            f.write(b.astype("<f8").tobytes())
            f.write(kept.astype("<i8").tobytes())
            f.write(selected.astype(np.uint8).tobytes())
            f.write(remaining.astype(np.uint8).tobytes())

        times = {"ours": [], "numpy": []}
        for _ in range(rounds):
            seconds, run = time_ours(bench, data_path)
            assert int(run["samples"]) == SAMPLES, run["samples"]
            assert int(run["remaining"]) == expected[0], (run["remaining"], expected[0])
            assert int(run["selected"]) == expected[1], (run["selected"], expected[1])
            assert int(run["selected_flags"]) == int(np.count_nonzero(expected[3])), run["selected_flags"]
            assert int(run["changed"]) == expected[2].size, (run["changed"], expected[2].size)
            assert run["changed_sum"] == float(expected[2].sum()), (run["changed_sum"], expected[2].sum())
            times["ours"].append(seconds)
            seconds, _ = time_numpy(data)
            times["numpy"].append(seconds)

    print("%d samples, %d kept, two range filters: %d remain, %d selected, %d changed"
          % (SAMPLES, kept.size, expected[0], expected[1], expected[2].size))
    print("medians of %d alternating rounds (seconds; samples per second)" % rounds)
    numpy_median = statistics.median(times["numpy"])
    for name, values in times.items():
        median = statistics.median(values)
        print("  %-8s %8.4f s  %8.1f M/s  %6.2fx numpy" % (name, median, SAMPLES / median / 1e6,
                                                         numpy_median / median))
    return 0


if __name__ == "__main__":
    sys.exit(main())
