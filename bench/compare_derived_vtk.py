#!/usr/bin/python3
"""Compares bench_derivedsolutions with VTK on the same 8 M-node curvilinear
case (4 blocks of 128 x 129 x 121, the medium PLOT3D case of the benchmark
generator): the Q-criterion through the whole chain against
vtkGradientFilter with vorticity and Q-criterion on (1 and 8 threads), and
the pressure formula read through the derived solution against
vtkArrayCalculator (one thread). Runs alternate (VTK, ours, VTK, ours, ...);
medians are reported, with the mean of each result as a check that both
computed the same field. Each of our runs is a process that reads the case
and passes once through the chain untimed, then times two passes: the
second is compared (VTK's first pass is likewise left untimed); the first
is reported too, as fresh huge pages can make it slower. Needs Debian's python3-vtk9 and python3-numpy (not
build dependencies).

usage: compare_derived_vtk.py BENCH_DERIVEDSOLUTIONS CASE_DIR [RUNS [THREADS,...]]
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

from compare_gradient_vtk import records

THREADS = (1, 8)
PRESSURE = "(1.4 - 1) * (RE - 0.5 * (RU * RU + RV * RV + RW * RW) / R)"
CONSERVED = ("R", "RU", "RV", "RW", "RE")


def read_case(case_dir):
    grid, grecs = records(os.path.join(case_dir, "medium.xyz"))
    q, qrecs = records(os.path.join(case_dir, "medium.q"))
    count = int(grid[grecs[0][0]:grecs[0][0] + 4].view("<i4")[0])
    dims = grid[grecs[1][0]:grecs[1][0] + 12 * count].view("<i4").reshape(count, 3)
    blocks = []
    for b in range(count):
        ni, nj, nk = (int(v) for v in dims[b])
        n = ni * nj * nk
        o = grecs[2 + b][0]
        xyz = np.array(grid[o:o + 24 * n].view("<f8").reshape(3, n))
        o = qrecs[3 + 2 * b][0]
        qv = np.array(q[o:o + 40 * n].view("<f8").reshape(5, n))
        blocks.append(dict(dims=(ni, nj, nk), xyz=xyz, q=qv,
                           vel=np.stack([qv[1] / qv[0], qv[2] / qv[0], qv[3] / qv[0]])))
    return blocks


def vtk_blocks(blocks):
    grids = []
    for b in blocks:
        g = vtk.vtkStructuredGrid()
        g.SetDimensions(*b["dims"])
        points = vtk.vtkPoints()
        points.SetData(numpy_support.numpy_to_vtk(np.ascontiguousarray(b["xyz"].T), deep=True))
        g.SetPoints(points)
        vel = numpy_support.numpy_to_vtk(np.ascontiguousarray(b["vel"].T), deep=True)
        vel.SetName("velocity")
        g.GetPointData().AddArray(vel)
        for name, values in zip(CONSERVED, b["q"]):
            array = numpy_support.numpy_to_vtk(values, deep=True)
            array.SetName(name)
            g.GetPointData().AddArray(array)
        grids.append(g)
    return grids


def mean_of(outputs, name):
    total, count = 0.0, 0
    for out in outputs:
        values = numpy_support.vtk_to_numpy(out.GetPointData().GetArray(name))
        total += float(values.sum())
        count += values.size
    return total / count


def vtk_time(grids, make_filter, result):
    """Seconds to run a new filter over every block, and the result's mean."""
    start = time.perf_counter()
    outputs = []
    for g in grids:
        f = make_filter()
        f.SetInputData(g)
        f.Update()
        outputs.append(f.GetOutput())
    return time.perf_counter() - start, mean_of(outputs, result)


def gradient_filter():
    f = vtk.vtkGradientFilter()
    f.SetInputScalars(vtk.vtkDataObject.FIELD_ASSOCIATION_POINTS, "velocity")
    f.ComputeVorticityOn()
    f.ComputeQCriterionOn()
    return f


def pressure_calculator():
    f = vtk.vtkArrayCalculator()
    f.SetAttributeTypeToPointData()
    for name in CONSERVED:
        f.AddScalarArrayName(name)
    f.SetFunction(PRESSURE)
    f.SetResultArrayName("P")
    return f


def our_run(bench, name, case_dir):
    """(cold, warm, mean): the first and second pass of the process."""
    out = subprocess.run([bench, "--benchmark_format=json", f"--benchmark_filter=^{name}$",
                          "--benchmark_min_time=0.01", "--benchmark_repetitions=2",
                          "--benchmark_report_aggregates_only=false"], check=True, capture_output=True, text=True,
                         env=dict(os.environ, VORNA_DERIVED_BENCH_CASE=case_dir)).stdout
    runs = [r for r in json.loads(out)["benchmarks"] if r.get("run_type", "iteration") == "iteration"]
    if not runs or runs[0].get("error_occurred"):
        sys.exit(f"{name}: {runs[0].get('error_message') if runs else 'no result'}")
    return runs[0]["real_time"] / 1e3, runs[-1]["real_time"] / 1e3, runs[-1]["mean"]  # milliseconds


def load():
    return os.getloadavg()[0]


def compare(label, runs, theirs_run, ours_run):
    theirs_run()  # VTK's first pass in this process is not timed, as ours is not
    theirs, cold, warm, loads = [], [], [], []
    for _ in range(runs):
        loads.append(load())
        t, their_mean = theirs_run()
        theirs.append(t)
        loads.append(load())
        c, w, our_mean = ours_run()
        cold.append(c)
        warm.append(w)
    t, c, w = statistics.median(theirs), statistics.median(cold), statistics.median(warm)
    print(f"{label}: VTK {t:.3f} s, ours {w:.3f} s (first timed pass of the process {c:.3f} s), "
          f"VTK/ours {t / w:.2f} (medians of {runs}; load average {min(loads):.1f}-{max(loads):.1f}); "
          f"mean VTK {their_mean:.6g}, ours {our_mean:.6g}", flush=True)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    bench, case_dir = sys.argv[1], os.path.abspath(sys.argv[2])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    threads_list = [int(t) for t in sys.argv[4].split(",")] if len(sys.argv) > 4 else THREADS
    blocks = read_case(case_dir)
    nodes = sum(b["q"].shape[1] for b in blocks)
    grids = vtk_blocks(blocks)
    print(f"case: {len(blocks)} blocks, {nodes} nodes; VTK {vtk.vtkVersion.GetVTKVersion()}, "
          f"SMP backend {vtk.vtkSMPTools.GetBackend()}; {os.cpu_count()} cores, "
          f"load average {load():.1f} at start", flush=True)
    for threads in threads_list:
        vtk.vtkSMPTools.Initialize(threads)
        compare(f"{threads} thread(s), Q (VTK: gradient + vorticity + Q)", runs,
                lambda: vtk_time(grids, gradient_filter, "Q-criterion"),
                lambda: our_run(bench, f"BM_QThroughChain/{threads}/real_time", case_dir))
    vtk.vtkSMPTools.Initialize(1)
    compare("1 thread, pressure formula at every node", runs,
            lambda: vtk_time(grids, pressure_calculator, "P"),
            lambda: our_run(bench, "BM_PressureThroughSolutionVariable/real_time", case_dir))
    print(f"load average at end {load():.1f}")


if __name__ == "__main__":
    main()
