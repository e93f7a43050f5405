#!/usr/bin/python3
"""Compares the range of plane values over one boundary condition of 5.0
million quadrilaterals (bench_bcrange: BM_BCRangeFirstCall, a new
selectable's first range, which also collects the distinct nodes, and
BM_BCRangePlaneChange, the range for another plane) with numpy taking the
minimum and maximum of n . x over the same nodes: on the nodes' three
coordinate arrays as they are, and gathered from the node list first. Rounds
alternate between the two; medians are printed with the machine's load
before and after (the machine may be shared). The answers are checked
against each other.

Needs Debian's python3-numpy (not a build dependency).

usage: compare_bcrange_numpy.py BENCH_BCRANGE [ROUNDS] [SIDE]
"""
import json
import os
import statistics
import subprocess
import sys
import time

import numpy as np

NORMAL = np.array([0.6, 0.0, 0.8])


def make_sheet(side):
    """The sheet's nodes as bench_bcrange lays them out, j-major."""
    j, i = np.meshgrid(np.arange(side), np.arange(side), indexing="ij")
    x = (i / (side - 1.0)).ravel()
    y = (j / (side - 1.0)).ravel()
    z = 0.1 * np.sin(6.0 * x) * np.cos(5.0 * y)
    return np.ascontiguousarray(x), np.ascontiguousarray(y), np.ascontiguousarray(z)


def numpy_range(x, y, z):
    start = time.perf_counter()
    values = NORMAL[0] * x + NORMAL[1] * y + NORMAL[2] * z
    lowest, highest = values.min(), values.max()
    return time.perf_counter() - start, lowest, highest


def numpy_range_gathered(x, y, z, nodes):
    start = time.perf_counter()
    values = NORMAL[0] * x[nodes] + NORMAL[1] * y[nodes] + NORMAL[2] * z[nodes]
    lowest, highest = values.min(), values.max()
    return time.perf_counter() - start, lowest, highest


def run_ours(bench, side):
    env = dict(os.environ, VORNA_BCRANGE_SIDE=str(side))
    out = subprocess.run([bench, "--benchmark_format=json", "--benchmark_min_time=1"], check=True,
                         capture_output=True, text=True, env=env).stdout
    result = {}
    for run in json.loads(out)["benchmarks"]:
        result[run["name"]] = (run["real_time"] / 1000.0, run["checksum"], int(run["nodes"]))
    return result


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    bench = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    side = int(sys.argv[3]) if len(sys.argv) > 3 else 2237
    x, y, z = make_sheet(side)
    nodes = np.arange(side * side, dtype=np.int64)
    load_before = os.getloadavg()
    times = {}
    for _ in range(rounds):
        for name, (seconds, checksum, count) in run_ours(bench, side).items():
            assert count == side * side, count
            times.setdefault("ours, " + name, []).append(seconds)
            ours_checksum = checksum
        seconds, lowest, highest = numpy_range(x, y, z)
        times.setdefault("numpy, contiguous nodes", []).append(seconds)
        seconds, lowest, highest = numpy_range_gathered(x, y, z, nodes)
        times.setdefault("numpy, gathered from the node list", []).append(seconds)
        assert abs(ours_checksum - (lowest + highest)) < 1e-12, (ours_checksum, lowest + highest)
    load_after = os.getloadavg()

    print("%d nodes of %d faces; medians of %d alternating rounds" % (side * side, (side - 1) ** 2, rounds))
    print("load average before %.2f %.2f %.2f, after %.2f %.2f %.2f, %d cores"
          % (load_before + load_after + (os.cpu_count(),)))
    reference = statistics.median(times["numpy, contiguous nodes"])
    for name, values in times.items():
        median = statistics.median(values)
        print("  %-44s %9.2f ms  %6.2fx numpy" % (name, median * 1000.0, reference / median))
    return 0


if __name__ == "__main__":
    sys.exit(main())
