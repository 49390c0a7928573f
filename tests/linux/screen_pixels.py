"""Screenshots of the X display read pixel by pixel, in pure Python.

    shot = capture()                       # the whole screen (root window)
    shot = capture(window_id)              # one window's area, in its own coordinates
    shot.at(10, 20)                        # (r, g, b)
    shot.bbox((0, 60, 115), (0, 90, 70, 40))   # (x, y, w, h) of those pixels in that rectangle, or None
    shot.save_png("failure.png")

ImageMagick's import grabs the pixels as binary PPM (P6), which is a short
header and then the RGB bytes: nothing to decode. On Xvfb nothing composites
or overlaps by surprise, so the root grab is what every window drew.
"""

import struct
import subprocess
import zlib


class Screenshot:
    def __init__(self, width, height, rgb):
        self.width = width
        self.height = height
        self.rgb = rgb  # bytes, 3 per pixel, row by row

    def at(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.rgb[i:i + 3])

    def _points(self, rect):
        x0, y0, w, h = rect if rect else (0, 0, self.width, self.height)
        for y in range(max(0, y0), min(self.height, y0 + h)):
            for x in range(max(0, x0), min(self.width, x0 + w)):
                yield x, y

    def matches(self, colour, rect=None, tolerance=0):
        """The (x, y) within rect (x, y, w, h; default all) whose colour is within tolerance on each channel."""
        return [(x, y) for x, y in self._points(rect)
                if all(abs(a - b) <= tolerance for a, b in zip(self.at(x, y), colour))]

    def count(self, colour, rect=None, tolerance=0):
        return len(self.matches(colour, rect, tolerance))

    def bbox(self, colour, rect=None, tolerance=0):
        """The smallest (x, y, w, h) holding every pixel of colour within rect, or None if there is none."""
        points = self.matches(colour, rect, tolerance)
        if not points:
            return None
        xs, ys = [p[0] for p in points], [p[1] for p in points]
        return (min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)

    def colours(self, rect=None):
        """How many pixels of each colour within rect: {(r, g, b): n}."""
        found = {}
        for x, y in self._points(rect):
            c = self.at(x, y)
            found[c] = found.get(c, 0) + 1
        return found

    def crop(self, rect):
        x0, y0, w, h = rect
        rows = [self.rgb[3 * ((y0 + r) * self.width + x0):3 * ((y0 + r) * self.width + x0 + w)] for r in range(h)]
        return Screenshot(w, h, b"".join(rows))

    def save_png(self, path):
        """Writes the picture as PNG (8-bit RGB), to keep with a failed check."""
        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
        stride = 3 * self.width
        raw = b"".join(b"\0" + self.rgb[r * stride:(r + 1) * stride] for r in range(self.height))
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0))
                    + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def parse_ppm(data):
    """A binary PPM (P6, maximum value below 256) as a Screenshot."""
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":  # a comment runs to the end of its line
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    magic, width, height, maximum = fields[0], int(fields[1]), int(fields[2]), int(fields[3])
    if magic != b"P6" or maximum > 255:
        raise ValueError(f"not an 8-bit binary PPM: {magic!r}, maximum {maximum}")
    pixels = data[pos + 1:pos + 1 + 3 * width * height]  # one white space after the header
    if len(pixels) != 3 * width * height:
        raise ValueError(f"PPM of {width}x{height} has {len(pixels)} bytes of pixels")
    return Screenshot(width, height, pixels)


def capture(window="root"):
    """The pixels of the whole display ("root") or of one X window (its id), as a Screenshot."""
    # -depth 8: ImageMagick's Q16 build would write 16 bits a channel.
    done = subprocess.run(["import", "-silent", "-window", str(window), "-depth", "8", "ppm:-"],
                          stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=30)
    if done.returncode != 0:
        raise RuntimeError(f"import -window {window} failed: {done.stderr.decode(errors='replace').strip()}")
    return parse_ppm(done.stdout)
