#!/usr/bin/python3
"""Compares filing N triangles into a drawable's picking tree through its
vertex stream (bench_pickvertices) with building vtkStaticCellLocator over
the same triangles (the wavy lattice of that benchmark), in alternating
rounds: triangles per second, medians and best, with the machine's load.
Then the tree over bench_picktree's 4,992,800 triangles built as the bulk
builders do (arena, thread pool; a new tree, and a refilled one) against the
locator's build over the same triangles: seconds, medians and best.
Needs python3-vtk9 and numpy (not build dependencies).

usage: compare_pick_vtk.py BUILD_DIR [ROUNDS] [N ...]
"""
import json
import math
import os
import statistics
import subprocess
import sys
import time

try:
    import numpy as np
    from vtkmodules.util.numpy_support import numpy_to_vtk, numpy_to_vtkIdTypeArray
    from vtkmodules.vtkCommonCore import vtkPoints, vtkSMPTools
    from vtkmodules.vtkCommonDataModel import vtkCellArray, vtkPolyData, vtkStaticCellLocator
except ImportError as error:
    print("VTK's or numpy's python module is not importable here (%s): no comparison." % error)
    sys.exit(2)


def lattice_triangles(count):
    """The benchmark's triangles: a side x side lattice, two per quad, in its order."""
    side = int(math.ceil(math.sqrt(count / 2.0))) + 1
    j, i = np.meshgrid(np.arange(side), np.arange(side), indexing="ij")
    x = i.ravel() / (side - 1.0)
    y = j.ravel() / (side - 1.0)
    xyz = np.ascontiguousarray(np.stack([x, y, 0.05 * np.sin(12.0 * x) * np.cos(9.0 * y)], axis=1))
    qi, qj = np.meshgrid(np.arange(side - 1), np.arange(side - 1), indexing="xy")
    a = (qj * side + qi).ravel()
    b, c, d = a + 1, a + side + 1, a + side
    triangles = np.stack([np.stack([a, b, c], axis=1), np.stack([a, c, d], axis=1)], axis=1).reshape(-1, 3)
    return xyz, triangles[:count]


def make_polydata(count):
    xyz, triangles = lattice_triangles(count)
    points = vtkPoints()
    points.SetData(numpy_to_vtk(xyz, deep=True))
    offsets = np.arange(0, 3 * len(triangles) + 1, 3, dtype=np.int64)
    cells = vtkCellArray()
    cells.SetData(numpy_to_vtkIdTypeArray(offsets, deep=True),
                  numpy_to_vtkIdTypeArray(np.ascontiguousarray(triangles.ravel(), dtype=np.int64), deep=True))
    polydata = vtkPolyData()
    polydata.SetPoints(points)
    polydata.SetPolys(cells)
    return polydata


def vtk_rate(polydata, count):
    locator = vtkStaticCellLocator()
    locator.SetDataSet(polydata)
    start = time.perf_counter()
    locator.BuildLocator()
    return count / (time.perf_counter() - start)


def our_rates(build_dir, counts):
    bench = os.path.join(build_dir, "bench", "bench_pickvertices")
    wanted = "|".join("BM_AddPickVertexTriangles/%d/" % n for n in counts)
    output = subprocess.run([bench, "--benchmark_format=json", "--benchmark_filter=" + wanted],
                            check=True, capture_output=True, text=True).stdout
    runs = {}
    for run in json.loads(output)["benchmarks"]:
        runs[int(run["name"].split("/")[1])] = (run["items_per_second"], run["bytes_per_primitive"])
    return runs


# bench_picktree's lattice: 1581 x 1581 points, two triangles per quad.
TREE_TRIANGLES = 2 * 1580 * 1580


def tree_seconds(build_dir, threads):
    """bench_picktree's bulk build: {"new": s, "refilled": s}."""
    bench = os.path.join(build_dir, "bench", "bench_picktree")
    output = subprocess.run([bench, "--benchmark_format=json",
                             "--benchmark_filter=BM_BuildTreeInParallel/%d/" % threads],
                            check=True, capture_output=True, text=True).stdout
    seconds = {}
    for run in json.loads(output)["benchmarks"]:
        seconds["new" if run["name"].split("/")[2] == "1" else "refilled"] = run["real_time"] / 1000.0
    return seconds


def compare_tree(build_dir, rounds):
    polydata = make_polydata(TREE_TRIANGLES)
    threads = vtkSMPTools.GetEstimatedNumberOfThreads()
    ours = {"new": [], "refilled": []}
    theirs, loads = [], []
    for _ in range(rounds):
        loads.append(os.getloadavg()[0])
        for kind, seconds in tree_seconds(build_dir, threads).items():
            ours[kind].append(seconds)
        theirs.append(TREE_TRIANGLES / vtk_rate(polydata, TREE_TRIANGLES))
    print("%d rounds, %d triangles, %d threads on both sides (VTK %s; load %s)"
          % (rounds, TREE_TRIANGLES, threads, vtkSMPTools.GetBackend(), ", ".join("%.1f" % l for l in loads)))
    vtk = statistics.median(theirs)
    print("vtkStaticCellLocator build %.3f s (best %.3f)" % (vtk, min(theirs)))
    for kind in ("new", "refilled"):
        print("picking tree build, %-8s tree %.3f s (best %.3f), %.2fx VTK's speed (medians)"
              % (kind, statistics.median(ours[kind]), min(ours[kind]), vtk / statistics.median(ours[kind])))


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    build_dir = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    counts = [int(n) for n in sys.argv[3:]] or [100000, 1000000]
    data = {n: make_polydata(n) for n in counts}
    ours = {n: [] for n in counts}
    theirs = {n: [] for n in counts}
    size = {}
    loads = []
    for _ in range(rounds):
        loads.append(os.getloadavg()[0])
        for n, (rate, per_primitive) in our_rates(build_dir, counts).items():
            ours[n].append(rate)
            size[n] = per_primitive
        for n in counts:
            theirs[n].append(vtk_rate(data[n], n))
    print("%d rounds (load %s)" % (rounds, ", ".join("%.1f" % l for l in loads)))
    for n in counts:
        print("%9d triangles: pick vertices %10.0f/s (best %10.0f, %.0f B each), vtkStaticCellLocator build "
              "%10.0f/s (best %10.0f), ratio %.2fx (medians)"
              % (n, statistics.median(ours[n]), max(ours[n]), size[n], statistics.median(theirs[n]),
                 max(theirs[n]), statistics.median(ours[n]) / statistics.median(theirs[n])))
    compare_tree(build_dir, rounds)
    return 0


if __name__ == "__main__":
    sys.exit(main())
