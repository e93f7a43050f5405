#!/usr/bin/python3
"""Compares loading a numbered series of 1,000 unstructured CGNS result files
(static grid, 20 vertex fields) with VTK's vtkCGNSFileSeriesReader reaching
its first step and with bench_cgns_series_load (LoadCgnsResultSeries:
blocks, a time per file and the file-backed solutions of every step), in
alternating rounds; prints medians and minima and their ratio. The files are
written by the benchmark into a temporary folder kept for the rounds.
VTK's import time is left out; ours includes process start-up; its first
round also writes the files and is left out of the ratio. Needs python3-vtk9 (not a build dependency).

usage: compare_cgns_series_vtk.py BUILD_DIR [ROUNDS]
"""
import glob
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

VTK_PYTHON = os.environ.get("VTK_PYTHON", "/usr/bin/python3")

# Reads the series in argv[1:] up to its first step and prints the seconds
# and the number of time steps VTK found.
VTK_READ = r"""
import sys, time
from vtkmodules.vtkCommonExecutionModel import vtkStreamingDemandDrivenPipeline
from vtkmodules.vtkIOCGNSReader import vtkCGNSFileSeriesReader, vtkCGNSReader
start = time.perf_counter()
r = vtkCGNSFileSeriesReader()
r.SetReader(vtkCGNSReader())
for name in sys.argv[1:]:
    r.AddFileName(name)
r.UpdateInformation()
r.Update()
seconds = time.perf_counter() - start
steps = r.GetOutputInformation(0).Length(vtkStreamingDemandDrivenPipeline.TIME_STEPS())
print(seconds, steps)
"""


def step_number(path):
    return int(re.search(r"-t(\d+)\.cgns$", path).group(1))


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    build = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    bench = os.path.join(build, "bench", "bench_cgns_series_load")
    with tempfile.TemporaryDirectory() as folder:
        env = dict(os.environ, VORNA_SERIES_DIR=folder)
        ours, theirs = [], []
        for _ in range(rounds):
            start = time.perf_counter()
            out = subprocess.run([bench, "--benchmark_format=console"], env=env, check=True,
                                 capture_output=True, text=True).stdout
            if not ours:
                print(out.strip())
            ours.append(time.perf_counter() - start)
            files = sorted(glob.glob(os.path.join(folder, "*.cgns")), key=step_number)
            seconds, steps = subprocess.run([VTK_PYTHON, "-c", VTK_READ] + files, check=True,
                                            capture_output=True, text=True).stdout.split()
            theirs.append(float(seconds))
        print("VTK steps found:", steps)
        print("ours  median %.3f s, min %.3f s (first round writes the files)" %
              (statistics.median(ours), min(ours)))
        print("VTK   median %.3f s, min %.3f s" % (statistics.median(theirs), min(theirs)))
        print("ratio of minima (ours / VTK): %.2f" % (min(ours[1:] or ours) / min(theirs)))
        print("load average:", os.getloadavg())
    return 0


if __name__ == "__main__":
    sys.exit(main())
