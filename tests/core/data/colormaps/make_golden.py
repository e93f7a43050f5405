#!/usr/bin/env python3
"""Writes golden.txt: the control points and 1024-entry colour tables of the
colormaps whose points follow from a formula, a fixed list or a published
table. Written from the maps' definitions alone, apart from the program's own
code, so that the colormap test compares two independent derivations.

The four perceptually uniform maps come from the published 256-entry lists as
Debian's python3-matplotlib ships them: run with /usr/bin/python3 after
`apt-get install python3-matplotlib`.

    /usr/bin/python3 make_golden.py > golden.txt

Format: for each map a line "map <index> <point count> <name>", then one
"R G B" line per control point, then one per table entry (1024 lines).
RAINBOW, BTY and BTC (indices 5 to 7) are not here: only a few of their
points are fixed, and the test checks those directly.
"""

import math
import sys

TABLE_SIZE = 1024

NASA1 = [
    (0, 1, 255), (0, 11, 255), (0, 21, 255), (0, 31, 255), (0, 42, 255), (0, 52, 255), (0, 62, 255), (0, 73, 255),
    (0, 83, 255), (0, 93, 255), (0, 103, 255), (0, 114, 255), (0, 124, 255), (0, 134, 255), (0, 145, 255), (0, 165, 255),
    (0, 186, 255), (0, 206, 255), (0, 227, 255), (0, 248, 255), (0, 255, 251), (0, 255, 169), (0, 255, 86), (0, 255, 45),
    (0, 255, 4), (5, 255, 0), (46, 255, 0), (87, 255, 0), (129, 255, 0), (170, 255, 0), (211, 255, 0), (252, 255, 0),
    (255, 247, 0), (255, 236, 0), (255, 226, 0), (255, 216, 0), (255, 205, 0), (255, 195, 0), (255, 185, 0), (255, 174, 0),
    (255, 164, 0), (255, 154, 0), (255, 144, 0), (255, 133, 0), (255, 123, 0), (255, 113, 0), (255, 102, 0), (255, 92, 0),
    (255, 82, 0), (255, 72, 0), (255, 61, 0), (255, 51, 0), (255, 41, 0), (255, 30, 0), (255, 20, 0), (255, 10, 0),
    (255, 0, 0), (255, 12, 25), (255, 25, 51), (255, 38, 76), (255, 51, 102), (255, 63, 127), (255, 76, 153), (255, 89, 178),
    (255, 102, 204), (255, 114, 229), (255, 127, 255),
]


def to_byte(x):
    """A channel in 0..1 scaled to 0..255, truncated."""
    return int(x * 255)


def nasa2():
    blues = [(0, 0, 255 * (k + 1) // 10) for k in range(9)]
    tail = [(255, 153, 255), (255, 178, 255), (255, 204, 255), (255, 229, 255), (255, 255, 255)]
    return blues + NASA1 + tail


def hsv():
    points = []
    for k in range(64):
        h = 6 * k / 64
        s = math.floor(h)
        f = h - s
        rgb = [(1, f, 0), (1 - f, 1, 0), (0, 1, f), (0, 1 - f, 1), (f, 0, 1), (1, 0, 1 - f)][s]
        points.append(tuple(to_byte(c) for c in rgb))
    return points


def jet():
    def c(d):
        return min(max(1.5 - abs(d), 0), 1)
    points = []
    for k in range(64):
        x = (k + 0.5) / 64
        points.append((to_byte(c(4 * x - 3)), to_byte(c(4 * x - 2)), to_byte(c(4 * x - 1))))
    return points


def hot():
    points = []
    for k in range(64):
        r = min((k + 1) / 24, 1)
        g = min(max((k + 1 - 24) / 24, 0), 1)
        b = min(max((k + 1 - 48) / 16, 0), 1)
        points.append((to_byte(r), to_byte(g), to_byte(b)))
    return points


def zebra():
    return [(255, 255, 255) if k % 2 else (0, 0, 0) for k in range(20)]


def rgb_linear():
    # The ramps in steps of 10 with the corners written out; the test's own
    # rows (entry 255 and 513) keep this honest.
    points = []
    for k in range(101):
        if k <= 24:
            p = (0, 10 * k, 255)
        elif k == 25:
            p = (0, 255, 255)
        elif k <= 49:
            p = (0, 255, 10 * (50 - k))
        elif k == 50:
            p = (0, 255, 0)
        elif k <= 74:
            p = (10 * (k - 50), 255, 0)
        elif k == 75:
            p = (255, 255, 0)
        elif k <= 99:
            p = (255, 10 * (100 - k), 0)
        else:
            p = (255, 0, 0)
        points.append(p)
    return points


def published(name):
    import matplotlib
    try:
        colours = matplotlib.colormaps[name].colors
    except AttributeError:  # matplotlib before 3.5
        import matplotlib.cm
        colours = matplotlib.cm.get_cmap(name).colors
    assert len(colours) == 256, name
    return [tuple(to_byte(c) for c in colours[k][:3]) for k in range(255)]


def resample(points):
    n = len(points)
    table = []
    for k in range(TABLE_SIZE):
        p = (k / 1023.0) * (n - 1)
        i = min(int(p), n - 2)
        f = p - i
        table.append(tuple(int((points[i + 1][c] - points[i][c]) * f + points[i][c]) for c in range(3)))
    return table


MAPS = [
    (0, "NASA1", lambda: list(NASA1)),
    (1, "NASA2", nasa2),
    (2, "HSV", hsv),
    (3, "JET", jet),
    (4, "HOT", hot),
    (8, "ZEBRA", zebra),
    (9, "RED", lambda: [(0, 0, 0), (125, 0, 0), (255, 0, 0)]),
    (10, "GREEN", lambda: [(0, 0, 0), (0, 125, 0), (0, 255, 0)]),
    (11, "BLUE", lambda: [(0, 0, 0), (0, 0, 125), (0, 0, 255)]),
    (12, "GRAY", lambda: [(0, 0, 0), (128, 128, 128), (255, 255, 255)]),
    (13, "Magma", lambda: published("magma")),
    (14, "Inferno", lambda: published("inferno")),
    (15, "Plasma", lambda: published("plasma")),
    (16, "Viridis", lambda: published("viridis")),
    (17, "RGB LINEAR", rgb_linear),
]


def main():
    out = sys.stdout
    for index, name, make in MAPS:
        points = make()
        out.write("map %d %d %s\n" % (index, len(points), name))
        for rgb in points + resample(points):
            out.write("%d %d %d\n" % rgb)


if __name__ == "__main__":
    main()
