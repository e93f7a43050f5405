#!/usr/bin/python3
"""Compares preparing a coordinate surface (bench_sectionprepare,
BM_SectionPrepare: the cut through (0, 0, 2) with normal (0, 0.1, 1) over
the medium PLOT3D case, shaded, coloured by one variable, every stage due,
the picking tree included) with VTK doing that work on the same blocks:
vtkCutter on each block (one thread), then a vtkStaticCellLocator built on
each output. The contour lines on that cut (16 and 512 levels,
BM_SectionContours) go next to vtkContourFilter on VTK's cut coloured by
the same variable, over its range. Runs alternate (VTK, ours, VTK, ours,
...); medians are reported with the machine's load. Needs Debian's
python3-vtk9 and python3-numpy.

usage: compare_sectionprepare_vtk.py BENCH_SECTIONPREPARE CASE_DIR [RUNS [THREADS,...]]
CASE_DIR holds medium.xyz and medium.q as written by
gen_plot3d.py --preset medium --out CASE_DIR.
"""
import json
import os
import statistics
import subprocess
import sys
import time

import vtk

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare_gradient_vtk import read_case, vtk_blocks  # noqa: E402

ORIGIN = (0.0, 0.0, 2.0)
NORMAL = (0.0, 0.1, 1.0)


def vtk_seconds(grids):
    """Seconds, triangles and outputs of the cut and its locators over all blocks."""
    plane = vtk.vtkPlane()
    plane.SetOrigin(*ORIGIN)
    plane.SetNormal(*NORMAL)
    start = time.perf_counter()
    triangles = 0
    outputs = []
    for g in grids:
        cutter = vtk.vtkCutter()
        cutter.SetInputData(g)
        cutter.SetCutFunction(plane)
        cutter.GenerateTrianglesOn()
        cutter.Update()
        out = cutter.GetOutput()
        locator = vtk.vtkStaticCellLocator()
        locator.SetDataSet(out)
        locator.BuildLocator()
        triangles += out.GetNumberOfCells()
        outputs.append(out)
    return time.perf_counter() - start, triangles, outputs


def vtk_lines(cuts, levels):
    """Seconds and segments of levels + 1 contour lines of the density over the cuts."""
    for o in cuts:
        o.GetPointData().SetActiveScalars("density")
    low = min(o.GetPointData().GetScalars().GetRange()[0] for o in cuts)
    high = max(o.GetPointData().GetScalars().GetRange()[1] for o in cuts)
    start = time.perf_counter()
    segments = 0
    for o in cuts:
        f = vtk.vtkContourFilter()
        f.SetInputData(o)
        f.GenerateValues(levels + 1, low, high)
        f.Update()
        segments += f.GetOutput().GetNumberOfLines()
    return time.perf_counter() - start, segments


def our_runs(bench, threads, case_dir):
    """Seconds of BM_SectionPrepare and of the contours at 16 and 512 levels, and counts."""
    pattern = f"^BM_Section(Prepare/{threads}/|Contours/{threads}/)"
    out = subprocess.run([bench, "--benchmark_format=json", f"--benchmark_filter={pattern}",
                          "--benchmark_min_time=0.5"], check=True, capture_output=True, text=True,
                         env=dict(os.environ, VORNA_PLANECUT_BENCH_CASE=case_dir)).stdout
    return {run["name"]: run for run in json.loads(out)["benchmarks"]}


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    bench, case_dir = sys.argv[1], os.path.abspath(sys.argv[2])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    threads_list = [int(t) for t in sys.argv[4].split(",")] if len(sys.argv) > 4 else (1, 8)
    grids = vtk_blocks(read_case(case_dir))
    vtk.vtkSMPTools.Initialize(1)
    print(f"VTK {vtk.vtkVersion.GetVTKVersion()}; {os.cpu_count()} cores, "
          f"load average {os.getloadavg()[0]:.1f} at start")
    for threads in threads_list:
        theirs, mine = [], []
        lines = {16: ([], []), 512: ([], [])}
        segments = {}
        for _ in range(runs):
            seconds, vtk_triangles, cuts = vtk_seconds(grids)
            theirs.append(seconds)
            for levels in lines:
                seconds, segments[("vtk", levels)] = vtk_lines(cuts, levels)
                lines[levels][0].append(seconds)
            results = our_runs(bench, threads, case_dir)
            prepare = results[f"BM_SectionPrepare/{threads}/real_time"]
            mine.append(prepare["real_time"] / 1e3)
            triangles = int(prepare["triangles"])
            for levels in lines:
                run = results[f"BM_SectionContours/{threads}/{levels}/real_time"]
                lines[levels][1].append(run["real_time"] / 1e3)
                segments[("ours", levels)] = int(run["segments"])
        t, o = statistics.median(theirs), statistics.median(mine)
        print(f"{threads} thread(s): VTK cut + locator {t:.4f} s, ours {o:.4f} s, VTK/ours {t / o:.2f} "
              f"(medians of {runs}); triangles VTK {vtk_triangles}, ours {triangles}")
        for levels, (vtk_times, our_times) in lines.items():
            t, o = statistics.median(vtk_times), statistics.median(our_times)
            print(f"  contours, {levels} levels: vtkContourFilter {t:.4f} s ({segments[('vtk', levels)]} segments), "
                  f"ours {o:.4f} s ({segments[('ours', levels)]} segments), VTK/ours {t / o:.1f}")
    print(f"load average at end {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
