#!/usr/bin/env python3
"""Draws the program's icon and writes it as a .ico file.

The picture is a computer mouse with its left button lit and a few click rays
beside it. It is drawn from geometry alone, with supersampled edges and plain
IEEE arithmetic (no trigonometry), so every run gives the same bytes.

The .ico holds one 64 x 64 image at 32 bits per pixel, stored as a DIB and not
as PNG: a BITMAPINFOHEADER, bottom-up BGRA rows with alpha 255 everywhere and
an AND mask of zeros. Windows and Wine scale that one image down for the 32 x 32
and 16 x 16 icons, and the older loaders that know no PNG icons read it too.

    make_icon.py OUTPUT.ico [--preview OUTPUT.png]
    make_icon.py OUTPUT.png        (the picture alone, as the Linux edition
                                    and its desktop entry take it)
"""

import argparse
import math
import struct
import sys
import zlib

SIZE = 64
SUPERSAMPLE = 4  # per axis: 16 samples for each pixel's coverage

# Colours as (R, G, B).
BACKGROUND_TOP = (58, 124, 222)
BACKGROUND_BOTTOM = (26, 70, 158)
OUTLINE = (22, 30, 48)
BODY_TOP = (250, 251, 253)
BODY_BOTTOM = (204, 212, 226)
BUTTON_LIT = (255, 120, 40)
RAY = (255, 214, 64)

# The mouse body: a rounded rectangle leaning to the lower right, leaving the
# upper left corner for the rays.
BODY_LEFT, BODY_TOP_Y, BODY_RIGHT, BODY_BOTTOM_Y = 23.0, 17.0, 53.0, 59.0
BODY_RADIUS = 14.0
OUTLINE_WIDTH = 2.5
BUTTON_SPLIT_Y = 36.0          # lower edge of the buttons
BODY_CENTRE_X = (BODY_LEFT + BODY_RIGHT) / 2
DIVIDER_HALF_WIDTH = 1.0

# Click rays: (start, end) of each stroke, and its half width.
RAYS = (
    ((18.0, 14.0), (9.5, 5.5)),
    ((16.0, 22.0), (5.0, 24.0)),
    ((25.0, 11.0), (27.0, 2.5)),
)
RAY_HALF_WIDTH = 2.0


def rounded_rect_distance(x, y, left, top, right, bottom, radius):
    """Signed distance from (x, y) to the rounded rectangle; negative inside."""
    cx, cy = (left + right) / 2, (top + bottom) / 2
    hx, hy = (right - left) / 2 - radius, (bottom - top) / 2 - radius
    qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
    outside = math.sqrt(max(qx, 0.0) ** 2 + max(qy, 0.0) ** 2)
    return outside + min(max(qx, qy), 0.0) - radius


def segment_distance(x, y, start, end):
    """Distance from (x, y) to the segment from start to end."""
    (ax, ay), (bx, by) = start, end
    dx, dy = bx - ax, by - ay
    t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)
    t = min(max(t, 0.0), 1.0)
    return math.sqrt((x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2)


def mix(a, b, t):
    return tuple(p + (q - p) * t for p, q in zip(a, b))


def sample_colour(x, y):
    """Colour of the picture at the point (x, y), without anti-aliasing."""
    d_body = rounded_rect_distance(x, y, BODY_LEFT, BODY_TOP_Y, BODY_RIGHT,
                                   BODY_BOTTOM_Y, BODY_RADIUS)
    if d_body <= -OUTLINE_WIDTH:
        on_divider = (abs(y - BUTTON_SPLIT_Y) <= DIVIDER_HALF_WIDTH or
                      (y < BUTTON_SPLIT_Y and
                       abs(x - BODY_CENTRE_X) <= DIVIDER_HALF_WIDTH))
        if on_divider:
            return OUTLINE
        if y < BUTTON_SPLIT_Y and x < BODY_CENTRE_X:
            return BUTTON_LIT
        return mix(BODY_TOP, BODY_BOTTOM,
                   (y - BODY_TOP_Y) / (BODY_BOTTOM_Y - BODY_TOP_Y))
    if d_body <= 0.0:
        return OUTLINE
    if any(segment_distance(x, y, a, b) <= RAY_HALF_WIDTH for a, b in RAYS):
        return RAY
    return mix(BACKGROUND_TOP, BACKGROUND_BOTTOM, y / SIZE)


def render():
    """Rows of (R, G, B) byte triples, top row first."""
    rows = []
    step = 1.0 / SUPERSAMPLE
    count = SUPERSAMPLE * SUPERSAMPLE
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            total = [0.0, 0.0, 0.0]
            for sy in range(SUPERSAMPLE):
                for sx in range(SUPERSAMPLE):
                    colour = sample_colour(px + (sx + 0.5) * step,
                                           py + (sy + 0.5) * step)
                    for i in range(3):
                        total[i] += colour[i]
            row.append(tuple(int(c / count + 0.5) for c in total))
        rows.append(row)
    return rows


def ico_bytes(rows):
    colour = bytearray()
    for row in reversed(rows):  # a DIB stores the bottom row first
        for r, g, b in row:
            colour += bytes((b, g, r, 255))
    mask = bytes(SIZE // 8 * SIZE)  # rows of 8 bytes, already 4-byte aligned
    # The height counts the colour image and the mask together.
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 32, 0, 0,
                         0, 0, 0, 0)
    image = header + bytes(colour) + mask
    icon_dir = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image),
                        len(icon_dir) + 16)
    return icon_dir + entry + image


def png_bytes(rows):
    def chunk(kind, data):
        crc = zlib.crc32(kind + data) & 0xFFFFFFFF
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", crc)

    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel)
                   for row in rows)
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output", help="the .ico (or .png) file to write")
    parser.add_argument("--preview", metavar="PNG",
                        help="also write the picture as a PNG file")
    args = parser.parse_args(argv)
    rows = render()
    with open(args.output, "wb") as f:
        f.write(png_bytes(rows) if args.output.endswith(".png") else ico_bytes(rows))
    if args.preview:
        with open(args.preview, "wb") as f:
            f.write(png_bytes(rows))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
