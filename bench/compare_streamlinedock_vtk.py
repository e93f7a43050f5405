#!/usr/bin/python3
"""Compares the streamline dock's seed location with VTK's vtkStaticCellLocator
on the warped 200 x 200 x 200 block of bench_blocklocate (8 million nodes),
and checks the dock's other speed goals, in alternating rounds with the
machine's load:

- paste: 100,000 seeds on the line through the block pasted into the dock
  (bench_streamlinedock: each seed checked for lying in a zone, added and
  located again by the refill, so two searches per seed) against
  vtkStaticCellLocator.FindCell on the same points (one search per point,
  locator built outside the timing);
- refill: 250,000 stored seeds against 125,000 (goal: at most 2.2 times the
  time);
- pick: the nearest of 20 million streamline vertices against one plain pass
  over them (goal: at most 4 times the pass).

Needs python3-vtk9 and numpy (not build dependencies). Run it on a quiet
machine; the load is printed because the machine may be shared.

usage: compare_streamlinedock_vtk.py BUILD_DIR [ROUNDS]
"""
import json
import os
import statistics
import subprocess
import sys
import time

import numpy as np
from vtkmodules.vtkCommonDataModel import vtkGenericCell, vtkStaticCellLocator

from compare_blocklocate_vtk import make_grid, warped

SEEDS = 100000


def pasted_points():
    # The line bench_streamlinedock.cpp pastes.
    t = (np.arange(SEEDS) + 0.5) / SEEDS
    return np.stack(warped(2.3 + 190.0 * t, 7.7 + 180.0 * t, 191.1 - 185.0 * t), axis=1)


def vtk_rate(grid, points):
    locator = vtkStaticCellLocator()
    locator.SetDataSet(grid)
    locator.BuildLocator()
    cell = vtkGenericCell()
    pcoords = [0.0, 0.0, 0.0]
    weights = [0.0] * 8
    find = locator.FindCell
    queries = points.tolist()
    start = time.perf_counter()
    found = [find(p, 0.0, cell, pcoords, weights) for p in queries]
    return len(queries) / (time.perf_counter() - start), sum(1 for f in found if f < 0)


def run_ours(build_dir):
    bench = os.path.join(build_dir, "bench", "bench_streamlinedock")
    out = subprocess.run([bench, "--benchmark_format=json"], check=True, capture_output=True, text=True).stdout
    return {b["name"]: b for b in json.loads(out)["benchmarks"]}


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    build_dir = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    grid = make_grid()
    points = pasted_points()
    vtk, vtk_misses, loads = [], 0, []
    paste, locates, located, refill_ratio, pick_ratio, bandwidth = [], [], [], [], [], []
    for _ in range(rounds):
        loads.append(os.getloadavg()[0])
        rate, vtk_misses = vtk_rate(grid, points)
        vtk.append(rate)
        loads.append(os.getloadavg()[0])
        runs = run_ours(build_dir)
        pasted = runs["BM_PasteSeedsOnLine/iterations:5/real_time"]
        paste.append(pasted["seeds_per_s"])
        locates.append(pasted["locates_per_s"])
        located.append(pasted["located"])
        refill_ratio.append(runs["BM_RefillLocatedSeeds/250000/iterations:5/real_time"]["real_time"] /
                            runs["BM_RefillLocatedSeeds/125000/iterations:5/real_time"]["real_time"])
        pick = runs["BM_PickStreamline/iterations:10/real_time"]["real_time"]
        vertex_pass = runs["BM_VertexPass/iterations:10/real_time"]
        pick_ratio.append(pick / vertex_pass["real_time"])
        bandwidth.append(vertex_pass["bytes_per_s"])
    print("%d rounds (load %s)" % (rounds, ", ".join("%.1f" % l for l in loads)))
    v = statistics.median(vtk)
    print("vtkStaticCellLocator   %9.0f points/s (%d of %d not found)" % (v, vtk_misses, SEEDS))
    print("paste (ours)           %9.0f seeds/s, %9.0f searches/s (%d of %d located)  seeds/s ratio %.2fx"
          % (statistics.median(paste), statistics.median(locates), min(located), SEEDS,
             statistics.median(paste) / v))
    print("refill 250,000 / 125,000 seeds: %.2fx the time (goal at most 2.20x)" % statistics.median(refill_ratio))
    print("pick over 20 M vertices: %.2fx one pass at %.1f GB/s (goal at most 4x)"
          % (statistics.median(pick_ratio), statistics.median(bandwidth) / 1e9))
    return 0


if __name__ == "__main__":
    sys.exit(main())
