#!/usr/bin/python3
"""Compares bench_gradient with VTK's vtkGradientFilter on the same 8 M-node
curvilinear case (4 blocks of 128 x 129 x 121, the medium PLOT3D case of the
benchmark generator): the gradient of density, and the velocity gradient
with vorticity and Q-criterion. Runs alternate (VTK, ours, VTK, ours, ...)
at 1 and 8 threads; medians are reported. Needs Debian's python3-vtk9 and
python3-numpy (not build dependencies).

usage: compare_gradient_vtk.py BENCH_GRADIENT CASE_DIR [RUNS [THREADS,...]]
CASE_DIR holds medium.xyz and medium.q as written by
gen_plot3d.py --preset medium --out CASE_DIR.
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np
import vtk
from vtk.util import numpy_support

THREADS = (1, 8)


def records(path):
    """(offset, length) of every Fortran record payload (4-byte markers)."""
    data = np.memmap(path, dtype="u1", mode="r")
    out, offset = [], 0
    while offset < data.size:
        n = int(data[offset:offset + 4].view("<i4")[0])
        out.append((offset + 4, n))
        offset += n + 8
    return data, out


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
        xyz = grid[o:o + 24 * n].view("<f8").reshape(3, n)
        o = qrecs[3 + 2 * b][0]
        qv = q[o:o + 40 * n].view("<f8").reshape(5, n)
        rho = np.array(qv[0])
        blocks.append(dict(dims=(ni, nj, nk), xyz=np.array(xyz), rho=rho,
                           vel=np.stack([qv[1] / rho, qv[2] / rho, qv[3] / rho])))
    return blocks


def write_raw(blocks, path):
    with open(path, "wb") as f:
        f.write(np.int64(len(blocks)).tobytes())
        for b in blocks:
            f.write(np.array(b["dims"], dtype="<i8").tobytes())
            for array in (b["xyz"][0], b["xyz"][1], b["xyz"][2], b["rho"], b["vel"][0], b["vel"][1], b["vel"][2]):
                f.write(np.ascontiguousarray(array, dtype="<f8").tobytes())


def vtk_blocks(blocks):
    grids = []
    for b in blocks:
        g = vtk.vtkStructuredGrid()
        g.SetDimensions(*b["dims"])
        points = vtk.vtkPoints()
        points.SetData(numpy_support.numpy_to_vtk(np.ascontiguousarray(b["xyz"].T), deep=True))
        g.SetPoints(points)
        rho = numpy_support.numpy_to_vtk(b["rho"], deep=True)
        rho.SetName("density")
        vel = numpy_support.numpy_to_vtk(np.ascontiguousarray(b["vel"].T), deep=True)
        vel.SetName("velocity")
        g.GetPointData().AddArray(rho)
        g.GetPointData().AddArray(vel)
        grids.append(g)
    return grids


def vtk_time(grids, velocity):
    start = time.perf_counter()
    for g in grids:
        f = vtk.vtkGradientFilter()
        f.SetInputData(g)
        f.SetInputScalars(vtk.vtkDataObject.FIELD_ASSOCIATION_POINTS, "velocity" if velocity else "density")
        if velocity:
            f.ComputeVorticityOn()
            f.ComputeQCriterionOn()
        f.Update()
    return time.perf_counter() - start


def our_time(bench, name, threads, data):
    out = subprocess.run([bench, "--benchmark_format=json", f"--benchmark_filter=^{name}/{threads}/",
                          "--benchmark_min_time=0.01"], check=True, capture_output=True, text=True,
                         env=dict(os.environ, VORNA_GRADIENT_BENCH_DATA=data)).stdout
    run = json.loads(out)["benchmarks"][0]
    return run["real_time"] / 1e3  # milliseconds


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    bench, case_dir = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    threads_list = [int(t) for t in sys.argv[4].split(",")] if len(sys.argv) > 4 else THREADS
    blocks = read_case(case_dir)
    nodes = sum(b["rho"].size for b in blocks)
    grids = vtk_blocks(blocks)
    print(f"case: {len(blocks)} blocks, {nodes} nodes; VTK {vtk.vtkVersion.GetVTKVersion()}, "
          f"SMP backend {vtk.vtkSMPTools.GetBackend()}; {os.cpu_count()} cores, "
          f"load average {os.getloadavg()[0]:.1f} at start")
    with tempfile.TemporaryDirectory() as tmp:
        data = os.path.join(tmp, "case.raw")
        write_raw(blocks, data)
        for threads in threads_list:
            vtk.vtkSMPTools.Initialize(threads)
            for velocity, name in ((False, "BM_ScalarGradient"), (True, "BM_VelocityGradientVorticityQ")):
                theirs, ours = [], []
                for _ in range(runs):
                    theirs.append(vtk_time(grids, velocity))
                    ours.append(our_time(bench, name, threads, data))
                t, o = statistics.median(theirs), statistics.median(ours)
                what = "velocity gradient + vorticity + Q" if velocity else "scalar gradient"
                print(f"{threads} thread(s), {what}: VTK {t:.3f} s, ours {o:.3f} s, "
                      f"VTK/ours {t / o:.2f} (medians of {runs})")
    print(f"load average at end {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
