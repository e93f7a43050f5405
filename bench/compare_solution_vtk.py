#!/usr/bin/python3
"""Compares opening a grid with its solution in a fresh process: VTK's
readers against vorna-gridinfo (which reads with the application's own
readers and holds every block and variable until it exits).

The case is the medium anchor case: 4 curvilinear blocks of 128 x 129 x 121
points (8 million), double precision, IBLANK, Fortran record markers; grid
224 MB, Q file 320 MB. Make it with the shared case generator, e.g.
    python3 gen_plot3d.py --preset medium --out CASE_DIR
A CGNS copy (grid and Q fields) is made with the CGNS tools'
plot3d_to_cgns when it is missing: at CGNS_FILE if given, else beside the
case.

Each round runs, alternating, every reader once in a fresh process; the
script reports medians over the rounds of the wall time of the whole process,
of the reader's own time for VTK (measured inside its process, interpreter
start-up excluded) and of the peak resident memory. The machine's load
average is printed with the figures, because other work skews them.

Needs Debian's python3-vtk9 (run with the system Python); VTK is not a
build dependency.

With ONLY set to plot3d or cgns, only that file kind's readers run.

usage: compare_solution_vtk.py BUILD_DIR CASE_DIR [ROUNDS] [CGNS_FILE] [ONLY]
"""
import os
import subprocess
import sys
import time

VTK_PYTHON = os.environ.get("VTK_PYTHON", "/usr/bin/python3")
NODES = 4 * 128 * 129 * 121

VTK_PLOT3D = r"""
import sys, time
start = time.perf_counter()
from vtkmodules.vtkIOParallel import vtkMultiBlockPLOT3DReader
r = vtkMultiBlockPLOT3DReader()
r.SetXYZFileName(sys.argv[1])
r.SetQFileName(sys.argv[2])
r.AutoDetectFormatOff()
r.BinaryFileOn()
r.MultiGridOn()
r.HasByteCountOn()
r.IBlankingOn()
r.TwoDimensionalGeometryOff()
r.DoublePrecisionOn()
r.SetByteOrderToLittleEndian()
r.Update()
out = r.GetOutput()
points = sum(out.GetBlock(b).GetNumberOfPoints() for b in range(out.GetNumberOfBlocks()))
arrays = out.GetBlock(0).GetPointData().GetNumberOfArrays()
print(time.perf_counter() - start, points, arrays)
"""

VTK_CGNS = r"""
import sys, time
start = time.perf_counter()
from vtkmodules.vtkIOCGNSReader import vtkCGNSReader
from vtkmodules.vtkCommonDataModel import vtkDataObjectTreeIterator
r = vtkCGNSReader()
r.SetFileName(sys.argv[1])
r.UpdateInformation()
r.EnableAllPointArrays()
r.EnableAllCellArrays()
r.Update()
it = r.GetOutput().NewTreeIterator()
it.InitTraversal()
points = 0
arrays = 0
while not it.IsDoneWithTraversal():
    block = it.GetCurrentDataObject()
    points += block.GetNumberOfPoints()
    arrays = block.GetPointData().GetNumberOfArrays()
    it.GoToNextItem()
print(time.perf_counter() - start, points, arrays)
"""


def run_measured(command):
    """Runs command in a fresh process: wall seconds, the child's peak
    resident memory in MB (from wait4) and its output."""
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out = child.stdout.read()
    err = child.stderr.read()
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    if status != 0:
        raise RuntimeError("%s failed: %s" % (command[0], err[-2000:].decode(errors="replace")))
    return wall, usage.ru_maxrss / 1024.0, out.decode()


def median(xs):
    xs = sorted(xs)
    n = len(xs)
    return xs[n // 2] if n % 2 else 0.5 * (xs[n // 2 - 1] + xs[n // 2])


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    build, case = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    xyz = os.path.join(case, "medium.xyz")
    q = os.path.join(case, "medium.q")
    cgns = sys.argv[4] if len(sys.argv) > 4 and sys.argv[4] else os.path.join(case, "medium.cgns")
    only = sys.argv[5] if len(sys.argv) > 5 else ""
    for path in (xyz, q):
        if not os.path.exists(path):
            print("missing %s: make the case with gen_plot3d.py --preset medium --out %s" % (path, case))
            return 2
    if only != "plot3d" and not os.path.exists(cgns):
        subprocess.run(["plot3d_to_cgns", "-d", "-i", "-u", xyz, q, cgns], check=True, capture_output=True)
    data_mb = (os.path.getsize(xyz) + os.path.getsize(q)) / 1e6
    tool = os.path.join(build, "src", "tools", "gridinfo", "vorna-gridinfo")

    readers = {
        "VTK PLOT3D grid + Q": [VTK_PYTHON, "-c", VTK_PLOT3D, xyz, q],
        "vorna-gridinfo grid + Q": [tool, xyz, "--solution", q],
        "VTK CGNS grid + fields": [VTK_PYTHON, "-c", VTK_CGNS, cgns],
        "vorna-gridinfo CGNS grid + fields": [tool, cgns, "--solution", cgns],
        "vorna-gridinfo CGNS solution mode": [tool, "--solution", cgns],
    }
    if only:
        kind = "PLOT3D" if only == "plot3d" else "CGNS"
        readers = {name: command for name, command in readers.items() if kind in name or
                   (kind == "PLOT3D" and name == "vorna-gridinfo grid + Q")}
    walls = {name: [] for name in readers}
    inside = {name: [] for name in readers}
    peaks = {name: [] for name in readers}
    loads = []
    # Warm the page cache once so every reader starts from the same state.
    for path in (xyz, q) + ((cgns,) if only != "plot3d" else ()):
        with open(path, "rb") as f:
            while f.read(1 << 24):
                pass
    for _ in range(rounds):
        loads.append(os.getloadavg()[0])
        for name, command in readers.items():
            wall, peak, out = run_measured(command)
            walls[name].append(wall)
            peaks[name].append(peak)
            if name.startswith("VTK"):
                fields = out.split()
                inside[name].append(float(fields[0]))
                if int(fields[1]) != NODES:
                    print("%s read %s points, expected %d" % (name, fields[1], NODES))
                    return 1

    print("medium case: %d nodes, grid + Q %.0f MB; %d rounds, load average %.1f (median of %s)"
          % (NODES, data_mb, rounds, median(loads), ", ".join("%.1f" % l for l in loads)))
    print("%-36s %10s %10s %12s %12s %10s" % ("reader", "wall s", "min s", "reader s", "reader min", "peak MB"))
    for name in readers:
        reader = "%.3f" % median(inside[name]) if inside[name] else "-"
        lowest = "%.3f" % min(inside[name]) if inside[name] else "-"
        print("%-36s %10.3f %10.3f %12s %12s %10.0f"
              % (name, median(walls[name]), min(walls[name]), reader, lowest, median(peaks[name])))
    for ours, theirs in (("vorna-gridinfo grid + Q", "VTK PLOT3D grid + Q"),
                         ("vorna-gridinfo CGNS grid + fields", "VTK CGNS grid + fields"),
                         ("vorna-gridinfo CGNS solution mode", "VTK CGNS grid + fields")):
        if ours not in readers or theirs not in readers:
            continue
        print("%s: %.1fx faster than VTK's reader time, %.1fx its whole process (medians); minima %.1fx, %.1fx"
              % (ours, median(inside[theirs]) / median(walls[ours]), median(walls[theirs]) / median(walls[ours]),
                 min(inside[theirs]) / min(walls[ours]), min(walls[theirs]) / min(walls[ours])))
    if "vorna-gridinfo grid + Q" in readers:
        print("peak of vorna-gridinfo grid + Q: %.2fx the %.0f MB of data (max %.0f MB)"
              % (median(peaks["vorna-gridinfo grid + Q"]) / data_mb, data_mb, max(peaks["vorna-gridinfo grid + Q"])))
    return 0


if __name__ == "__main__":
    sys.exit(main())
