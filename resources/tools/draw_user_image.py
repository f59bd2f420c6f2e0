#!/usr/bin/env python3
"""Draws the artwork of the user preset directory: a white smiley on black, 480 x 480,
8-bit grey PNG. Standard library only; the output is the same bytes on every run."""
import math
import struct
import sys
import zlib

SIZE = 480


def coverage(distance, half_width):
    """Anti-aliased coverage of a stroke: 1 inside, 0 outside, a one-pixel ramp between."""
    return max(0.0, min(1.0, half_width - distance + 0.5))


def shade(x, y):
    cx = cy = SIZE / 2.0
    dx, dy = x - cx, y - cy
    r = math.hypot(dx, dy)
    value = coverage(abs(r - 196.0), 9.0)  # face outline
    for ex in (-70.0, 70.0):  # eyes
        value = max(value, coverage(math.hypot(x - (cx + ex), y - (cy - 60.0)) - 22.0, 0.0))
    # smile: the lower arc of a circle around a point above the centre
    sy = cy - 10.0
    sr = math.hypot(dx, y - sy)
    angle = math.degrees(math.atan2(y - sy, dx))
    if 25.0 <= angle <= 155.0:
        value = max(value, coverage(abs(sr - 120.0), 9.0))
    else:  # round caps at both ends of the arc
        for end in (25.0, 155.0):
            ex = cx + 120.0 * math.cos(math.radians(end))
            ey = sy + 120.0 * math.sin(math.radians(end))
            value = max(value, coverage(math.hypot(x - ex, y - ey), 9.0))
    return int(round(255.0 * value))


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main(out_path):
    rows = bytearray()
    for y in range(SIZE):
        rows.append(0)  # filter: none
        rows.extend(shade(x + 0.5, y + 0.5) for x in range(SIZE))
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 0, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(out_path, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main(sys.argv[1])
