#!/usr/bin/python3
"""Compares the streamline selectable's ComputeStreamlines (bench_streamline_selectable)
with VTK's vtkStreamTracer on the medium anchor case, from the same 100
seeds as compare_streamline_vtk.py: alternating rounds of VTK
(single-threaded) and ours (1 and 8 threads of the global pool), points per
second as medians, with the machine's load.
Needs python3-vtk9 and numpy (not build dependencies).

usage: compare_streamline_selectable_vtk.py BUILD_DIR CASE_DIR [ROUNDS]
"""
import json
import os
import statistics
import subprocess
import sys

from compare_streamline_vtk import SEEDS, load_case, run_vtk


def run_ours(build_dir, case):
    env = dict(os.environ, VORNA_STREAMLINE_BENCH_CASE=case)
    result = subprocess.run([os.path.join(build_dir, "bench", "bench_streamline_selectable"),
                             "--benchmark_format=json", "--benchmark_filter=/(1|8)/"],
                            check=True, capture_output=True, text=True, env=env).stdout
    runs = {b["name"]: b for b in json.loads(result)["benchmarks"]}
    one, eight = runs["BM_StreamlineSelectable/1/real_time"], runs["BM_StreamlineSelectable/8/real_time"]
    return one["points_per_s"], eight["points_per_s"], eight["points_per_run"]


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    build_dir, case = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    blocks = load_case(case)
    vtk_rate, ours1, ours8, loads = [], [], [], []
    out, per_run = None, 0
    for _ in range(rounds):
        loads.append(os.getloadavg()[0])
        seconds, out = run_vtk(blocks)
        vtk_rate.append(out.GetNumberOfPoints() / seconds)
        r1, r8, per_run = run_ours(build_dir, case)
        ours1.append(r1)
        ours8.append(r8)
    print("%d seeds, %d rounds (load %s)" % (SEEDS, rounds, ", ".join("%.1f" % l for l in loads)))
    print("VTK vtkStreamTracer RK4: %d points, median %.0f points/s (1 thread)"
          % (out.GetNumberOfPoints(), statistics.median(vtk_rate)))
    print("ComputeStreamlines: %d points, median %.0f points/s (1 thread), %.0f points/s (8 threads): %.2fx VTK"
          % (per_run, statistics.median(ours1), statistics.median(ours8),
             statistics.median(ours8) / statistics.median(vtk_rate)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
