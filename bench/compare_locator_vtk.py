#!/usr/bin/python3
"""Compares point location on the warped 200 x 200 x 200 block of
bench_gridmanager (8 million points, one million points inside random cells)
with VTK's cell locators on the same grid, in alternating rounds: build time
and query rate, medians and minima, with the machine's load. Both sides
count the found cells other than the cell each query point was made in
(cells do not overlap, so any such cell is wrong). Needs python3-vtk9 and
numpy (not build dependencies).

usage: compare_locator_vtk.py BUILD_DIR [ROUNDS]
"""
import json
import os
import subprocess
import statistics
import sys
import time

import numpy as np
from vtkmodules.util.numpy_support import numpy_to_vtk
from vtkmodules.vtkCommonCore import vtkPoints
from vtkmodules.vtkCommonDataModel import vtkGenericCell, vtkStructuredGrid, vtkStaticCellLocator
from vtkmodules.vtkCommonDataModel import vtkCellLocator

N = 200
QUERIES = 1000000


def warped(i, j, k):
    # The same lattice as bench_gridmanager.cpp (0-based indices).
    return (i + 0.2 * np.sin(0.3 * j), j + 0.2 * np.sin(0.3 * k), k + 0.2 * np.sin(0.3 * i))


def make_grid():
    k, j, i = np.meshgrid(np.arange(N), np.arange(N), np.arange(N), indexing="ij")
    x, y, z = warped(i.ravel().astype(float), j.ravel().astype(float), k.ravel().astype(float))
    xyz = np.ascontiguousarray(np.stack([x, y, z], axis=1))
    points = vtkPoints()
    points.SetData(numpy_to_vtk(xyz, deep=True))
    grid = vtkStructuredGrid()
    grid.SetDimensions(N, N, N)
    grid.SetPoints(points)
    return grid


def make_queries():
    """Query points and the id of the cell each was made in."""
    rng = np.random.default_rng(17)
    cell = rng.integers(0, N - 1, size=(QUERIES, 3)).astype(float)
    local = rng.uniform(0.05, 0.95, size=(QUERIES, 3))
    p = np.zeros((QUERIES, 3))
    for c in range(8):
        di, dj, dk = c & 1, (c >> 1) & 1, (c >> 2) & 1
        w = (np.where(di, local[:, 0], 1 - local[:, 0]) * np.where(dj, local[:, 1], 1 - local[:, 1])
             * np.where(dk, local[:, 2], 1 - local[:, 2]))
        x, y, z = warped(cell[:, 0] + di, cell[:, 1] + dj, cell[:, 2] + dk)
        p += np.stack([x, y, z], axis=1) * w[:, None]
    ids = (cell[:, 0] + (N - 1) * (cell[:, 1] + (N - 1) * cell[:, 2])).astype(np.int64)
    return p, ids


def build_locator(kind, grid):
    locator = kind()
    locator.SetDataSet(grid)
    start = time.perf_counter()
    locator.BuildLocator()
    return locator, time.perf_counter() - start


def query_locator(locator, queries, ids):
    """Queries per second, misses and cells other than the expected ones."""
    cell = vtkGenericCell()
    pcoords = [0.0, 0.0, 0.0]
    weights = [0.0] * 8
    find = locator.FindCell
    start = time.perf_counter()
    found = [find(p, 0.0, cell, pcoords, weights) for p in queries]
    rate = QUERIES / (time.perf_counter() - start)
    misses = sum(1 for f in found if f < 0)
    others = sum(1 for f, expected in zip(found, ids) if f >= 0 and f != expected)
    return rate, misses, others


def run_ours(build_dir):
    bench = os.path.join(build_dir, "bench", "bench_gridmanager")
    result = subprocess.run([bench, "--benchmark_format=json", "--benchmark_filter=BuildBlockTree|FindCellOfPoint"],
                            check=True, capture_output=True, text=True).stdout
    runs = {b["name"].split("/")[0]: b for b in json.loads(result)["benchmarks"]}
    find = runs["BM_FindCellOfPoint"]
    return runs["BM_BuildBlockTree"]["real_time"] / 1000.0, find["items_per_second"], int(find["misses"]), \
        int(find["other_cells"])


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    build_dir = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    grid = make_grid()
    points, ids = make_queries()
    queries, ids = points.tolist(), ids.tolist()
    kinds = (("vtkStaticCellLocator", vtkStaticCellLocator), ("vtkCellLocator", vtkCellLocator))
    builds = {name: [] for name, _ in kinds}
    rates = {name: [] for name, _ in kinds}
    wrong = {name: (0, 0) for name, _ in kinds}
    ours_build, ours_rate, ours_wrong, loads = [], [], (0, 0), []
    for _ in range(rounds):
        loads.append(os.getloadavg()[0])
        for name, kind in kinds:
            locator, seconds = build_locator(kind, grid)
            builds[name].append(seconds)
            rate, misses, others = query_locator(locator, queries, ids)
            rates[name].append(rate)
            wrong[name] = (max(wrong[name][0], misses), max(wrong[name][1], others))
            del locator
        seconds, rate, misses, others = run_ours(build_dir)
        ours_build.append(seconds)
        ours_rate.append(rate)
        ours_wrong = (max(ours_wrong[0], misses), max(ours_wrong[1], others))

    print("%d queries, %d rounds (load %s)" % (QUERIES, rounds, ", ".join("%.1f" % l for l in loads)))
    rows = [(name, builds[name], rates[name], wrong[name]) for name, _ in kinds]
    rows.append(("block tree (ours)", ours_build, ours_rate, ours_wrong))
    for name, build, rate, (misses, others) in rows:
        print("%-22s build median %6.2f s min %6.2f s, queries/s median %9.0f max %9.0f, %d misses, %d other cells"
              % (name, statistics.median(build), min(build), statistics.median(rate), max(rate), misses, others))
    for name, _ in kinds:
        print("ratio to %-22s %6.2fx (query rate, medians)" % (name + ":",
                                                              statistics.median(ours_rate) / statistics.median(rates[name])))
    return 0 if ours_wrong == (0, 0) else 1


if __name__ == "__main__":
    sys.exit(main())
