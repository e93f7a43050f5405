#!/usr/bin/python3
"""Compares the error-word scan of bench_kelvo_runfiles (BM_ErrorScan: 10
million cells, 1% flagged) with numpy's bit masks on the same words: for
each of the sixteen shown codes, the cells whose word has the code's bit.
numpy runs on one thread. Medians of ROUNDS are printed with the machine's
load (the machine may be shared).

Needs Debian's python3-numpy (not a build dependency).

usage: compare_errorscan_numpy.py BENCH_KELVO_RUNFILES [ROUNDS]
"""
import json
import os
import statistics
import subprocess
import sys
import time

import numpy as np

CELLS = 250 * 200 * 200
SHOWN_BITS = [14, 12, 13, 15, 16, 17, 18, 26, 28, 30, 19, 20, 21, 22, 23, 29]


def words():
    n = np.arange(CELLS, dtype=np.int64)
    flagged = (n % 100) == 0
    bits = 12 + (n // 100) % 20
    w = (n % 4096).astype(np.uint32)
    w[flagged] = (np.uint32(1) << bits[flagged].astype(np.uint32))
    return w


def numpy_scan(w):
    start = time.perf_counter()
    found = 0
    for bit in SHOWN_BITS:
        found += np.flatnonzero((w >> np.uint32(bit)) & np.uint32(1)).size
    return time.perf_counter() - start, found


def bench_scan(binary):
    out = subprocess.run([binary, "--benchmark_filter=BM_ErrorScan", "--benchmark_format=json"],
                         check=True, capture_output=True, text=True).stdout
    run = json.loads(out)["benchmarks"][0]
    return run["real_time"] / 1000.0, run.get("peak_MB")


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    os.environ.setdefault("OMP_NUM_THREADS", "1")
    w = words()
    ours, theirs, found = [], [], 0
    print("load before:", os.getloadavg())
    for _ in range(rounds):
        seconds, peak = bench_scan(sys.argv[1])
        ours.append(seconds)
        elapsed, found = numpy_scan(w)
        theirs.append(elapsed)
    print("load after:", os.getloadavg())
    print(f"ReadErrorFile: {CELLS / statistics.median(ours) / 1e6:.1f} M cells/s (peak {peak} MB)")
    print(f"numpy masks:   {CELLS / statistics.median(theirs) / 1e6:.1f} M cells/s ({found} flags found)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
