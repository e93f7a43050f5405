#!/usr/bin/python3
"""Compares opening the benchmark's PLOT3D grid (8 million points, 4 blocks,
double precision, IBLANK, record markers; 224 MB) with VTK's reader, like
with like, in alternating rounds:
- fresh: one read per new process, VTK's import time left out; ours is
  vorna-gridinfo, start-up and its per-block statistics included;
- warm: repeated reads inside one process that has read the file before
  (VTK: a loop in one Python process; ours: bench_plot3d_read, case 4).
Prints medians and minima of both and their ratios, with the machine's load.
Needs python3-vtk9 (not a build dependency).

usage: compare_plot3d_vtk.py BUILD_DIR [ROUNDS]
"""
import json
import statistics
import os
import struct
import subprocess
import sys
import tempfile
import time

I, J, K, BLOCKS = 200, 100, 100, 4
# The interpreter that has Debian's VTK modules.
VTK_PYTHON = os.environ.get("VTK_PYTHON", "/usr/bin/python3")

# Reads the file argv[2] times in this process and prints each read's seconds.
VTK_READ = r"""
import sys, time
from vtkmodules.vtkIOParallel import vtkMultiBlockPLOT3DReader
for _ in range(int(sys.argv[2])):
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
# bench_plot3d_read's case with this file's shape.
BENCH_CASE = 4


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


def vtk_reads(path, reads):
    out = subprocess.run([VTK_PYTHON, "-c", VTK_READ, path, str(reads)], check=True,
                         capture_output=True, text=True).stdout.split()
    seconds, points = [float(v) for v in out[0::2]], [int(v) for v in out[1::2]]
    if any(p != I * J * K * BLOCKS for p in points):
        sys.exit("VTK read %s points, expected %d" % (points, I * J * K * BLOCKS))
    return seconds


def tool_read(tool, path):
    start = time.perf_counter()
    subprocess.run([tool, path], check=True, capture_output=True)
    return time.perf_counter() - start


def bench_reads(bench, reads):
    result = subprocess.run([bench, "--benchmark_format=json", "--benchmark_filter=BM_OpenPlot3DGrid/%d/" % BENCH_CASE,
                             "--benchmark_repetitions=%d" % reads, "--benchmark_min_time=0.5"],
                            check=True, capture_output=True, text=True).stdout
    runs = [b for b in json.loads(result)["benchmarks"] if b.get("run_type") == "iteration"]
    return [b["real_time"] / 1e3 for b in runs]


def line(name, seconds, size, against=None):
    median = statistics.median(seconds)
    text = "  %-34s median %6.3f s  min %6.3f s  %7.1f MB/s" % (name, median, min(seconds), size / median / 1e6)
    if against:
        text += "   VTK/ours %.1fx" % (statistics.median(against) / median)
    print(text)


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    build = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    tool = os.path.join(build, "src", "tools", "gridinfo", "vorna-gridinfo")
    bench = os.path.join(build, "bench", "bench_plot3d_read")
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "grid.xyz")
        write_grid(path)
        size = os.path.getsize(path)
        vtk_fresh, vtk_warm, ours_fresh, ours_warm, loads = [], [], [], [], []
        for _ in range(rounds):
            loads.append(os.getloadavg()[0])
            vtk_fresh += vtk_reads(path, 1)
            ours_fresh.append(tool_read(tool, path))
            # The first read of the process is left out of the warm figures.
            vtk_warm += vtk_reads(path, 4)[1:]
            ours_warm += bench_reads(bench, 3)
        print("PLOT3D grid, %.0f MB, %d rounds (load %s)" % (size / 1e6, rounds, ", ".join("%.1f" % l for l in loads)))
        print(" fresh process")
        line("VTK vtkMultiBlockPLOT3DReader", vtk_fresh, size)
        line("vorna-gridinfo", ours_fresh, size, vtk_fresh)
        print(" warm, in one process")
        line("VTK vtkMultiBlockPLOT3DReader", vtk_warm, size)
        line("bench_plot3d_read", ours_warm, size, vtk_warm)
    return 0


if __name__ == "__main__":
    sys.exit(main())
