#!/usr/bin/python3
"""Compares reading grids from CGNS in a fresh process, mesh only, with VTK's
vtkCGNSReader and with vorna-gridinfo, in alternating rounds; prints medians
and minima, their ratio and the machine's load.
- structured: the benchmark's medium PLOT3D case converted with the CGNS
  tools (see ../shared/bench/README.md), given as STRUCTURED_CGNS; its
  solution, if any, is not read by either side;
- unstructured: the 5-million-cell grid of bench_unscgns_read (3 million
  tetrahedra, 2 million prisms), written by that benchmark, or the copy of it
  given as UNSTRUCTURED_CGNS.
VTK's import time is left out; ours includes process start-up and the
statistics vorna-gridinfo prints. Needs python3-vtk9 (not a build dependency).

usage: compare_cgns_vtk.py BUILD_DIR STRUCTURED_CGNS [ROUNDS] [UNSTRUCTURED_CGNS]
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

VTK_PYTHON = os.environ.get("VTK_PYTHON", "/usr/bin/python3")

# Reads the mesh of argv[1] once and prints the seconds, points and cells.
VTK_READ = r"""
import sys, time
from vtkmodules.vtkIOCGNSReader import vtkCGNSReader
from vtkmodules.vtkCommonDataModel import vtkDataObjectTreeIterator
start = time.perf_counter()
r = vtkCGNSReader()
r.SetFileName(sys.argv[1])
r.UpdateInformation()
r.DisableAllPointArrays()
r.DisableAllCellArrays()
r.Update()
seconds = time.perf_counter() - start
it = vtkDataObjectTreeIterator()
it.SetDataSet(r.GetOutput())
it.VisitOnlyLeavesOn()
it.InitTraversal()
points = cells = 0
while not it.IsDoneWithTraversal():
    block = it.GetCurrentDataObject()
    points += block.GetNumberOfPoints()
    cells += block.GetNumberOfCells()
    it.GoToNextItem()
print(seconds, points, cells)
"""


def vtk_read(path):
    out = subprocess.run([VTK_PYTHON, "-c", VTK_READ, path], check=True, capture_output=True, text=True).stdout
    seconds, points, cells = out.split()
    return float(seconds), int(points), int(cells)


def tool_read(tool, path):
    start = time.perf_counter()
    subprocess.run([tool, path], check=True, capture_output=True)
    return time.perf_counter() - start


def compare(name, tool, path, rounds):
    vtk, ours, loads = [], [], []
    shape = None
    for _ in range(rounds):
        loads.append(os.getloadavg()[0])
        seconds, points, cells = vtk_read(path)
        vtk.append(seconds)
        shape = (points, cells)
        ours.append(tool_read(tool, path))
    print("%s: %s, %.0f MB; VTK read %d points, %d cells; %d rounds (load %s)"
          % (name, os.path.basename(path), os.path.getsize(path) / 1e6, shape[0], shape[1], rounds,
             ", ".join("%.1f" % l for l in loads)))
    print("  %-16s median %6.3f s  min %6.3f s" % ("vtkCGNSReader", statistics.median(vtk), min(vtk)))
    print("  %-16s median %6.3f s  min %6.3f s   VTK/ours %.1fx (medians)"
          % ("vorna-gridinfo", statistics.median(ours), min(ours), statistics.median(vtk) / statistics.median(ours)))


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    build, structured = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    tool = os.path.join(build, "src", "tools", "gridinfo", "vorna-gridinfo")
    compare("structured", tool, structured, rounds)
    if len(sys.argv) > 4:
        compare("unstructured", tool, sys.argv[4], rounds)
        return 0
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "typed.cgns")
        subprocess.run([os.path.join(build, "bench", "bench_unscgns_read"), "--write-grid=" + path], check=True)
        compare("unstructured", tool, path, rounds)
    return 0


if __name__ == "__main__":
    sys.exit(main())
