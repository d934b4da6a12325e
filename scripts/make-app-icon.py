#!/usr/bin/env python3
"""Draws the program icon resources/icons/AAA.png (64 x 64): a rounded blue tile with a
white play mark and two film strips. Plain Python, no imaging library needed."""
import math
import struct
import sys
import zlib

SIZE = 64


def inside_rounded(x, y, r=12):
    cx = min(max(x, r), SIZE - 1 - r)
    cy = min(max(y, r), SIZE - 1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def inside_triangle(x, y):
    # play mark: (24,18) (24,46) (46,32)
    ax, ay, bx, by, cx, cy = 24, 18, 24, 46, 47, 32
    d1 = (x - bx) * (ay - by) - (ax - bx) * (y - by)
    d2 = (x - cx) * (by - cy) - (bx - cx) * (y - cy)
    d3 = (x - ax) * (cy - ay) - (cx - ax) * (y - ay)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


def pixel(x, y):
    if not inside_rounded(x, y):
        return (0, 0, 0, 0)
    t = y / (SIZE - 1)
    r, g, b = int(40 + 30 * t), int(110 + 40 * t), int(200 - 40 * t)
    # film strips along the top and bottom edges
    if (5 <= y <= 9 or 54 <= y <= 58) and 8 <= x <= 55 and (x // 4) % 2 == 0:
        return (235, 240, 250, 255)
    if inside_triangle(x, y):
        return (255, 255, 255, 255)
    return (r, g, b, 255)


def png(width, height, rows):
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, data):
        out = struct.pack(">I", len(data)) + kind + data
        return out + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
out = sys.argv[1] if len(sys.argv) > 1 else "resources/icons/AAA.png"
with open(out, "wb") as f:
    f.write(png(SIZE, SIZE, rows))
