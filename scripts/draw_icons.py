#!/usr/bin/env python3
"""Draws the program's small 32x32 icons into src/ui/resources/Icons.

Standard library only: a tiny RGBA canvas with lines, boxes and discs,
written as PNG. Run again after changing a drawing; the PNGs are committed.
"""
import math
import os
import struct
import sys
import zlib

SIZE = 32
INK = (40, 60, 90, 255)
ACCENT = (30, 120, 200, 255)
WARM = (215, 100, 40, 255)
PAPER = (250, 250, 245, 255)
HEADER = (170, 200, 230, 255)


class Canvas:
    def __init__(self):
        self.px = [[(0, 0, 0, 0)] * SIZE for _ in range(SIZE)]

    def dot(self, x, y, c):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.px[y][x] = c

    def box(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        self.line(x0, y0, x1, y0, c)
        self.line(x0, y1, x1, y1, c)
        self.line(x0, y0, x0, y1, c)
        self.line(x1, y0, x1, y1, c)

    def line(self, x0, y0, x1, y1, c, width=1):
        steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        for i in range(steps + 1):
            t = i / steps
            x, y = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
            for dx in range(width):
                for dy in range(width):
                    self.dot(x + dx - width // 2, y + dy - width // 2, c)

    def disc(self, cx, cy, r, c):
        for y in range(SIZE):
            for x in range(SIZE):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.dot(x, y, c)

    def png(self):
        raw = b"".join(b"\x00" + b"".join(bytes(p) for p in row) for row in self.px)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
                + chunk(b"IEND", b""))


def table(c, header=True):
    c.box(3, 5, 28, 26, PAPER)
    if header:
        c.box(3, 5, 28, 11, HEADER)
    c.frame(3, 5, 28, 26, INK)
    for y in (11, 16, 21):
        c.line(3, y, 28, y, INK)
    for x in (11, 20):
        c.line(x, 5, x, 26, INK)


def axes(c):
    c.line(5, 4, 5, 27, INK, 2)
    c.line(5, 27, 28, 27, INK, 2)


def draw_table(c):
    table(c)


def draw_customtable(c):
    table(c)
    c.line(17, 24, 28, 13, WARM, 3)
    c.dot(16, 25, INK)


def draw_worktable(c):
    table(c, header=False)
    c.box(12, 12, 19, 15, ACCENT)
    c.box(21, 17, 27, 20, ACCENT)


def draw_flux(c):
    c.line(16, 3, 16, 28, INK, 2)
    for y in (8, 16, 24):
        c.line(4, y, 27, y, ACCENT, 2)
        c.line(27, y, 23, y - 4, ACCENT, 2)
        c.line(27, y, 23, y + 4, ACCENT, 2)


def draw_integral(c):
    # A tall slanted stroke with a hook at either end, and a short bar for
    # the integrated value.
    c.line(18, 6, 13, 26, INK, 2)
    c.line(18, 6, 21, 4, INK, 2)
    c.line(21, 4, 24, 6, INK, 2)
    c.line(13, 26, 10, 28, INK, 2)
    c.line(10, 28, 7, 26, INK, 2)
    c.line(22, 18, 29, 18, ACCENT, 2)


def draw_scatter(c):
    axes(c)
    for x, y in ((9, 22), (12, 18), (15, 20), (18, 13), (21, 15), (24, 9), (27, 7)):
        c.disc(x, y, 1.6, ACCENT)


def draw_plotter(c):
    axes(c)
    prev = None
    for x in range(7, 29):
        y = 16 - 8 * math.sin((x - 7) / 21 * 2 * math.pi)
        if prev:
            c.line(prev[0], prev[1], x, y, WARM, 2)
        prev = (x, y)


def mesh(c):
    for v in (6, 16, 26):
        c.line(6, v, 26, v, INK)
        c.line(v, 6, v, 26, INK)


def draw_const(c):
    c.box(5, 5, 26, 26, ACCENT)
    c.frame(5, 5, 26, 26, INK)
    c.line(11, 16, 21, 16, PAPER, 2)


def draw_nodes(c):
    mesh(c)
    for x in (6, 16, 26):
        for y in (6, 16, 26):
            c.disc(x, y, 2.2, WARM)


def draw_cellcenter(c):
    mesh(c)
    for x in (11, 21):
        for y in (11, 21):
            c.disc(x, y, 2.2, WARM)


def check_box(c):
    c.box(5, 5, 26, 26, PAPER)
    c.frame(5, 5, 26, 26, INK)


def draw_check(c):
    check_box(c)
    c.line(9, 16, 14, 22, ACCENT, 3)
    c.line(14, 22, 23, 9, ACCENT, 3)


def draw_uncheck(c):
    check_box(c)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "src", "ui", "resources", "Icons")
    os.makedirs(out, exist_ok=True)
    for name, fn in sorted(globals().items()):
        if name.startswith("draw_") and callable(fn):
            c = Canvas()
            fn(c)
            with open(os.path.join(out, name[5:] + ".png"), "wb") as f:
                f.write(c.png())


if __name__ == "__main__":
    main()
