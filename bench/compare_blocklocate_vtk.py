#!/usr/bin/python3
"""Compares the structured point location of bench_blocklocate (CBlock::LocatePoint
on the warped 200 x 200 x 200 block, 8 million nodes) with VTK's
vtkStaticCellLocator on the same grid and the same points, in alternating
rounds: 10,000 points along a line (ours hinted by the previous answer, the
grid held across the line; also per point when the binary has that form) and
10,000 scattered points (ours without a hint). Reports the query rates'
medians by CPU time and by wall time, the best rounds' CPU rates, the misses
of both sides and the machine's load. VTK's locator is
built once per round, outside the timed queries. Needs python3-vtk9 and numpy.

The zone search of bench_zonelocate answers the same points on the same grid:
name it as BENCH to compare that one instead.

usage: compare_blocklocate_vtk.py BUILD_DIR [ROUNDS] [BENCH]
"""
import json
import os
import statistics
import subprocess
import sys
import time

import numpy as np
from vtkmodules.util.numpy_support import numpy_to_vtk
from vtkmodules.vtkCommonCore import vtkPoints
from vtkmodules.vtkCommonDataModel import vtkGenericCell, vtkStaticCellLocator, vtkStructuredGrid

N = 200
QUERIES = 10000
UNIT_SECONDS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def warped(i, j, k):
    # The same lattice as bench_blocklocate.cpp (0-based, fractional indices allowed).
    return (i + 0.2 * np.sin(0.3 * j), j + 0.2 * np.sin(0.3 * k), k + 0.2 * np.sin(0.3 * i))


def make_grid():
    k, j, i = np.meshgrid(np.arange(N), np.arange(N), np.arange(N), indexing="ij")
    x, y, z = warped(i.ravel().astype(float), j.ravel().astype(float), k.ravel().astype(float))
    points = vtkPoints()
    points.SetData(numpy_to_vtk(np.ascontiguousarray(np.stack([x, y, z], axis=1)), deep=True))
    grid = vtkStructuredGrid()
    grid.SetDimensions(N, N, N)
    grid.SetPoints(points)
    return grid


def line_points():
    t = (np.arange(QUERIES) + 0.5) / QUERIES
    return np.stack(warped(2.3 + 190.0 * t, 7.7 + 180.0 * t, 191.1 - 185.0 * t), axis=1)


def scattered_points():
    steps = np.array([0.8191725133961645, 0.6710436067037893, 0.5497004779019703])
    q = np.arange(1, QUERIES + 1, dtype=float)[:, None]
    index = 0.5 + (N - 2.0) * np.fmod(0.5 + steps[None, :] * q, 1.0)
    return np.stack(warped(index[:, 0], index[:, 1], index[:, 2]), axis=1)


def vtk_rate(locator, points):
    cell = vtkGenericCell()
    pcoords = [0.0, 0.0, 0.0]
    weights = [0.0] * 8
    find = locator.FindCell
    queries = points.tolist()
    start, start_cpu = time.perf_counter(), time.process_time()
    found = [find(p, 0.0, cell, pcoords, weights) for p in queries]
    wall, cpu = time.perf_counter() - start, time.process_time() - start_cpu
    return (len(queries) / wall, len(queries) / cpu), sum(1 for f in found if f < 0)


def run_ours(build_dir, name):
    bench = os.path.join(build_dir, "bench", name)
    out = subprocess.run([bench, "--benchmark_format=json", "--benchmark_filter=Locate"], check=True,
                         capture_output=True, text=True).stdout
    runs = {b["name"].split("/")[0]: b for b in json.loads(out)["benchmarks"]}
    # items_per_second counts the benchmark's CPU time; the wall rate is worked out from its real time
    # (per iteration, one pass over the points).
    def rates(run):
        wall = QUERIES / (run["real_time"] * UNIT_SECONDS[run["time_unit"]])
        return (wall, run["items_per_second"])

    # Older binaries have no per-call form (their hinted line fetches the grid per point).
    return {name: (rates(runs[name]), int(runs[name]["misses"]), int(runs[name]["differ_from_plain"]))
            for name in ("BM_LocateHintedAlongLine", "BM_LocateHintedAlongLinePerCall", "BM_LocateScatteredUnhinted")
            if name in runs}


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    build_dir = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    bench = sys.argv[3] if len(sys.argv) > 3 else "bench_blocklocate"
    grid = make_grid()
    sets = {"line": line_points(), "scattered": scattered_points()}
    ours_names = {"line": "BM_LocateHintedAlongLine", "scattered": "BM_LocateScatteredUnhinted"}
    vtk, ours, loads = {k: [] for k in sets}, {k: [] for k in sets}, []
    vtk_misses, ours_misses, differ = {}, {}, {}
    per_call = []
    for _ in range(rounds):
        loads.append(os.getloadavg()[0])
        locator = vtkStaticCellLocator()
        locator.SetDataSet(grid)
        locator.BuildLocator()
        for name, points in sets.items():
            rate, misses = vtk_rate(locator, points)
            vtk[name].append(rate)
            vtk_misses[name] = misses
        del locator
        result = run_ours(build_dir, bench)
        for name in sets:
            rate, misses, other = result[ours_names[name]]
            ours[name].append(rate)
            ours_misses[name], differ[name] = misses, other
        if "BM_LocateHintedAlongLinePerCall" in result:
            rate, misses, other = result["BM_LocateHintedAlongLinePerCall"]
            per_call.append(rate)
            ours_misses["line per call"], differ["line per call"] = misses, other
    print("%d queries per set, %d rounds (load %s)" % (QUERIES, rounds, ", ".join("%.1f" % l for l in loads)))
    # On a shared machine the CPU-time rates are the steadier comparison:
    # waiting for a core slows the wall rates of both sides unevenly.
    rows = [(name, vtk[name], ours[name], ours_misses[name], differ[name], "") for name in sets]
    if per_call:
        rows.append(("line", vtk["line"], per_call, ours_misses["line per call"], differ["line per call"],
                     "  (line, grid fetched per point)"))
    # Other work on the machine only ever slows a run, and a process's large
    # buffers get large pages or not by chance, so single runs scatter far
    # below the machine's rate: the best rounds are shown beside the medians.
    for name, v_rates, o_rates, misses, other, note in rows:
        for clock, c in (("cpu", 1), ("wall", 0), ("best", 1)):
            pick = max if clock == "best" else statistics.median
            v = pick(r[c] for r in v_rates)
            o = pick(r[c] for r in o_rates)
            print("%-9s %-4s vtkStaticCellLocator %9.0f q/s (%d misses)  ours %9.0f q/s (%d misses, %d differ from "
                  "plain)  ratio %.2fx%s" % (name, clock, v, vtk_misses[name], o, misses, other, o / v, note))
    return 0 if all(d == 0 for d in differ.values()) else 1


if __name__ == "__main__":
    sys.exit(main())
