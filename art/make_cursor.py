#!/usr/bin/env python3
"""Draws the window picker's cursor: a 32x32 Windows cursor file with a
target ring and cross hair, hot spot (15,16). Writes art/spy/picker.cur."""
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


def main():
    xor = bytearray()
    and_mask = bytearray()
    for y in reversed(range(H)):  # bottom-up rows
        row_bits = 0
        for x in range(W):
            r, g, b, a = pixel(x, y)
            xor += bytes((b, g, r, a))
            row_bits = (row_bits << 1) | (0 if a else 1)
        and_mask += struct.pack(">I", row_bits)
    header = struct.pack("<IiiHHIIiiII", 40, W, H * 2, 1, 32, 0, len(xor) + len(and_mask), 0, 0, 0, 0)
    image = header + bytes(xor) + bytes(and_mask)
    directory = struct.pack("<HHH", 0, 2, 1) + struct.pack("<BBBBHHII", W, H, 0, 0, HOT[0], HOT[1], len(image), 22)
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "spy", "picker.cur")
    with open(out, "wb") as f:
        f.write(directory + image)


if __name__ == "__main__":
    main()
