#!/usr/bin/python3
"""Compares bench_kelvo_force (BM_ReadAndTriangulateForceFile: 1,000,000
polygons, quadrilaterals and pentagons in turn, read and triangulated) with
VTK's vtkTriangleFilter on the same polygons, built in memory. Runs
alternate; medians are reported. Fails when the triangle counts differ.
Needs Debian's python3-vtk9 and python3-numpy.

usage: compare_force_vtk.py BENCH_KELVO_FORCE [RUNS]
"""
import json
import statistics
import subprocess
import sys
import time

import numpy as np
import vtk
from vtk.util import numpy_support

POLYGONS = 1_000_000
QUAD = np.array([[0, 0], [1, 0], [1, 1], [0, 1]], dtype=float)
PENTAGON = np.array([[0, 0], [1, 0], [1.3, 0.6], [0.5, 1.1], [-0.3, 0.6]], dtype=float)


def polydata():
    points, cells, offsets = [], [], [0]
    count = 0
    for n in range(POLYGONS):
        shape = QUAD if n % 2 == 0 else PENTAGON
        x, y, tilt = n % 1000, n // 1000, 0.1 * np.sin(0.01 * n)
        for px, py in shape:
            points.append((px + x, py + y, tilt * px))
        cells.extend(range(count, count + len(shape)))
        count += len(shape)
        offsets.append(count)
    vtk_points = vtk.vtkPoints()
    vtk_points.SetData(numpy_support.numpy_to_vtk(np.array(points), deep=True))
    array = vtk.vtkCellArray()
    array.SetData(numpy_support.numpy_to_vtkIdTypeArray(np.array(offsets, dtype=np.int64), deep=True),
                  numpy_support.numpy_to_vtkIdTypeArray(np.array(cells, dtype=np.int64), deep=True))
    data = vtk.vtkPolyData()
    data.SetPoints(vtk_points)
    data.SetPolys(array)
    return data


def vtk_run(data):
    start = time.perf_counter()
    triangles = vtk.vtkTriangleFilter()
    triangles.SetInputData(data)
    triangles.Update()
    return time.perf_counter() - start, triangles.GetOutput().GetNumberOfPolys()


def ours(binary):
    out = subprocess.run([binary, "--benchmark_format=json"], check=True, capture_output=True, text=True).stdout
    run = json.loads(out)["benchmarks"][0]
    return run["real_time"] / 1000.0, int(run["triangles"])


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    data = polydata()
    theirs, mine = [], []
    for _ in range(runs):
        seconds, vtk_triangles = vtk_run(data)
        theirs.append(seconds)
        seconds, our_triangles = ours(sys.argv[1])
        mine.append(seconds)
        if vtk_triangles != our_triangles:
            print(f"triangle counts differ: VTK {vtk_triangles}, ours {our_triangles}")
            return 1
    print(f"vtkTriangleFilter: {POLYGONS / statistics.median(theirs) / 1e6:.2f} M polygons/s")
    print(f"read + triangulate: {POLYGONS / statistics.median(mine) / 1e6:.2f} M polygons/s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
