#!/usr/bin/python3
"""Compares the contour and vector stages of a structured surface
(bench_surfacelines) with VTK doing the same work on the same sheet:
vtkContourFilter with the same evenly spaced levels (16 and 512 steps over
the values outside the blanked disc), and vtkGlyph3D placing a 5-point,
7-line arrow at every point, oriented and scaled by the vector (value, 1, 0).
Rounds alternate between the two; medians are printed with segment counts
and the machine's load. Needs python3-vtk9 and numpy (not build
dependencies); run with Debian's /usr/bin/python3.

usage: compare_lines_vtk.py BUILD_DIR [ROUNDS] [SIDE]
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
    from vtkmodules.vtkCommonDataModel import vtkCellArray, vtkPolyData, vtkStructuredGrid
    from vtkmodules.vtkFiltersCore import vtkContourFilter, vtkGlyph3D
except ImportError as error:
    print("VTK's or numpy's python module is not importable here (%s): no comparison." % error)
    sys.exit(2)


def make_sheet(side):
    """The benchmark's sheet: x fastest, a value and a blanked disc."""
    j, i = np.meshgrid(np.arange(side), np.arange(side), indexing="ij")
    x = (i / (side - 1.0)).ravel()
    y = (j / (side - 1.0)).ravel()
    z = 0.1 * np.sin(6.0 * x) * np.cos(5.0 * y)
    points = vtkPoints()
    points.SetData(numpy_to_vtk(np.ascontiguousarray(np.stack([x, y, z], axis=1)), deep=True))
    value = np.sin(9.0 * x) + y * y
    hidden = (x - 0.5) ** 2 + (y - 0.5) ** 2 < 0.01
    grid = vtkStructuredGrid()
    grid.SetDimensions(side, side, 1)
    grid.SetPoints(points)
    scalars = numpy_to_vtk(value, deep=True)
    scalars.SetName("value")
    grid.GetPointData().SetScalars(scalars)
    for n in np.nonzero(hidden)[0]:
        grid.BlankPoint(int(n))
    glyph_input = vtkPolyData()
    glyph_input.SetPoints(points)
    vectors = numpy_to_vtk(np.ascontiguousarray(np.stack([value, np.ones_like(value), np.zeros_like(value)], axis=1)),
                           deep=True)
    vectors.SetName("vector")
    glyph_input.GetPointData().SetVectors(vectors)
    shown = value[~hidden]
    return grid, glyph_input, float(shown.min()), float(shown.max())


def arrow():
    """Tail, tip and three head corners; the seven segments of our glyph."""
    source = vtkPolyData()
    points = vtkPoints()
    for p in [(0, 0, 0), (1, 0, 0), (0.8, 0.1, 0), (0.8, -0.05, 0.087), (0.8, -0.05, -0.087)]:
        points.InsertNextPoint(p)
    lines = vtkCellArray()
    for a, b in [(0, 1), (1, 2), (1, 3), (1, 4), (2, 3), (3, 4), (4, 2)]:
        lines.InsertNextCell(2)
        lines.InsertCellPoint(a)
        lines.InsertCellPoint(b)
    source.SetPoints(points)
    source.SetLines(lines)
    return source


def vtk_contour(grid, steps, low, high):
    start = time.perf_counter()
    contour = vtkContourFilter()
    contour.SetInputData(grid)
    contour.GenerateValues(steps + 1, low, high)
    contour.ComputeScalarsOff()
    contour.Update()
    return time.perf_counter() - start, contour.GetOutput().GetNumberOfLines()


def vtk_glyphs(glyph_input, source):
    start = time.perf_counter()
    glyphs = vtkGlyph3D()
    glyphs.SetInputData(glyph_input)
    glyphs.SetSourceData(source)
    glyphs.SetVectorModeToUseVector()
    glyphs.SetScaleModeToScaleByVector()
    glyphs.OrientOn()
    glyphs.Update()
    return time.perf_counter() - start, glyphs.GetOutput().GetNumberOfPoints()


def ours(build_dir, side):
    bench = os.path.join(build_dir, "bench", "bench_surfacelines")
    env = dict(os.environ, VORNA_SURFACE_BENCH_SIDE=str(side))
    output = subprocess.run([bench, "--benchmark_format=json"], check=True, capture_output=True, text=True,
                            env=env).stdout
    runs = {}
    for run in json.loads(output)["benchmarks"]:
        runs[run["name"].split("/iterations")[0]] = run
    return runs


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    build_dir = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    side = int(sys.argv[3]) if len(sys.argv) > 3 else 2000
    grid, glyph_input, low, high = make_sheet(side)
    source = arrow()
    times = {}
    counts = {}
    loads = []
    for _ in range(rounds):
        loads.append(os.getloadavg()[0])
        for name, run in ours(build_dir, side).items():
            times.setdefault("ours " + name, []).append(run["real_time"] / 1000.0)
            counts["ours " + name] = run.get("segments", run.get("glyphs"))
        for steps in (16, 512):
            seconds, lines = vtk_contour(grid, steps, low, high)
            times.setdefault("VTK contour %d" % steps, []).append(seconds)
            counts["VTK contour %d" % steps] = lines
        seconds, points = vtk_glyphs(glyph_input, source)
        times.setdefault("VTK glyphs", []).append(seconds)
        counts["VTK glyphs"] = points
    print("%d rounds on %d x %d (load %s)" % (rounds, side, side, ", ".join("%.1f" % l for l in loads)))
    for name in sorted(times):
        print("%-34s median %.3f s (best %.3f)  count %s" % (name, statistics.median(times[name]), min(times[name]),
                                                           counts.get(name)))
    pairs = [("BM_SurfaceContours/16", "VTK contour 16"), ("BM_SurfaceContours/512", "VTK contour 512"),
             ("BM_SurfaceVectors", "VTK glyphs")]
    for mine, theirs in pairs:
        key = "ours " + mine
        if key in times and theirs in times:
            print("%-24s speed-up %.2fx (medians)" % (mine, statistics.median(times[theirs]) / statistics.median(times[key])))
    return 0


if __name__ == "__main__":
    sys.exit(main())
