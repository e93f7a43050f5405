#!/usr/bin/python3
"""Times the export of one analysis item source (a million samples, ten text
columns) with bench_exportdata and Python's csv writer (tab as delimiter) on
the same texts, in the same run, and prints both with the peak memory each
added.

    bench/compare_exportdata_csv.py build/release/bench/bench_exportdata
"""
import csv
import io
import json
import subprocess
import sys
import time
import tracemalloc

SAMPLES = 1_000_000
COLUMNS = 10


def texts(column):
    return ['%.9g' % (s * (column + 1) / 8.0) for s in range(SAMPLES)]


def python_export():
    columns = [texts(c) for c in range(COLUMNS)]
    tracemalloc.start()
    start = time.perf_counter()
    out = io.StringIO()
    out.write('# Bench | Bench : ' + '\t'.join('c%d' % c for c in range(COLUMNS)) + '\n')
    csv.writer(out, delimiter='\t', lineterminator='\n').writerows(zip(*columns))
    text = out.getvalue()
    seconds = time.perf_counter() - start
    _, peak = tracemalloc.get_traced_memory()
    tracemalloc.stop()
    return seconds, peak, len(text)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    run = subprocess.run([sys.argv[1], '--benchmark_format=json'], check=True, capture_output=True, text=True)
    ours = json.loads(run.stdout)['benchmarks'][0]
    seconds, peak, length = python_export()
    print('ExportData: %.1f ms, text %.1f MB, peak added %.1f MB (%.2f x text)' %
          (ours['real_time'], ours['text_mb'], ours['peak_added_mb'], ours['peak_per_text']))
    print('csv writer: %.1f ms, text %d characters, peak traced %.1f MB' %
          (seconds * 1000.0, length, peak / 1048576.0))


if __name__ == '__main__':
    main()
