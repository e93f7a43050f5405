#!/usr/bin/python3
"""Compares remote transfers of one large file (1 GiB by default) over SSH on
loopback: VORNA's remote connection against OpenSSH's "sftp -b", on the same
file and the same throwaway sshd (started by the benchmark; needs root).
bench_remote_transfer runs the four transfers alternately, flipping the order
every round, and reports the medians; this script runs it, states the
machine's load before and after (the machine may be shared with other work,
which moves the figures), and checks the goal: at least 0.9 of sftp's
throughput each way.

usage: compare_remote_sftp.py BUILD_DIR [ROUNDS] [MEBIBYTES]
"""
import json
import os
import subprocess
import sys


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = sys.argv[1]
    rounds = sys.argv[2] if len(sys.argv) > 2 else "5"
    mebibytes = sys.argv[3] if len(sys.argv) > 3 else "1024"
    binary = os.path.join(build, "bench", "bench_remote_transfer")
    env = dict(os.environ, VORNA_BENCH_REMOTE_ROUNDS=rounds, VORNA_BENCH_REMOTE_MB=mebibytes)
    before = load()
    run = subprocess.run([binary, "--benchmark_format=json"], env=env, capture_output=True, text=True)
    after = load()
    if run.returncode != 0:
        sys.exit(run.stderr or run.stdout)
    result = json.loads(run.stdout)["benchmarks"][0]
    if result.get("error_occurred"):
        sys.exit("benchmark failed: " + result.get("error_message", ""))
    print(f"{mebibytes} MiB file, {rounds} alternating rounds, medians; {os.cpu_count()} cores")
    print(f"load average before {before}, after {after} (a shared machine: other work moves these figures)")
    print(f"{'':10}{'VORNA MB/s':>12}{'sftp -b MB/s':>14}{'ratio':>8}")
    ok = True
    for way in ("up", "down"):
        ours = result[f"vorna_{way}_MBps"]
        theirs = result[f"sftp_{way}_MBps"]
        ratio = ours / theirs if theirs else 0.0
        ok = ok and ratio >= 0.9
        print(f"{way:10}{ours:12.1f}{theirs:14.1f}{ratio:8.2f}")
    print("goal (at least 0.9 of sftp's throughput each way):", "met" if ok else "NOT met")


if __name__ == "__main__":
    main()
