#!/usr/bin/python3
"""Cuts the two 5-million-cell grids of bench_unsgrid_cut (all tetrahedra;
tetrahedra below prisms) with VTK's vtkCutter and with the benchmark, in
alternating rounds, and prints medians and minima of both, wall time and
process CPU time per cut, with the machine's load. It checks that both give
the same triangle count and section area.

Needs Debian's python3-vtk9 and python3-numpy (run with the system Python);
neither is a build dependency.

    bench/compare_cut_vtk.py build/release/bench/bench_unsgrid_cut [ROUNDS]
"""
import json
import math
import os
import resource
import statistics
import subprocess
import sys
import time

import numpy as np
import vtk
from vtk.util import numpy_support

# (hexahedra per side, lowest layers split into tetrahedra; the rest into prisms)
CASES = {0: ("tetrahedra", 94, 94), 1: ("prisms over tetrahedra", 110, 48)}
AXES = ((0, 1), (0, 2), (1, 0), (1, 2), (2, 0), (2, 1))


def build_grid(n, tet_layers):
    """The benchmark's grid, cells in the same order."""
    m = n + 1
    k, j, i = np.meshgrid(np.arange(m), np.arange(m), np.arange(m), indexing="ij")
    coords = np.stack([i.ravel(), j.ravel(), k.ravel()], axis=1).astype(np.float64) / n
    step = np.array([1, m, m * m], dtype=np.int64)
    kk, jj, ii = np.meshgrid(np.arange(n), np.arange(n), np.arange(n), indexing="ij")
    base = ((kk * m + jj) * m + ii).astype(np.int64)
    low = base[:tet_layers].ravel()
    high = base[tet_layers:].ravel()
    tets = np.stack([np.stack([low, low + step[a0], low + step[a0] + step[a1],
                               low + step[a0] + step[a1] + step[3 - a0 - a1]], axis=1)
                     for a0, a1 in AXES], axis=1).reshape(-1, 4)
    bottoms = ((0, 1, 1 + m), (0, 1 + m, m))
    prisms = np.stack([np.stack([high + b for b in bottom] + [high + b + m * m for b in bottom], axis=1)
                       for bottom in bottoms], axis=1).reshape(-1, 6)

    points = vtk.vtkPoints()
    points.SetData(numpy_support.numpy_to_vtk(coords, deep=True))
    grid = vtk.vtkUnstructuredGrid()
    grid.SetPoints(points)
    offsets = np.concatenate([[0], np.cumsum([4] * len(tets) + [6] * len(prisms))]).astype(np.int64)
    connectivity = np.concatenate([tets.ravel(), prisms.ravel()]).astype(np.int64)
    cells = vtk.vtkCellArray()
    cells.SetData(numpy_support.numpy_to_vtkIdTypeArray(offsets, deep=True),
                  numpy_support.numpy_to_vtkIdTypeArray(connectivity, deep=True))
    types = np.concatenate([np.full(len(tets), vtk.VTK_TETRA), np.full(len(prisms), vtk.VTK_WEDGE)])
    grid.SetCells(numpy_support.numpy_to_vtk(types.astype(np.uint8), deep=True,
                                             array_type=vtk.VTK_UNSIGNED_CHAR), cells)
    return grid


def plane():
    length = math.sqrt(1.0 + 0.25 + 0.0625)
    p = vtk.vtkPlane()
    p.SetOrigin(0.501, 0.5, 0.5)  # through no node, as in the benchmark
    p.SetNormal(1.0 / length, 0.5 / length, 0.25 / length)
    return p


def triangles_and_area(polydata):
    tri = vtk.vtkTriangleFilter()
    tri.SetInputData(polydata)
    tri.Update()
    out = tri.GetOutput()
    pts = numpy_support.vtk_to_numpy(out.GetPoints().GetData())
    conn = numpy_support.vtk_to_numpy(out.GetPolys().GetConnectivityArray()).reshape(-1, 3)
    a, b, c = pts[conn[:, 0]], pts[conn[:, 1]], pts[conn[:, 2]]
    return len(conn), 0.5 * np.linalg.norm(np.cross(b - a, c - a), axis=1).sum()


def cpu_seconds():
    usage = resource.getrusage(resource.RUSAGE_SELF)
    return usage.ru_utime + usage.ru_stime


def vtk_cuts(grid, threads, repeats):
    """Wall and CPU seconds of repeats cuts, each by a new vtkCutter, and the last output."""
    vtk.vtkSMPTools.Initialize(threads)
    walls, cpus, output = [], [], None
    for _ in range(repeats):
        cutter = vtk.vtkCutter()
        cutter.SetInputData(grid)
        cutter.SetCutFunction(plane())
        c0, w0 = cpu_seconds(), time.perf_counter()
        cutter.Update()
        walls.append(time.perf_counter() - w0)
        cpus.append(cpu_seconds() - c0)
        output = cutter.GetOutput()
    return walls, cpus, output


def our_cuts(bench, which, threads, repeats):
    """Per-repetition wall and CPU ms of each of our kinds of cut, and the counters."""
    pattern = "threads:%d/mix:%d/" % (threads, which)
    out = subprocess.run([bench, "--benchmark_format=json", "--benchmark_filter=" + pattern,
                          "--benchmark_repetitions=%d" % repeats, "--benchmark_min_time=1"], check=True, capture_output=True,
                         text=True).stdout
    runs = {}
    for run in json.loads(out)["benchmarks"]:
        if run.get("run_type") != "iteration":
            continue
        kind = run["name"].split("/")[0].replace("BM_UnstructuredPlaneCut", "") or "FreshLists"
        runs.setdefault(kind, []).append(run)
    return runs


def summary(values):
    return "median %8.1f  min %8.1f" % (statistics.median(values), min(values))


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    bench = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    default_threads = vtk.vtkSMPTools.GetEstimatedNumberOfThreads()
    print("VTK %s, %s backend, %d threads by default" % (vtk.vtkVersion.GetVTKVersion(),
                                                         vtk.vtkSMPTools.GetBackend(), default_threads))
    failed = False
    for which, (name, n, tet_layers) in CASES.items():
        grid = build_grid(n, tet_layers)
        print("\n== %s: %d cells" % (name, grid.GetNumberOfCells()))
        for threads in (8, 1):
            vtk_wall, vtk_cpu, ours, first = [], [], {}, []
            loads = []
            for _ in range(rounds):
                loads.append(os.getloadavg()[0])
                for kind, runs in our_cuts(bench, which, threads, 3).items():
                    ours.setdefault(kind, []).extend(runs)
                walls, cpus, output = vtk_cuts(grid, threads, 3)
                vtk_wall += walls
                vtk_cpu += cpus
            vtk_triangles, vtk_area = triangles_and_area(output)
            counters = ours["FreshLists"][-1]
            print("-- %d thread%s (load %s)" % (threads, "s" if threads > 1 else "",
                                                ", ".join("%.1f" % l for l in loads)))
            print("  %-34s wall ms %s   cpu ms %s" % ("vtkCutter", summary([w * 1e3 for w in vtk_wall]),
                                                      summary([c * 1e3 for c in vtk_cpu])))
            vtk_median = statistics.median(vtk_wall) * 1e3
            vtk_cpu_median = statistics.median(vtk_cpu) * 1e3
            for kind, runs in ours.items():
                walls = [r["real_time"] for r in runs]
                cpus = [r["cpu_ms"] for r in runs]
                print("  %-34s wall ms %s   cpu ms %s   VTK/ours: wall %.2f, cpu %.2f"
                      % ("ours, " + kind, summary(walls), summary(cpus), vtk_median / statistics.median(walls),
                         vtk_cpu_median / statistics.median(cpus)))
            firsts = [r["first_cut_ms"] for r in ours["FreshLists"]]
            print("  %-34s wall ms %s" % ("ours, first cut of the process", summary(firsts)))
            same = (int(counters["triangles"]) == vtk_triangles
                    and abs(counters["area"] - vtk_area) <= 1e-9 * vtk_area)
            failed |= not same
            print("  triangles: ours %d, VTK %d; area: ours %.12f, VTK %.12f%s"
                  % (counters["triangles"], vtk_triangles, counters["area"], vtk_area,
                     "" if same else "  MISMATCH"))
        vtk.vtkSMPTools.Initialize(default_threads)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
