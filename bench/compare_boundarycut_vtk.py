#!/usr/bin/python3
"""Compares bench_boundarycut with VTK's vtkCutter followed by vtkStripper on
the same 2 M triangles (a wavy cylinder wall of 2000 x 500 quads, two
triangles each) cut by the plane with normal (0.05, 0, 1) through
(0, 0, 0.5037). Runs alternate (VTK, ours, VTK, ours, ...); medians are
reported. Fails when the curve lengths differ by more than 1e-9 relative.
Needs Debian's python3-vtk9 and python3-numpy.

usage: compare_boundarycut_vtk.py BENCH_BOUNDARYCUT [RUNS]
"""
import json
import statistics
import subprocess
import sys
import time

import numpy as np
import vtk
from vtk.util import numpy_support

AROUND, RINGS = 2000, 500
NORMAL = (0.05, 0.0, 1.0)
ORIGIN = (0.0, 0.0, 0.5037)


def wall():
    k, j = np.meshgrid(np.arange(RINGS + 1), np.arange(AROUND), indexing="ij")
    z = k / RINGS
    a = 2.0 * np.pi * j / AROUND
    r = 1.0 + 0.1 * np.sin(5.0 * a) * np.cos(3.0 * z)
    xyz = np.stack([r * np.cos(a), r * np.sin(a), z], axis=-1).reshape(-1, 3)
    kk, jj = np.meshgrid(np.arange(RINGS), np.arange(AROUND), indexing="ij")
    a0 = (kk * AROUND + jj).ravel()
    b0 = (kk * AROUND + (jj + 1) % AROUND).ravel()
    tris = np.stack([a0, b0, b0 + AROUND, a0, b0 + AROUND, a0 + AROUND], axis=-1).reshape(-1, 3)
    points = vtk.vtkPoints()
    points.SetData(numpy_support.numpy_to_vtk(xyz, deep=True))
    cells = vtk.vtkCellArray()
    offsets = np.arange(0, 3 * tris.shape[0] + 1, 3, dtype=np.int64)
    cells.SetData(numpy_support.numpy_to_vtkIdTypeArray(offsets, deep=True),
                  numpy_support.numpy_to_vtkIdTypeArray(tris.ravel().astype(np.int64), deep=True))
    mesh = vtk.vtkPolyData()
    mesh.SetPoints(points)
    mesh.SetPolys(cells)
    return mesh


def vtk_run(mesh):
    plane = vtk.vtkPlane()
    plane.SetOrigin(*ORIGIN)
    plane.SetNormal(*NORMAL)
    start = time.perf_counter()
    cutter = vtk.vtkCutter()
    cutter.SetInputData(mesh)
    cutter.SetCutFunction(plane)
    stripper = vtk.vtkStripper()
    stripper.SetInputConnection(cutter.GetOutputPort())
    stripper.JoinContiguousSegmentsOn()
    stripper.Update()
    seconds = time.perf_counter() - start
    out = stripper.GetOutput()
    p = numpy_support.vtk_to_numpy(out.GetPoints().GetData()).astype(np.float64)
    lines = out.GetLines()
    lines.InitTraversal()
    ids = vtk.vtkIdList()
    longest = 0.0
    while lines.GetNextCell(ids):
        idx = [ids.GetId(i) for i in range(ids.GetNumberOfIds())]
        longest = max(longest, float(np.linalg.norm(np.diff(p[idx], axis=0), axis=1).sum()))
    return seconds, longest


def ours(bench):
    out = subprocess.run([bench, "--benchmark_format=json", "--benchmark_min_time=0.2"], check=True,
                         capture_output=True, text=True).stdout
    run = json.loads(out)["benchmarks"][0]
    return run["real_time"] / 1e3, run["length"]


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    bench = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    mesh = wall()
    theirs, mine = [], []
    for _ in range(runs):
        theirs.append(vtk_run(mesh))
        mine.append(ours(bench))
    vtk_seconds = statistics.median(t for t, _ in theirs)
    our_seconds = statistics.median(t for t, _ in mine)
    print(f"VTK vtkCutter + vtkStripper: {vtk_seconds:.4f} s, length {theirs[0][1]:.9f}")
    print(f"ours:                        {our_seconds:.4f} s, length {mine[0][1]:.9f}")
    print(f"ours / VTK: {our_seconds / vtk_seconds:.2f}")
    if abs(theirs[0][1] - mine[0][1]) > 1e-9 * max(1.0, abs(theirs[0][1])):
        sys.exit("curve lengths differ")


if __name__ == "__main__":
    main()
