#!/usr/bin/python3
"""Compares loading a numbered series of 1,000 unstructured CGNS result files
(static grid, 20 vertex fields) by bench_cgns_series_load
(LoadCgnsResultSeries: blocks, a time per file and the file-backed
solutions of every step) with VTK's vtkCGNSFileSeriesReader, which takes the
file order as time and is timed twice: reaching its first step, and also
updating every later step (so it opens each step's file, as ours does, and
reads its fields too). Rounds alternate; prints medians and minima, the
ratios of medians and the load average at each round. The files are
written by the benchmark into a temporary folder kept for the rounds.
VTK's import time is left out; ours includes process start-up; its first
round also writes the files and is left out of the ratio. Needs
python3-vtk9 (not a build dependency). Fails when VTK finds another number
of steps than there are files.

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

# Reads the series in argv[2:] and prints the seconds and the number of time
# steps VTK found. The files carry no time of their own, so the series is
# told to take the file order as the time; without that VTK reads the files
# as partitions of one step. argv[1] "first" stops at the first step (the
# file's grid and fields), "every" also updates every later step, so VTK
# opens each step's file as our load does (and reads its fields, which ours
# leaves for later).
VTK_READ = r"""
import sys, time
from vtkmodules.vtkCommonExecutionModel import vtkStreamingDemandDrivenPipeline
from vtkmodules.vtkIOCGNSReader import vtkCGNSFileSeriesReader, vtkCGNSReader
start = time.perf_counter()
r = vtkCGNSFileSeriesReader()
r.SetReader(vtkCGNSReader())
r.IgnoreReaderTimeOn()
for name in sys.argv[2:]:
    r.AddFileName(name)
r.UpdateInformation()
times = r.GetOutputInformation(0).Get(vtkStreamingDemandDrivenPipeline.TIME_STEPS()) or ()
r.Update()
if sys.argv[1] == "every":
    for t in times[1:]:
        r.UpdateTimeStep(t)
seconds = time.perf_counter() - start
print(seconds, len(times))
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
        ours, theirs = [], {"first": [], "every": []}
        loads = []
        for _ in range(rounds):
            loads.append(os.getloadavg()[0])
            start = time.perf_counter()
            out = subprocess.run([bench, "--benchmark_format=console"], env=env, check=True,
                                 capture_output=True, text=True).stdout
            if not ours:
                print(out.strip())
            ours.append(time.perf_counter() - start)
            files = sorted(glob.glob(os.path.join(folder, "*.cgns")), key=step_number)
            for mode, seconds in theirs.items():
                took, steps = subprocess.run([VTK_PYTHON, "-c", VTK_READ, mode] + files,
                                             check=True, capture_output=True,
                                             text=True).stdout.split()
                seconds.append(float(took))
                if int(steps) != len(files):
                    print("VTK found %s steps of %d files" % (steps, len(files)))
                    return 1
        print("VTK steps found:", steps)
        # The first round writes the files: it counts only when it is the only one.
        timed = ours[1:] or ours
        print("ours             median %.3f s, min %.3f s (rounds after the first)" %
              (statistics.median(timed), min(timed)))
        for mode, seconds in theirs.items():
            print("VTK %-12s median %.3f s, min %.3f s; ratio of medians (ours / VTK) %.2f" %
                  (mode + " step", statistics.median(seconds), min(seconds),
                   statistics.median(timed) / statistics.median(seconds)))
        print("1-minute load average at each round:", " ".join("%.1f" % l for l in loads))
    return 0


if __name__ == "__main__":
    sys.exit(main())
