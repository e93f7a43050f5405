#!/usr/bin/python3
"""Times loading a Kelvo log table of 1,000,000 rows and 12 columns with
bench_kelvo_logtable and with pandas' read_fwf over the same file and the
same column spans (each ruler run ten characters wide, one blank apart, after
"# "). Both keep every cell; rows per second of each are printed next to the
benchmark's peak memory.

Needs Debian's python3-pandas (run with the system Python).

    bench/compare_logtable_pandas.py build/release/bench/bench_kelvo_logtable
"""
import json
import os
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


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    bench = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "bench.log")
        write_table(path)
        spans = [(2 + c * (WIDTH + 1), 2 + c * (WIDTH + 1) + WIDTH) for c in range(COLUMNS)]
        start = time.perf_counter()
        frame = pd.read_fwf(path, colspecs=spans, header=None, skiprows=5, dtype=str)
        values = frame.apply(pd.to_numeric, errors="coerce")
        elapsed = time.perf_counter() - start
        assert len(frame) == ROWS and len(values) == ROWS
        result = subprocess.run([bench, "--benchmark_format=json"], env=dict(os.environ, VORNA_LOGTABLE_FILE=path),
                                check=True, capture_output=True, text=True)
        ours = json.loads(result.stdout)["benchmarks"][0]
        print(f"vorna:  {ours['rows_per_second']:.0f} rows/s, peak {ours['peak_mb']:.0f} MB, rows {ours['rows']:.0f}")
        print(f"pandas: {ROWS / elapsed:.0f} rows/s")


if __name__ == "__main__":
    main()
