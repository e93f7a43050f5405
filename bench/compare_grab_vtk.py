#!/usr/bin/python3
"""Compares bench_grab (the whole-window grab of a window of four 3-D panes
in 2 x 2, each a square of its own colour over a gradient, at widths 4096,
8192 and 16384) with VTK rendering the same layout: one render window of four
viewports, each a gradient background and a unit square under a parallel
camera, made into an image of the same pixel size by vtkWindowToImageFilter
with an integer scale (tiles of the window's size).
Runs alternate (VTK, ours, VTK, ours, ...) per width; medians of the time and
of the peak resident memory the render added are reported. Needs Debian's
python3-vtk9 and an X display shared by both:

usage: xvfb-run -a -s "-screen 0 1280x1024x24" compare_grab_vtk.py BENCH_GRAB [RUNS]
"""
import json
import math
import os
import statistics
import subprocess
import sys
import time

WIDTHS = (4096, 8192, 16384)
COLOURS = ((220, 30, 30), (30, 180, 30), (30, 30, 220), (220, 200, 30))


def status_kb(field):
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith(field):
                return int(line.split()[1])
    return 0


def reset_peak():
    with open("/proc/self/clear_refs", "w") as refs:
        refs.write("5")


def vtk_render(width, height, window_width):
    """Seconds, peak MB added and the image size of one large render."""
    import vtk

    magnification = max(1, round(width / window_width))
    window = vtk.vtkRenderWindow()
    window.SetOffScreenRendering(1)
    window.SetSize(round(width / magnification), round(height / magnification))
    renderers = []
    # Viewports as the panes: top left, bottom left, top right, bottom right.
    viewports = ((0.0, 0.5, 0.5, 1.0), (0.0, 0.0, 0.5, 0.5), (0.5, 0.5, 1.0, 1.0), (0.5, 0.0, 1.0, 0.5))
    for viewport, colour in zip(viewports, COLOURS):
        square = vtk.vtkPlaneSource()
        square.SetOrigin(-0.5, -0.5, 0.0)
        square.SetPoint1(0.5, -0.5, 0.0)
        square.SetPoint2(-0.5, 0.5, 0.0)
        mapper = vtk.vtkPolyDataMapper()
        mapper.SetInputConnection(square.GetOutputPort())
        actor = vtk.vtkActor()
        actor.SetMapper(mapper)
        actor.GetProperty().SetColor(*(c / 255.0 for c in colour))
        actor.GetProperty().LightingOff()
        renderer = vtk.vtkRenderer()
        renderer.SetViewport(*viewport)
        renderer.GradientBackgroundOn()
        renderer.SetBackground(0.32, 0.34, 0.43)
        renderer.SetBackground2(0.9, 0.9, 1.0)
        renderer.AddActor(actor)
        camera = renderer.GetActiveCamera()
        camera.ParallelProjectionOn()
        camera.SetParallelScale(1.0)
        camera.SetPosition(0.0, 0.0, 10.0)
        camera.SetFocalPoint(0.0, 0.0, 0.0)
        renderer.ResetCameraClippingRange()
        window.AddRenderer(renderer)
        renderers.append(renderer)
    window.Render()

    reset_peak()
    before = status_kb("VmRSS:")
    start = time.perf_counter()
    # vtkRenderLargeImage places the other viewports wrongly; the window
    # filter tiles every renderer of the window.
    large = vtk.vtkWindowToImageFilter()
    large.SetInput(window)
    large.SetScale(magnification)
    large.ReadFrontBufferOff()
    large.Update()
    seconds = time.perf_counter() - start
    peak_mb = (status_kb("VmHWM:") - before) / 1024.0
    image = large.GetOutput()
    dims = image.GetDimensions()
    scalars = image.GetPointData().GetScalars()
    # Each viewport's centre shows its square (rows count from the bottom).
    squares = all(
        tuple(round(v) for v in scalars.GetTuple(round((v[1] + v[3]) / 2 * dims[1]) * dims[0]
                                                  + round((v[0] + v[2]) / 2 * dims[0]))[:3]) == colour
        for v, colour in zip(viewports, COLOURS))
    return {"seconds": seconds, "peak_mb": peak_mb, "width": dims[0], "height": dims[1], "squares": squares}


def vtk_child(width, height, window_width):
    """One VTK render in a process of its own, so that its peak is its own."""
    out = subprocess.run([sys.executable, __file__, "--vtk", str(width), str(height), str(window_width)],
                         check=True, capture_output=True, text=True).stdout
    return json.loads(out.strip().splitlines()[-1])


def ours(bench, width=None):
    command = [bench, "--benchmark_format=json", "--benchmark_repetitions=1"]
    if width is not None:
        command.append(f"--benchmark_filter=BM_GrabWholeWindow/{width}/")
    out = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    runs = json.loads(out)["benchmarks"]
    if any("error_message" in run for run in runs):
        sys.exit(f"bench_grab failed: {runs}")
    return {int(run["name"].split("/")[1]): run for run in runs}


def main():
    if len(sys.argv) >= 5 and sys.argv[1] == "--vtk":
        print(json.dumps(vtk_render(int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]))))
        return
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    bench = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    first = ours(bench)  # the window's size, and a warm start
    results = {w: {"ours s": [], "ours peak MB": [], "vtk s": [], "vtk peak MB": []} for w in WIDTHS}
    for _ in range(runs):
        for width in WIDTHS:
            shape = first[width]
            v = vtk_child(width, int(shape["height"]), int(shape["window_width"]))
            if not v["squares"]:
                sys.exit(f"VTK's image at {width} lacks a square")
            results[width]["vtk s"].append(v["seconds"])
            results[width]["vtk peak MB"].append(v["peak_mb"])
            results[width]["vtk size"] = (v["width"], v["height"])
            mine = ours(bench, width)[width]
            results[width]["ours s"].append(mine["real_time"] / 1000.0)
            results[width]["ours peak MB"].append(mine["peak_mb"])
            results[width]["goal MB"] = mine["goal_mb"]
            results[width]["size"] = (width, int(mine["height"]))
    print(f"window {int(first[WIDTHS[0]]['window_width'])} x {int(first[WIDTHS[0]]['window_height'])}, "
          f"{runs} runs, medians")
    for width in WIDTHS:
        r = results[width]
        ours_s, vtk_s = statistics.median(r["ours s"]), statistics.median(r["vtk s"])
        print(f"{width:6d}: ours {r['size'][0]} x {r['size'][1]} {ours_s:.3f} s, "
              f"peak {statistics.median(r['ours peak MB']):.0f} MB (goal {r['goal MB']:.0f} MB); "
              f"vtk {r['vtk size'][0]} x {r['vtk size'][1]} {vtk_s:.3f} s, "
              f"peak {statistics.median(r['vtk peak MB']):.0f} MB; ours / vtk time {ours_s / vtk_s:.2f}")
        if not math.isclose(r["vtk size"][1], r["size"][1], rel_tol=0.01) or r["vtk size"][0] != width:
            print("        (image sizes differ)")


if __name__ == "__main__":
    main()
