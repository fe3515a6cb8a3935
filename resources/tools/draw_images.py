#!/usr/bin/python3
"""Draws the module's bitmaps and icon: the wizard's watermark (160 x 300, 8 bits per
pixel), its header image (48 x 48, 8 bits per pixel) and the window icon (32 x 32).

The pictures show what the module does: a turned part (a shaft) from the drawing, an arrow,
and the spreadsheet it is exported into. Run from the repository root:
    /usr/bin/python3 resources/tools/draw_images.py
"""
import struct

GREEN = (33, 115, 70)
LIGHT_GREEN = (198, 224, 180)
WHITE = (255, 255, 255)
GRID = (200, 200, 200)
TEXT = (90, 90, 90)
STEEL = (214, 226, 235)
STEEL_DARK = (120, 140, 160)


class Canvas:
    def __init__(self, width, height, fill):
        self.w, self.h = width, height
        self.px = [[fill] * width for _ in range(height)]

    def rect(self, x0, y0, x1, y1, color):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.px[y][x] = color

    def frame(self, x0, y0, x1, y1, color):
        self.rect(x0, y0, x1, y0 + 1, color)
        self.rect(x0, y1 - 1, x1, y1, color)
        self.rect(x0, y0, x0 + 1, y1, color)
        self.rect(x1 - 1, y0, x1, y1, color)

    def sheet(self, x0, y0, cols, rows, cw, ch, rows_filled):
        """A spreadsheet: header row in green, first column light, text bars in cells."""
        x1, y1 = x0 + cols * cw + 1, y0 + rows * ch + 1
        self.rect(x0, y0, x1, y1, WHITE)
        self.rect(x0, y0, x1, y0 + ch, GREEN)
        self.rect(x0, y0 + ch, x0 + cw, y1, LIGHT_GREEN)
        for c in range(cols + 1):
            self.rect(x0 + c * cw, y0, x0 + c * cw + 1, y1, GRID)
        for r in range(rows + 1):
            self.rect(x0, y0 + r * ch, x1, y0 + r * ch + 1, GRID)
        for r in range(1, min(rows, rows_filled + 1)):
            for c in range(1, cols):
                width = cw - 4 - ((r * 7 + c * 3) % max(1, cw // 2))
                self.rect(x0 + c * cw + 2, y0 + r * ch + ch // 2 - 1,
                          x0 + c * cw + 2 + max(2, width), y0 + r * ch + ch // 2 + 1, TEXT)
        self.frame(x0, y0, x1, y1, STEEL_DARK)

    def shaft(self, x0, yc, scale):
        """A stepped shaft seen from the side."""
        steps = [(10, 4), (16, 6), (30, 9), (14, 6), (12, 3)]
        x = x0
        for length, radius in steps:
            l, r = int(length * scale), int(radius * scale)
            self.rect(x, yc - r, x + l, yc + r, STEEL)
            self.frame(x, yc - r, x + l, yc + r, STEEL_DARK)
            x += l
        self.rect(x0, yc, x, yc + 1, STEEL_DARK)  # centre line

    def arrow(self, xc, y0, y1, color):
        self.rect(xc - 2, y0, xc + 2, y1 - 6, color)
        for i in range(7):
            self.rect(xc - 7 + i, y1 - 7 + i, xc + 8 - i, y1 - 6 + i, color)


def watermark():
    c = Canvas(160, 300, (0, 0, 0))
    for y in range(300):
        t = (y * 48) // 300 / 48.0  # 48 bands keep the palette small
        color = (int(11 + t * 36), int(61 + t * 82), int(92 + t * 76))
        c.rect(0, y, 160, y + 1, color)
    c.shaft(22, 70, 1.5)
    c.arrow(80, 100, 140, WHITE)
    c.sheet(18, 150, 5, 9, 25, 12, 7)
    return c


def header():
    c = Canvas(48, 48, WHITE)
    c.shaft(4, 8, 0.5)
    c.arrow(24, 14, 24, GREEN)
    c.sheet(6, 25, 4, 4, 9, 5, 3)
    return c


def icon():
    c = Canvas(32, 32, (0, 0, 0, 0))
    c.rect(1, 1, 31, 31, GREEN)
    c.sheet(5, 9, 3, 4, 7, 5, 3)
    c.shaft(5, 5, 0.28)
    return c


def write_bmp8(canvas, path):
    colors = []
    index = {}
    for row in canvas.px:
        for p in row:
            if p not in index:
                index[p] = len(colors)
                colors.append(p)
    assert len(colors) <= 256, len(colors)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in colors)
    palette += b"\0" * (4 * (256 - len(colors)))
    stride = (canvas.w + 3) & ~3
    rows = b"".join(bytes(index[p] for p in row) + b"\0" * (stride - canvas.w)
                    for row in reversed(canvas.px))
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, canvas.w, canvas.h, 1, 8, 0, len(rows), 2835, 2835, 256, 0)
    head = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    with open(path, "wb") as f:
        f.write(head + info + palette + rows)


def write_ico32(canvas, path):
    w, h = canvas.w, canvas.h
    pixels = b"".join(struct.pack("<BBBB", p[2], p[1], p[0], p[3] if len(p) == 4 else 255)
                      for row in reversed(canvas.px) for p in row)
    mask_stride = ((w + 31) // 32) * 4
    mask = b"\0" * (mask_stride * h)
    info = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    image = info + pixels + mask
    head = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", w, h, 0, 0, 1, 32, len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(head + entry + image)


if __name__ == "__main__":
    write_bmp8(watermark(), "resources/images/wizard_watermark.bmp")
    write_bmp8(header(), "resources/images/wizard_header.bmp")
    write_ico32(icon(), "resources/images/zelvant.ico")
