#!/usr/bin/python3
"""Times the 3-D static pressure formula

    (<gamma> - 1) * (<RE> - 0.5 * (<RU> * <RU> + <RV> * <RV> + <RW> * <RW>) / <R>)

over the same 8 million nodes with bench_formula (1, 2, 4, 8 threads), numpy
(single-threaded, gamma a Python float) and, when python3-vtk9 imports,
vtkArrayCalculator on 1 and 8 threads. The runs alternate round by round and
the medians are reported; the results are checked against each other.

Needs Debian's python3-numpy (run with the system Python); VTK is optional
and the script says when it is missing.

    bench/compare_formula_numpy.py build/release/bench/bench_formula [rounds]
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np

NODES = 8_000_000
GAMMA = 1.4


def make_data():
    rng = np.random.default_rng(2024)
    r = 1.0 + 0.1 * rng.random(NODES)
    ru = r * (0.8 + 0.1 * rng.standard_normal(NODES))
    rv = r * 0.1 * rng.standard_normal(NODES)
    rw = r * 0.05 * rng.standard_normal(NODES)
    re = 2.0 + 0.2 * rng.random(NODES)
    return r, ru, rv, rw, re


def numpy_pressure(r, ru, rv, rw, re):
    return (GAMMA - 1) * (re - 0.5 * (ru * ru + rv * rv + rw * rw) / r)


def time_numpy(arrays):
    start = time.perf_counter()
    p = numpy_pressure(*arrays)
    return time.perf_counter() - start, p


def vtk_setup(arrays):
    try:
        from vtkmodules.vtkCommonCore import vtkSMPTools
        from vtkmodules.vtkCommonDataModel import vtkImageData
        from vtkmodules.vtkFiltersCore import vtkArrayCalculator
        from vtkmodules.util import numpy_support
    except ImportError:
        return None
    image = vtkImageData()
    image.SetDimensions(200, 200, 200)
    assert image.GetNumberOfPoints() == NODES
    names = ("R", "RU", "RV", "RW", "RE")
    for name, a in zip(names, arrays):
        vtk_array = numpy_support.numpy_to_vtk(a, deep=False)
        vtk_array.SetName(name)
        image.GetPointData().AddArray(vtk_array)
    calc = vtkArrayCalculator()
    calc.SetInputData(image)
    calc.SetAttributeTypeToPointData()
    for name in names:
        calc.AddScalarArrayName(name)
    calc.SetFunction("(%r - 1) * (RE - 0.5 * (RU * RU + RV * RV + RW * RW) / R)" % GAMMA)
    calc.SetResultArrayName("p")
    return calc, vtkSMPTools, numpy_support


def time_vtk(setup, threads):
    calc, smp, numpy_support = setup
    smp.Initialize(threads)
    calc.Modified()
    start = time.perf_counter()
    calc.Update()
    elapsed = time.perf_counter() - start
    p = numpy_support.vtk_to_numpy(calc.GetOutput().GetPointData().GetArray("p"))
    return elapsed, p


def time_ours(bench, data_path):
    env = dict(os.environ, VORNA_FORMULA_BENCH_DATA=data_path)
    out = subprocess.run([bench, "--benchmark_format=json", "--benchmark_filter=BM_PressureBlock",
                          "--benchmark_min_time=0.5"],
                         check=True, capture_output=True, text=True, env=env).stdout
    runs = json.loads(out)["benchmarks"]
    result = {}
    for run in runs:
        threads = int(run["name"].split("/")[1])
        seconds = run["real_time"] / 1000.0  # reported in milliseconds
        result[threads] = (seconds, run["checksum"], run["nodes"])
    return result


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    bench = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    arrays = make_data()
    expected = numpy_pressure(*arrays)
    vtk = vtk_setup(arrays)
    if vtk is None:
        print("python3-vtk9 is not importable: numpy only")

    with tempfile.TemporaryDirectory() as folder:
        data_path = os.path.join(folder, "flow.bin")
        with open(data_path, "wb") as f:
            for a in arrays:
                f.write(np.ascontiguousarray(a, dtype="<f8").tobytes())

        times = {}
        for _ in range(rounds):
            for threads, (seconds, checksum, nodes) in time_ours(bench, data_path).items():
                assert nodes == NODES, nodes
                rel = abs(checksum - expected.sum()) / abs(expected.sum())
                assert rel < 1e-12, "checksum differs from numpy by %g" % rel
                times.setdefault("ours, %d thread(s)" % threads, []).append(seconds)
            seconds, p = time_numpy(arrays)
            times.setdefault("numpy, 1 thread", []).append(seconds)
            if vtk is not None:
                for threads in (1, 8):
                    seconds, p = time_vtk(vtk, threads)
                    assert np.allclose(p, expected, rtol=1e-12, atol=0.0)
                    times.setdefault("vtkArrayCalculator, %d thread(s)" % threads, []).append(seconds)

    print("%d nodes, medians of %d alternating rounds (seconds; nodes per second)" % (NODES, rounds))
    numpy_median = statistics.median(times["numpy, 1 thread"])
    for name, values in times.items():
        median = statistics.median(values)
        print("  %-32s %8.4f s  %8.1f M/s  %6.2fx numpy" % (name, median, NODES / median / 1e6,
                                                            numpy_median / median))
    return 0


if __name__ == "__main__":
    sys.exit(main())
