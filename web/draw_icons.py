#!/usr/bin/env python3
"""Draws the web page's icons: an oval race track in the program's light grey on black, a terminal's block
cursor in its infield. Each pixel is covered by the shapes as far as their edges' distance from its centre says,
so the edges are smooth at any size. Standard library only; the same bytes on every run.

Usage: draw_icons.py FOLDER SIZE...      (writes FOLDER/icon-SIZE.png for each SIZE)
"""

import math
import struct
import sys
import zlib

BACKGROUND = 0x00
GREY = 0xAA  # the program's text colour on the page, #aaaaaa


def track(x, y):
    """Distance, in units of the icon's side, from (x, y) (the centre at 0, 0) to the track's edge: negative
    inside. The track is a ring around a stadium: two straights joined by half circles."""
    straight, radius, width = 0.16, 0.24, 0.085
    nearest = min(max(x, -straight), straight)
    to_middle_line = math.hypot(x - nearest, y) - radius
    return abs(to_middle_line) - width / 2


def cursor(x, y):
    """Distance to the edge of the block cursor in the infield, a cell of a terminal."""
    half_width, half_height = 0.045, 0.08
    dx, dy = abs(x) - half_width, abs(y) - half_height
    return math.hypot(max(dx, 0), max(dy, 0)) + min(max(dx, dy), 0)


def pixels(size):
    rows = []
    for row in range(size):
        line = bytearray([0])  # the row's filter: none
        y = (row + 0.5) / size - 0.5
        for column in range(size):
            x = (column + 0.5) / size - 0.5
            distance = min(track(x, y), cursor(x, y)) * size  # in pixels
            cover = min(max(0.5 - distance, 0.0), 1.0)
            line.append(round(BACKGROUND + (GREY - BACKGROUND) * cover))
        rows.append(bytes(line))
    return b"".join(rows)


def png(size):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", size, size, 8, 0, 0, 0, 0)  # 8-bit grey
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels(size), 9)) +
            chunk(b"IEND", b""))


def main():
    folder = sys.argv[1]
    for size in map(int, sys.argv[2:]):
        with open("%s/icon-%d.png" % (folder, size), "wb") as f:
            f.write(png(size))


if __name__ == "__main__":
    main()
