#!/usr/bin/env python3
"""Draws the program's small 32x32 icons into src/ui/resources/Icons, and the
few larger pictures the forms show (PICTURES) into their own folders.

Standard library only: a tiny RGBA canvas with lines, boxes, discs and
polygons, written as PNG (draw_*) or as a 32-bit Windows icon (ico_*). Run
again after changing a drawing; the images are committed.
"""
import math
import os
import struct
import subprocess
import sys
import zlib

SIZE = 32
INK = (40, 60, 90, 255)
ACCENT = (30, 120, 200, 255)
WARM = (215, 100, 40, 255)
PAPER = (250, 250, 245, 255)
HEADER = (170, 200, 230, 255)


class Canvas:
    def __init__(self, width=SIZE, height=SIZE):
        self.width, self.height = width, height
        self.px = [[(0, 0, 0, 0)] * width for _ in range(height)]

    def dot(self, x, y, c):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < self.width and 0 <= y < self.height:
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
        for y in range(self.height):
            for x in range(self.width):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.dot(x, y, c)

    def poly(self, points, c):
        # Even-odd fill sampled at pixel centres.
        n = len(points)
        for y in range(self.height):
            yc = y + 0.5
            xs = []
            for i in range(n):
                (x0, y0), (x1, y1) = points[i], points[(i + 1) % n]
                if (y0 <= yc < y1) or (y1 <= yc < y0):
                    xs.append(x0 + (yc - y0) * (x1 - x0) / (y1 - y0))
            xs.sort()
            for a, b in zip(xs[::2], xs[1::2]):
                for x in range(self.width):
                    if a <= x + 0.5 < b:
                        self.dot(x, y, c)

    def ring(self, cx, cy, r, c, width=2, start=0.0, end=360.0):
        for i in range(int(abs(end - start) * 2) + 1):
            a = math.radians(start + (end - start) * i / (abs(end - start) * 2 or 1))
            for w in range(width):
                self.dot(cx + (r - w) * math.cos(a), cy - (r - w) * math.sin(a), c)

    def ico(self):
        # One 32-bit bitmap entry: rows bottom-up in BGRA, then an empty mask.
        rows = b"".join(b"".join(bytes((p[2], p[1], p[0], p[3])) for p in row) for row in reversed(self.px))
        mask = b"\x00" * (4 * SIZE)
        info = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 32, 0, len(rows) + len(mask), 0, 0, 0, 0)
        image = info + rows + mask
        entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 6 + 16)
        return struct.pack("<HHH", 0, 1, 1) + entry + image

    def png(self):
        raw = b"".join(b"\x00" + b"".join(bytes(p) for p in row) for row in self.px)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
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




# The main window's commands.
RED = (200, 50, 50, 255)
GREEN = (40, 150, 60, 255)
GREY = (150, 155, 160, 255)
LIGHT = (200, 215, 235, 255)
# Names a Python function cannot carry.
FILE_NAMES = {"plus_x": "x+", "minus_x": "x-", "plus_y": "y+", "minus_y": "y-", "plus_z": "z+",
              "minus_z": "z-", "select_all": "select-all", "display_outline": "display-outline",
              "display_wire": "display-wire", "display_shade": "display-shade",
              "display_shadewire": "display-shadewire", "add": "200-add", "remove": "201-minus"}


def arrow(c, x0, y0, x1, y1, col, width=2, head=5):
    c.line(x0, y0, x1, y1, col, width)
    a = math.atan2(y1 - y0, x1 - x0)
    left = (x1 - head * math.cos(a - 0.5), y1 - head * math.sin(a - 0.5))
    right = (x1 - head * math.cos(a + 0.5), y1 - head * math.sin(a + 0.5))
    c.poly([(x1 + 0.5, y1 + 0.5), (left[0] + 0.5, left[1] + 0.5), (right[0] + 0.5, right[1] + 0.5)], col)


def sheet(c, x0, y0, x1, y1):
    c.box(x0, y0, x1, y1, PAPER)
    c.frame(x0, y0, x1, y1, INK)


def magnifier(c):
    c.disc(13, 13, 9, LIGHT)
    c.ring(13, 13, 9, INK)
    c.line(20, 20, 28, 28, INK, 3)


def tray(c):
    c.line(4, 20, 4, 27, INK, 2)
    c.line(4, 27, 27, 27, INK, 2)
    c.line(27, 20, 27, 27, INK, 2)


def dashed_frame(c, x0, y0, x1, y1, col):
    for x in range(x0, x1 + 1):
        if (x // 2) % 2 == 0:
            c.dot(x, y0, col)
            c.dot(x, y1, col)
    for y in range(y0, y1 + 1):
        if (y // 2) % 2 == 0:
            c.dot(x0, y, col)
            c.dot(x1, y, col)


def surface(c, fill):
    c.poly([(4, 10), (20, 6), (28, 20), (12, 26)], fill)


def wire(c):
    for t in (0.0, 1 / 3, 2 / 3, 1.0):
        c.line(4 + 16 * t, 10 - 4 * t, 12 + 16 * t, 26 - 6 * t, INK)
        c.line(4 + 8 * t, 10 + 16 * t, 20 + 8 * t, 6 + 14 * t, INK)


def turn(c, sign):
    c.ring(16, 17, 10, ACCENT, 2, 200, -20) if sign > 0 else c.ring(16, 17, 10, ACCENT, 2, -20, 200)
    end = (16 + 10 * math.cos(math.radians(-20)), 17 + 10 * math.sin(math.radians(20)))
    if sign < 0:
        end = (16 + 10 * math.cos(math.radians(200)), 17 - 10 * math.sin(math.radians(200)))
    c.poly([(end[0] - 5, end[1] - 1), (end[0] + 5, end[1] - 1), (end[0], end[1] + 5)], ACCENT)
    c.line(12, 15, 20, 15, INK, 2)
    if sign > 0:
        c.line(16, 11, 16, 19, INK, 2)


def axis_arrow(c, col, dx, dy, negative):
    c.disc(16, 16, 3, GREY)
    x1, y1 = 16 + 12 * dx, 16 + 12 * dy
    if negative:
        arrow(c, x1, y1, 16 - 12 * dx, 16 - 12 * dy, col, 3, 7)
    else:
        arrow(c, 16 - 12 * dx, 16 - 12 * dy, x1, y1, col, 3, 7)


def draw_save(c):
    c.box(4, 4, 27, 27, ACCENT)
    c.box(9, 4, 22, 12, PAPER)
    c.box(18, 6, 20, 10, INK)
    c.box(8, 17, 23, 27, PAPER)
    c.frame(4, 4, 27, 27, INK)


def draw_Browse(c):
    c.poly([(3, 8), (12, 8), (14, 11), (28, 11), (28, 26), (3, 26)], WARM)
    c.poly([(3, 26), (7, 15), (31, 15), (28, 26)], (240, 180, 80, 255))


def draw_Import(c):
    tray(c)
    arrow(c, 16, 3, 16, 22, ACCENT, 3, 7)


def draw_Export(c):
    tray(c)
    arrow(c, 16, 22, 16, 3, GREEN, 3, 7)


def draw_Exit(c):
    c.box(6, 4, 18, 27, WARM)
    c.frame(6, 4, 18, 27, INK)
    arrow(c, 12, 16, 29, 16, INK, 3, 6)


def draw_camera(c):
    c.box(3, 10, 28, 26, INK)
    c.box(10, 6, 19, 10, INK)
    c.disc(15.5, 18, 6, LIGHT)
    c.disc(15.5, 18, 3, ACCENT)


def draw_video(c):
    # A film camera: body, two reels and the lens cone.
    c.box(3, 14, 21, 27, INK)
    c.disc(7.5, 9, 4.5, INK)
    c.disc(16.5, 9, 4.5, INK)
    c.disc(7.5, 9, 2, LIGHT)
    c.disc(16.5, 9, 2, LIGHT)
    c.poly([(21, 18), (29, 14), (29, 27), (21, 23)], INK)
    c.box(6, 17, 12, 20, ACCENT)


def draw_undo(c):
    c.ring(17, 18, 9, ACCENT, 3, 90, -90)
    arrow(c, 17, 9, 7, 9, ACCENT, 3, 6)


def draw_redo(c):
    c.ring(15, 18, 9, ACCENT, 3, 90, 270)
    arrow(c, 15, 9, 25, 9, ACCENT, 3, 6)


def draw_copy(c):
    sheet(c, 4, 4, 19, 22)
    sheet(c, 12, 10, 27, 28)


def draw_linked_item(c):
    # Two links of a chain.
    c.ring(12, 19, 7, INK, 3)
    c.ring(20, 13, 7, ACCENT, 3)


def draw_Delete(c):
    c.line(7, 7, 25, 25, RED, 4)
    c.line(25, 7, 7, 25, RED, 4)


def draw_translate(c):
    for x1, y1 in ((16, 3), (16, 29), (3, 16), (29, 16)):
        arrow(c, 16, 16, x1, y1, ACCENT, 2, 5)


def draw_rotate(c):
    c.ring(16, 16, 11, ACCENT, 3, 120, -200)
    arrow(c, 9, 8, 6, 12, ACCENT, 3, 6)


def draw_scale(c):
    c.frame(3, 3, 28, 28, INK)
    c.box(4, 17, 14, 27, ACCENT)
    arrow(c, 15, 16, 26, 5, WARM, 2, 6)


def draw_mirror(c):
    c.line(16, 3, 16, 28, INK, 2)
    c.poly([(13, 8), (13, 24), (3, 24)], ACCENT)
    c.poly([(19, 8), (19, 24), (29, 24)], LIGHT)


def draw_home(c):
    c.poly([(16, 3), (29, 15), (3, 15)], WARM)
    c.box(7, 15, 25, 27, PAPER)
    c.frame(7, 15, 25, 27, INK)
    c.box(14, 20, 18, 27, INK)


def draw_zoom_in(c):
    magnifier(c)
    c.line(9, 13, 17, 13, INK, 2)
    c.line(13, 9, 13, 17, INK, 2)


def draw_zoom_out(c):
    magnifier(c)
    c.line(9, 13, 17, 13, INK, 2)


def draw_zoom_extent(c):
    for x, y, dx, dy in ((3, 3, 1, 1), (28, 3, -1, 1), (3, 28, 1, -1), (28, 28, -1, -1)):
        c.line(x, y, x + 7 * dx, y, ACCENT, 2)
        c.line(x, y, x, y + 7 * dy, ACCENT, 2)
    c.box(11, 11, 20, 20, INK)


def draw_zoom_selection(c):
    magnifier(c)
    c.box(10, 10, 16, 16, WARM)


def draw_zoom_area(c):
    dashed_frame(c, 3, 5, 28, 24, INK)
    arrow(c, 8, 10, 22, 20, ACCENT, 2, 6)


def draw_reset_view(c):
    c.poly([(16, 4), (27, 10), (16, 16), (5, 10)], LIGHT)
    c.poly([(5, 10), (16, 16), (16, 28), (5, 22)], ACCENT)
    c.poly([(27, 10), (16, 16), (16, 28), (27, 22)], INK)


def draw_monitor(c):
    c.box(3, 5, 28, 22, INK)
    c.box(5, 7, 26, 20, LIGHT)
    c.box(13, 22, 18, 25, INK)
    c.box(9, 26, 22, 27, INK)


def draw_plus_90(c):
    turn(c, 1)


def draw_minus_90(c):
    turn(c, -1)


def draw_select_all(c):
    dashed_frame(c, 2, 2, 29, 29, INK)
    for x, y in ((6, 6), (18, 6), (6, 18), (18, 18)):
        c.box(x, y, x + 7, y + 7, ACCENT)


def draw_angle(c):
    c.line(4, 27, 28, 27, INK, 2)
    c.line(4, 27, 24, 7, INK, 2)
    c.ring(4, 27, 14, WARM, 2, 0, 45)


def draw_compare(c):
    c.box(4, 4, 12, 10, ACCENT)
    c.line(8, 10, 8, 26, INK)
    for y in (16, 25):
        c.line(8, y, 16, y, INK)
        c.box(16, y - 3, 26, y + 3, LIGHT)
        c.frame(16, y - 3, 26, y + 3, INK)


def draw_display_outline(c):
    c.poly([(4, 10), (20, 6), (28, 20), (12, 26)], LIGHT)
    for a, b in (((4, 10), (20, 6)), ((20, 6), (28, 20)), ((28, 20), (12, 26)), ((12, 26), (4, 10))):
        c.line(a[0], a[1], b[0], b[1], INK, 2)


def draw_contour(c):
    bands = (ACCENT, (40, 170, 170, 255), GREEN, (220, 200, 40, 255), WARM, RED)
    for x in range(SIZE):
        for y in range(SIZE):
            if 3 <= x <= 28 and 3 <= y <= 28:
                c.dot(x, y, bands[min(5, int((x + y - 6) / 51 * 6))])


def draw_vertex(c):
    c.disc(16, 16, 6, WARM)
    c.ring(16, 16, 6, INK, 1)


def draw_vector(c):
    for x, y in ((5, 26), (12, 20), (5, 14)):
        arrow(c, x, y, x + 14, y - 10, ACCENT, 2, 5)


def draw_linepoints(c):
    c.line(4, 26, 28, 6, INK, 2)
    for t in (0.0, 0.33, 0.66, 1.0):
        c.disc(4 + 24 * t, 26 - 20 * t, 2.5, WARM)


def draw_line(c):
    c.line(4, 26, 28, 6, INK, 2)


def draw_holes_show(c):
    surface(c, ACCENT)
    c.disc(16, 16, 5, (0, 0, 0, 0))
    c.ring(16, 16, 5, WARM, 2)


def draw_holes_hide(c):
    surface(c, ACCENT)


def draw_geometry(c):
    c.poly([(16, 4), (27, 10), (16, 16), (5, 10)], LIGHT)
    c.poly([(5, 10), (16, 16), (16, 28), (5, 22)], GREY)
    c.poly([(27, 10), (16, 16), (16, 28), (27, 22)], INK)


def draw_scalar(c):
    for y in range(4, 28):
        t = (y - 4) / 23
        c.line(10, y, 21, y, (int(215 * (1 - t) + 30 * t), int(60 + 60 * t), int(40 + 160 * t), 255))
    c.frame(10, 4, 21, 27, INK)


def draw_change(c):
    arrow(c, 5, 10, 26, 10, ACCENT, 2, 5)
    arrow(c, 26, 21, 5, 21, WARM, 2, 5)


def draw_mask(c):
    c.poly([(3, 5), (28, 5), (19, 16), (19, 27), (12, 23), (12, 16)], ACCENT)


def draw_unify(c):
    c.ring(11, 16, 7, ACCENT, 3)
    c.ring(21, 16, 7, WARM, 3)


def draw_transparent(c):
    for x in range(4, 28):
        for y in range(4, 28):
            c.dot(x, y, GREY if ((x // 4) + (y // 4)) % 2 else PAPER)
    c.box(10, 10, 28, 28, (30, 120, 200, 130))


def draw_analyzewindow(c):
    c.box(2, 4, 29, 27, PAPER)
    c.box(2, 4, 29, 8, HEADER)
    c.frame(2, 4, 29, 27, INK)
    for x, h in ((7, 8), (13, 13), (19, 6), (25, 11)):
        c.box(x - 2, 25 - h, x + 1, 25, ACCENT)


def draw_Info(c):
    c.disc(16, 16, 13, ACCENT)
    c.box(14, 13, 17, 24, PAPER)
    c.disc(15.5, 8.5, 2, PAPER)


def draw_New(c):
    c.poly([(6, 3), (20, 3), (26, 9), (26, 28), (6, 28)], PAPER)
    c.line(6, 3, 20, 3, INK)
    c.line(20, 3, 26, 9, INK)
    c.line(26, 9, 26, 28, INK)
    c.line(26, 28, 6, 28, INK)
    c.line(6, 28, 6, 3, INK)
    c.line(11, 17, 21, 17, GREEN, 3)
    c.line(16, 12, 16, 22, GREEN, 3)


def draw_analyze(c):
    axes(c)
    c.line(8, 22, 14, 14, ACCENT, 2)
    c.line(14, 14, 19, 18, ACCENT, 2)
    c.disc(22, 11, 5, LIGHT)
    c.ring(22, 11, 5, INK, 2)
    c.line(26, 15, 30, 19, INK, 2)


def draw_add(c):
    c.disc(15.5, 15.5, 13, GREEN)
    c.line(9, 16, 22, 16, PAPER, 4)
    c.line(16, 9, 16, 22, PAPER, 4)


def draw_remove(c):
    c.disc(15.5, 15.5, 13, RED)
    c.line(9, 16, 22, 16, PAPER, 4)


# The transport buttons of an animation.
def play_triangle(c, x0, col):
    c.poly([(x0, 7), (x0 + 13, 16), (x0, 25)], col)


def draw_media_play(c):
    play_triangle(c, 10, GREEN)


def ico_start(c):
    # The run toolbar's start: a play triangle on a light disc.
    c.disc(15.5, 15.5, 14, PAPER)
    play_triangle(c, 10, GREEN)


def ico_stop(c):
    # The run toolbar's stop: a red square on a light disc.
    c.disc(15.5, 15.5, 14, PAPER)
    c.box(9, 9, 22, 22, RED)


def draw_upload(c):
    # A sheet with an arrow going up out of it.
    sheet(c, 6, 14, 25, 29)
    arrow(c, 15.5, 26, 15.5, 3, ACCENT, 3, 7)


def draw_running(c):
    # A run in progress: a warm disc with two turning arrows.
    c.disc(15.5, 15.5, 14, WARM)
    c.line(9, 12, 22, 12, PAPER, 2)
    c.poly([(20, 8), (25, 12), (20, 16)], PAPER)
    c.line(9, 20, 22, 20, PAPER, 2)
    c.poly([(11, 16), (6, 20), (11, 24)], PAPER)


def draw_media_pause(c):
    c.box(9, 7, 13, 24, INK)
    c.box(18, 7, 22, 24, INK)


def draw_media_forward(c):
    play_triangle(c, 6, INK)
    play_triangle(c, 16, INK)


def draw_media_previous(c):
    c.poly([(25, 7), (12, 16), (25, 25)], INK)
    c.box(7, 7, 10, 24, INK)


def draw_record(c):
    c.disc(15.5, 15.5, 10, RED)


def draw_multiblock(c):
    # Three blocks of a grid side by side, each with its mesh lines.
    for x0, y0, x1, y1, fill in ((3, 12, 14, 28, LIGHT), (14, 6, 28, 20, HEADER), (14, 20, 28, 28, LIGHT)):
        c.box(x0, y0, x1, y1, fill)
        c.frame(x0, y0, x1, y1, INK)
        mx, my = (x0 + x1) // 2, (y0 + y1) // 2
        c.line(mx, y0, mx, y1, ACCENT)
        c.line(x0, my, x1, my, ACCENT)


def ico_plus_x(c):
    axis_arrow(c, RED, 1, 0, False)


def ico_minus_x(c):
    axis_arrow(c, RED, 1, 0, True)


def ico_plus_y(c):
    axis_arrow(c, GREEN, 0, -1, False)


def ico_minus_y(c):
    axis_arrow(c, GREEN, 0, -1, True)


def ico_plus_z(c):
    axis_arrow(c, ACCENT, -0.7, 0.7, False)


def ico_minus_z(c):
    axis_arrow(c, ACCENT, -0.7, 0.7, True)


def ico_expand(c):
    c.box(12, 12, 19, 19, WARM)
    for x1, y1 in ((3, 3), (28, 3), (3, 28), (28, 28)):
        arrow(c, 16 + (x1 - 16) * 0.45, 16 + (y1 - 16) * 0.45, x1, y1, INK, 2, 4)


def ico_display_wire(c):
    wire(c)


def ico_display_shade(c):
    surface(c, ACCENT)


def ico_display_shadewire(c):
    surface(c, ACCENT)
    wire(c)


# The toolbars' own buttons.
SEGMENTS = {1: "bc", 2: "abged", 3: "abgcd", 4: "fgbc"}


def digit(c, d, x, y, col):
    # A seven-segment digit 6 wide and 10 high, top left at (x, y).
    ends = {"a": ((x, y), (x + 6, y)), "b": ((x + 6, y), (x + 6, y + 5)), "c": ((x + 6, y + 5), (x + 6, y + 10)),
            "d": ((x, y + 10), (x + 6, y + 10)), "e": ((x, y + 5), (x, y + 10)), "f": ((x, y), (x, y + 5)),
            "g": ((x, y + 5), (x + 6, y + 5))}
    for s in SEGMENTS[d]:
        (x0, y0), (x1, y1) = ends[s]
        c.line(x0, y0, x1, y1, col, 2)


def numbered_camera(c, n):
    c.box(1, 12, 21, 26, INK)
    c.box(6, 9, 13, 12, INK)
    c.disc(11, 19, 5, LIGHT)
    c.disc(11, 19, 2.5, ACCENT)
    digit(c, n, 23, 14, WARM)


def ico_camera1(c):
    numbered_camera(c, 1)


def ico_camera2(c):
    numbered_camera(c, 2)


def ico_camera3(c):
    numbered_camera(c, 3)


def ico_camera4(c):
    numbered_camera(c, 4)


def draw_lightning(c):
    c.poly([(19, 2), (7, 18), (15, 18), (11, 30), (25, 12), (17, 12), (22, 2)], (240, 190, 30, 255))
    c.line(19, 2, 7, 18, INK)


def draw_color(c):
    for (cx, cy), col in (((11, 11), RED), ((21, 11), GREEN), ((16, 20), ACCENT)):
        c.disc(cx, cy, 7, col)
    c.ring(16, 16, 14, INK, 1)


def draw_threshold(c):
    draw_scalar(c)
    c.line(4, 11, 27, 11, INK, 2)
    c.line(4, 21, 27, 21, INK, 2)


def draw_pin(c):
    c.disc(16, 9, 6, RED)
    c.box(14, 14, 18, 17, RED)
    c.line(16, 17, 16, 29, INK, 2)


# The item categories of the PLOT3D module, the Create menu, the Modify
# command, the busy indicator and the view's cursors.
BLACK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)


def badge_new(c):
    # The small plus in the corner that marks a "create" command.
    c.disc(24.5, 24.5, 7, PAPER)
    c.disc(24.5, 24.5, 6, GREEN)
    c.line(21, 24.5, 28, 24.5, PAPER, 2)
    c.line(24.5, 21, 24.5, 28, PAPER, 2)


def scalar_patch(c):
    # A skewed patch coloured in bands, as a surface shaded by a variable.
    bands = (ACCENT, (40, 170, 170, 255), GREEN, (220, 200, 40, 255), WARM)
    quad = [(3, 11), (19, 4), (29, 19), (12, 28)]
    mask = Canvas()
    mask.poly(quad, INK)
    for y in range(SIZE):
        for x in range(SIZE):
            if mask.px[y][x][3]:
                c.dot(x, y, bands[min(4, max(0, int((x - 3) / 27 * 5)))])
    for i in range(4):
        (x0, y0), (x1, y1) = quad[i], quad[(i + 1) % 4]
        c.line(x0, y0, x1, y1, INK)


def ico_surface(c):
    scalar_patch(c)


def draw_surface(c):
    scalar_patch(c)


def draw_log(c):
    # A solver's log: a sheet of text lines.
    c.box(6, 3, 25, 28, PAPER)
    c.frame(6, 3, 25, 28, INK)
    for y, end in ((8, 21), (12, 19), (16, 22), (20, 17), (24, 20)):
        c.line(9, y, end, y, ACCENT)


def draw_Filter(c):
    # A funnel.
    c.poly([(4, 5), (27, 5), (18, 16), (18, 27), (13, 24), (13, 16)], ACCENT)
    c.line(4, 5, 27, 5, INK, 2)


def draw_time(c):
    # A clock face.
    c.disc(16, 16, 12, PAPER)
    c.ring(16, 16, 12, INK, 2)
    c.line(16, 16, 16, 8, INK, 2)
    c.line(16, 16, 22, 19, ACCENT, 2)
    c.disc(16, 16, 1.5, INK)


def draw_surface_new(c):
    scalar_patch(c)
    badge_new(c)


def box_outline(c, col=INK):
    # An oblique view of a box: front square, back square, joining edges.
    c.frame(4, 11, 20, 27, col)
    c.frame(11, 4, 27, 20, col)
    for (x0, y0), (x1, y1) in (((4, 11), (11, 4)), ((20, 11), (27, 4)), ((20, 27), (27, 20)), ((4, 27), (11, 20))):
        c.line(x0, y0, x1, y1, col)


def cutting_plane(c):
    box_outline(c, GREY)
    c.poly([(12, 4), (20, 4), (13, 27), (5, 27)], (30, 120, 200, 190))
    c.line(12, 4, 5, 27, INK)
    c.line(20, 4, 13, 27, INK)


def draw_coordinatesurface(c):
    cutting_plane(c)


def draw_coordinatesurface_new(c):
    cutting_plane(c)
    badge_new(c)


def iso_shells(c):
    # Nested closed shells, as the surfaces of equal value of a field.
    c.disc(15, 16, 12, (120, 180, 230, 255))
    c.disc(13, 15, 8, (240, 180, 80, 255))
    c.disc(12, 14, 4, WARM)
    c.ring(15, 16, 12, INK, 1)
    c.ring(13, 15, 8, INK, 1)


def draw_multiphase(c):
    iso_shells(c)


def draw_multiphase_new(c):
    iso_shells(c)
    badge_new(c)


def peak(c):
    # A profile with its maximum and minimum marked.
    points = [(3, 22), (8, 17), (12, 6), (16, 16), (20, 25), (24, 19), (29, 14)]
    for a, b in zip(points, points[1:]):
        c.line(a[0], a[1], b[0], b[1], INK, 2)
    c.disc(12, 6, 3, RED)
    c.disc(20, 25, 3, ACCENT)


def draw_extreme(c):
    peak(c)


def draw_extreme_new(c):
    peak(c)
    badge_new(c)


def stream_lines(c):
    for y0, col in ((8, ACCENT), (16, (40, 170, 170, 255)), (24, GREEN)):
        prev = None
        for x in range(3, 25):
            y = y0 + 3 * math.sin((x - 3) / 22 * 2 * math.pi)
            if prev:
                c.line(prev[0], prev[1], x, y, col, 2)
            prev = (x, y)
        arrow(c, 23, y0 - 1, 29, y0, col, 2, 5)


def draw_Streamlines(c):
    stream_lines(c)


def draw_Streamlines_new(c):
    stream_lines(c)
    badge_new(c)


def ico_Face(c):
    box_outline(c, INK)
    c.box(5, 12, 19, 26, WARM)
    c.frame(4, 11, 20, 27, INK)


def ico_zone(c):
    # One block of a structured grid: a box with its mesh lines.
    c.poly([(4, 11), (11, 4), (27, 4), (20, 11)], LIGHT)
    c.poly([(20, 11), (27, 4), (27, 20), (20, 27)], HEADER)
    c.box(4, 11, 20, 27, PAPER)
    for t in (1 / 3, 2 / 3):
        x = 4 + 16 * t
        y = 11 + 16 * t
        c.line(x, 11, x, 27, ACCENT)
        c.line(4, y, 20, y, ACCENT)
        c.line(x, 11, x + 7, 4, ACCENT)
        c.line(20, y, 27, y - 7, ACCENT)
    box_outline(c, INK)


def ico_boundary(c):
    # A block whose outer faces carry the boundary colour.
    c.poly([(4, 11), (11, 4), (27, 4), (20, 11)], (240, 180, 80, 255))
    c.poly([(20, 11), (27, 4), (27, 20), (20, 27)], WARM)
    c.box(4, 11, 20, 27, (240, 200, 120, 255))
    box_outline(c, INK)
    c.frame(5, 12, 19, 26, WARM)


def draw_edit(c):
    # A pencil over a line of writing.
    c.line(4, 28, 20, 28, GREY, 2)
    c.poly([(8, 20), (22, 6), (27, 11), (13, 25)], (240, 190, 30, 255))
    c.poly([(22, 6), (25, 3), (30, 8), (27, 11)], RED)
    c.poly([(8, 20), (13, 25), (5, 28)], (235, 205, 160, 255))
    c.line(8, 20, 22, 6, INK)
    c.line(13, 25, 27, 11, INK)
    c.dot(5, 27, INK)
    c.dot(6, 27, INK)


def ico_sandglass(c):
    c.box(7, 3, 24, 5, INK)
    c.box(7, 26, 24, 28, INK)
    c.poly([(9, 6), (22, 6), (17, 16), (22, 25), (9, 25), (14, 16)], PAPER)
    c.poly([(11, 8), (20, 8), (16, 14)], (240, 190, 30, 255))
    c.poly([(15.5, 18), (21, 25), (10, 25)], (240, 190, 30, 255))
    for (x0, y0), (x1, y1) in (((9, 6), (14, 16)), ((14, 16), (9, 25)), ((22, 6), (17, 16)), ((17, 16), (22, 25))):
        c.line(x0, y0, x1, y1, INK)


def pointer(c):
    # The arrow pointer with its tip on pixel (0, 0), white-edged for dark
    # backgrounds.
    shape = [(0, 0), (0, 17), (4, 13), (7, 20), (10, 19), (7, 12), (12, 12)]
    c.poly([(x + 0.5, y + 0.5) for x, y in shape], BLACK)
    for a, b in zip(shape, shape[1:] + shape[:1]):
        c.line(a[0], a[1], b[0], b[1], WHITE)
    c.dot(0, 0, BLACK)


def draw_arrow(c):
    pointer(c)


def draw_inbox(c):
    pointer(c)
    dashed_frame(c, 14, 14, 30, 30, INK)
    c.disc(22, 22, 2.5, WARM)


def draw_onbox(c):
    pointer(c)
    dashed_frame(c, 14, 14, 30, 30, INK)
    c.disc(14, 22, 2.5, WARM)


def draw_rotatecursor(c):
    pointer(c)
    c.ring(22, 22, 7, ACCENT, 2, 100, 380)
    arrow(c, 20, 15, 16, 16, ACCENT, 2, 4)


def draw_rotatescreencursor(c):
    pointer(c)
    c.ring(22, 22, 7, WARM, 2, 100, 380)
    arrow(c, 20, 15, 16, 16, WARM, 2, 4)
    c.disc(22, 22, 2, INK)


def draw_pointsearch(c):
    # The hot spot is the lens' centre (8, 7).
    c.disc(8, 7, 6, (200, 215, 235, 160))
    c.ring(8, 7, 6, INK, 2)
    c.line(12, 12, 20, 20, INK, 3)
    c.line(6, 7, 10, 7, WARM)
    c.line(8, 5, 8, 9, WARM)


def draw_pointhover(c):
    # The hot spot is the target's centre (9, 9).
    c.ring(9, 9, 8, INK, 2)
    c.line(9, 0, 9, 4, INK)
    c.line(9, 14, 9, 18, INK)
    c.line(0, 9, 4, 9, INK)
    c.line(14, 9, 18, 9, INK)
    c.disc(9, 9, 2, RED)


def draw_pick(c):
    # The pointer aimed at a point on a surface: what a pick in the view takes.
    c.poly([(10, 26), (20, 18), (31, 22), (21, 30)], LIGHT)
    for (x0, y0), (x1, y1) in (((10, 26), (20, 18)), ((20, 18), (31, 22)), ((31, 22), (21, 30)),
                               ((21, 30), (10, 26))):
        c.line(x0, y0, x1, y1, INK)
    c.disc(20, 24, 2.5, WARM)
    pointer(c)


def draw_multiple(c):
    pointer(c)
    for x, y, col in ((16, 14, LIGHT), (19, 18, HEADER), (22, 22, ACCENT)):
        c.box(x, y, x + 8, y + 7, col)
        c.frame(x, y, x + 8, y + 7, INK)


# The preferences dialog's pages.
def draw_preferences(c):
    # A gear: a toothed disc with a hole.
    for k in range(8):
        a = k * math.pi / 4
        c.line(16 + 9 * math.cos(a), 16 + 9 * math.sin(a), 16 + 13 * math.cos(a), 16 + 13 * math.sin(a), INK, 4)
    c.disc(16, 16, 10, INK)
    c.disc(16, 16, 4, CLEAR)


def draw_display(c):
    # A monitor on its stand.
    c.box(3, 5, 28, 21, INK)
    c.box(5, 7, 26, 19, HEADER)
    c.line(6, 17, 25, 9, ACCENT, 2)
    c.box(14, 22, 17, 25, INK)
    c.box(9, 26, 22, 27, INK)


def draw_shortcut(c):
    # Two keys of a keyboard.
    for x0 in (3, 17):
        c.box(x0, 9, x0 + 11, 22, PAPER)
        c.frame(x0, 9, x0 + 11, 22, INK)
        c.box(x0 + 2, 11, x0 + 9, 17, LIGHT)
    c.line(7, 13, 10, 13, INK, 2)
    c.line(21, 12, 21, 16, INK, 2)
    c.line(21, 16, 25, 16, INK, 2)


def draw_memory(c):
    # A memory module with its chips and contacts.
    c.box(2, 9, 29, 22, GREEN)
    c.frame(2, 9, 29, 22, INK)
    for x in (5, 12, 19):
        c.box(x, 11, x + 5, 17, INK)
    for x in range(4, 29, 3):
        c.box(x, 20, x + 1, 22, WARM)


def draw_computer(c):
    # A server tower beside a screen.
    c.box(2, 6, 19, 19, INK)
    c.box(4, 8, 17, 17, LIGHT)
    c.box(8, 20, 13, 23, INK)
    c.box(5, 24, 16, 25, INK)
    c.box(21, 4, 29, 27, GREY)
    c.frame(21, 4, 29, 27, INK)
    for y in (8, 12, 16):
        c.line(23, y, 27, y, INK)
    c.disc(25, 23, 1.5, GREEN)


def draw_warning(c):
    # A warning sign: a filled triangle with an exclamation mark.
    c.poly([(16, 2), (30, 29), (2, 29)], WARM)
    c.box(15, 10, 17, 21, WHITE)
    c.box(15, 24, 17, 26, WHITE)


def draw_fx(c):
    # A formula: an italic f beside a small x.
    c.line(14, 6, 10, 27, INK, 3)
    c.line(14, 6, 19, 5, INK, 2)
    c.line(7, 14, 16, 14, INK, 2)
    c.line(19, 17, 27, 27, ACCENT, 2)
    c.line(27, 17, 19, 27, ACCENT, 2)


# The remote browser's navigation buttons: a folder with a sign on it.
def small_folder(c):
    c.poly([(2, 9), (10, 9), (12, 12), (27, 12), (27, 28), (2, 28)], WARM)
    c.poly([(2, 28), (5, 16), (30, 16), (27, 28)], (240, 180, 80, 255))


def draw_folder_back(c):
    small_folder(c)
    arrow(c, 25, 21, 8, 21, INK, 3, 6)


def draw_folder_forward(c):
    small_folder(c)
    arrow(c, 7, 21, 24, 21, INK, 3, 6)


def draw_folder_up(c):
    small_folder(c)
    arrow(c, 16, 27, 16, 13, INK, 3, 6)


def draw_folder_new(c):
    small_folder(c)
    c.box(22, 2, 24, 12, GREEN)
    c.box(18, 6, 28, 8, GREEN)


def ico_logo(c):
    # The program's mark: a V of two swept blades over a blue disc.
    c.disc(16, 16, 15, ACCENT)
    c.poly([(6, 7), (11, 7), (16, 21), (21, 7), (26, 7), (18, 27), (14, 27)], PAPER)
    c.ring(16, 16, 15, INK, 1)


def draw_quelta(c):
    # The maker's mark: a Q of a ring and a tail, with a warm stroke below.
    c.ring(16, 13, 10, INK, 3)
    c.line(18, 17, 26, 25, INK, 3)
    c.box(4, 28, 27, 29, WARM)


def draw_interpolation(c):
    # Two saved moments with the blended ones between them.
    c.line(5, 26, 27, 6, INK, 2)
    c.disc(5, 26, 4, ACCENT)
    c.disc(27, 6, 4, ACCENT)
    for x, y in ((12, 20), (16, 16), (20, 12)):
        c.disc(x, y, 2, WARM)


def draw_swapwindow(c):
    # A small chart and a small table with arrows turning between them.
    c.line(3, 4, 3, 13, INK, 2)
    c.line(3, 13, 13, 13, INK, 2)
    c.line(5, 11, 12, 5, ACCENT, 2)
    sheet(c, 18, 18, 28, 28)
    c.line(18, 23, 28, 23, INK)
    c.line(23, 18, 23, 28, INK)
    arrow(c, 17, 6, 26, 14, WARM, 2, 4)
    arrow(c, 14, 26, 5, 18, WARM, 2, 4)


def draw_exportanalyze(c):
    # A table sheet with an arrow leaving it to the right.
    sheet(c, 3, 4, 19, 28)
    for y in (10, 16, 22):
        c.line(3, y, 19, y, INK)
    c.line(11, 4, 11, 28, INK)
    arrow(c, 14, 16, 29, 16, GREEN, 3, 6)


def draw_whatsnew(c):
    # A note sheet with a star in its corner.
    sheet(c, 5, 5, 22, 28)
    for y in (11, 15, 19, 23):
        c.line(8, y, 19, y, INK)
    c.poly([(25, 2), (27, 7), (31, 8), (28, 11), (29, 15), (25, 13), (21, 15), (22, 11), (19, 8), (23, 7)], WARM)


# The Kelvo module: its item categories, the shapes of its phantoms, its
# create commands and its tools.
def body_blob(c, fill=(150, 160, 175, 255)):
    # A streamlined body seen from the side.
    c.poly([(3, 17), (7, 12), (15, 10), (26, 12), (30, 16), (26, 20), (15, 22), (7, 20)], fill)
    for a, b in (((3, 17), (7, 12)), ((7, 12), (15, 10)), ((15, 10), (26, 12)), ((26, 12), (30, 16)),
                 ((30, 16), (26, 20)), ((26, 20), (15, 22)), ((15, 22), (7, 20)), ((7, 20), (3, 17))):
        c.line(a[0], a[1], b[0], b[1], INK)


def ico_body(c):
    body_blob(c)


def draw_body_new(c):
    body_blob(c)
    badge_new(c)


def formation_pair(c):
    # Two bodies flying together, joined by a dashed frame.
    dashed_frame(c, 2, 3, 29, 29, GREY)
    for dy in (0, 12):
        c.poly([(5, 9 + dy), (9, 6 + dy), (22, 6 + dy), (26, 9 + dy), (22, 12 + dy), (9, 12 + dy)],
               (150, 160, 175, 255))
        c.line(5, 9 + dy, 26, 9 + dy, INK)


def ico_formation(c):
    formation_pair(c)


def draw_formation_new(c):
    formation_pair(c)
    badge_new(c)


def envelope_box(c):
    # A zone wrapped in a dashed hull.
    c.box(10, 10, 21, 21, LIGHT)
    c.frame(10, 10, 21, 21, ACCENT)
    dashed_frame(c, 4, 4, 27, 27, INK)


def ico_envelope(c):
    envelope_box(c)


def draw_envelope_new(c):
    envelope_box(c)
    badge_new(c)


def integrator_sum(c):
    # A surface with the sign of an integral over it.
    c.poly([(3, 24), (14, 18), (28, 22), (17, 29)], LIGHT)
    c.line(3, 24, 14, 18, INK)
    c.line(14, 18, 28, 22, INK)
    c.ring(17, 6, 4, INK, 2, 0, 180)
    c.line(13, 6, 13, 15, INK, 2)
    c.ring(9, 15, 4, INK, 2, 180, 360)


def draw_integrator(c):
    integrator_sum(c)


def draw_integrator_new(c):
    integrator_sum(c)
    badge_new(c)


def vertex_cross(c):
    c.line(4, 16, 28, 16, GREY)
    c.line(16, 4, 16, 28, GREY)
    c.disc(16, 16, 5, WARM)
    c.ring(16, 16, 5, INK, 1)


def draw_vertex_new(c):
    vertex_cross(c)
    badge_new(c)


def forcing_overlap(c):
    # Two overlapping surfaces with the force between them.
    c.poly([(2, 8), (18, 4), (20, 16), (4, 20)], (120, 180, 230, 230))
    c.poly([(12, 14), (28, 10), (30, 24), (14, 28)], (240, 180, 80, 230))
    arrow(c, 10, 12, 21, 20, INK, 2, 4)


def draw_force(c):
    forcing_overlap(c)


def draw_forcing_new(c):
    forcing_overlap(c)
    badge_new(c)


def draw_overlap(c):
    # Two polygons whose overlap is shaded.
    c.poly([(3, 5), (20, 5), (20, 22), (3, 22)], LIGHT)
    c.poly([(12, 11), (28, 11), (28, 28), (12, 28)], (240, 200, 120, 255))
    c.box(12, 11, 20, 22, WARM)
    c.frame(3, 5, 20, 22, INK)
    c.frame(12, 11, 28, 28, INK)


def phantom_ghost(c, col=(200, 210, 230, 255)):
    # A phantom body: a shape drawn as a dashed outline over a pale fill.
    c.disc(16, 14, 10, col)
    c.box(6, 14, 26, 27, col)
    for x in (6, 13, 20):
        c.poly([(x, 27), (x + 3.5, 23), (x + 7, 27)], CLEAR)
    c.disc(12, 13, 2, INK)
    c.disc(20, 13, 2, INK)


def draw_phantom(c):
    phantom_ghost(c)


def draw_phantom_new(c):
    phantom_ghost(c)
    badge_new(c)


def draw_region(c):
    dashed_frame(c, 4, 6, 27, 25, INK)
    c.box(6, 8, 25, 23, (200, 210, 230, 255))


def draw_ellipse(c):
    for y in range(SIZE):
        for x in range(SIZE):
            if ((x - 16) / 13) ** 2 + ((y - 16) / 8) ** 2 <= 1:
                c.dot(x, y, (200, 210, 230, 255))
    for i in range(360):
        a = math.radians(i)
        c.dot(16 + 13 * math.cos(a), 16 + 8 * math.sin(a), INK)


def draw_ellipsoid(c):
    c.disc(16, 16, 12, (200, 210, 230, 255))
    c.disc(13, 12, 4, PAPER)
    c.ring(16, 16, 12, INK, 1)
    for i in range(360):
        a = math.radians(i)
        c.dot(16 + 12 * math.cos(a), 16 + 4 * math.sin(a), GREY)


def draw_cylinder(c):
    c.box(7, 8, 25, 24, (200, 210, 230, 255))
    for cy in (8, 24):
        for i in range(360):
            a = math.radians(i)
            c.dot(16 + 9 * math.cos(a), cy + 3 * math.sin(a), INK)
    c.line(7, 8, 7, 24, INK)
    c.line(25, 8, 25, 24, INK)


def draw_fan(c):
    # A rotor disc with three blades.
    c.ring(16, 16, 13, GREY, 1)
    for k in range(3):
        a = math.radians(90 + 120 * k)
        b = math.radians(130 + 120 * k)
        c.poly([(16, 16), (16 + 12 * math.cos(a), 16 - 12 * math.sin(a)),
                (16 + 11 * math.cos(b), 16 - 11 * math.sin(b))], ACCENT)
    c.disc(16, 16, 3, INK)


def boundary_block(c):
    c.poly([(4, 11), (11, 4), (27, 4), (20, 11)], (240, 180, 80, 255))
    c.poly([(20, 11), (27, 4), (27, 20), (20, 27)], WARM)
    c.box(4, 11, 20, 27, (240, 200, 120, 255))
    box_outline(c, INK)


def draw_boundary_new(c):
    boundary_block(c)
    badge_new(c)


def draw_InputFile(c):
    # An input file: a sheet of option lines beginning with a dash.
    sheet(c, 6, 3, 25, 28)
    for y in (8, 12, 16, 20, 24):
        c.line(9, y, 10, y, WARM)
        c.line(12, y, 22, y, INK)


def draw_cmd(c):
    # A command prompt.
    c.box(3, 5, 28, 26, INK)
    c.box(3, 5, 28, 8, GREY)
    c.line(7, 13, 11, 16, PAPER, 2)
    c.line(11, 16, 7, 19, PAPER, 2)
    c.line(14, 20, 21, 20, PAPER, 2)


def jpeg_interp(c):
    # Cells the overset interpolation used: a grid with donor cells marked.
    c.box(0, 0, SIZE - 1, SIZE - 1, WHITE)
    for t in range(4, 29, 6):
        c.line(t, 4, t, 28, GREY)
        c.line(4, t, 28, t, GREY)
    for x, y in ((10, 10), (16, 16), (22, 10)):
        c.box(x + 1, y + 1, x + 5, y + 5, GREEN)


def to_jpeg(png_path):
    # The one JPEG the code names; FFmpeg (a build dependency) encodes it.
    jpeg_path = png_path[:-len(".png")] + ".jpeg"
    subprocess.run(["ffmpeg", "-y", "-loglevel", "error", "-i", png_path, "-q:v", "2", jpeg_path], check=True)
    os.remove(png_path)


def ico_sum(c):
    # A sigma: the numerical scheme's sums.
    c.line(8, 5, 24, 5, INK, 3)
    c.line(8, 5, 17, 16, INK, 3)
    c.line(17, 16, 8, 27, INK, 3)
    c.line(8, 27, 24, 27, INK, 3)
    c.line(24, 5, 24, 9, INK, 2)
    c.line(24, 27, 24, 23, INK, 2)


def draw_flask(c):
    # A conical flask with liquid: the chemistry page.
    c.poly([(13, 4), (19, 4), (19, 12), (27, 27), (5, 27), (13, 12)], PAPER)
    c.poly([(9, 19), (23, 19), (27, 27), (5, 27)], ACCENT)
    c.line(13, 4, 13, 12, INK)
    c.line(19, 4, 19, 12, INK)
    c.line(13, 12, 5, 27, INK)
    c.line(19, 12, 27, 27, INK)
    c.line(5, 27, 27, 27, INK)
    c.line(11, 4, 21, 4, INK, 2)
    c.disc(14, 23, 1.5, PAPER)
    c.disc(19, 21, 1, PAPER)


def draw_steps(c):
    # A staircase with a rising arrow: steps and iterations.
    c.poly([(4, 28), (4, 22), (11, 22), (11, 16), (18, 16), (18, 10), (25, 10), (25, 28)], HEADER)
    for x0, y, x1 in ((4, 22, 11), (11, 16, 18), (18, 10, 25)):
        c.line(x0, y, x1, y, INK, 2)
        c.line(x1, y, x1, y + 6, INK, 2)
    c.line(4, 28, 27, 28, INK, 2)
    c.line(6, 17, 22, 4, WARM, 2)
    c.line(22, 4, 16, 5, WARM, 2)
    c.line(22, 4, 21, 10, WARM, 2)


def draw_cut(c):
    # Scissors: the cut-off limits.
    c.ring(9, 23, 4, INK, 2)
    c.ring(23, 23, 4, INK, 2)
    c.line(11, 20, 22, 4, INK, 2)
    c.line(21, 20, 10, 4, INK, 2)
    c.disc(16, 12, 1.5, WARM)


def draw_cfl(c):
    # A CFL ramp: the number growing over the iterations.
    axes(c)
    c.line(6, 24, 14, 20, ACCENT, 2)
    c.line(14, 20, 20, 10, ACCENT, 2)
    c.line(20, 10, 28, 7, ACCENT, 2)
    for x, y in ((14, 20), (20, 10)):
        c.disc(x, y, 2, WARM)


def draw_up(c):
    # Move the selected rows up.
    c.poly([(16, 5), (27, 17), (20, 17), (20, 27), (12, 27), (12, 17), (5, 17)], ACCENT)


def draw_down(c):
    # Move the selected rows down.
    c.poly([(16, 27), (27, 15), (20, 15), (20, 5), (12, 5), (12, 15), (5, 15)], ACCENT)


def draw_globaladd(c):
    # A globe with a plus: add the global scope.
    c.disc(14, 16, 10, HEADER)
    c.ring(14, 16, 10, INK, 2)
    c.line(4, 16, 24, 16, INK)
    c.line(14, 6, 14, 26, INK)
    c.ring(14, 16, 5, INK, 1, 90, 270)
    c.ring(14, 16, 5, INK, 1, -90, 90)
    c.box(19, 22, 31, 26, WARM)
    c.box(23, 18, 27, 30, WARM)


def draw_global(c):
    # A globe: the global scope.
    c.disc(16, 16, 12, HEADER)
    c.ring(16, 16, 12, INK, 2)
    c.line(4, 16, 28, 16, INK)
    c.line(16, 4, 16, 28, INK)
    c.ring(16, 16, 6, INK, 1, 90, 270)
    c.ring(16, 16, 6, INK, 1, -90, 90)


def draw_limit(c):
    # Two bars bounding a range: limits.
    c.box(6, 5, 8, 27, INK)
    c.box(24, 5, 26, 27, INK)
    arrow(c, 16, 16, 9, 16, ACCENT)
    arrow(c, 16, 16, 23, 16, ACCENT)


def draw_Maintenance(c):
    # A spanner: maintenance settings.
    c.line(8, 24, 20, 12, INK, 3)
    c.ring(22, 10, 5, INK, 3, 60, 330)


def draw_collarzone(c):
    # A collar grid around a joint of two blocks.
    c.box(3, 12, 14, 26, HEADER)
    c.box(18, 12, 29, 26, HEADER)
    c.frame(3, 12, 14, 26, INK)
    c.frame(18, 12, 29, 26, INK)
    c.box(10, 6, 22, 20, (250, 220, 180, 255))
    c.frame(10, 6, 22, 20, WARM)
    c.line(16, 6, 16, 20, WARM)
    c.line(10, 13, 22, 13, WARM)


def draw_convertzone(c):
    # A block turned into another: convert a zone.
    c.box(3, 8, 13, 18, HEADER)
    c.frame(3, 8, 13, 18, INK)
    arrow(c, 12, 24, 22, 24, ACCENT)
    c.box(19, 8, 29, 18, (250, 220, 180, 255))
    c.frame(19, 8, 29, 18, WARM)


def draw_swap(c):
    # Two zones trading places: one arrow each way.
    c.box(4, 9, 20, 11, ACCENT)
    c.poly([(20, 4), (29, 10.5), (20, 17)], ACCENT)
    c.box(11, 21, 27, 23, WARM)
    c.poly([(11, 15), (2, 21.5), (11, 28)], WARM)


def ico_search(c):
    # A magnifying glass with a glint: search.
    magnifier(c)
    c.ring(13, 13, 5, PAPER, 2, 100, 170)


def ico_user(c):
    # A person: the items a formation holds.
    c.poly([(5, 29), (7, 22), (12, 19), (20, 19), (25, 22), (27, 29)], ACCENT)
    c.line(5, 29, 27, 29, INK)
    c.disc(16, 11, 6, LIGHT)
    c.ring(16, 11, 6, INK, 1)


def orbit(c, cx, cy, a, b, degrees, col):
    # An ellipse with semi-axes a and b, turned by the angle.
    t = math.radians(degrees)
    for i in range(720):
        u = 2 * math.pi * i / 720
        x, y = a * math.cos(u), b * math.sin(u)
        c.dot(cx + x * math.cos(t) - y * math.sin(t), cy + x * math.sin(t) + y * math.cos(t), col)


def draw_atom(c):
    # A nucleus in three electron orbits: the physical model.
    for degrees in (0, 60, 120):
        orbit(c, 15.5, 15.5, 13, 5, degrees, ACCENT)
    c.disc(15.5, 15.5, 3, WARM)
    for degrees in (0, 60, 120):
        t = math.radians(degrees)
        c.disc(15.5 + 13 * math.cos(t), 15.5 + 13 * math.sin(t), 1.5, INK)


# Pictures of their own size that live outside the icon folder, by their
# path from the repository's top.
PICTURES = []


def picture(path):
    def register(fn):
        PICTURES.append((path, fn))
        return fn
    return register


# A 5 x 9 pixel face for the pictures that show text: rows 0 to 6 stand on
# the baseline, rows 7 and 8 hang below it.
GLYPHS = {
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "a": [".....", ".....", ".###.", "....#", ".####", "#...#", ".####"],
    "c": [".....", ".....", ".####", "#....", "#....", "#....", ".####"],
    "e": [".....", ".....", ".###.", "#...#", "#####", "#....", ".####"],
    "i": [".....", "..#..", ".....", ".##..", "..#..", "..#..", ".###."],
    "p": [".....", ".....", "####.", "#...#", "#...#", "#...#", "####.", "#....", "#...."],
    "r": [".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."],
    "s": [".....", ".....", ".####", "#....", ".###.", "....#", "####."],
    "t": [".....", ".#...", "####.", ".#...", ".#...", ".#..#", "..##."],
    "v": [".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "x": [".....", ".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#"],
    "=": [".....", ".....", ".....", "#####", ".....", "#####", "....."],
    "-": [".....", ".....", ".....", ".....", "#####", ".....", "....."],
    ">": [".....", ".....", "#....", ".##..", "...##", ".##..", "#...."],
    "(": ["...#.", "..#..", ".#...", ".#...", ".#...", ".#...", "..#..", "...#."],
    ")": [".#...", "..#..", "...#.", "...#.", "...#.", "...#.", "..#..", ".#..."],
    "/": ["....#", "....#", "...#.", "..#..", "..#..", ".#...", "#....", "#...."],
    ",": [".....", ".....", ".....", ".....", ".....", ".....", "..#..", "..#..", ".#..."],
    " ": ["...", "...", "...", "...", "...", "...", "..."],
    # Greek and the operators: rho, psi, gamma, partial, sum.
    "r~": [".....", ".....", "..##.", ".#..#", ".#..#", "##..#", "#.##.", "#....", "#...."],
    "y~": [".....", "..#..", "#.#.#", "#.#.#", "#.#.#", ".###.", "..#..", "..#..", "..#.."],
    "g~": [".....", ".....", "##..#", "..#.#", "..#.#", "...#.", "...#.", "..#.#", "..##."],
    "d~": [".##..", "...#.", "....#", ".####", "#...#", "#...#", ".###."],
    "S~": ["#####", "#....", ".#...", "..#..", ".#...", "#....", "#####"],
}


def glyph_run(text):
    # "~" after a letter names a Greek letter or operator of the face.
    names = []
    i = 0
    while i < len(text):
        if i + 1 < len(text) and text[i + 1] == "~":
            names.append(text[i:i + 2])
            i += 2
        else:
            names.append(text[i])
            i += 1
    return names


def text_width(text, scale):
    return sum((len(GLYPHS[g][0]) + 1) * scale for g in glyph_run(text))


def write_text(c, x, baseline, text, scale, col):
    # Draws the text with its baseline at the given row; returns the x after it.
    for g in glyph_run(text):
        rows = GLYPHS[g]
        for r, row in enumerate(rows):
            for k, mark in enumerate(row):
                if mark == "#":
                    c.box(x + k * scale, baseline + (r - 7) * scale, x + (k + 1) * scale - 1,
                          baseline + (r - 6) * scale - 1, col)
        x += (len(rows[0]) + 1) * scale
    return x


# The decomposition kinetics of the Fenro materials: each solid component i
# decomposes from its virgin density rv towards its char density rc at the
# Arrhenius rate of A, T and the order psi once the temperature passes
# T.react; the solid density sums the components by their fractions gamma.
EQUATION_LINES = [
    [("d~r~", 2, 0), ("i", 1, 0), ("/d~t = -A", 2, 0), ("i", 1, 0), (" r~", 2, 0), ("v,i", 1, 0),
     (" ((r~", 2, 0), ("i", 1, 0), (" - r~", 2, 0), ("c,i", 1, 0), (")/r~", 2, 0), ("v,i", 1, 0), (")", 2, 0),
     ("y~", 1, -12), ("i", 1, -9), (" exp(-T", 2, 0), ("i", 1, 0), ("/T)", 2, 0)],
    [("T > T", 2, 0), ("react,i", 1, 0), (" ,   r~", 2, 0), ("s", 1, 0), (" = S~", 2, 0), ("i", 1, 0),
     (" g~", 2, 0), ("i", 1, 0), (" r~", 2, 0), ("i", 1, 0)],
]
EQUATION_MARGIN = 10
EQUATION_LINE_HEIGHT = 30


@picture("src/modules/fenro/model/files/Equation.PNG")
def equation():
    # The subscripts hang three rows below the line's baseline.
    width = max(sum(text_width(text, scale) for text, scale, _ in line) for line in EQUATION_LINES)
    c = Canvas(width + 2 * EQUATION_MARGIN, len(EQUATION_LINES) * EQUATION_LINE_HEIGHT + EQUATION_MARGIN)
    c.box(0, 0, c.width - 1, c.height - 1, PAPER)
    c.frame(0, 0, c.width - 1, c.height - 1, GREY)
    for n, line in enumerate(EQUATION_LINES):
        baseline = EQUATION_MARGIN + 14 + n * EQUATION_LINE_HEIGHT
        x = EQUATION_MARGIN
        for text, scale, rise in line:
            x = write_text(c, x, baseline + (3 if scale == 1 and rise == 0 else rise), text, scale, INK)
    return c


def main():
    # With a folder given, everything is written into it (to compare with
    # what is committed); else each image goes to its home.
    root = os.path.join(os.path.dirname(__file__), "..")
    given = sys.argv[1] if len(sys.argv) > 1 else None
    out = given or os.path.join(root, "src", "ui", "resources", "Icons")
    os.makedirs(out, exist_ok=True)
    for name, fn in sorted(globals().items()):
        for prefix, suffix, write in (("draw_", ".png", Canvas.png), ("ico_", ".ico", Canvas.ico),
                                      ("jpeg_", ".png", Canvas.png)):
            if name.startswith(prefix) and callable(fn):
                c = Canvas()
                fn(c)
                stem = name[len(prefix):]
                path = os.path.join(out, FILE_NAMES.get(stem, stem) + suffix)
                with open(path, "wb") as f:
                    f.write(write(c))
                if prefix == "jpeg_":
                    to_jpeg(path)
    for home, fn in PICTURES:
        path = os.path.join(given, os.path.basename(home)) if given else os.path.join(root, home)
        with open(path, "wb") as f:
            f.write(fn().png())


if __name__ == "__main__":
    main()
