"""Reads the pixels of the two icon files the build draws, to compare them.

    png_pixels(data)  -> (width, height, rows)   rows of (R, G, B, A) tuples, top row first
    ico_pixels(data)  -> (width, height, rows)   the same, from the first image of a 32-bit DIB .ico

Only what make_icon.py writes and any ordinary encoder of the same picture
may write needs reading: 8-bit RGB or RGBA PNG, not interlaced, any filter.
Either raises ValueError on a file that is not such an image.
"""

import struct
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
CHANNELS = {2: 3, 6: 4}  # PNG colour type -> bytes per pixel at 8 bits


def _chunks(data):
    if not data.startswith(PNG_SIGNATURE):
        raise ValueError("no PNG signature")
    position = len(PNG_SIGNATURE)
    while position < len(data):
        if position + 8 > len(data):
            raise ValueError("PNG ends inside a chunk header")
        length, kind = struct.unpack_from(">I4s", data, position)
        body = data[position + 8:position + 8 + length]
        crc_at = position + 8 + length
        if crc_at + 4 > len(data):
            raise ValueError(f"PNG ends inside chunk {kind!r}")
        (crc,) = struct.unpack_from(">I", data, crc_at)
        if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            raise ValueError(f"chunk {kind!r} fails its CRC")
        yield kind, body
        position = crc_at + 4


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _unfilter(raw, width, height, pixel_bytes):
    stride = width * pixel_bytes
    rows, previous, position = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[position], bytearray(raw[position + 1:position + 1 + stride])
        position += 1 + stride
        for i in range(stride):
            left = line[i - pixel_bytes] if i >= pixel_bytes else 0
            up = previous[i]
            up_left = previous[i - pixel_bytes] if i >= pixel_bytes else 0
            predictor = (0, left, up, (left + up) // 2, _paeth(left, up, up_left))[kind] if kind < 5 else None
            if predictor is None:
                raise ValueError(f"unknown PNG filter {kind}")
            line[i] = (line[i] + predictor) & 0xFF
        rows.append(line)
        previous = line
    return rows


def png_pixels(data):
    header, compressed, ended = None, b"", False
    for kind, body in _chunks(data):
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
        elif kind == b"IEND":
            ended = True
    if header is None or not ended:
        raise ValueError("PNG without IHDR or IEND")
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in CHANNELS or interlace != 0:
        raise ValueError(f"PNG of depth {depth}, colour type {colour}, interlace {interlace}: not read here")
    pixel_bytes = CHANNELS[colour]
    raw = zlib.decompress(compressed)
    if len(raw) != height * (1 + width * pixel_bytes):
        raise ValueError("PNG image data of the wrong length")
    rows = []
    for line in _unfilter(raw, width, height, pixel_bytes):
        pixels = [tuple(line[x * pixel_bytes:(x + 1) * pixel_bytes]) for x in range(width)]
        rows.append([p if len(p) == 4 else p + (255,) for p in pixels])
    return width, height, rows


def ico_pixels(data):
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    if reserved != 0 or kind != 1 or count < 1:
        raise ValueError("not an icon file")
    (offset,) = struct.unpack_from("<I", data, 6 + 12)  # the first entry's image offset
    header_size, width, double_height, _, bits = struct.unpack_from("<IiiHH", data, offset)
    height = double_height // 2
    if header_size != 40 or bits != 32:
        raise ValueError(f"icon image of a {header_size}-byte header at {bits} bits: not read here")
    pixels = data[offset + header_size:offset + header_size + width * height * 4]
    rows = []
    for y in range(height - 1, -1, -1):  # a DIB stores the bottom row first
        line = pixels[y * width * 4:(y + 1) * width * 4]
        rows.append([(line[x + 2], line[x + 1], line[x], line[x + 3]) for x in range(0, width * 4, 4)])
    return width, height, rows
