#!/usr/bin/env python3
"""Draws the program's icons and writes them as .ico files.

Every image is an envelope whose body is silver (192, 192, 192): that area takes
the colour of the icon group at run time, so nothing else in an image may use
that exact colour. Each file holds a 32 x 32 and a 16 x 16 image, 32 bits per
pixel with an AND mask, drawn from the same shapes at both sizes.

Usage: draw_icons.py OUTPUT_FOLDER
"""
import struct
import sys
from pathlib import Path

SILVER = (192, 192, 192)
OUTLINE = (64, 64, 64)
FLAP = (128, 128, 128)
RED = (220, 0, 0)
YELLOW = (255, 220, 0)
ORANGE = (255, 140, 0)
BLUE = (0, 64, 224)
GREEN = (0, 160, 0)
DARK = (32, 32, 32)


class Canvas:
    """A square of RGB pixels with transparency, in units of a 16 x 16 grid."""

    def __init__(self, size):
        self.size = size
        self.scale = size / 16.0
        self.pixels = [[None] * size for _ in range(size)]

    def _cells(self, x0, y0, x1, y1):
        s = self.scale
        for y in range(int(y0 * s), int(y1 * s)):
            for x in range(int(x0 * s), int(x1 * s)):
                if 0 <= x < self.size and 0 <= y < self.size:
                    yield x, y

    def rect(self, x0, y0, x1, y1, colour):
        for x, y in self._cells(x0, y0, x1, y1):
            self.pixels[y][x] = colour

    def frame(self, x0, y0, x1, y1, colour):
        w = 1 / self.scale
        self.rect(x0, y0, x1, y0 + w, colour)
        self.rect(x0, y1 - w, x1, y1, colour)
        self.rect(x0, y0, x0 + w, y1, colour)
        self.rect(x1 - w, y0, x1, y1, colour)

    def line(self, x0, y0, x1, y1, colour, width=1.0):
        steps = self.size * 4
        half = width / 2
        for i in range(steps + 1):
            t = i / steps
            x = x0 + (x1 - x0) * t
            y = y0 + (y1 - y0) * t
            self.rect(x - half, y - half, x + half, y + half, colour)

    def disc(self, cx, cy, r, colour):
        s = self.scale
        for y in range(self.size):
            for x in range(self.size):
                px, py = (x + 0.5) / s, (y + 0.5) / s
                if (px - cx) ** 2 + (py - cy) ** 2 <= r * r:
                    self.pixels[y][x] = colour


def envelope(c):
    c.rect(1, 4, 15, 13, SILVER)
    c.frame(1, 4, 15, 13, OUTLINE)
    c.line(1.5, 4.5, 8, 9, FLAP)
    c.line(14.5, 4.5, 8, 9, FLAP)


def star(c, colour, rim):
    c.disc(12, 4, 3.6, rim)
    c.disc(12, 4, 2.6, colour)


def draw_normal(c):
    envelope(c)


def draw_new(c):
    envelope(c)
    star(c, YELLOW, RED)


def draw_new_alternate(c):
    envelope(c)
    star(c, ORANGE, YELLOW)


def draw_unread(c):
    envelope(c)
    c.disc(12.5, 11.5, 3.2, OUTLINE)
    c.disc(12.5, 11.5, 2.4, BLUE)


def draw_error(c):
    envelope(c)
    c.line(9, 7, 15, 13, RED, 2.2)
    c.line(15, 7, 9, 13, RED, 2.2)


def draw_checking(c):
    envelope(c)
    c.disc(11.5, 10.5, 3.6, DARK)
    c.disc(11.5, 10.5, 2.4, GREEN)
    c.line(10, 10.5, 13, 10.5, DARK, 1.0)
    c.line(11.5, 9, 11.5, 12, DARK, 1.0)


def draw_suspended(c):
    envelope(c)
    c.rect(9, 7, 15.5, 14.5, DARK)
    c.rect(10.5, 8.5, 12, 13, YELLOW)
    c.rect(13, 8.5, 14.5, 13, YELLOW)


ICONS = {
    "new.ico": draw_new,
    "checking.ico": draw_checking,
    "normal.ico": draw_normal,
    "error.ico": draw_error,
    "new_alternate.ico": draw_new_alternate,
    "suspended.ico": draw_suspended,
    "unread.ico": draw_unread,
}


def image_bytes(draw, size):
    c = Canvas(size)
    draw(c)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = bytearray()
    mask_row_bytes = ((size + 31) // 32) * 4
    mask = bytearray()
    for y in reversed(range(size)):
        bits = bytearray(mask_row_bytes)
        for x in range(size):
            p = c.pixels[y][x]
            if p is None:
                xor += b"\0\0\0\0"
                bits[x // 8] |= 0x80 >> (x % 8)
            else:
                r, g, b = p
                xor += bytes((b, g, r, 255))
        mask += bits
    return header + bytes(xor) + bytes(mask)


def ico_file(draw):
    images = [image_bytes(draw, size) for size in (32, 16)]
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, data in zip((32, 16), images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for data in images:
        out += data
    return bytes(out)


def main():
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    for name, draw in ICONS.items():
        (folder / name).write_bytes(ico_file(draw))


if __name__ == "__main__":
    main()
