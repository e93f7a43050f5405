#!/usr/bin/python3
"""Compares our tube builder (bench_streamtube, TubeFramesAndRings: frames,
rings and triangles of 100 curved polylines of 600 points, 12 sides, GL
calls dropped) with vtkTubeFilter (12 sides, no caps, one thread) on the
same polylines, built from the same formula. Rounds alternate between the
two; medians are printed with the machine's load. Needs python3-vtk9 and
numpy (not build dependencies); run with Debian's /usr/bin/python3.

usage: compare_streamtube_vtk.py BUILD_DIR [ROUNDS]
"""
import json
import os
import statistics
import subprocess
import sys
import time

try:
    import numpy as np
    from vtkmodules.util.numpy_support import numpy_to_vtk
    from vtkmodules.vtkCommonCore import vtkPoints
    from vtkmodules.vtkCommonDataModel import vtkCellArray, vtkPolyData
    from vtkmodules.vtkFiltersCore import vtkTubeFilter
except ImportError as error:
    print("VTK's or numpy's python module is not importable here (%s): no comparison." % error)
    sys.exit(2)

LINES = 100
POINTS = 600
RADIUS = 0.01
SIDES = 12


def make_polylines():
    """The benchmark's curves: a widening helix per line, each turned."""
    line, i = np.meshgrid(np.arange(LINES), np.arange(POINTS), indexing="ij")
    a = 0.02 * i + 0.1 * line
    r = 1.0 + 0.01 * line
    xyz = np.stack([0.01 * i, r * np.cos(a), r * np.sin(a)], axis=2).reshape(-1, 3)
    points = vtkPoints()
    points.SetData(numpy_to_vtk(np.ascontiguousarray(xyz), deep=True))
    cells = vtkCellArray()
    for l in range(LINES):
        cells.InsertNextCell(POINTS)
        for p in range(POINTS):
            cells.InsertCellPoint(l * POINTS + p)
    polydata = vtkPolyData()
    polydata.SetPoints(points)
    polydata.SetLines(cells)
    values = numpy_to_vtk(np.ascontiguousarray(i.ravel().astype(np.float32)), deep=True)
    values.SetName("value")
    polydata.GetPointData().SetScalars(values)
    return polydata


def vtk_tubes(polydata):
    start = time.perf_counter()
    tubes = vtkTubeFilter()
    tubes.SetInputData(polydata)
    tubes.SetRadius(RADIUS)
    tubes.SetNumberOfSides(SIDES)
    tubes.CappingOff()
    tubes.Update()
    return time.perf_counter() - start, tubes.GetOutput().GetNumberOfPoints()


def ours(build_dir):
    bench = os.path.join(build_dir, "bench", "bench_streamtube")
    output = subprocess.run([bench, "--benchmark_filter=TubeFramesAndRings", "--benchmark_format=json"],
                            check=True, capture_output=True, text=True).stdout
    run = json.loads(output)["benchmarks"][0]
    return run["real_time"] / 1000.0, run.get("vertices")


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    build_dir = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    polydata = make_polylines()
    times = {"ours": [], "VTK": []}
    counts = {}
    loads = []
    for _ in range(rounds):
        loads.append(os.getloadavg()[0])
        seconds, vertices = ours(build_dir)
        times["ours"].append(seconds)
        counts["ours"] = "%s vertices sent" % vertices
        seconds, points = vtk_tubes(polydata)
        times["VTK"].append(seconds)
        counts["VTK"] = "%d points made" % points
    print("%d rounds, %d polylines x %d points, %d sides (load %s)"
          % (rounds, LINES, POINTS, SIDES, ", ".join("%.1f" % l for l in loads)))
    for name in ("ours", "VTK"):
        print("%-6s median %.4f s (best %.4f)  %s" % (name, statistics.median(times[name]), min(times[name]),
                                                    counts[name]))
    print("speed-up %.2fx (medians)" % (statistics.median(times["VTK"]) / statistics.median(times["ours"])))
    return 0


if __name__ == "__main__":
    sys.exit(main())
