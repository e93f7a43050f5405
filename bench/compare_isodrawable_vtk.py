#!/usr/bin/python3
"""Compares bench_isodrawable (the ISO surface drawable's preparation with its
selectable's extraction: density 0.99 over four blocks of 128 x 129 x 121)
with VTK on the same files: vtkContourFilter with normals, one filter per
block, then a vtkStaticCellLocator built on each output; and the contour
lines (16 and 512 levels) with vtkContourFilter on the triangles coloured by
density. Runs alternate (VTK, ours, VTK, ours, ...); medians are reported.
Fails when the triangle counts differ by more than 1 %. Needs Debian's
python3-vtk9 and python3-numpy.

usage: compare_isodrawable_vtk.py BENCH_ISODRAWABLE CASE_DIR [RUNS]
CASE_DIR is an empty folder; the benchmark writes the case into it.
"""
import json
import os
import statistics
import subprocess
import sys
import time

import numpy as np
import vtk
from vtk.util import numpy_support

ISO_VALUE = 0.99
BLOCKS = 4


def read_block(path, arrays):
    """The arrays of a one-block little-endian file with 4-byte markers."""
    data = open(path, "rb").read()
    offset = 4 + 4 + 4  # block count record
    dims = np.frombuffer(data, "<i4", 3, offset + 4)
    offset += 4 + (12 if arrays == 3 else 16) + 4
    n = int(dims.prod())
    values = np.frombuffer(data, "<f8", arrays * n, offset + 4)
    return dims, values.reshape(arrays, n)


def vtk_blocks(case_dir):
    grids = []
    for b in range(BLOCKS):
        dims, xyz = read_block(os.path.join(case_dir, f"block{b}.x"), 3)
        _, field = read_block(os.path.join(case_dir, f"block{b}.f"), 1)
        g = vtk.vtkStructuredGrid()
        g.SetDimensions(*[int(d) for d in dims])
        points = vtk.vtkPoints()
        points.SetData(numpy_support.numpy_to_vtk(np.ascontiguousarray(xyz.T), deep=True))
        g.SetPoints(points)
        density = numpy_support.numpy_to_vtk(np.ascontiguousarray(field[0]), deep=True)
        density.SetName("density")
        g.GetPointData().SetScalars(density)
        grids.append(g)
    return grids


def vtk_surface(grids):
    """Seconds and triangles: the contour with normals and a cell locator."""
    start = time.perf_counter()
    outputs = []
    for g in grids:
        f = vtk.vtkContourFilter()
        f.SetInputData(g)
        f.SetValue(0, ISO_VALUE)
        f.ComputeNormalsOn()
        f.ComputeScalarsOn()
        f.Update()
        out = f.GetOutput()
        locator = vtk.vtkStaticCellLocator()
        locator.SetDataSet(out)
        locator.BuildLocator()
        outputs.append((out, locator))
    seconds = time.perf_counter() - start
    return seconds, sum(o.GetNumberOfPolys() for o, _ in outputs), [o for o, _ in outputs]


def vtk_lines(surfaces, levels):
    """Seconds and segments of levels + 1 contour lines over the surfaces."""
    low = min(o.GetPointData().GetScalars().GetRange()[0] for o in surfaces)
    high = max(o.GetPointData().GetScalars().GetRange()[1] for o in surfaces)
    start = time.perf_counter()
    segments = 0
    for o in surfaces:
        f = vtk.vtkContourFilter()
        f.SetInputData(o)
        f.GenerateValues(levels + 1, low, high)
        f.Update()
        segments += f.GetOutput().GetNumberOfLines()
    return time.perf_counter() - start, segments


def ours(bench, case_dir):
    out = subprocess.run([bench, "--benchmark_format=json", "--benchmark_repetitions=1"], check=True,
                         capture_output=True, text=True,
                         env=dict(os.environ, VORNA_ISODRAW_CASE_DIR=case_dir)).stdout
    return {run["name"]: run for run in json.loads(out)["benchmarks"]}


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    bench, case_dir = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    ours(bench, case_dir)  # writes the case
    grids = vtk_blocks(case_dir)
    times = {}
    triangles = {}
    for _ in range(runs):
        seconds, count, surfaces = vtk_surface(grids)
        times.setdefault("vtk surface", []).append(seconds)
        triangles["vtk"] = count
        for levels in (16, 512):
            seconds, _ = vtk_lines(surfaces, levels)
            times.setdefault(f"vtk lines {levels}", []).append(seconds)
        for name, run in ours(bench, case_dir).items():
            times.setdefault(name, []).append(run["real_time"] / 1000.0)
            if "triangles" in run:
                triangles["ours"] = run["triangles"]
    for name, values in sorted(times.items()):
        print(f"{name:36s} median {statistics.median(values):.4f} s over {len(values)} runs")
    print(f"triangles: ours {triangles.get('ours')}, vtk {triangles.get('vtk')}")
    surface = statistics.median(times["vtk surface"])
    for threads in (1, 8):
        mine = statistics.median(times[f"BM_ISOPrepare/{threads}/real_time"])
        print(f"prepare with {threads} thread(s): {surface / mine:.2f} x VTK's contour with normals and locator")
    if abs(triangles["ours"] - triangles["vtk"]) > 0.01 * triangles["vtk"]:
        sys.exit("triangle counts differ")


if __name__ == "__main__":
    main()
