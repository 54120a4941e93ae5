#!/usr/bin/env python3
"""Draws the cursors stored with Korrin, as 32x32 Windows cursor files: the
window picker's target ring and cross hair, hot spot (15,16), written to
art/spy/picker.cur; and the capture overlay's arrow, hot spot (9,5), written
to art/tools/overlay.cur."""
import math
import os
import struct

W = H = 32
HOT = (15, 16)


def pixel(x, y):
    """(r, g, b, a) of the picker at x, y (y from the top)."""
    cx, cy = HOT
    d = math.hypot(x - cx, y - cy)
    dark = (16, 46, 92, 255)
    light = (255, 255, 255, 255)
    if abs(d - 11) < 1.0:
        return dark
    if abs(d - 12.2) < 0.7 or abs(d - 9.8) < 0.7:
        return light
    on_cross = (x == cx and abs(y - cy) <= 14 and abs(y - cy) >= 3) or (y == cy and abs(x - cx) <= 14 and abs(x - cx) >= 3)
    if on_cross:
        return (200, 30, 30, 255)
    near_cross = (abs(x - cx) == 1 and abs(y - cy) <= 14 and abs(y - cy) >= 3) or (
        abs(y - cy) == 1 and abs(x - cx) <= 14 and abs(x - cx) >= 3)
    if near_cross:
        return light
    if d < 1.5:
        return (200, 30, 30, 255)
    return (0, 0, 0, 0)


ARROW_HOT = (9, 5)


# The classic arrow, its tip at (0, 0), as a polygon in pixels.
ARROW = [(0, 0), (0, 16), (4, 12), (7, 18), (10, 17), (7, 11), (12, 11)]


def in_arrow(px, py):
    """Whether the pixel centre (px + .5, py + .5) lies inside the arrow."""
    x, y = px + 0.5, py + 0.5
    inside = False
    n = len(ARROW)
    for i in range(n):
        (x1, y1), (x2, y2) = ARROW[i], ARROW[(i + 1) % n]
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            inside = not inside
    return inside


def arrow_pixel(x, y):
    """(r, g, b, a) of the overlay's arrow: its tip at the hot spot, white
    inside a dark blue rim, with a small blue cross beside it."""
    dx, dy = x - ARROW_HOT[0], y - ARROW_HOT[1]
    if in_arrow(dx, dy):
        rim = not all(in_arrow(dx + ex, dy + ey) for ex, ey in ((1, 0), (-1, 0), (0, 1), (0, -1)))
        return (0, 48, 120, 255) if rim else (255, 255, 255, 255)
    if (x == 24 and 20 <= y <= 28) or (y == 24 and 20 <= x <= 28):
        return (0, 96, 192, 255)
    return (0, 0, 0, 0)


def write_cursor(path, shade, hot):
    xor = bytearray()
    and_mask = bytearray()
    for y in reversed(range(H)):  # bottom-up rows
        row_bits = 0
        for x in range(W):
            r, g, b, a = shade(x, y)
            xor += bytes((b, g, r, a))
            row_bits = (row_bits << 1) | (0 if a else 1)
        and_mask += struct.pack(">I", row_bits)
    header = struct.pack("<IiiHHIIiiII", 40, W, H * 2, 1, 32, 0, len(xor) + len(and_mask), 0, 0, 0, 0)
    image = header + bytes(xor) + bytes(and_mask)
    directory = struct.pack("<HHH", 0, 2, 1) + struct.pack("<BBBBHHII", W, H, 0, 0, hot[0], hot[1], len(image), 22)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(directory + image)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    write_cursor(os.path.join(here, "spy", "picker.cur"), pixel, HOT)
    write_cursor(os.path.join(here, "tools", "overlay.cur"), arrow_pixel, ARROW_HOT)


if __name__ == "__main__":
    main()
