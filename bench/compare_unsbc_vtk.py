#!/usr/bin/python3
"""Compares the face geometry of eight boundaries with 10^6 quadrilaterals in
all (bench_unsbcprepare, BM_BoundaryGeometry at 1, 2, 4 and 8 threads, with
and without direct coordinate arrays) with VTK doing the same work on the
same faces: vtkTriangleFilter, vtkFeatureEdges with boundary edges only,
vtkPolyDataNormals and a vtkStaticCellLocator, per boundary. Rounds
alternate between the two; medians are printed with the machine's load.
Needs python3-vtk9 and numpy (not build dependencies).

usage: compare_unsbc_vtk.py BUILD_DIR [ROUNDS] [SIDE]
"""
import json
import os
import statistics
import subprocess
import sys
import time

try:
    import numpy as np
    from vtkmodules.util.numpy_support import numpy_to_vtk, numpy_to_vtkIdTypeArray
    from vtkmodules.vtkCommonCore import vtkPoints
    from vtkmodules.vtkCommonDataModel import vtkCellArray, vtkPolyData, vtkStaticCellLocator
    from vtkmodules.vtkFiltersCore import vtkFeatureEdges, vtkPolyDataNormals, vtkTriangleFilter
except ImportError as error:
    print("VTK's or numpy's python module is not importable here (%s): no comparison." % error)
    sys.exit(2)

BOUNDARIES = 8


def make_bands(side):
    """The benchmark's sheet points and its cells in eight bands of rows."""
    j, i = np.meshgrid(np.arange(side), np.arange(side), indexing="ij")
    x = (i / (side - 1.0)).ravel()
    y = (j / (side - 1.0)).ravel()
    z = 0.1 * np.sin(6.0 * x) * np.cos(5.0 * y)
    sheet = np.ascontiguousarray(np.stack([x, y, z], axis=1))
    cells = side - 1
    bands = []
    for b in range(BOUNDARIES):
        first, last = b * cells // BOUNDARIES, (b + 1) * cells // BOUNDARIES
        # Each band keeps only its own nodes: VTK's edge filter sizes its
        # work by every point of the data set, used or not.
        points = vtkPoints()
        points.SetData(numpy_to_vtk(np.ascontiguousarray(sheet[first * side:(last + 1) * side]), deep=True))
        jj, ii = np.meshgrid(np.arange(last - first), np.arange(cells), indexing="ij")
        a = (jj * side + ii).ravel()
        quads = np.stack([a, a + 1, a + 1 + side, a + side], axis=1)
        offsets = np.arange(0, 4 * len(a) + 1, 4)
        polys = vtkCellArray()
        polys.SetData(numpy_to_vtkIdTypeArray(offsets.astype(np.int64), deep=True),
                      numpy_to_vtkIdTypeArray(quads.ravel().astype(np.int64), deep=True))
        mesh = vtkPolyData()
        mesh.SetPoints(points)
        mesh.SetPolys(polys)
        bands.append(mesh)
    return bands


def vtk_seconds(bands):
    start = time.perf_counter()
    for mesh in bands:
        triangles = vtkTriangleFilter()
        triangles.SetInputData(mesh)
        triangles.Update()
        edges = vtkFeatureEdges()
        edges.SetInputData(mesh)
        edges.BoundaryEdgesOn()
        edges.FeatureEdgesOff()
        edges.NonManifoldEdgesOff()
        edges.ManifoldEdgesOff()
        edges.Update()
        normals = vtkPolyDataNormals()
        normals.SetInputData(mesh)
        normals.SplittingOff()
        normals.ComputeCellNormalsOn()
        normals.Update()
        locator = vtkStaticCellLocator()
        locator.SetDataSet(triangles.GetOutput())
        locator.BuildLocator()
    return time.perf_counter() - start


def our_seconds(build_dir, side):
    """Seconds per configuration, keyed 'threads/direct'."""
    bench = os.path.join(build_dir, "bench", "bench_unsbcprepare")
    env = dict(os.environ, VORNA_SURFACE_BENCH_SIDE=str(side))
    output = subprocess.run([bench, "--benchmark_format=json", "--benchmark_filter=BM_BoundaryGeometry"],
                            check=True, capture_output=True, text=True, env=env).stdout
    seconds = {}
    for run in json.loads(output)["benchmarks"]:
        key = run["name"].split("/", 1)[1].replace("threads:", "").replace("direct:", "").replace("/real_time", "")
        seconds[key] = run["real_time"] / 1000.0
    return seconds


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    build_dir = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    side = int(sys.argv[3]) if len(sys.argv) > 3 else 1001
    bands = make_bands(side)
    ours, theirs, loads = {}, [], []
    for _ in range(rounds):
        loads.append(os.getloadavg()[0])
        for key, value in our_seconds(build_dir, side).items():
            ours.setdefault(key, []).append(value)
        theirs.append(vtk_seconds(bands))
    vtk = statistics.median(theirs)
    print("%d rounds, %d faces in %d boundaries (load %s)"
          % (rounds, (side - 1) ** 2, BOUNDARIES, ", ".join("%.1f" % l for l in loads)))
    print("VTK triangles + boundary edges + normals + locator: %.3f s (median)" % vtk)
    for key in sorted(ours, key=lambda k: (k.split("/")[1], int(k.split("/")[0]))):
        threads, direct = key.split("/")
        median = statistics.median(ours[key])
        print("threads %s, %s: %.3f s, %.2fx VTK's speed" % (threads, "direct arrays" if direct == "1" else
                                                            "points through the grid", median, vtk / median))
    return 0


if __name__ == "__main__":
    sys.exit(main())
