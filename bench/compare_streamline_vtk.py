#!/usr/bin/python3
"""Compares structured streamlines with VTK's vtkStreamTracer on the medium
anchor grid carrying a flow whose streamlines are known: the potential flow
around the lifting (swept) cylinder alone, density 1, no spanwise velocity.
Both sides start from the same 100 seeds on the line (-4, -2, 1) -> (-4, 2, 3)
and trace forward at their defaults (ours: "StepsPerCell" 5, "MaxSteps"
20000; VTK: RK4 at 0.2 cell, propagation up to 15). Reported per side: the
time to the 100 finished lines (medians over alternating rounds: VTK on one
thread, bench_streamline on 1 and 4 threads), the points, and the distance
of every point from the reference line through its seed (RK4 of the closed
form at a time step of 0.005, to far below either side's error), worst and
median over the lines. Needs python3-vtk9 and numpy (not build dependencies).

usage: compare_streamline_vtk.py BUILD_DIR CASE_DIR [ROUNDS]

CASE_DIR holds medium.xyz and medium.q of gen_plot3d.py --preset medium; the
flow is written into a Q file of its own in a temporary folder beside the
same grid.
"""
import json
import os
import shutil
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
# The generator's cylinder: radius, outer radius, sweep, free stream, circulation.
R0, R1, SWEEP, U_INF = 0.5, 15.0, 0.1, 0.3
GAMMA_CYL = -0.8 * 2.0 * np.pi * R0 * U_INF
HOLE = (8.0, 9.0, 0.5)
REFERENCE_DT = 0.005


def velocity(xl, y):
    """u, v of the lifting cylinder in its swept frame."""
    zeta = xl + 1j * y
    w = U_INF * (1.0 - R0 * R0 / (zeta * zeta)) + 1j * GAMMA_CYL / (2.0 * np.pi * zeta)
    return w.real, -w.imag


def records(path):
    """(offset, size) of each Fortran record (4-byte little-endian markers)."""
    data = np.memmap(path, dtype=np.uint8, mode="r")
    out, at = [], 0
    while at < len(data):
        n = int(data[at:at + 4].view("<i4")[0])
        out.append((at + 4, n))
        at += n + 8
    return out


def write_flow_case(case, folder):
    """medium.xyz linked, medium.q with the closed-form flow; block dimensions."""
    grid_path = os.path.join(case, "medium.xyz")
    os.symlink(os.path.abspath(grid_path), os.path.join(folder, "medium.xyz"))
    q_path = os.path.join(folder, "medium.q")
    shutil.copyfile(os.path.join(case, "medium.q"), q_path)
    grid, q = records(grid_path), records(q_path)
    gdata = np.memmap(grid_path, dtype=np.uint8, mode="r")
    qdata = np.memmap(q_path, dtype=np.uint8, mode="r+")
    nblocks = int(gdata[grid[0][0]:grid[0][0] + 4].view("<i4")[0])
    dims = gdata[grid[1][0]:grid[1][0] + 12 * nblocks].view("<i4").reshape(nblocks, 3)
    for b in range(nblocks):
        n = int(np.prod(dims[b]))
        offset = grid[2 + b][0]
        xyz = gdata[offset:offset + 24 * n].view("<f8").reshape(3, n)
        u, v = velocity(xyz[0] - SWEEP * xyz[2], xyz[1])
        cons = qdata[q[2 + 2 * b + 1][0]:q[2 + 2 * b + 1][0] + 40 * n].view("<f8").reshape(5, n)
        cons[0] = 1.0
        cons[1] = u
        cons[2] = v
        cons[3] = 0.0
        cons[4] = 2.5
    qdata.flush()
    return dims


def load_blocks(folder, dims):
    grid, q = records(os.path.join(folder, "medium.xyz")), records(os.path.join(folder, "medium.q"))
    gdata = np.memmap(os.path.join(folder, "medium.xyz"), dtype=np.uint8, mode="r")
    qdata = np.memmap(os.path.join(folder, "medium.q"), dtype=np.uint8, mode="r")
    blocks = vtkMultiBlockDataSet()
    for b in range(len(dims)):
        ni, nj, nk = (int(v) for v in dims[b])
        n = ni * nj * nk
        offset, size = grid[2 + b]
        xyz = gdata[offset:offset + 24 * n].view("<f8").reshape(3, n)
        iblank = gdata[offset + 24 * n:offset + size].view("<i4")
        cons = qdata[q[2 + 2 * b + 1][0]:q[2 + 2 * b + 1][0] + 40 * n].view("<f8").reshape(5, n)
        sg = vtkStructuredGrid()
        sg.SetDimensions(ni, nj, nk)
        pts = vtkPoints()
        pts.SetData(numpy_to_vtk(np.ascontiguousarray(xyz.T), deep=True))
        sg.SetPoints(pts)
        array = numpy_to_vtk(np.ascontiguousarray((cons[1:4] / cons[0]).T), deep=True)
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


def reference_lines(duration):
    """Per seed the closed-form line, RK4 in the swept frame until it leaves
    the grid, reaches the wall or the blanked box, or duration has passed."""
    s = seeds()
    z = s[:, 2]
    xl, y = s[:, 0] - SWEEP * z, s[:, 1].copy()
    alive = np.ones(SEEDS, dtype=bool)
    path = [(xl.copy(), y.copy())]
    h = REFERENCE_DT
    for _ in range(int(duration / h)):
        k1 = velocity(xl, y)
        k2 = velocity(xl + 0.5 * h * k1[0], y + 0.5 * h * k1[1])
        k3 = velocity(xl + 0.5 * h * k2[0], y + 0.5 * h * k2[1])
        k4 = velocity(xl + h * k3[0], y + h * k3[1])
        nx = xl + h / 6.0 * (k1[0] + 2 * k2[0] + 2 * k3[0] + k4[0])
        ny = y + h / 6.0 * (k1[1] + 2 * k2[1] + 2 * k3[1] + k4[1])
        r = np.hypot(nx, ny)
        inside = (r < R1) & (r > R0) & ~((nx >= HOLE[0]) & (nx <= HOLE[1]) & (np.abs(ny) < HOLE[2]))
        alive &= inside
        xl = np.where(alive, nx, xl)
        y = np.where(alive, ny, y)
        path.append((xl.copy(), y.copy()))
        if not alive.any():
            break
    xs = np.array([p[0] for p in path])
    ys = np.array([p[1] for p in path])
    lines = []
    for n in range(SEEDS):
        points = np.stack([xs[:, n] + SWEEP * z[n], ys[:, n], np.full(len(xs), z[n])], axis=1)
        # The steps after the line stopped repeat its end.
        keep = np.concatenate([[True], np.any(np.diff(points, axis=0) != 0.0, axis=1)])
        lines.append(points[keep])
    return lines


def arc(points):
    return np.concatenate([[0.0], np.cumsum(np.linalg.norm(np.diff(points, axis=0), axis=1))])


def deviation(points, reference, window=200):
    """Largest distance of points from the reference polyline, searched near
    the reference point of the same arc length, over the length both have
    (the reference stops at the blanked box and the outer circle, a side may
    go on through the box's fringe)."""
    if len(points) < 2 or len(reference) < 2:
        return float("nan")
    la, lr = arc(points), arc(reference)
    points, la = points[la <= lr[-1]], la[la <= lr[-1]]
    at = np.searchsorted(lr, la)
    offsets = np.arange(-window, window)
    idx = np.clip(at[:, None] + offsets[None, :], 0, len(reference) - 2)
    a, b = reference[idx], reference[idx + 1]
    d = b - a
    t = np.clip(np.einsum("ijk,ijk->ij", points[:, None, :] - a, d) / np.maximum(np.einsum("ijk,ijk->ij", d, d),
                                                                                  1e-300), 0.0, 1.0)
    distance = np.linalg.norm(a + d * t[:, :, None] - points[:, None, :], axis=2).min(axis=1)
    return float(distance.max())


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
    tracer.SetIntegrationStepUnit(vtkStreamTracer.CELL_LENGTH_UNIT)
    tracer.SetInitialIntegrationStep(0.2)
    tracer.SetMaximumPropagation(15.0)
    tracer.SetMaximumNumberOfSteps(100000)
    # The first update also builds VTK's cell locators; the timed one traces only.
    tracer.Update()
    tracer.Modified()
    start = time.perf_counter()
    tracer.Update()
    return time.perf_counter() - start, tracer.GetOutput()


def vtk_lines(out):
    points = vtk_to_numpy(out.GetPoints().GetData())
    seed_ids = vtk_to_numpy(out.GetCellData().GetArray("SeedIds"))
    lines = {}
    for c in range(out.GetNumberOfCells()):
        ids = out.GetCell(c).GetPointIds()
        lines[int(seed_ids[c])] = points[[ids.GetId(i) for i in range(ids.GetNumberOfIds())]]
    return lines


def run_ours(build_dir, case, dump):
    env = dict(os.environ, VORNA_STREAMLINE_BENCH_CASE=case, VORNA_STREAMLINE_BENCH_DUMP=dump)
    result = subprocess.run([os.path.join(build_dir, "bench", "bench_streamline"), "--benchmark_format=json",
                             "--benchmark_filter=/(1|4)/"], check=True, capture_output=True, text=True,
                            env=env).stdout
    runs = {b["name"]: b for b in json.loads(result)["benchmarks"]}
    # Unit: milliseconds per run of 100 lines.
    seconds = {(name, threads): runs["%s/%d/real_time" % (name, threads)]["real_time"] / 1000.0
               for name in ("BM_StructuredStreamlines", "BM_StructuredStreamlinesWarm") for threads in (1, 4)}
    return seconds, runs["BM_StructuredStreamlines/1/real_time"]["points_per_run"]


def our_lines(dump):
    rows = np.loadtxt(dump)
    return {int(s): rows[rows[:, 0] == s][:, 2:5] for s in np.unique(rows[:, 0])}


def summary(name, lines, references):
    values = [deviation(lines.get(s, np.zeros((0, 3))), references[s]) for s in range(SEEDS)]
    finite = [v for v in values if np.isfinite(v)]
    points = sum(len(lines.get(s, ())) for s in range(SEEDS))
    worst = max(finite) if finite else float("nan")
    print("%-22s %9d points  worst %.3g  median %.3g  (%d lines compared)"
          % (name, points, worst, statistics.median(finite) if finite else float("nan"), len(finite)))
    return worst


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    build_dir, case = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    folder = tempfile.mkdtemp()
    try:
        dims = write_flow_case(case, folder)
        blocks = load_blocks(folder, dims)
        dump = os.path.join(folder, "lines.txt")
        vtk_seconds, ours, loads = [], {}, []
        out, per_run = None, 0
        for _ in range(rounds):
            loads.append(os.getloadavg()[0])
            seconds, out = run_vtk(blocks)
            vtk_seconds.append(seconds)
            times, per_run = run_ours(build_dir, folder, dump)
            for key, value in times.items():
                ours.setdefault(key, []).append(value)
        theirs = vtk_lines(out)
        print("%d seeds, %d rounds alternating (load average %s)"
              % (SEEDS, rounds, ", ".join("%.1f" % l for l in loads)))
        print("time to 100 finished lines, medians:")
        print("  VTK vtkStreamTracer RK4, 1 thread: %.3f s (%d points)"
              % (statistics.median(vtk_seconds), out.GetNumberOfPoints()))
        vtk = statistics.median(vtk_seconds)
        # VTK's velocity array exists before its timed update; ours is read
        # into the zones' node values as the traces reach it, so each run is
        # timed both from a fresh context (the read included) and over one
        # whose node values are already filled (like for like with VTK).
        for name, label in (("BM_StructuredStreamlinesWarm", "velocity already read"),
                            ("BM_StructuredStreamlines", "velocity read during the traces")):
            one, four = statistics.median(ours[(name, 1)]), statistics.median(ours[(name, 4)])
            print("  ours, %s, 1 thread: %.3f s; 4 threads: %.3f s (%d points): 4 threads / VTK = %.2f (goal <= 1.5)"
                  % (label, one, four, per_run, four / vtk))
        ours = our_lines(dump)
        longest = max(arc(l)[-1] for l in list(ours.values()) + list(theirs.values()) if len(l) > 1)
        references = reference_lines(1.5 * longest / (0.5 * U_INF))
        print("distance from the closed-form line through each seed:")
        ours_worst = summary("  ours", ours, references)
        vtk_worst = summary("  VTK", theirs, references)
        print("worst ours / worst VTK = %.2f (goal <= 2)" % (ours_worst / vtk_worst))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
