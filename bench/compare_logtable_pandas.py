#!/usr/bin/python3
"""Times loading a Kelvo log table of 1,000,000 rows and 12 columns with
bench_kelvo_logtable and with pandas' read_fwf over the same file and the
same column spans (each ruler run ten characters wide, one blank apart, after
"# "). Both keep every cell; rows per second of each are printed next to the
benchmark's peak memory.

Needs Debian's python3-pandas (run with the system Python).

    bench/compare_logtable_pandas.py build/release/bench/bench_kelvo_logtable [ROUNDS]

Rounds alternate the two (default 3); medians are printed with the load.
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

import pandas as pd

ROWS = 1_000_000
COLUMNS = 12
WIDTH = 10


def write_table(path):
    with open(path, "w") as out:
        out.write("#! log bench\n")
        out.write("#" + "".join(" " + f"col{c}".ljust(WIDTH) for c in range(COLUMNS)) + "\n#\n#\n")
        out.write("#" + "".join(" " + "-" * WIDTH for _ in range(COLUMNS)) + "\n")
        for row in range(ROWS):
            out.write(" " + "".join(" " + f"{row * 0.001 + c:{WIDTH}.7g}" for c in range(COLUMNS)) + "\n")


def pandas_rate(path, spans):
    start = time.perf_counter()
    frame = pd.read_fwf(path, colspecs=spans, header=None, skiprows=5, dtype=str)
    values = frame.apply(pd.to_numeric, errors="coerce")
    elapsed = time.perf_counter() - start
    assert len(frame) == ROWS and len(values) == ROWS
    return ROWS / elapsed


def our_run(bench, path):
    result = subprocess.run([bench, "--benchmark_format=json"], env=dict(os.environ, VORNA_LOGTABLE_FILE=path),
                            check=True, capture_output=True, text=True)
    return json.loads(result.stdout)["benchmarks"][0]


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    bench = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "bench.log")
        write_table(path)
        spans = [(2 + c * (WIDTH + 1), 2 + c * (WIDTH + 1) + WIDTH) for c in range(COLUMNS)]
        # Alternating rounds: a load that comes and goes hits both sides.
        ours, theirs, peaks = [], [], []
        print("load before:", os.getloadavg())
        for _ in range(rounds):
            run = our_run(bench, path)
            ours.append(run["rows_per_second"])
            peaks.append(run["peak_mb"])
            assert int(run["rows"]) == ROWS
            theirs.append(pandas_rate(path, spans))
        print("load after:", os.getloadavg())
        print(f"vorna:  {statistics.median(ours):.0f} rows/s (median of {rounds}), peak {max(peaks):.0f} MB")
        print(f"pandas: {statistics.median(theirs):.0f} rows/s (median of {rounds})")


if __name__ == "__main__":
    main()
