#!/usr/bin/python3
"""Compares preparing a shaded structured surface coloured by one variable
with holes (bench_surfaceprepare, BM_SurfacePrepare: positions, normals,
index sets, pick tree, values, thresholds) with VTK doing the same work on
the same sheet: vtkStructuredGridGeometryFilter, vtkPolyDataNormals with the
scalar attached, and a vtkStaticCellLocator built on the output. Rounds
alternate between the two; medians and best are printed with the machine's
load, then our split from one run of BM_SurfaceStages (arrays, pick tree's
triangles, values, thresholds; the tree's share there includes mapping its
memory again, since the points-only pass it subtracts shrinks the tree). Needs python3-vtk9 and numpy (not build
dependencies).

usage: compare_surface_vtk.py BUILD_DIR [ROUNDS] [SIDE]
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
    from vtkmodules.vtkCommonDataModel import vtkStaticCellLocator, vtkStructuredGrid
    from vtkmodules.vtkFiltersCore import vtkPolyDataNormals
    from vtkmodules.vtkFiltersGeometry import vtkStructuredGridGeometryFilter
except ImportError as error:
    print("VTK's or numpy's python module is not importable here (%s): no comparison." % error)
    sys.exit(2)


def make_sheet(side):
    """The benchmark's sheet: x fastest, a value and a blanking disc."""
    j, i = np.meshgrid(np.arange(side), np.arange(side), indexing="ij")
    x = (i / (side - 1.0)).ravel()
    y = (j / (side - 1.0)).ravel()
    z = 0.1 * np.sin(6.0 * x) * np.cos(5.0 * y)
    grid = vtkStructuredGrid()
    grid.SetDimensions(side, side, 1)
    points = vtkPoints()
    points.SetData(numpy_to_vtk(np.ascontiguousarray(np.stack([x, y, z], axis=1)), deep=True))
    grid.SetPoints(points)
    value = numpy_to_vtk(np.sin(9.0 * x) + y * y, deep=True)
    value.SetName("value")
    grid.GetPointData().SetScalars(value)
    hidden = ((x - 0.5) ** 2 + (y - 0.5) ** 2 < 0.01)
    for n in np.nonzero(hidden)[0]:
        grid.BlankPoint(int(n))
    return grid


def vtk_seconds(grid):
    start = time.perf_counter()
    geometry = vtkStructuredGridGeometryFilter()
    geometry.SetInputData(grid)
    normals = vtkPolyDataNormals()
    normals.SetInputConnection(geometry.GetOutputPort())
    normals.SplittingOff()
    normals.Update()
    output = normals.GetOutput()
    output.GetPointData().GetScalars().GetRange()
    locator = vtkStaticCellLocator()
    locator.SetDataSet(output)
    locator.BuildLocator()
    return time.perf_counter() - start


def our_seconds(build_dir, side):
    bench = os.path.join(build_dir, "bench", "bench_surfaceprepare")
    env = dict(os.environ, VORNA_SURFACE_BENCH_SIDE=str(side))
    output = subprocess.run([bench, "--benchmark_format=json", "--benchmark_filter=BM_SurfacePrepare"],
                            check=True, capture_output=True, text=True, env=env).stdout
    run = json.loads(output)["benchmarks"][0]
    return run["real_time"] / 1000.0


def our_split(build_dir, side):
    bench = os.path.join(build_dir, "bench", "bench_surfaceprepare")
    env = dict(os.environ, VORNA_SURFACE_BENCH_SIDE=str(side))
    output = subprocess.run([bench, "--benchmark_format=json", "--benchmark_filter=BM_SurfaceStages"],
                            check=True, capture_output=True, text=True, env=env).stdout
    return json.loads(output)["benchmarks"][0]


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    build_dir = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    side = int(sys.argv[3]) if len(sys.argv) > 3 else 2000
    grid = make_sheet(side)
    ours, theirs, loads = [], [], []
    for _ in range(rounds):
        loads.append(os.getloadavg()[0])
        ours.append(our_seconds(build_dir, side))
        theirs.append(vtk_seconds(grid))
    print("%d rounds on %d x %d (load %s)" % (rounds, side, side, ", ".join("%.1f" % l for l in loads)))
    print("Prepare %.3f s (best %.3f), VTK geometry + normals + locator %.3f s (best %.3f), "
          "speed-up %.2fx (medians)"
          % (statistics.median(ours), min(ours), statistics.median(theirs), min(theirs),
             statistics.median(theirs) / statistics.median(ours)))
    split = our_split(build_dir, side)
    print("Split (load %.1f): arrays %.3f s, pick tree's triangles %.3f s, values %.3f s, thresholds %.3f s"
          % (os.getloadavg()[0], split["arrays_s"], split["picktree_triangles_s"], split["values_s"],
             split["thresholds_s"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
