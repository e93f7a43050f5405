#!/usr/bin/python3
"""Cuts the two 5-million-cell grids of bench_unsgrid_cut (all tetrahedra;
tetrahedra below prisms) with VTK's vtkCutter and vtkPlaneCutter and with the
benchmark, in interleaved rounds, on 1 and 8 threads, and prints medians and
minima of wall time and process CPU time per cut, with the machine's load:

  fresh   a new output every cut (a new VTK filter every cut)
  reused  the same output cut into again (the same VTK filter, plane moved)
  moved   a cut after the points moved (the same VTK filter, points modified)
  first   the first cut of a process, the grid already in memory

It checks that all give the same triangle count and section area.

Needs Debian's python3-vtk9 and python3-numpy (run with the system Python,
/usr/bin/python3); neither is a build dependency.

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


def pieces(output):
    """The polydata of an output, one or a composite of several."""
    if output.IsA("vtkPolyData"):
        return [output]
    found = []
    it = output.NewIterator()
    it.InitTraversal()
    while not it.IsDoneWithTraversal():
        found.append(it.GetCurrentDataObject())
        it.GoToNextItem()
    return found


def output_triangles_and_area(output):
    """Triangles, area and the relative tolerance the output's point precision allows."""
    triangles, area, tolerance = 0, 0.0, 1e-9
    for piece in pieces(output):
        if piece.GetNumberOfCells() == 0:
            continue
        t, a = triangles_and_area(piece)
        triangles += t
        area += a
        if piece.GetPoints().GetDataType() == vtk.VTK_FLOAT:
            tolerance = 1e-6
    return triangles, area, tolerance


FILTERS = ("vtkCutter", "vtkPlaneCutter")


def make_filter(name, grid, cut_plane):
    if name == "vtkCutter":
        f = vtk.vtkCutter()
        f.SetCutFunction(cut_plane)
    else:
        f = vtk.vtkPlaneCutter()
        f.SetPlane(cut_plane)
    f.SetInputData(grid)
    return f


def timed_update(f):
    c0, w0 = cpu_seconds(), time.perf_counter()
    f.Update()
    return time.perf_counter() - w0, cpu_seconds() - c0


def vtk_cuts(name, grid, threads, repeats):
    """Wall and CPU seconds per kind of cut over repeats cuts, and the last output."""
    vtk.vtkSMPTools.Initialize(threads)
    times = {"fresh": [], "reused": [], "moved": []}
    output = None
    for _ in range(repeats):
        f = make_filter(name, grid, plane())
        times["fresh"].append(timed_update(f))
        output = f.GetOutput()
    kept_plane = plane()
    f = make_filter(name, grid, kept_plane)
    f.Update()
    origin = list(kept_plane.GetOrigin())
    for r in range(repeats):
        # Dragged to and fro: the same plane every other cut.
        kept_plane.SetOrigin(origin[0] + (1e-4 if r % 2 == 0 else 0.0), origin[1], origin[2])
        times["reused"].append(timed_update(f))
    kept_plane.SetOrigin(origin)
    for _ in range(repeats):
        grid.GetPoints().Modified()
        times["moved"].append(timed_update(f))
    return times, output


def first_cut_child(which, threads, name):
    """In a process of its own: the wall seconds of its first cut."""
    _, n, tet_layers = CASES[which]
    grid = build_grid(n, tet_layers)
    vtk.vtkSMPTools.Initialize(threads)
    f = make_filter(name, grid, plane())
    wall, _ = timed_update(f)
    print(json.dumps({"wall": wall}))


def vtk_first_cut(which, threads, name):
    out = subprocess.run([sys.executable, __file__, "--first-cut", str(which), str(threads), name],
                         check=True, capture_output=True, text=True).stdout
    return json.loads(out.strip().splitlines()[-1])["wall"]


OUR_KINDS = {"FreshLists": "fresh", "ReusedLists": "reused", "ChangedGeometry": "moved"}


def our_cuts(bench, which, threads, repeats):
    """Per-repetition runs of each of our kinds of cut, and the first cut of the process."""
    pattern = "threads:%d/mix:%d/" % (threads, which)
    out = subprocess.run([bench, "--benchmark_format=json", "--benchmark_filter=" + pattern,
                          "--benchmark_repetitions=%d" % repeats, "--benchmark_min_time=1"], check=True,
                         capture_output=True, text=True).stdout
    runs = {}
    first = None
    for run in json.loads(out)["benchmarks"]:
        if run.get("run_type") != "iteration":
            continue
        kind = run["name"].split("/")[0].replace("BM_UnstructuredPlaneCut", "") or "FreshLists"
        runs.setdefault(OUR_KINDS[kind], []).append(run)
        first = run["first_cut_ms"]
    return runs, first


def summary(values):
    return "median %8.1f  min %8.1f" % (statistics.median(values), min(values))


def main():
    if len(sys.argv) >= 2 and sys.argv[1] == "--first-cut":
        first_cut_child(int(sys.argv[2]), int(sys.argv[3]), sys.argv[4])
        return 0
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    bench = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    default_threads = vtk.vtkSMPTools.GetEstimatedNumberOfThreads()
    cpus = len(os.sched_getaffinity(0))
    print("VTK %s, SMP back end %s, %d threads by default; %d CPUs in this process's affinity mask"
          % (vtk.vtkVersion.GetVTKVersion(), vtk.vtkSMPTools.GetBackend(), default_threads, cpus))
    failed = False
    goals = []
    for which, (name, n, tet_layers) in CASES.items():
        grid = build_grid(n, tet_layers)
        print("\n== %s: %d cells" % (name, grid.GetNumberOfCells()))
        for threads in (8, 1):
            theirs = {f: {} for f in FILTERS}
            theirs_first = {f: [] for f in FILTERS}
            ours, ours_first = {}, []
            outputs = {}
            loads = []
            # Interleaved: each round cuts once with every contender.
            for _ in range(rounds):
                loads.append(os.getloadavg()[0])
                runs, first = our_cuts(bench, which, threads, 3)
                for kind, kind_runs in runs.items():
                    ours.setdefault(kind, []).extend(kind_runs)
                ours_first.append(first)
                for f in FILTERS:
                    times, outputs[f] = vtk_cuts(f, grid, threads, 3)
                    for kind, values in times.items():
                        theirs[f].setdefault(kind, []).extend(values)
                    theirs_first[f].append(vtk_first_cut(which, threads, f) * 1e3)
            print("-- %d thread%s (VTK: %s back end, %d threads; load %s)"
                  % (threads, "s" if threads > 1 else "", vtk.vtkSMPTools.GetBackend(),
                     vtk.vtkSMPTools.GetEstimatedNumberOfThreads(), ", ".join("%.1f" % l for l in loads)))
            for kind in ("fresh", "reused", "moved"):
                best = None
                for f in FILTERS:
                    walls = [w * 1e3 for w, _ in theirs[f][kind]]
                    cpus_ms = [c * 1e3 for _, c in theirs[f][kind]]
                    print("  %-7s %-24s wall ms %s   cpu ms %s" % (kind, f, summary(walls), summary(cpus_ms)))
                    best = min(best, statistics.median(walls)) if best is not None else statistics.median(walls)
                walls = [r["real_time"] for r in ours[kind]]
                cpus_ms = [r["cpu_ms"] for r in ours[kind]]
                ratio = best / statistics.median(walls)
                print("  %-7s %-24s wall ms %s   cpu ms %s   faster VTK / ours: %.2f"
                      % (kind, "ours", summary(walls), summary(cpus_ms), ratio))
                goals.append((name, threads, kind, ratio))
            best = min(statistics.median(v) for v in theirs_first.values())
            for f in FILTERS:
                print("  %-7s %-24s wall ms %s" % ("first", f, summary(theirs_first[f])))
            ratio = best / statistics.median(ours_first)
            print("  %-7s %-24s wall ms %s                                  faster VTK / ours: %.2f"
                  % ("first", "ours", summary(ours_first), ratio))
            goals.append((name, threads, "first", ratio))
            counters = ours["fresh"][-1]
            for f in FILTERS:
                vtk_triangles, vtk_area, tolerance = output_triangles_and_area(outputs[f])
                same = (int(counters["triangles"]) == vtk_triangles
                        and abs(counters["area"] - vtk_area) <= tolerance * vtk_area)
                failed |= not same
                print("  triangles: ours %d, %s %d; area: ours %.12f, %s %.12f (relative tolerance %g)%s"
                      % (counters["triangles"], f, vtk_triangles, counters["area"], f, vtk_area, tolerance,
                         "" if same else "  MISMATCH"))
        vtk.vtkSMPTools.Initialize(default_threads)
    # Goals: the reused output 4x the faster VTK filter on 8 threads and 1.5x
    # on one; the first cut and the cut after moved points at least as fast.
    print("\n== goals (faster VTK filter / ours)")
    for name, threads, kind, ratio in goals:
        goal = {"reused": 4.0 if threads > 1 else 1.5, "first": 1.0, "moved": 1.0}.get(kind)
        if goal is None:
            continue
        print("  %-24s %d thread%s %-7s %.2f (goal %.1f)%s"
              % (name, threads, "s" if threads > 1 else " ", kind, ratio, goal, "" if ratio >= goal else "  short"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
