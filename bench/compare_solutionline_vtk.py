#!/usr/bin/python3
"""Compares the solution filter's stencils (bench_solutionline) with VTK on
the same inputs, in alternating rounds:

- 10,000 samples along a line over a wavy sheet of 2 million triangles:
  vtkProbeFilter with a vtkStaticCellLocator (locator build included) on
  samples that lie on the sheet, against BM_TriangleStencilsOnSheet on the
  same samples and BM_TriangleStencils on the straight line between their
  ends (what the solution filter samples; VTK probes those too, though most
  lie off the sheet and find no cell);
- the 4 nearest of 10^6 scattered points for 10,000 samples:
  vtkStaticPointLocator.FindClosestNPoints (build included) against
  BM_NearestPointStencils.

Ours run with the thread pool at its default size and on one thread.
Medians and minima of the wall times, with the machine's load. Needs
python3-vtk9 and numpy (not build dependencies).

usage: compare_solutionline_vtk.py BUILD_DIR [ROUNDS]
"""
import json
import os
import statistics
import subprocess
import sys
import time

import numpy as np
from vtkmodules.util.numpy_support import numpy_to_vtk, numpy_to_vtkIdTypeArray, vtk_to_numpy
from vtkmodules.vtkCommonCore import vtkIdList, vtkPoints
from vtkmodules.vtkCommonDataModel import vtkCellArray, vtkPolyData, vtkStaticCellLocator, vtkStaticPointLocator
from vtkmodules.vtkFiltersCore import vtkProbeFilter

CELLS = 1000
SAMPLES = 10000
CLOUD = 1000000


def height(x, y):
    return 0.05 * np.sin(6.0 * x) * np.cos(6.0 * y)


def polydata(xyz):
    points = vtkPoints()
    points.SetData(numpy_to_vtk(np.ascontiguousarray(xyz), deep=True))
    data = vtkPolyData()
    data.SetPoints(points)
    return data


def make_sheet():
    n = CELLS + 1
    j, i = np.meshgrid(np.arange(n), np.arange(n), indexing="ij")
    x, y = (i.ravel() / CELLS), (j.ravel() / CELLS)
    sheet = polydata(np.stack([x, y, height(x, y)], axis=1))
    jj, ii = np.meshgrid(np.arange(CELLS), np.arange(CELLS), indexing="ij")
    v00 = (jj * n + ii).ravel()
    v10, v01 = v00 + 1, v00 + n
    v11 = v01 + 1
    tris = np.empty((2 * v00.size, 3), dtype=np.int64)
    tris[0::2] = np.stack([v00, v10, v11], axis=1)
    tris[1::2] = np.stack([v00, v11, v01], axis=1)
    offsets = np.arange(0, 3 * tris.shape[0] + 1, 3, dtype=np.int64)
    cells = vtkCellArray()
    cells.SetData(numpy_to_vtkIdTypeArray(offsets, deep=True), numpy_to_vtkIdTypeArray(tris.ravel(), deep=True))
    sheet.SetPolys(cells)
    field = numpy_to_vtk(1.0 + 2.0 * x + 3.0 * y, deep=True)
    field.SetName("f")
    sheet.GetPointData().AddArray(field)
    return sheet


def sheet_samples():
    s = np.arange(SAMPLES) / (SAMPLES - 1)
    x, y = 0.013 + 0.974 * s, 0.021 + 0.958 * s
    return np.stack([x, y, height(x, y)], axis=1)


def straight_samples():
    ends = sheet_samples()[[0, -1]]
    s = (np.arange(SAMPLES) / (SAMPLES - 1))[:, None]
    return ends[0] * (1.0 - s) + ends[1] * s


def cloud(count, offset):
    t = np.arange(count, dtype=np.float64) + offset
    frac = lambda v: v - np.floor(v)
    return np.stack([frac(t * 0.6180339887498949), frac(t * 0.7548776662466927), frac(t * 0.5698402909980532)],
                    axis=1)


def vtk_probe(sheet, samples):
    start = time.perf_counter()
    probe = vtkProbeFilter()
    probe.SetInputData(samples)
    probe.SetSourceData(sheet)
    probe.SetCellLocatorPrototype(vtkStaticCellLocator())
    probe.Update()
    seconds = time.perf_counter() - start
    mask = vtk_to_numpy(probe.GetOutput().GetPointData().GetArray("vtkValidPointMask"))
    found = int(np.count_nonzero(mask))
    return seconds, found


def vtk_nearest(points, queries):
    data = polydata(points)
    start = time.perf_counter()
    locator = vtkStaticPointLocator()
    locator.SetDataSet(data)
    locator.BuildLocator()
    ids = vtkIdList()
    total = 0
    for q in queries:
        locator.FindClosestNPoints(4, q, ids)
        total += sum(ids.GetId(k) for k in range(ids.GetNumberOfIds()))
    return time.perf_counter() - start, total


def run_ours(build_dir):
    bench = os.path.join(build_dir, "bench", "bench_solutionline")
    result = subprocess.run([bench, "--benchmark_format=json"], check=True, capture_output=True, text=True).stdout
    # Each benchmark runs with the pool at its default size (/0) and on one
    # thread (/1, named "... 1 thread").
    runs = {}
    for b in json.loads(result)["benchmarks"]:
        parts = b["name"].split("/")
        runs[parts[0] + (" 1 thread" if parts[1] == "1" else "")] = b
    return {name: (run["real_time"] / 1000.0, run.get("found", run.get("index_sum"))) for name, run in runs.items()}


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    build_dir = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    sheet = make_sheet()
    on_sheet, straight = polydata(sheet_samples()), polydata(straight_samples())
    points, queries = cloud(CLOUD, 0.5), cloud(SAMPLES, 0.25 + CLOUD).tolist()
    ours = {"ours line": "BM_TriangleStencils", "ours on sheet": "BM_TriangleStencilsOnSheet",
            "ours beside": "BM_TriangleStencilsBeside", "ours nearest": "BM_NearestPointStencils"}
    ours.update({label + ", 1 thread": name + " 1 thread" for label, name in list(ours.items())})
    times = {k: [] for k in ("vtk probe on sheet", "vtk probe line", "vtk nearest", *ours)}
    loads, checks = [], {}
    for _ in range(rounds):
        loads.append(os.getloadavg()[0])
        seconds, found = vtk_probe(sheet, on_sheet)
        times["vtk probe on sheet"].append(seconds)
        checks["vtk probe on sheet found"] = found
        seconds, found = vtk_probe(sheet, straight)
        times["vtk probe line"].append(seconds)
        checks["vtk probe line found"] = found
        seconds, total = vtk_nearest(points, queries)
        times["vtk nearest"].append(seconds)
        checks["vtk nearest index sum"] = total
        runs = run_ours(build_dir)
        for label, name in ours.items():
            seconds, check = runs[name]
            times[label].append(seconds)
            checks[label + (" index sum" if "nearest" in label else " found")] = int(check)
    print("%d samples, %d rounds (load %s)" % (SAMPLES, rounds, ", ".join("%.1f" % l for l in loads)))
    for name, values in times.items():
        print("%-26s median %8.3f s, min %8.3f s" % (name, statistics.median(values), min(values)))
    for name, value in checks.items():
        print("%-34s %d" % (name, value))
    median = {name: statistics.median(values) for name, values in times.items()}
    print("ratio on sheet (vtk / ours):  %.2fx" % (median["vtk probe on sheet"] / median["ours on sheet"]))
    print("ratio line (vtk / ours):      %.2fx" % (median["vtk probe line"] / median["ours line"]))
    print("ratio nearest (vtk / ours):   %.2fx" % (median["vtk nearest"] / median["ours nearest"]))
    print("on one thread:")
    print("ratio on sheet (vtk / ours):  %.2fx" % (median["vtk probe on sheet"] / median["ours on sheet, 1 thread"]))
    print("ratio line (vtk / ours):      %.2fx" % (median["vtk probe line"] / median["ours line, 1 thread"]))
    print("ratio nearest (vtk / ours):   %.2fx" % (median["vtk nearest"] / median["ours nearest, 1 thread"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
