#!/usr/bin/python3
"""Compares the video writer with Debian's ffmpeg encoding the same frames:
one 1920 x 1080 clip of FRAMES raw RGB24 frames (bench_videowriter writes
them) per format, with the writer's settings given to ffmpeg (encoder, 24
frames per second, 8 Mbit/s, group of pictures, no B-frames, "zerolatency"
for H.264, YUV 4:2:0 through a bicubic scaler or RGB for QuickTime RLE, one
encoder thread, the container from the same extension).
Per format the two run alternately (the order flips every round); the medians
of the encode times are reported, ffmpeg's own "-benchmark" time (process
start left out) against BM_EncodeClip's. Both clips are read back with
ffprobe, which must find the same codec, size and frame count. The machine's
load is stated before and after: it may be shared with other work, which
moves the figures. Goal: the writer within 1.2 times ffmpeg's time.

usage: compare_videowriter_ffmpeg.py BUILD_DIR [ROUNDS] [FRAMES]
"""
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile

WIDTH, HEIGHT, RATE, BIT_RATE = 1920, 1080, 24, 8000000
# Per format index: label, ffmpeg's encoder, container, pixel format and the
# options that make the writer's settings; the writer's group of pictures is
# ten times the fresh context's keyint_min (25), or 0 for QuickTime RLE.
FORMATS = (
    ("h264", "libx264", "mp4", "yuv420p", ["-tune", "zerolatency", "-g", "250", "-bf", "0"]),
    ("mpeg4", "mpeg4", "mp4", "yuv420p", ["-g", "250", "-bf", "0"]),
    ("wmv2", "wmv2", "wmv", "yuv420p", ["-g", "250", "-bf", "0"]),
    ("msmpeg4", "msmpeg4", "wmv", "yuv420p", ["-g", "250", "-bf", "0"]),
    ("qtrle", "qtrle", "mov", "rgb24", ["-g", "0"]),
)


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def probe(path):
    """codec, width x height and decoded frames of the clip's video stream."""
    run = subprocess.run(
        ["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
         "stream=codec_name,width,height,nb_read_frames", "-of", "json", path],
        capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"ffprobe failed on {path}: {run.stderr}")
    stream = json.loads(run.stdout)["streams"][0]
    return f"{stream['codec_name']} {stream['width']}x{stream['height']} {stream['nb_read_frames']} frames"


def ours(binary, index, folder, frames):
    """Seconds of one clip encoded by the writer."""
    report = os.path.join(folder, "ours.json")
    env = dict(os.environ, VORNA_BENCH_VIDEO_FRAMES=str(frames), VORNA_BENCH_VIDEO_OUT=folder)
    run = subprocess.run(
        [binary, f"--benchmark_filter=^BM_EncodeClip/{index}/", f"--benchmark_out={report}",
         "--benchmark_out_format=json"],
        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if run.returncode != 0:
        sys.exit(f"bench_videowriter failed: {run.stderr[-2000:]}")
    with open(report) as f:
        results = json.load(f)["benchmarks"] if os.path.getsize(report) else []
    if len(results) != 1:
        sys.exit(f"bench_videowriter ran {len(results)} clips of format {index}: {run.stderr[-2000:]}")
    result = results[0]
    if result.get("error_occurred"):
        sys.exit("bench_videowriter: " + result.get("error_message", ""))
    # Unit: seconds.
    return result["real_time"]


def theirs(raw, index, folder):
    """Seconds of the same clip encoded by ffmpeg, as its -benchmark reports."""
    _, encoder, container, pixels, options = FORMATS[index]
    out = os.path.join(folder, f"ffmpeg.{container}")
    command = ["ffmpeg", "-hide_banner", "-nostdin", "-nostats", "-loglevel", "info", "-benchmark", "-y",
               "-f", "rawvideo", "-pix_fmt", "rgb24", "-video_size", f"{WIDTH}x{HEIGHT}", "-framerate", str(RATE),
               "-i", raw, "-an", "-threads", "1", "-filter_threads", "1", "-sws_flags", "bicubic",
               "-c:v", encoder, "-b:v", str(BIT_RATE), "-pix_fmt", pixels] + options + [out]
    run = subprocess.run(command, capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"ffmpeg failed: {run.stderr[-2000:]}")
    match = re.search(r"rtime=([0-9.]+)s", run.stderr)
    if not match:
        sys.exit("ffmpeg printed no benchmark time")
    return float(match.group(1))


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    frames = int(sys.argv[3]) if len(sys.argv) > 3 else 48
    binary = os.path.join(build, "bench", "bench_videowriter")
    before = load()
    with tempfile.TemporaryDirectory() as folder:
        raw = os.path.join(folder, "frames.rgb")
        env = dict(os.environ, VORNA_BENCH_VIDEO_FRAMES=str(frames))
        if subprocess.run([binary, "--write-raw-frames", raw], env=env).returncode != 0:
            sys.exit("the raw frames were not written")
        rows = []
        for index, (label, _, container, _, _) in enumerate(FORMATS):
            mine, ffmpeg = [], []
            for round_ in range(rounds):
                if round_ % 2 == 0:
                    mine.append(ours(binary, index, folder, frames))
                    ffmpeg.append(theirs(raw, index, folder))
                else:
                    ffmpeg.append(theirs(raw, index, folder))
                    mine.append(ours(binary, index, folder, frames))
            our_clip = probe(os.path.join(folder, f"clip.{container}"))
            their_clip = probe(os.path.join(folder, f"ffmpeg.{container}"))
            if our_clip != their_clip:
                sys.exit(f"{label}: the clips differ: ours {our_clip}, ffmpeg's {their_clip}")
            rows.append((label, statistics.median(mine), statistics.median(ffmpeg), our_clip))
    after = load()
    print(f"{frames} frames of {WIDTH} x {HEIGHT} per clip, {rounds} alternating rounds per format, medians; "
          f"one encoder thread each; {os.cpu_count()} cores")
    print(f"load average before {before}, after {after} (a shared machine: other work moves these figures)")
    print(f"{'':10}{'VORNA s':>10}{'ffmpeg s':>10}{'ratio':>8}{'VORNA fps':>11}  clip")
    met = True
    for label, mine, ffmpeg, clip in rows:
        ratio = mine / ffmpeg if ffmpeg else float("inf")
        met = met and ratio <= 1.2
        print(f"{label:10}{mine:10.3f}{ffmpeg:10.3f}{ratio:8.2f}{frames / mine:11.1f}  {clip}")
    print("goal (the writer within 1.2 times ffmpeg's time per format):", "met" if met else "NOT met")


if __name__ == "__main__":
    main()
