#!/usr/bin/python3
"""Compares bench_planecut with VTK's vtkCutter on the medium PLOT3D case of
the benchmark generator (4 blocks of 128 x 129 x 121): the cut by the plane
through (0, 0, 2) with normal (0, 0.1, 1) over the four blocks, hidden cells
kept. Runs alternate (VTK, ours, VTK, ours, ...); medians are reported. VTK
runs single-threaded; ours through the plane intersector at the thread
counts given. Fails when the counts of triangles with area differ by more
than 0.1 % or the areas by more than 1e-5 relative. Slivers of next to no
area are left out of the count check: VTK's plane function leaves nodes that
lie on the plane a tiny distance off it and emits a sliver in each cell
around them, where ours finds them on the plane; both counts are printed. Needs Debian's python3-vtk9 and
python3-numpy.

usage: compare_planecut_vtk.py BENCH_PLANECUT CASE_DIR [RUNS [THREADS,...]]
CASE_DIR holds medium.xyz and medium.q as written by
gen_plot3d.py --preset medium --out CASE_DIR.
"""
import json
import os
import statistics
import subprocess
import sys
import time

import numpy as np
import vtk
from vtk.util import numpy_support

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare_gradient_vtk import read_case, vtk_blocks  # noqa: E402

ORIGIN = (0.0, 0.0, 2.0)
NORMAL = (0.0, 0.1, 1.0)


def slivers(areas):
    """Triangles of next to no area (below 1e-9 of the mean), as the benchmark counts them."""
    return int((areas < 1e-9 * areas.mean()).sum()) if areas.size else 0


def vtk_cut(grids):
    """Seconds, triangles, area and sliver triangles of the cut over all blocks."""
    plane = vtk.vtkPlane()
    plane.SetOrigin(*ORIGIN)
    plane.SetNormal(*NORMAL)
    start = time.perf_counter()
    outputs = []
    for g in grids:
        f = vtk.vtkCutter()
        f.SetInputData(g)
        f.SetCutFunction(plane)
        f.GenerateTrianglesOn()
        f.Update()
        outputs.append(f.GetOutput())
    seconds = time.perf_counter() - start
    areas = [np.zeros(0)]
    for out in outputs:
        polys = out.GetPolys()
        if polys.GetNumberOfCells():
            p = numpy_support.vtk_to_numpy(out.GetPoints().GetData()).astype(np.float64)
            cells = numpy_support.vtk_to_numpy(polys.GetConnectivityArray()).reshape(-1, 3)
            a, b, c = p[cells[:, 0]], p[cells[:, 1]], p[cells[:, 2]]
            areas.append(0.5 * np.linalg.norm(np.cross(b - a, c - a), axis=1))
    areas = np.concatenate(areas)
    return seconds, int(areas.size), float(areas.sum()), slivers(areas)


def ours(bench, threads, case_dir):
    out = subprocess.run([bench, "--benchmark_format=json", f"--benchmark_filter=^BM_PlaneCutIntersector/{threads}/",
                          "--benchmark_min_time=0.2"], check=True, capture_output=True, text=True,
                         env=dict(os.environ, VORNA_PLANECUT_BENCH_CASE=case_dir)).stdout
    run = json.loads(out)["benchmarks"][0]
    return run["real_time"] / 1e3, int(run["triangles"]), run["area"], int(run["sliver_triangles"])


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    bench, case_dir = sys.argv[1], os.path.abspath(sys.argv[2])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    threads_list = [int(t) for t in sys.argv[4].split(",")] if len(sys.argv) > 4 else (1, 8)
    blocks = read_case(case_dir)
    grids = vtk_blocks(blocks)
    vtk.vtkSMPTools.Initialize(1)
    print(f"case: {len(blocks)} blocks, {sum(b['rho'].size for b in blocks)} nodes; VTK "
          f"{vtk.vtkVersion.GetVTKVersion()}; {os.cpu_count()} cores, load average {os.getloadavg()[0]:.1f} at start")
    failed = False
    for threads in threads_list:
        theirs, mine = [], []
        for _ in range(runs):
            seconds, vtk_triangles, vtk_area, vtk_slivers = vtk_cut(grids)
            theirs.append(seconds)
            seconds, triangles, area, our_slivers = ours(bench, threads, case_dir)
            mine.append(seconds)
        t, o = statistics.median(theirs), statistics.median(mine)
        print(f"{threads} thread(s): VTK {t:.4f} s, ours {o:.4f} s, VTK/ours {t / o:.2f} (medians of {runs}); "
              f"triangles VTK {vtk_triangles}, ours {triangles}; area VTK {vtk_area:.6f}, ours {area:.6f}")
        vtk_with_area, ours_with_area = vtk_triangles - vtk_slivers, triangles - our_slivers
        print(f"  without slivers of next to no area: VTK {vtk_with_area} "
              f"({vtk_slivers} slivers), ours {ours_with_area} ({our_slivers} slivers)")
        if abs(ours_with_area - vtk_with_area) > 0.001 * vtk_with_area:
            print("counts of triangles with area differ by more than 0.1 %")
            failed = True
        if abs(area - vtk_area) > 1e-5 * vtk_area:
            print("areas differ by more than 1e-5 relative")
            failed = True
    print(f"load average at end {os.getloadavg()[0]:.1f}")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
