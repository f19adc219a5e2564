#!/usr/bin/env python3
"""Draws the toolbar bitmaps, the window icons and the About picture into resources/.

Every picture is pixel art on a character grid, one character a pixel. The files are written by hand
(BMP, ICO, PNG) so that the bit depths are exactly the ones the program ships: 8-bit palette bitmaps
for the toolbar, 4-bit icons with an AND mask for the windows. Run it again after changing a drawing
and commit the files it writes.
"""

import math
import pathlib
import struct
import zlib

OUT = pathlib.Path(__file__).resolve().parent.parent / "resources"

# The sixteen colours of a 4-bit icon, in their usual palette order.
VGA = [
    ("k", (0, 0, 0)),
    ("r", (128, 0, 0)),
    ("e", (0, 128, 0)),
    ("o", (128, 128, 0)),
    ("n", (0, 0, 128)),
    ("p", (128, 0, 128)),
    ("t", (0, 128, 128)),
    ("s", (192, 192, 192)),
    ("g", (128, 128, 128)),
    ("R", (255, 0, 0)),
    ("l", (0, 255, 0)),
    ("y", (255, 255, 0)),
    ("b", (0, 0, 255)),
    ("m", (255, 0, 255)),
    ("c", (0, 255, 255)),
    ("w", (255, 255, 255)),
]
COLOURS = dict(VGA)
# Bitmaps only: the toolbar's bitmaps have 256 colours to choose from.
COLOURS["L"] = (224, 224, 224)

MASK = (192, 192, 192)
CLEAR = "."


# ---------------------------------------------------------------------------------------------------
# Canvas


class Canvas:
    def __init__(self, width, height):
        self.w, self.h = width, height
        self.px = [[CLEAR] * width for _ in range(height)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def hline(self, x0, x1, y, c):
        self.rect(x0, y, x1, y, c)

    def vline(self, x, y0, y1, c):
        self.rect(x, y0, x, y1, c)

    def box(self, x0, y0, x1, y1, fill, edge="k"):
        self.rect(x0, y0, x1, y1, edge)
        self.rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, fill)

    def shape(self, inside, colour, edge="k"):
        """Fills the pixels where inside(x, y) holds; the pixels of the shape that touch the outside
        (4-neighbourhood) become the edge colour. colour may be a function of (x, y)."""
        mask = [[inside(x, y) for x in range(self.w)] for y in range(self.h)]

        def at(x, y):
            return 0 <= x < self.w and 0 <= y < self.h and mask[y][x]

        for y in range(self.h):
            for x in range(self.w):
                if not mask[y][x]:
                    continue
                border = not (at(x - 1, y) and at(x + 1, y) and at(x, y - 1) and at(x, y + 1))
                if border and edge:
                    self.set(x, y, edge)
                else:
                    self.set(x, y, colour(x, y) if callable(colour) else colour)

    def paste(self, rows, x0=0, y0=0):
        for dy, row in enumerate(rows):
            for dx, c in enumerate(row):
                if c != " ":
                    self.set(x0 + dx, y0 + dy, c)

    def rows(self):
        return ["".join(r) for r in self.px]


def grid(rows, width, height):
    assert len(rows) == height, f"{len(rows)} rows, {height} wanted"
    for i, r in enumerate(rows):
        assert len(r) == width, f"row {i} has {len(r)} pixels: {r!r}"
    return rows


# ---------------------------------------------------------------------------------------------------
# Toolbar bitmaps: 16 x 15, mask colour as the background

NEW_SHEET = grid(
    [
        "..kkkkkkkkk.....",
        "..kwwwwwwwkk....",
        "..kwwwwwwwkwk...",
        "..kwwwwwwwkwwk..",
        "..kwwwwwwwkkkkk.",
        "..kwwwwwwwwwwwk.",
        "..kwwwwwwwwwwwk.",
        "..kwwwwwwwwwwwk.",
        "..kwwwwwwwwwwwk.",
        "..kwwwwwwwwwwwk.",
        "..kwwwwwwwwwwwk.",
        "..kwwwwwwwwwwwk.",
        "..kwwwwwwwwwwwk.",
        "..kwwwwwwwwwwwk.",
        "..kkkkkkkkkkkkk.",
    ],
    16,
    15,
)

OPEN_FOLDER = grid(
    [
        ".........kkk....",
        ".......kk...k...",
        "......k....kkkkk",
        "............kkk.",
        ".kkkk........k..",
        "kooook..........",
        "kooooookkkkkk...",
        "kooooooooooook..",
        "kooookkkkkkkkkkk",
        "kookyyyyyyyyyyk.",
        "kokyyyyyyyyyyk..",
        "kokyyyyyyyyyyk..",
        "kkyyyyyyyyyyk...",
        "kkkkkkkkkkkk....",
        "................",
    ],
    16,
    15,
)

FLOPPY = grid(
    [
        "kkkkkkkkkkkkkk..",
        "koLLLLLLLLLLook.",
        "koLggggggggLoook",
        "koLLLLLLLLLLoook",
        "koLggggggggLoook",
        "koLLLLLLLLLLoook",
        "kooooooooooooook",
        "kooooooooooooook",
        "kooooooooooooook",
        "kooogggggggggook",
        "kooogggggkkggook",
        "kooogggggkkggook",
        "kooogggggkkggook",
        "kooogggggggggook",
        "kkkkkkkkkkkkkkkk",
    ],
    16,
    15,
)


# ---------------------------------------------------------------------------------------------------
# Main icon: a memo pad with a pencil


def pencil(c, u_lo, u_hi, v_top, v_tip, eraser, ferrule, cone):
    """A pencil lying from the top right down to the bottom left: u = x + y across it, v = y - x along
    it, v_top at the eraser, v_tip at the graphite point."""
    mid = (u_lo + u_hi) / 2
    half = (u_hi - u_lo) / 2

    def inside(x, y):
        u, v = x + y, y - x
        if not (v_top <= v <= v_tip):
            return False
        if v < v_tip - cone:
            return u_lo <= u <= u_hi
        left = (v_tip - v) / cone
        return abs(u - mid) <= half * left + 0.5

    def colour(x, y):
        u, v = x + y, y - x
        if v < v_top + eraser:
            return "R" if u < mid else "r"
        if v < v_top + eraser + ferrule:
            return "s" if u < mid else "g"
        if v < v_tip - cone:
            return "y" if u <= mid else "o"
        if v >= v_tip - 2:
            return "k"
        return "w" if u <= mid else "s"

    c.shape(inside, colour)


def main_icon_32():
    c = Canvas(32, 32)
    # Shadow, then the pad.
    c.vline(24, 7, 31, "g")
    c.hline(5, 24, 31, "g")
    c.box(3, 4, 23, 30, "w")
    # Binding strip with rings.
    c.rect(4, 5, 22, 7, "R")
    c.hline(4, 22, 8, "r")
    c.hline(3, 23, 9, "k")
    for x in (6, 10, 14, 18):
        c.paste([" k ", "ksk", "ksk", "ksk", "kgk", " k "], x - 1, 1)
    # Ruled lines and a few words of writing.
    for y in range(13, 29, 3):
        c.hline(5, 21, y, "s")
    c.paste(["n n nn n", "nn nn nn"], 6, 11)
    c.paste(["n nn n nn nn", "nn nn nnn nn"], 6, 14)
    c.paste(["nn n n", "n nn n"], 6, 17)
    pencil(c, 33, 38, -24, 6, eraser=4, ferrule=3, cone=7)
    return c.rows()


MAIN_ICON_16 = grid(
    [
        "...k..k..k......",
        "...s..s..s....kk",
        ".kkskkskkskk.kRk",
        ".kRkRRkRRkRkkRrk",
        ".kkkkkkkkkkksgk.",
        ".kwwwwwwwwkyok..",
        ".kwnwnnwwkyok...",
        ".kwnnwnwkyokg...",
        ".kwsssskyokkg...",
        ".kwwwwkwskwkg...",
        ".kwsskwksswkg...",
        ".kwwkkwwwwwkg...",
        ".kwssssssswkg...",
        ".kwwwwwwwwwkg...",
        ".kkkkkkkkkkkg...",
        "..ggggggggggg...",
    ],
    16,
    16,
)


# ---------------------------------------------------------------------------------------------------
# Dialog icon: a magnifying glass over a written sheet


def sheet(c, x0, y0, x1, y1, fold, lines):
    """A written page whose top right corner is folded down over it."""

    def in_sheet(x, y):
        return x0 <= x <= x1 and y0 <= y <= y1 and (x - (x1 - fold)) - (y - y0) <= 0

    c.shape(in_sheet, "w")
    for y, a, b in lines:
        c.hline(a, b, y, "g")
    fx = x1 - fold
    for i in range(1, fold):
        c.hline(fx + 1, fx + i - 1, y0 + i, "s")
    c.vline(fx, y0, y0 + fold, "k")
    c.hline(fx, x1, y0 + fold, "k")


def lens(c, cx, cy, r_out, r_in, reach, handle_width, glass_lines):
    """A magnifying glass centred on (cx, cy), its handle running to the bottom right."""

    def in_handle(x, y):
        return abs((x - y) - (cx - cy)) <= handle_width and r_in <= (x - cx) + (y - cy) <= reach

    c.shape(in_handle, lambda x, y: "R" if (x - y) < cx - cy else "r")

    def in_glass(x, y):
        return math.hypot(x - cx, y - cy) <= r_in

    def in_rim(x, y):
        return math.hypot(x - cx, y - cy) <= r_out

    def colour(x, y):
        dx, dy = x - cx, y - cy
        if not in_glass(x, y):
            return "s" if dx + dy < 0 else "g"
        # A glint on the upper left of the glass; the page's lines show through, enlarged.
        if -0.9 * r_in <= dx + dy <= -0.5 * r_in and dx < 0 and dy < 0:
            return "c"
        return "s" if y in glass_lines else "w"

    c.shape(in_rim, colour)
    for y in range(c.h):
        for x in range(c.w):
            if in_rim(x, y) and not in_glass(x, y):
                if any(in_glass(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                    c.set(x, y, "k")


def dialog_icon_32():
    c = Canvas(32, 32)
    lines = [(y, 6, 18 if y % 6 else 14) for y in range(10, 28, 3)]
    sheet(c, 3, 2, 21, 29, 6, lines)
    lens(c, 18, 17, 9.6, 6.5, 25, 2, glass_lines={13, 14, 19, 20})
    return c.rows()


DIALOG_ICON_16 = grid(
    [
        "kkkkkkk.........",
        "kwwwwwkk........",
        "kwgggwksk.......",
        "kwwwwwkkkk......",
        "kwgggwwkkkkk....",
        "kwwwwwkwwwwwk...",
        "kwgggkcwwwwwsk..",
        "kwwwwkcwwwwwsk..",
        "kwgggkwssssssk..",
        "kwwwwkwwwwwwsk..",
        "kwgggkwssssggk..",
        "kwwwwwkwwwwgk...",
        "kwgggwwkkkkkrRk.",
        "kwwwwwwwwk..krRk",
        "kkkkkkkkkk...krk",
        "..............kk",
    ],
    16,
    16,
)


# ---------------------------------------------------------------------------------------------------
# About picture: a quill standing in an ink bottle


def about_picture():
    c = Canvas(32, 32)

    # The quill first: the bottle's rim hides the end of its shaft.
    top, tip = (31.0, 0.0), (15.5, 15.5)
    length = math.hypot(tip[0] - top[0], tip[1] - top[1])
    ax, ay = (tip[0] - top[0]) / length, (tip[1] - top[1]) / length

    def along(x, y):
        rx, ry = x - top[0], y - top[1]
        return (rx * ax + ry * ay) / length, rx * ay - ry * ax

    vane_end = 0.8

    def half_width(t, d):
        if t < 0 or t > vane_end:
            return 0.0
        w = math.sin(math.pi * (t / vane_end) ** 0.7) ** 0.5
        return w * (6.0 if d >= 0 else 3.6)

    def in_feather(x, y):
        t, d = along(x, y)
        if t < -0.03 or t > 1.05:
            return False
        if abs(d) <= 0.7:
            return True
        # A split in the vane, where the barbs have parted.
        if abs(t - 0.42) < 0.03 and d > 2.5:
            return False
        return abs(d) <= half_width(t, d)

    def feather_colour(x, y):
        t, d = along(x, y)
        if abs(d) <= 0.7:
            return "g"
        return "s" if d < 0 else "w"

    c.shape(in_feather, feather_colour)

    # The bottle: a rounded body, a short neck and a rim.
    def in_bottle(x, y):
        if 15 <= y <= 19:
            return 11 <= x <= 20
        if not (19 <= y <= 30 and 4 <= x <= 27):
            return False
        cx = 8 if x < 16 else 23
        cy = 23 if y < 25 else 26
        if (x < 8 or x > 23) and (y < 23 or y > 26):
            return math.hypot(x - cx, y - cy) <= 4.3
        return True

    def bottle_colour(x, y):
        if y <= 19:
            return "s" if x < 14 else "g"
        if x in (6, 7) and 21 <= y <= 27:
            return "b"
        return "n"

    c.shape(in_bottle, bottle_colour)
    c.box(9, 13, 22, 16, "s")
    c.hline(10, 21, 15, "g")
    c.box(9, 22, 22, 27, "w")
    c.paste(["k kk k", "kk k k"], 12, 24)
    c.set(17, 24, "k")
    return c.rows()


# ---------------------------------------------------------------------------------------------------
# File writers


def palette_256():
    pal = [rgb for _, rgb in VGA] + [COLOURS["L"]]
    levels = (0, 51, 102, 153, 204, 255)
    for r in levels:
        for g in levels:
            for b in levels:
                pal.append((r, g, b))
    n = 256 - len(pal)
    for i in range(n):
        v = round(8 + i * (238 - 8) / (n - 1))
        pal.append((v, v, v))
    assert len(pal) == 256
    return pal


def write_bmp8(path, rows):
    h, w = len(rows), len(rows[0])
    pal = palette_256()
    index = {}
    for i, rgb in enumerate(pal):
        index.setdefault(rgb, i)
    assert "s" not in "".join(rows), "silver is the mask colour of the toolbar bitmaps"
    stride = (w + 3) & ~3
    pixels = bytearray()
    for row in reversed(rows):
        line = bytes(index[MASK if ch == CLEAR else COLOURS[ch]] for ch in row)
        pixels += line + bytes(stride - w)
    offset = 14 + 40 + 4 * len(pal)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, len(pixels), 2835, 2835, len(pal), 0)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in pal)
    path.write_bytes(header + info + table + bytes(pixels))


def ico_image(rows):
    h, w = len(rows), len(rows[0])
    index = {key: i for i, (key, _) in enumerate(VGA)}
    xor_stride = ((w * 4 + 31) // 32) * 4
    and_stride = ((w + 31) // 32) * 4
    xor = bytearray()
    mask = bytearray()
    for row in reversed(rows):
        line = bytearray(xor_stride)
        bits = bytearray(and_stride)
        for x, ch in enumerate(row):
            i = 0 if ch == CLEAR else index[ch]
            line[x // 2] |= i << 4 if x % 2 == 0 else i
            if ch == CLEAR:
                bits[x // 8] |= 0x80 >> (x % 8)
        xor += line
        mask += bits
    info = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for _, (r, g, b) in VGA)
    return info + table + bytes(xor) + bytes(mask)


def write_ico(path, images):
    blobs = [ico_image(rows) for rows in images]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for rows, blob in zip(images, blobs):
        h, w = len(rows), len(rows[0])
        out += struct.pack("<BBBBHHII", w % 256, h % 256, 16, 0, 1, 4, len(blob), offset)
        offset += len(blob)
    path.write_bytes(out + b"".join(blobs))


def write_png(path, rows):
    h, w = len(rows), len(rows[0])
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for ch in row:
            raw += bytes((0, 0, 0, 0)) if ch == CLEAR else bytes(COLOURS[ch] + (255,))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    path.write_bytes(png)


def main():
    OUT.mkdir(exist_ok=True)
    write_bmp8(OUT / "new.bmp", NEW_SHEET)
    write_bmp8(OUT / "open.bmp", OPEN_FOLDER)
    write_bmp8(OUT / "save.bmp", FLOPPY)
    main32, main16 = main_icon_32(), MAIN_ICON_16
    write_ico(OUT / "main.ico", [main32, main16])
    write_ico(OUT / "dialog.ico", [dialog_icon_32(), DIALOG_ICON_16])
    write_ico(OUT / "about.ico", [about_picture()])
    write_png(OUT / "nupeka-32.png", main32)
    write_png(OUT / "nupeka-16.png", main16)


if __name__ == "__main__":
    main()
