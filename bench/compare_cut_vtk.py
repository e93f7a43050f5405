#!/usr/bin/python3
"""Cuts the same 5-million-cell tetrahedral grid as bench_unsgrid_cut with
VTK's vtkCutter and prints the cells-per-second ratio of the two.

Needs Debian's python3-vtk9 and python3-numpy (run with the system Python);
neither is a build dependency.

    bench/compare_cut_vtk.py build/release/bench/bench_unsgrid_cut
"""
import json
import math
import subprocess
import sys
import time

import numpy as np
import vtk
from vtk.util import numpy_support

N = 94  # hexahedra per side, six tetrahedra each, as in the benchmark


def build_grid():
    m = N + 1
    k, j, i = np.meshgrid(np.arange(m), np.arange(m), np.arange(m), indexing="ij")
    coords = np.stack([i.ravel(), j.ravel(), k.ravel()], axis=1).astype(np.float64) / N

    step = np.array([1, m, m * m], dtype=np.int64)
    kk, jj, ii = np.meshgrid(np.arange(N), np.arange(N), np.arange(N), indexing="ij")
    base = ((kk * m + jj) * m + ii).ravel().astype(np.int64)
    tets = []
    for a0, a1 in ((0, 1), (0, 2), (1, 0), (1, 2), (2, 0), (2, 1)):
        c = 3 - a0 - a1
        tets.append(np.stack([base, base + step[a0], base + step[a0] + step[a1],
                              base + step[a0] + step[a1] + step[c]], axis=1))
    # Same cell order as the benchmark: six tetrahedra of a hexahedron together.
    conn = np.stack(tets, axis=1).reshape(-1, 4)
    cells = conn.shape[0]

    points = vtk.vtkPoints()
    points.SetData(numpy_support.numpy_to_vtk(coords, deep=True))
    flat = np.hstack([np.full((cells, 1), 4, dtype=np.int64), conn]).ravel()
    cell_array = vtk.vtkCellArray()
    cell_array.SetCells(cells, numpy_support.numpy_to_vtkIdTypeArray(flat, deep=True))
    grid = vtk.vtkUnstructuredGrid()
    grid.SetPoints(points)
    grid.SetCells(vtk.VTK_TETRA, cell_array)
    return grid, cells


def vtk_cells_per_second(grid, cells, repeats=3):
    length = math.sqrt(1.0 + 0.25 + 0.0625)
    plane = vtk.vtkPlane()
    plane.SetOrigin(0.5, 0.5, 0.5)
    plane.SetNormal(1.0 / length, 0.5 / length, 0.25 / length)
    best = float("inf")
    polygons = 0
    for _ in range(repeats):
        cutter = vtk.vtkCutter()
        cutter.SetInputData(grid)
        cutter.SetCutFunction(plane)
        start = time.perf_counter()
        cutter.Update()
        best = min(best, time.perf_counter() - start)
        polygons = cutter.GetOutput().GetNumberOfCells()
    return cells / best, best, polygons


def ours(bench):
    out = subprocess.run([bench, "--benchmark_format=json", "--benchmark_repetitions=1"],
                         check=True, capture_output=True, text=True).stdout
    runs = json.loads(out)["benchmarks"]
    return {r["name"]: r for r in runs if "items_per_second" in r}


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    grid, cells = build_grid()
    vtk_rate, vtk_time, vtk_polygons = vtk_cells_per_second(grid, cells)
    print(f"vtkCutter: {cells} cells in {vtk_time * 1e3:.1f} ms, {vtk_rate / 1e6:.2f} M cells/s, "
          f"{vtk_polygons} output cells")
    for name, run in ours(sys.argv[1]).items():
        rate = run["items_per_second"]
        print(f"{name}: {rate / 1e6:.2f} M cells/s, {int(run.get('polygons', 0))} polygons, "
              f"ratio to VTK {rate / vtk_rate:.2f}")


if __name__ == "__main__":
    main()
