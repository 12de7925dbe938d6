#!/usr/bin/env python3
"""Draws the program's icons and writes them as .ico files: the seven of the
notification area, and the envelope window's rows (opened, and locked with a key).

Every image is a closed envelope whose body is silver (192, 192, 192): that area
takes the icon group's colour at run time, so nothing else in an image uses that
exact colour. Pure red (255, 0, 0) appears only in the error mark, which turns
black when the group's colour is pure red itself. Each file holds a 32 x 32 and a
16 x 16 image, 32 bits per pixel with an AND mask. The small images are drawn
pixel by pixel as character maps, for the notification area; the large ones are
drawn from shapes.

Usage: draw_icons.py OUTPUT_FOLDER
       draw_icons.py --preview PICTURE.png
"""
import math
import struct
import sys
import zlib
from pathlib import Path

SILVER = (192, 192, 192)
PURE_RED = (255, 0, 0)

# The small images' colours, one character each; "." is transparent.
PALETTE = {
    "O": (32, 32, 32),  # envelope outline
    "F": (72, 72, 72),  # envelope flap
    "S": SILVER,
    "K": (24, 24, 24),  # rim of a mark
    "W": (255, 255, 255),
    "Y": (255, 214, 0),  # new-mail star
    "y": (255, 248, 170),
    "N": (255, 112, 0),  # the star's alternate phase
    "B": (0, 92, 230),  # unread dot
    "b": (140, 190, 255),
    "R": PURE_RED,  # error mark
    "g": (176, 218, 255),  # magnifier glass
    "H": (96, 56, 16),  # magnifier handle
    "A": (255, 176, 0),  # pause mark
    "L": (250, 250, 244),  # letter in an opened envelope
    "l": (120, 120, 120),  # its lines
    "G": (222, 170, 20),  # key
}

ENVELOPE_16 = """
................
................
................
OOOOOOOOOOOOOOOO
OFSSSSSSSSSSSSFO
OSFSSSSSSSSSSFSO
OSSFSSSSSSSSFSSO
OSSSFSSSSSSFSSSO
OSSSSFSSSSFSSSSO
OSSSSSFSSFSSSSSO
OSSSSSSFFSSSSSSO
OSSSSSSSSSSSSSSO
OSSSSSSSSSSSSSSO
OOOOOOOOOOOOOOOO
................
................
"""

STAR_16 = """
....K....
...KYK...
...KYK...
.KKYyYKK.
KYYyWyYYK
.KKYyYKK.
...KYK...
...KYK...
....K....
"""

STAR_ALTERNATE_16 = """
....K....
...KNK...
...KNK...
.KKNYNKK.
KNNYWYNNK
.KKNYNKK.
...KNK...
...KNK...
....K....
"""

UNREAD_16 = """
..KKK..
.KBBBK.
KBbBBBK
KBBBBBK
KBBBBBK
.KBBBK.
..KKK..
"""

ERROR_16 = """
..KKKKK..
.KRRRRRK.
KRWRRRWRK
KRRWRWRRK
KRRRWRRRK
KRRWRWRRK
KRWRRRWRK
.KRRRRRK.
..KKKKK..
"""

CHECKING_16 = """
..KKK....
.KgggK...
KgWgggK..
KgggggK..
KgggggK..
.KgggKH..
..KKKHHH.
......HHH
.......HH
"""

SUSPENDED_16 = """
..KKKKK..
.KAAAAAK.
KAKKAKKAK
KAKKAKKAK
KAKKAKKAK
KAKKAKKAK
KAKKAKKAK
.KAAAAAK.
..KKKKK..
"""

OPENED_16 = """
................
.......OO.......
.....OOFFOO.....
...OOFLLLLFOO...
.OOFLLLLLLLLFOO.
OFSLllllllllLSFO
OSFLLLLLLLLLLFSO
OSSFlllllllFSSSO
OSSSFLLLLLLFSSSO
OSSSSFSSSSFSSSSO
OSSSSSFSSFSSSSSO
OSSSSSSFFSSSSSSO
OSSSSSSSSSSSSSSO
OSSSSSSSSSSSSSSO
OOOOOOOOOOOOOOOO
................
"""

KEY_16 = """
.KKK......
KGGGK.....
KG.GKKKKKK
KGGGGGGGGK
.KKKKGKGKK
.....K.K..
"""

# Where a mark sits on the small envelope: its top left corner.
TOP_RIGHT_9 = (7, 0)
TOP_RIGHT_7 = (9, 0)
BOTTOM_RIGHT_9 = (7, 7)
BOTTOM_RIGHT_10 = (6, 10)


class Canvas:
    """A square of RGB pixels, None where transparent."""

    def __init__(self, size):
        self.size = size
        self.pixels = [[None] * size for _ in range(size)]

    def put(self, x, y, colour):
        if 0 <= x < self.size and 0 <= y < self.size:
            self.pixels[y][x] = colour

    def sprite(self, picture, left=0, top=0):
        rows = picture.strip("\n").split("\n")
        for y, row in enumerate(rows):
            for x, key in enumerate(row):
                if key != ".":
                    self.put(left + x, top + y, PALETTE[key])

    def fill(self, inside, colour):
        """Every pixel whose centre satisfies inside(x, y)."""
        for y in range(self.size):
            for x in range(self.size):
                if inside(x + 0.5, y + 0.5):
                    self.pixels[y][x] = colour


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def in_polygon(px, py, points):
    inside = False
    for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
        if (ay > py) != (by > py) and px < ax + (py - ay) * (bx - ax) / (by - ay):
            inside = not inside
    return inside


def near_polygon(px, py, points, width):
    edges = zip(points, points[1:] + points[:1])
    return in_polygon(px, py, points) or any(
        segment_distance(px, py, ax, ay, bx, by) <= width for (ax, ay), (bx, by) in edges)


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def stroke(ax, ay, bx, by, width):
    return lambda x, y: segment_distance(x, y, ax, ay, bx, by) <= width / 2


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


# The large images: the same envelope and marks, drawn from shapes.
RIM = PALETTE["K"]


def envelope_32(c):
    c.fill(rect(1, 7, 31, 28), PALETTE["O"])
    c.fill(rect(2, 8, 30, 27), SILVER)
    c.fill(stroke(2.5, 8.5, 16, 19.5, 1.6), PALETTE["F"])
    c.fill(stroke(29.5, 8.5, 16, 19.5, 1.6), PALETTE["F"])


def badge_32(c, cx, cy, r, colour):
    c.fill(disc(cx, cy, r + 1.2), RIM)
    c.fill(disc(cx, cy, r), colour)


def star_32(c, fill, core):
    cx, cy = 23.5, 7.5
    points = []
    for i in range(8):
        radius = 8.0 if i % 2 == 0 else 2.6
        angle = math.pi / 4 * i - math.pi / 2
        points.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))
    c.fill(lambda x, y: near_polygon(x, y, points, 1.1), RIM)
    c.fill(lambda x, y: in_polygon(x, y, points), fill)
    c.fill(disc(cx, cy, 2.2), core)
    c.fill(disc(cx, cy, 1.0), PALETTE["W"])


def draw_normal_32(c):
    envelope_32(c)


def draw_new_32(c):
    envelope_32(c)
    star_32(c, PALETTE["Y"], PALETTE["y"])


def draw_new_alternate_32(c):
    envelope_32(c)
    star_32(c, PALETTE["N"], PALETTE["Y"])


def draw_unread_32(c):
    envelope_32(c)
    badge_32(c, 25, 7, 5.6, PALETTE["B"])
    c.fill(disc(23.2, 5.2, 1.8), PALETTE["b"])


def draw_error_32(c):
    envelope_32(c)
    badge_32(c, 24, 24, 7, PURE_RED)
    c.fill(stroke(20.5, 20.5, 27.5, 27.5, 2.2), PALETTE["W"])
    c.fill(stroke(27.5, 20.5, 20.5, 27.5, 2.2), PALETTE["W"])


def draw_checking_32(c):
    envelope_32(c)
    c.fill(stroke(25, 25, 30, 30, 4.0), PALETTE["H"])
    badge_32(c, 21, 21, 6.2, PALETTE["g"])
    c.fill(disc(19, 19, 1.8), PALETTE["W"])


def draw_suspended_32(c):
    envelope_32(c)
    badge_32(c, 24, 24, 7, PALETTE["A"])
    c.fill(rect(20, 20, 23, 29), RIM)
    c.fill(rect(25, 20, 28, 29), RIM)


def draw_opened_32(c):
    c.fill(rect(1, 13, 31, 30), PALETTE["O"])
    c.fill(rect(2, 14, 30, 29), SILVER)
    flap = [(1, 13), (16, 2), (31, 13)]
    c.fill(lambda x, y: near_polygon(x, y, flap, 0.6), PALETTE["O"])
    c.fill(lambda x, y: in_polygon(x, y, [(3, 13), (16, 4), (29, 13)]), PALETTE["F"])
    c.fill(rect(6, 7, 26, 20), PALETTE["l"])
    c.fill(rect(7, 8, 25, 20), PALETTE["L"])
    for top in (10, 13, 16):
        c.fill(rect(9, top, 23, top + 1), PALETTE["l"])
    c.fill(stroke(2.5, 14.5, 16, 24.5, 1.6), PALETTE["F"])
    c.fill(stroke(29.5, 14.5, 16, 24.5, 1.6), PALETTE["F"])


def draw_locked_32(c):
    envelope_32(c)
    c.fill(disc(16, 24, 5.2), RIM)
    c.fill(rect(19, 22, 31, 27), RIM)
    c.fill(disc(16, 24, 4), PALETTE["G"])
    c.fill(rect(19, 23, 30, 26), PALETTE["G"])
    c.fill(rect(25, 26, 27, 29), RIM)
    c.fill(rect(28, 26, 30, 29), RIM)
    c.fill(disc(15.5, 24, 1.4), RIM)


def envelope_16_with(*marks):
    def draw(c):
        c.sprite(ENVELOPE_16)
        for picture, (left, top) in marks:
            c.sprite(picture, left, top)
    return draw


# File name, the large image, the small image; in the order of the resource ids.
ICONS = [
    ("new.ico", draw_new_32, envelope_16_with((STAR_16, TOP_RIGHT_9))),
    ("checking.ico", draw_checking_32, envelope_16_with((CHECKING_16, BOTTOM_RIGHT_9))),
    ("normal.ico", draw_normal_32, envelope_16_with()),
    ("error.ico", draw_error_32, envelope_16_with((ERROR_16, BOTTOM_RIGHT_9))),
    ("new_alternate.ico", draw_new_alternate_32, envelope_16_with((STAR_ALTERNATE_16, TOP_RIGHT_9))),
    ("suspended.ico", draw_suspended_32, envelope_16_with((SUSPENDED_16, BOTTOM_RIGHT_9))),
    ("unread.ico", draw_unread_32, envelope_16_with((UNREAD_16, TOP_RIGHT_7))),
    ("opened.ico", draw_opened_32, lambda c: c.sprite(OPENED_16)),
    ("locked.ico", draw_locked_32, envelope_16_with((KEY_16, BOTTOM_RIGHT_10))),
]

# The order of the preview: normal, new and its alternate, unread, checking,
# suspended, error, then the envelope rows' opened and locked.
PREVIEW_ORDER = ["normal.ico", "new.ico", "new_alternate.ico", "unread.ico", "checking.ico",
                 "suspended.ico", "error.ico", "opened.ico", "locked.ico"]


def render(draw, size):
    c = Canvas(size)
    draw(c)
    return c.pixels


def image_bytes(pixels):
    size = len(pixels)
    mask_row_bytes = ((size + 31) // 32) * 4
    xor = bytearray()
    mask = bytearray()
    for row in reversed(pixels):
        bits = bytearray(mask_row_bytes)
        for x, p in enumerate(row):
            if p is None:
                xor += b"\0\0\0\0"
                bits[x // 8] |= 0x80 >> (x % 8)
            else:
                r, g, b = p
                xor += bytes((b, g, r, 255))
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return header + bytes(xor) + bytes(mask)


def ico_file(images):
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    data = [image_bytes(pixels) for pixels in images]
    for pixels, blob in zip(images, data):
        size = len(pixels)
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    for blob in data:
        out += blob
    return bytes(out)


def all_images():
    return {name: (render(large, 32), render(small, 16)) for name, large, small in ICONS}


def write_icons(folder):
    folder.mkdir(parents=True, exist_ok=True)
    for name, images in all_images().items():
        (folder / name).write_bytes(ico_file(list(images)))


def recolour(pixels, colour):
    """What the program hands to the shell for a group of that colour."""
    def pixel(p):
        if p == SILVER:
            return colour
        if colour == PURE_RED and p == PURE_RED:
            return (0, 0, 0)
        return p
    return [[pixel(p) for p in row] for row in pixels]


def png_bytes(rows):
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + \
        chunk(b"IEND", b"")


def write_preview(path):
    """One line per group colour (as drawn, blue, pure red): each icon at 32 x 32
    and 16 x 16 enlarged, then at their real sizes on a taskbar-grey strip."""
    background, strip = (255, 255, 255), (212, 208, 200)
    cell, gap = 64, 8
    images = all_images()
    colours = [SILVER, (40, 110, 230), PURE_RED]
    width = gap + len(PREVIEW_ORDER) * (2 * cell + 3 * gap)
    line_height = cell + 3 * gap + 32
    canvas = [[background] * width for _ in range(len(colours) * line_height + gap)]

    def paste(pixels, left, top, scale, fill=None):
        for y, row in enumerate(pixels):
            for x, p in enumerate(row):
                for dy in range(scale):
                    for dx in range(scale):
                        colour = p if p is not None else fill
                        if colour is not None:
                            canvas[top + y * scale + dy][left + x * scale + dx] = colour

    for line, colour in enumerate(colours):
        top = gap + line * line_height
        for i, name in enumerate(PREVIEW_ORDER):
            large, small = (recolour(pixels, colour) for pixels in images[name])
            left = gap + i * (2 * cell + 3 * gap)
            paste(large, left, top, cell // 32, strip)
            paste(small, left + cell + gap, top, cell // 16, strip)
            real_top = top + cell + gap
            paste([[strip] * (2 * cell + gap)] * 32, left, real_top, 1)
            paste(large, left + 8, real_top, 1)
            paste(small, left + cell + gap + 8, real_top + 8, 1)
    Path(path).parent.mkdir(parents=True, exist_ok=True)
    Path(path).write_bytes(png_bytes(canvas))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--preview":
        write_preview(sys.argv[2])
    elif len(sys.argv) == 2:
        write_icons(Path(sys.argv[1]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
