#!/usr/bin/python3
"""Compares reading a 200,000-iteration x 30-array convergence history:
bench_cgns_history (through the metadata cache into a convergence item) and
h5py with numpy reading the same arrays into one 200,000 x 31 table (the
iteration column counted, as the item has it). The benchmark writes the file
(VORNA_HISTORY_FILE) and h5py reads that file; the runs alternate and the
medians and their ratio are printed (goal: at most 2x).

Needs Debian's python3-h5py and python3-numpy (run with the system Python).

    bench/compare_cgnshistory_h5py.py build/release/bench/bench_cgns_history [rounds]
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

import h5py
import numpy as np


def h5py_read(path):
    start = time.perf_counter()
    with h5py.File(path, "r") as f:
        history = f["Base"]["GlobalConvergenceHistory"]
        columns = [history[name][" data"][()] for name in history
                   if history[name].attrs["label"].startswith(b"DataArray_t")]
    longest = max(len(c) for c in columns)
    table = np.full((longest, len(columns) + 1), np.nan)
    table[:, 0] = np.arange(1, longest + 1)
    for i, column in enumerate(columns):
        table[:len(column), i + 1] = column
    return time.perf_counter() - start, table.shape


def bench_read(binary, path):
    env = dict(os.environ, VORNA_HISTORY_FILE=path)
    out = subprocess.run([binary, "--benchmark_format=json", "--benchmark_repetitions=1"],
                         env=env, check=True, capture_output=True, text=True).stdout
    run = json.loads(out)["benchmarks"][0]
    return run["real_time"] / 1000.0, run.get("item_ratio"), run.get("peak_ratio")


def main():
    binary = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "history.cgns")
        ours, theirs = [], []
        ratios = None
        for _ in range(rounds):
            seconds, item_ratio, peak_ratio = bench_read(binary, path)
            ours.append(seconds)
            ratios = (item_ratio, peak_ratio)
            seconds, shape = h5py_read(path)
            theirs.append(seconds)
        print("table %s" % (shape,))
        print("vorna   median %.3f s" % statistics.median(ours))
        print("h5py    median %.3f s" % statistics.median(theirs))
        print("ratio   %.2f (goal <= 2)" % (statistics.median(ours) / statistics.median(theirs)))
        print("item held %.2f x the doubles, peak %.2f x (goal <= 2)" % ratios)


if __name__ == "__main__":
    main()
