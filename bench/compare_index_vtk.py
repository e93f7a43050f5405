#!/usr/bin/python3
"""Compares the streamline cell index on the 4,983,504 tetrahedra of
bench_streamline_unstructured (a cube of 94^3 hexahedra cut into six
tetrahedra each) with VTK's vtkStaticCellLocator on the same cells, in
alternating rounds: build time and point queries (the same million points,
FindCell), medians, with the machine's load. Both builds run on all
threads (VTK's through its SMP back end, ours on the global pool); VTK's
queries run on one thread from Python, ours are reported on 1 and 8. Needs
python3-vtk9 and numpy (not build dependencies).

usage: compare_index_vtk.py BUILD_DIR [ROUNDS]
"""
import json
import os
import statistics
import subprocess
import sys
import time

import numpy as np
from vtkmodules.util.numpy_support import numpy_to_vtk, numpy_to_vtkIdTypeArray
from vtkmodules.vtkCommonCore import vtkPoints, vtkSMPTools
from vtkmodules.vtkCommonDataModel import (VTK_TETRA, vtkCellArray, vtkGenericCell, vtkStaticCellLocator,
                                           vtkUnstructuredGrid)

N = 94
QUERIES = 1000000


def make_grid():
    m = N + 1
    p = np.arange(m ** 3)
    xyz = np.stack([(p % m) / N, ((p // m) % m) / N, (p // (m * m)) / N], axis=1).astype(float)
    k, j, i = np.meshgrid(np.arange(N), np.arange(N), np.arange(N), indexing="ij")
    base = ((k * m + j) * m + i).ravel()
    step = [1, m, m * m]
    tets = []
    for a0, a1 in ((0, 1), (0, 2), (1, 0), (1, 2), (2, 0), (2, 1)):
        c = 3 - a0 - a1
        tets.append(np.stack([base, base + step[a0], base + step[a0] + step[a1],
                              base + step[a0] + step[a1] + step[c]], axis=1))
    # The same cell order as the benchmark: six per hexahedron, hexahedra in i, j, k order.
    cells = np.stack(tets, axis=1).reshape(-1, 4)
    points = vtkPoints()
    points.SetData(numpy_to_vtk(xyz, deep=True))
    connectivity = np.hstack([np.full((len(cells), 1), 4), cells]).ravel().astype(np.int64)
    array = vtkCellArray()
    array.SetCells(len(cells), numpy_to_vtkIdTypeArray(connectivity, deep=True))
    grid = vtkUnstructuredGrid()
    grid.SetPoints(points)
    grid.SetCells(VTK_TETRA, array)
    return grid


def make_queries():
    q = np.arange(QUERIES, dtype=float)
    steps = (0.7548776662466927, 0.5698402909980532, 0.3819660112501051)
    return np.stack([np.fmod(q * s, 1.0) for s in steps], axis=1).tolist()


def run_vtk(grid, queries):
    locator = vtkStaticCellLocator()
    locator.SetDataSet(grid)
    start = time.perf_counter()
    locator.BuildLocator()
    build = time.perf_counter() - start
    cell = vtkGenericCell()
    pcoords = [0.0, 0.0, 0.0]
    weights = [0.0] * 8
    find = locator.FindCell
    start = time.perf_counter()
    found = sum(1 for p in queries if find(p, 0.0, cell, pcoords, weights) >= 0)
    return build, QUERIES / (time.perf_counter() - start), found


def run_ours(build_dir):
    bench = os.path.join(build_dir, "bench", "bench_streamline_unstructured")
    result = subprocess.run([bench, "--benchmark_format=json", "--benchmark_filter=IndexBuild|IndexQuery"],
                            check=True, capture_output=True, text=True).stdout
    runs = {b["name"]: b for b in json.loads(result)["benchmarks"]}
    return (runs["BM_IndexBuild/real_time"]["real_time"] / 1000.0,
            runs["BM_IndexQuery/1/real_time"]["queries_per_s"], runs["BM_IndexQuery/8/real_time"]["queries_per_s"],
            int(runs["BM_IndexQuery/1/real_time"]["found"]))


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    build_dir = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    grid = make_grid()
    queries = make_queries()
    vtk_build, vtk_rate, ours_build, ours_rate1, ours_rate8, loads = [], [], [], [], [], []
    vtk_found = ours_found = 0
    for _ in range(rounds):
        loads.append(os.getloadavg()[0])
        build, rate, vtk_found = run_vtk(grid, queries)
        vtk_build.append(build)
        vtk_rate.append(rate)
        build, rate1, rate8, ours_found = run_ours(build_dir)
        ours_build.append(build)
        ours_rate1.append(rate1)
        ours_rate8.append(rate8)
    print("%d tetrahedra, %d queries, %d rounds (load %s)" % (6 * N ** 3, QUERIES, rounds,
                                                             ", ".join("%.1f" % l for l in loads)))
    print("VTK SMP back end %s, %d threads" % (vtkSMPTools.GetBackend(), vtkSMPTools.GetEstimatedNumberOfThreads()))
    print("vtkStaticCellLocator  build median %6.3f s, FindCell/s median %9.0f (1 thread), %d found"
          % (statistics.median(vtk_build), statistics.median(vtk_rate), vtk_found))
    print("cell index (ours)     build median %6.3f s, queries/s median %9.0f (1 thread), %9.0f (8 threads), %d found"
          % (statistics.median(ours_build), statistics.median(ours_rate1), statistics.median(ours_rate8), ours_found))
    print("ratios (ours / VTK): build %.2fx faster, queries %.2fx"
          % (statistics.median(vtk_build) / statistics.median(ours_build),
             statistics.median(ours_rate1) / statistics.median(vtk_rate)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
