#!/usr/bin/python3
"""Compares point location on the warped 200 x 200 x 200 block of
bench_gridmanager (8 million points, one million points inside random cells)
with VTK's cell locators on the same grid. Needs python3-vtk9 and numpy
(not build dependencies).

usage: compare_locator_vtk.py BUILD_DIR
"""
import json
import os
import subprocess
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
    return p


def time_locator(kind, grid, queries):
    locator = kind()
    locator.SetDataSet(grid)
    start = time.perf_counter()
    locator.BuildLocator()
    build = time.perf_counter() - start
    cell = vtkGenericCell()
    pcoords = [0.0, 0.0, 0.0]
    weights = [0.0] * 8
    misses = 0
    start = time.perf_counter()
    for p in queries:
        if locator.FindCell(p, 0.0, cell, pcoords, weights) < 0:
            misses += 1
    query = time.perf_counter() - start
    return build, query, misses


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    build_dir = sys.argv[1]
    grid = make_grid()
    queries = make_queries().tolist()
    rates = {}
    for name, kind in (("vtkStaticCellLocator", vtkStaticCellLocator), ("vtkCellLocator", vtkCellLocator)):
        build, query, misses = time_locator(kind, grid, queries)
        rates[name] = QUERIES / query
        print("%-22s build %6.2f s, %10.0f queries/s, %d misses" % (name, build, rates[name], misses))

    bench = os.path.join(build_dir, "bench", "bench_gridmanager")
    result = subprocess.run([bench, "--benchmark_format=json", "--benchmark_filter=BuildBlockTree|FindCellOfPoint"],
                            check=True, capture_output=True, text=True).stdout
    runs = {b["name"].split("/")[0]: b for b in json.loads(result)["benchmarks"]}
    build_ms = runs["BM_BuildBlockTree"]["real_time"]
    ours = runs["BM_FindCellOfPoint"]["items_per_second"]
    print("%-22s build %6.2f s, %10.0f queries/s, %d misses" % ("block tree", build_ms / 1000.0, ours,
                                                              int(runs["BM_FindCellOfPoint"]["misses"])))
    for name, rate in rates.items():
        print("ratio to %-22s %8.2fx" % (name + ":", ours / rate))
    return 0


if __name__ == "__main__":
    sys.exit(main())
