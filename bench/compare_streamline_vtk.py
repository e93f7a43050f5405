#!/usr/bin/python3
"""Compares structured streamlines on the medium anchor case with VTK's
vtkStreamTracer (RK4, propagation up to 15), from the same 100 seeds on the
line (-4, -2, 1) -> (-4, 2, 3): alternating rounds of VTK (single-threaded)
and bench_streamline (1 and 8 threads), points per second as medians, with
the machine's load; then per line the largest distance between the two lines
over their common arc length and where each stopped. Velocity is momentum /
density; VTK blanks the points whose IBLANK is 0 and keeps fringe points.
Needs python3-vtk9 and numpy (not build dependencies).

usage: compare_streamline_vtk.py BUILD_DIR CASE_DIR [ROUNDS]
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np
from vtkmodules.util.numpy_support import numpy_to_vtk, vtk_to_numpy
from vtkmodules.vtkCommonCore import vtkPoints
from vtkmodules.vtkCommonDataModel import vtkMultiBlockDataSet, vtkPolyData, vtkStructuredGrid
from vtkmodules.vtkFiltersFlowPaths import vtkStreamTracer

SEEDS = 100


def records(path):
    """The Fortran records of a file (4-byte little-endian markers)."""
    data = np.fromfile(path, dtype=np.uint8)
    out, at = [], 0
    while at < len(data):
        n = int(data[at:at + 4].view("<i4")[0])
        out.append(data[at + 4:at + 4 + n])
        at += n + 8
    return out


def load_case(folder):
    grid, q = records(os.path.join(folder, "medium.xyz")), records(os.path.join(folder, "medium.q"))
    nblocks = int(grid[0].view("<i4")[0])
    dims = grid[1].view("<i4").reshape(nblocks, 3)
    blocks = vtkMultiBlockDataSet()
    for b in range(nblocks):
        ni, nj, nk = (int(v) for v in dims[b])
        n = ni * nj * nk
        rec = grid[2 + b]
        xyz = rec[:24 * n].view("<f8").reshape(3, n)
        iblank = rec[24 * n:].view("<i4")
        cons = q[2 + 2 * b + 1].view("<f8").reshape(5, n)
        sg = vtkStructuredGrid()
        sg.SetDimensions(ni, nj, nk)
        pts = vtkPoints()
        pts.SetData(numpy_to_vtk(np.ascontiguousarray(xyz.T), deep=True))
        sg.SetPoints(pts)
        vel = np.ascontiguousarray((cons[1:4] / cons[0]).T)
        array = numpy_to_vtk(vel, deep=True)
        array.SetName("velocity")
        sg.GetPointData().AddArray(array)
        sg.GetPointData().SetActiveVectors("velocity")
        for p in np.nonzero(iblank == 0)[0]:
            sg.BlankPoint(int(p))
        blocks.SetBlock(b, sg)
    return blocks


def seeds():
    t = np.linspace(0.0, 1.0, SEEDS)
    return np.stack([np.full(SEEDS, -4.0), -2.0 + 4.0 * t, 1.0 + 2.0 * t], axis=1)


def run_vtk(blocks):
    source = vtkPolyData()
    pts = vtkPoints()
    for s in seeds():
        pts.InsertNextPoint(*s)
    source.SetPoints(pts)
    tracer = vtkStreamTracer()
    tracer.SetInputData(blocks)
    tracer.SetSourceData(source)
    tracer.SetIntegratorTypeToRungeKutta4()
    tracer.SetIntegrationDirectionToForward()
    tracer.SetMaximumPropagation(15.0)
    # The first update also builds VTK's cell locators; the timed one traces only.
    tracer.Update()
    tracer.Modified()
    start = time.perf_counter()
    tracer.Update()
    seconds = time.perf_counter() - start
    out = tracer.GetOutput()
    return seconds, out


def vtk_lines(out):
    points = vtk_to_numpy(out.GetPoints().GetData())
    seed_ids = vtk_to_numpy(out.GetCellData().GetArray("SeedIds"))
    reasons = vtk_to_numpy(out.GetCellData().GetArray("ReasonForTermination"))
    lines = {}
    for c in range(out.GetNumberOfCells()):
        ids = out.GetCell(c).GetPointIds()
        lines[int(seed_ids[c])] = (points[[ids.GetId(i) for i in range(ids.GetNumberOfIds())]], int(reasons[c]))
    return lines


def run_ours(build_dir, case, dump):
    env = dict(os.environ, VORNA_STREAMLINE_BENCH_CASE=case, VORNA_STREAMLINE_BENCH_DUMP=dump)
    result = subprocess.run([os.path.join(build_dir, "bench", "bench_streamline"), "--benchmark_format=json",
                             "--benchmark_filter=/(1|8)/"], check=True, capture_output=True, text=True,
                            env=env).stdout
    runs = {b["name"]: b for b in json.loads(result)["benchmarks"]}
    return (runs["BM_StructuredStreamlines/1/real_time"]["points_per_s"],
            runs["BM_StructuredStreamlines/8/real_time"]["points_per_s"],
            runs["BM_StructuredStreamlines/8/real_time"]["points_per_run"])


def our_lines(dump):
    rows = np.loadtxt(dump)
    return {int(s): rows[rows[:, 0] == s][:, 2:5] for s in np.unique(rows[:, 0])}


def arc(points):
    return np.concatenate([[0.0], np.cumsum(np.linalg.norm(np.diff(points, axis=0), axis=1))])


def where(end):
    r = np.hypot(end[0] - 0.1 * end[2], end[1])
    x = end[0] - 0.1 * end[2]
    if r < 0.55:
        return "wall"
    if 7.0 <= x <= 10.0 and abs(end[1]) < 1.0:
        return "hole"
    if r > 14.5 or end[2] < 0.05 or end[2] > 3.95:
        return "outer"
    return "inside"


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    build_dir, case = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    blocks = load_case(case)
    dump = os.path.join(tempfile.mkdtemp(), "lines.txt")
    vtk_rate, ours1, ours8, loads = [], [], [], []
    out = None
    for _ in range(rounds):
        loads.append(os.getloadavg()[0])
        seconds, out = run_vtk(blocks)
        vtk_rate.append(out.GetNumberOfPoints() / seconds)
        r1, r8, per_run = run_ours(build_dir, case, dump)
        ours1.append(r1)
        ours8.append(r8)
    print("%d seeds, %d rounds (load %s)" % (SEEDS, rounds, ", ".join("%.1f" % l for l in loads)))
    print("VTK vtkStreamTracer RK4: %d points, median %.0f points/s (1 thread)"
          % (out.GetNumberOfPoints(), statistics.median(vtk_rate)))
    print("ours: %d points, median %.0f points/s (1 thread), %.0f points/s (8 threads): %.2fx VTK"
          % (per_run, statistics.median(ours1), statistics.median(ours8),
             statistics.median(ours8) / statistics.median(vtk_rate)))
    theirs, ours = vtk_lines(out), our_lines(dump)
    reasons = {1: "out of domain", 4: "length", 5: "steps", 6: "stagnation"}
    print("seed  max distance  common length  VTK length/stop          ours length/stop")
    for s in range(SEEDS):
        a = ours.get(s, np.zeros((0, 3)))
        b, reason = theirs.get(s, (np.zeros((0, 3)), 0))
        if len(a) < 2 or len(b) < 2:
            print("%4d  one line is empty (ours %d points, VTK %d)" % (s, len(a), len(b)))
            continue
        la, lb = arc(a), arc(b)
        common = min(la[-1], lb[-1])
        keep = a[la <= common]
        # Distance from each of our points to VTK's polyline.
        seg0, seg1 = b[:-1], b[1:]
        d = seg1 - seg0
        worst = 0.0
        for p in keep:
            t = np.clip(np.einsum("ij,ij->i", p - seg0, d) / np.maximum(np.einsum("ij,ij->i", d, d), 1e-300), 0, 1)
            worst = max(worst, float(np.min(np.linalg.norm(seg0 + d * t[:, None] - p, axis=1))))
        print("%4d  %12.4f  %13.3f  %6.2f %-8s %-8s  %6.2f %s"
              % (s, worst, common, lb[-1], reasons.get(reason, str(reason)), where(b[-1]), la[-1], where(a[-1])))
    return 0


if __name__ == "__main__":
    sys.exit(main())
