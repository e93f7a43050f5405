#!/usr/bin/python3
"""Compares opening the benchmark's PLOT3D grid (8 million points, 4 blocks,
double precision, IBLANK, record markers; 224 MB) with VTK's reader and with
bench_plot3d_read. Each VTK timing runs in a fresh process. Needs
python3-vtk9 (not a build dependency).

usage: compare_plot3d_vtk.py BUILD_DIR [RUNS]
"""
import json
import os
import struct
import subprocess
import sys
import tempfile
import time

I, J, K, BLOCKS = 200, 100, 100, 4
# The interpreter that has Debian's VTK modules.
VTK_PYTHON = os.environ.get("VTK_PYTHON", "/usr/bin/python3")

VTK_READ = r"""
import sys, time
from vtkmodules.vtkIOParallel import vtkMultiBlockPLOT3DReader
start = time.perf_counter()
r = vtkMultiBlockPLOT3DReader()
r.SetXYZFileName(sys.argv[1])
r.AutoDetectFormatOn()
r.IBlankingOn()
r.Update()
out = r.GetOutput()
points = sum(out.GetBlock(b).GetNumberOfPoints() for b in range(out.GetNumberOfBlocks()))
print(time.perf_counter() - start, points)
"""


def write_grid(path):
    n = I * J * K
    with open(path, "wb") as f:
        f.write(struct.pack("<iii", 4, BLOCKS, 4))
        f.write(struct.pack("<i", 12 * BLOCKS))
        for _ in range(BLOCKS):
            f.write(struct.pack("<iii", I, J, K))
        f.write(struct.pack("<i", 12 * BLOCKS))
        pattern = [float(p % 997) * 0.5 for p in range(997)]
        for b in range(BLOCKS):
            record = n * 28
            f.write(struct.pack("<i", record))
            for a in range(3):
                row = struct.pack("<%dd" % 997, *[v + a + b for v in pattern])
                whole, rest = divmod(n, 997)
                f.write(row * whole + row[: rest * 8])
            ib = struct.pack("<13i", 0, *([1] * 12))
            whole, rest = divmod(n, 13)
            f.write(ib * whole + ib[: rest * 4])
            f.write(struct.pack("<i", record))


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    build = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "grid.xyz")
        write_grid(path)
        size = os.path.getsize(path)
        best = None
        for _ in range(runs):
            out = subprocess.run([VTK_PYTHON, "-c", VTK_READ, path], check=True,
                                 capture_output=True, text=True).stdout.split()
            seconds, points = float(out[0]), int(out[1])
            if points != I * J * K * BLOCKS:
                print("VTK read %d points, expected %d" % (points, I * J * K * BLOCKS))
                return 1
            best = seconds if best is None else min(best, seconds)
        vtk_rate = size / best / 1e6
        print("VTK reader:        %8.1f MB/s (best of %d fresh processes)" % (vtk_rate, runs))

        # The same reader code in a fresh process, including start-up and
        # the per-block statistics it prints.
        tool = os.path.join(build, "src", "tools", "gridinfo", "vorna-gridinfo")
        best = None
        for _ in range(runs):
            start = time.perf_counter()
            subprocess.run([tool, path], check=True, capture_output=True)
            seconds = time.perf_counter() - start
            best = seconds if best is None else min(best, seconds)
        tool_rate = size / best / 1e6
        print("vorna-gridinfo:    %8.1f MB/s (best of %d fresh processes), %.1fx VTK" % (tool_rate, runs, tool_rate / vtk_rate))

    bench = os.path.join(build, "bench", "bench_plot3d_read")
    result = subprocess.run([bench, "--benchmark_format=json", "--benchmark_min_time=2"], check=True,
                            capture_output=True, text=True).stdout
    ours = json.loads(result)["benchmarks"][0]["bytes_per_second"] / 1e6
    print("bench_plot3d_read: %8.1f MB/s" % ours)
    print("ratio:             %8.1fx" % (ours / vtk_rate))
    return 0


if __name__ == "__main__":
    sys.exit(main())
