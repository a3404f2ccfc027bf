#!/usr/bin/python3
"""Draw the program's pictures into images/.

Makes the sky background images/sky.png (640 x 480) and four icons: key,
basket, binoculars and stop.  Each icon is written as a Windows .ico that
holds a 32 x 32 and a 16 x 16 image in the classic 16-colour palette with
1-bit transparency, and as PNGs with alpha, e.g. images/key32.png and
images/key16.png (Qt on Linux may lack an ICO reader).  The program file's
icon, images/sifrovanie.ico (for the .rc file and the installer), holds the
same key at 16, 20, 24, 32, 40, 48, 64 and 256 px: the 16 and 32 px images
are the window's, the others are drawn smooth in true colour.

Everything is drawn procedurally with a fixed random seed, so every run
writes the same files.  Needs Python 3 and Pillow (Debian: python3-pil).
Run from anywhere:

    /usr/bin/python3 tools/make_images.py
"""

import io
import math
import random
import struct
from pathlib import Path

from PIL import Image, ImageChops, ImageDraw, ImageFilter

OUT_DIR = Path(__file__).resolve().parent.parent / "images"

# The classic Windows 16-colour palette, in its usual order.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]  # fmt: skip
(BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER,
 GREY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE) = range(16)  # fmt: skip

N4 = [(1, 0), (-1, 0), (0, 1), (0, -1)]
N8 = N4 + [(1, 1), (1, -1), (-1, 1), (-1, -1)]


# --------------------------------------------------------------------------
# Icons: drawn pixel by pixel into palette indices (None is transparent).


class Icon:
    def __init__(self, size):
        self.size = size
        self.px = [[None] * size for _ in range(size)]

    def set(self, p, colour):
        x, y = p
        if 0 <= x < self.size and 0 <= y < self.size:
            self.px[y][x] = colour

    def get(self, p):
        x, y = p
        if 0 <= x < self.size and 0 <= y < self.size:
            return self.px[y][x]
        return None

    def fill(self, mask, colour):
        for p in mask:
            self.set(p, colour)

    def to_rgba(self):
        img = Image.new("RGBA", (self.size, self.size), (0, 0, 0, 0))
        for y in range(self.size):
            for x in range(self.size):
                c = self.px[y][x]
                if c is not None:
                    img.putpixel((x, y), PALETTE[c] + (255,))
        return img


def rasterise(size, inside, ss=4, threshold=0.5):
    """Pixels whose area is mostly inside the shape (point-sampled ss x ss)."""
    mask = set()
    need = threshold * ss * ss
    for y in range(size):
        for x in range(size):
            hits = 0
            for j in range(ss):
                for i in range(ss):
                    if inside(x + (i + 0.5) / ss, y + (j + 0.5) / ss):
                        hits += 1
            if hits >= need:
                mask.add((x, y))
    return mask


def border(mask):
    """Pixels of the mask that touch the outside (4-neighbourhood)."""
    return {
        (x, y)
        for (x, y) in mask
        if any((x + dx, y + dy) not in mask for dx, dy in N4)
    }


def bevel(icon, mask, base, light, shade, outline):
    """Paint a raised shape lit from the upper left: dark outline, a light
    rim where the outline lies up-left, a shaded rim where it lies down-right."""
    edge = border(mask)
    for x, y in mask:
        if (x, y) in edge:
            icon.set((x, y), outline)
            continue
        sx = sy = 0
        for dx, dy in N8:
            if (x + dx, y + dy) in edge:
                sx += dx
                sy += dy
        towards_light = -(sx + sy)
        if towards_light > 0:
            icon.set((x, y), light)
        elif towards_light < 0:
            icon.set((x, y), shade)
        else:
            icon.set((x, y), base)
    return edge


def octagon(cx, cy, apothem):
    diag = apothem * math.sqrt(2.0)

    def inside(x, y):
        dx, dy = abs(x - cx), abs(y - cy)
        return dx <= apothem and dy <= apothem and dx + dy <= diag

    return inside


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def draw_sprite(icon, x0, y0, rows, colours):
    """Stamp hand-drawn pixels: each character maps to a colour, '.' is skipped."""
    for j, row in enumerate(rows):
        for i, ch in enumerate(row):
            if ch != ".":
                icon.set((x0 + i, y0 + j), colours[ch])


# --- key ---------------------------------------------------------------


def emboss(icon, mask, light=WHITE, base=SILVER, shade=GREY, outline=BLACK):
    """Paint a raised shape lit from the upper left, with a dark outline
    drawn just outside it."""
    ring = {(x + dx, y + dy) for (x, y) in mask for dx, dy in N4} - mask
    icon.fill(ring, outline)
    for x, y in mask:
        sx = sy = 0
        for dx, dy in N4:
            if (x + dx, y + dy) not in mask:
                sx += dx
                sy += dy
        facing = -0.6 * sx - sy  # > 0 where the open side faces the light
        if facing > 0.25:
            icon.set((x, y), light)
        elif facing < -0.3:
            icon.set((x, y), shade)
        else:
            icon.set((x, y), base)


# At 16 x 16 the drawn key loses its hole and bit, so this one is by hand.
KEY_16 = [
    "..KKKKK.........",
    ".KWWWWWK........",
    "KWWsWsWWK.......",
    "KWsKKKsdK.......",
    "KWK...KdK.......",
    "KWK...KdK.......",
    "KWdKKKWdK.......",
    ".KdssssdKK......",
    "..KKKKKdsWK.....",
    ".......KWsWK....",
    ".......KWssWK...",
    "......KWssdsWK..",
    ".......KddKWsWK.",
    "........KKKWssdK",
    "..........KdsdK.",
    "...........KdK..",
]
SPRITE_COLOURS = {
    "K": BLACK, "d": GREY, "s": SILVER, "W": WHITE, "n": NAVY, "b": BLUE,
    "g": GREEN, "L": LIME, "r": MAROON, "R": RED,
}  # fmt: skip


def draw_key(size):
    """A key lying diagonally, bow at the upper left, bit at the lower right.
    The shaft and bit are laid out along the pixel diagonals (a = x - y
    across, b = x + y along), which keeps their edges clean at this size."""
    icon = Icon(size)
    if size == 16:
        draw_sprite(icon, 0, 0, KEY_16, SPRITE_COLOURS)
        return icon
    bow, bow_r, hole, hole_r = KEY_BOW, KEY_BOW_R, KEY_HOLE, KEY_HOLE_R
    (shaft, shaft_b), parts = KEY_SHAFT, KEY_BITS

    def in_bow(x, y):
        d = (x - bow) ** 2 + (y - bow) ** 2
        return d <= bow_r**2 and (x - hole) ** 2 + (y - hole) ** 2 > hole_r**2

    mask = rasterise(size, in_bow)
    for y in range(size):
        for x in range(size):
            a, b = x - y, x + y
            for (a0, a1), (b0, b1) in [(shaft, shaft_b)] + parts:
                if a0 <= a <= a1 and b0 <= b <= b1:
                    mask.add((x, y))
    emboss(icon, mask)
    # A polished bow: dither white into the half that faces the light.
    for x, y in mask:
        if (x + 0.5 - bow) + (y + 0.5 - bow) < 1.0 and icon.get((x, y)) == SILVER:
            if (x + y) % 2 == 0:
                icon.set((x, y), WHITE)
    return icon


# The program file's icon: the same key at every size Windows asks for (16 to 256 px at 100 to
# 200 % scaling). 16 and 32 are the window's own 16-colour images; the others are drawn from the
# same shapes, measured in the 32 px key's pixels, smoothed and in true colour.
PROGRAM_ICON_SIZES = [16, 20, 24, 32, 40, 48, 64, 256]
KEY_BOW, KEY_BOW_R, KEY_HOLE, KEY_HOLE_R = 9.0, 7.0, 7.0, 2.9
# (a0, a1), (b0, b1): pixels with a0 <= x - y <= a1 and b0 <= x + y <= b1 at 32 px.
KEY_SHAFT = ((-1, 1), (18, 55))
KEY_BITS = [((-3, 3), (30, 31)), ((-7, -2), (38, 43)), ((-5, -2), (48, 55))]


def key_shape(u, v, grow):
    """Whether the point (u, v), in 32 px units, lies in the key grown outwards by grow units
    (shrunk for a negative grow)."""
    d = (u - KEY_BOW) ** 2 + (v - KEY_BOW) ** 2
    if d <= (KEY_BOW_R + grow) ** 2:
        hole = KEY_HOLE_R - grow
        if hole <= 0 or (u - KEY_HOLE) ** 2 + (v - KEY_HOLE) ** 2 > hole * hole:
            return True
    # The diagonal bands: a pixel centre lies 0.5 beyond a whole pixel's a and b; growing by
    # one unit moves a band's edge by sqrt(2) in a and b.
    a, b = u - v, u + v - 1.0
    g = grow * math.sqrt(2.0)
    for (a0, a1), (b0, b1) in [KEY_SHAFT] + KEY_BITS:
        if a0 - 0.5 - g <= a <= a1 + 0.5 + g and b0 - 0.5 - g <= b <= b1 + 0.5 + g:
            return True
    return False


def draw_key_smooth(size, ss=4):
    """The 32 px key's outline, lit rim, shaded rim and polished bow, drawn at any size: the
    outline and the rims are one 32 px pixel wide, and never thinner than one pixel of this
    size. Sampled ss x ss per pixel, so its edges are smooth."""
    line = max(1.0, 32.0 / size)  # in 32 px units
    # The outline reaches a little further than the 32 px image's edge: centre the outlined key
    # and scale it to fit, half a unit from each edge.
    grid = [k / 10.0 for k in range(-20, 350)]
    inside = [(u, v) for u in grid for v in grid if key_shape(u, v, line)]
    left, right = min(u for u, _ in inside), max(u for u, _ in inside)
    top, bottom = min(v for _, v in inside), max(v for _, v in inside)
    unit = size / max(32.0, right - left + 1.0, bottom - top + 1.0)
    cu, cv = (left + right) / 2, (top + bottom) / 2
    n = size * ss
    img = Image.new("RGBA", (n, n), (0, 0, 0, 0))
    px = img.load()
    polished = tuple((w + s) // 2 for w, s in zip(PALETTE[WHITE], PALETTE[SILVER]))
    for j in range(n):
        v = cv + ((j + 0.5) / ss - size / 2) / unit
        for i in range(n):
            u = cu + ((i + 0.5) / ss - size / 2) / unit
            if not key_shape(u, v, line):
                continue
            if not key_shape(u, v, 0.0):
                px[i, j] = PALETTE[BLACK] + (255,)
                continue
            # The rim: which sides, one line's width away, are outside (as emboss() does).
            sx = sy = 0
            for dx, dy in N4:
                if not key_shape(u + dx * line, v + dy * line, 0.0):
                    sx += dx
                    sy += dy
            facing = -0.6 * sx - sy
            if facing > 0.25:
                colour = PALETTE[WHITE]
            elif facing < -0.3:
                colour = PALETTE[GREY]
            elif (u - KEY_BOW) + (v - KEY_BOW) < 1.0 and (u - KEY_BOW) ** 2 + (
                v - KEY_BOW
            ) ** 2 <= KEY_BOW_R**2:
                colour = polished  # the 32 px bow's white dither, seen from afar
            else:
                colour = PALETTE[SILVER]
            px[i, j] = colour + (255,)
    return img.resize((size, size), Image.Resampling.BOX)


def program_icon_images():
    """(size, RGBA image, Icon or None) for the program file's icon: the 16 and 32 px images
    are the window's 16-colour ones, written as such."""
    images = []
    for size in PROGRAM_ICON_SIZES:
        if size in (16, 32):
            icon = draw_key(size)
            images.append((size, icon.to_rgba(), icon))
        else:
            # 256 px needs no finer sampling than 2 x 2 to look smooth.
            images.append((size, draw_key_smooth(size, 2 if size > 64 else 4), None))
    return images


# --- stop sign -------------------------------------------------------------

STOP_LETTERS = {
    "S": [".###", "#...", "#...", ".##.", "...#", "...#", "###."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "O": [".##.", "#..#", "#..#", "#..#", "#..#", "#..#", ".##."],
    "P": ["###.", "#..#", "#..#", "###.", "#...", "#...", "#..."],
}


def draw_stop(size):
    """A red octagon with a white border and, where there is room, STOP."""
    icon = Icon(size)
    c = size / 2.0
    icon.fill(rasterise(size, octagon(c, c, c)), MAROON)
    icon.fill(rasterise(size, octagon(c, c, c - 1.0)), WHITE)
    red = rasterise(size, octagon(c, c, c - (3.0 if size == 32 else 2.0)))
    icon.fill(red, RED)
    # A darker rim inside the white ring, lower right, gives it some depth.
    for x, y in border(red):
        if x + y >= size:
            icon.set((x, y), MAROON)
    if size == 32:
        x = 6
        for ch in "STOP":
            rows = STOP_LETTERS[ch]
            draw_sprite(icon, x, 12, rows, {"#": WHITE})
            x += len(rows[0]) + 1
    else:
        # Too small for letters: a white bar stands for the word.
        for y in (7, 8):
            for x in range(4, 12):
                icon.set((x, y), WHITE)
    return icon


# --- binoculars -----------------------------------------------------------

BINOCULARS_16 = [
    "................",
    "..KKK......KKK..",
    "..KdK......KdK..",
    ".KKKKK....KKKKK.",
    ".KdKKK....KdKKK.",
    ".KdKKKKKKKKdKKK.",
    ".KdKKKsWWsKdKKK.",
    ".KdKKKKKKKKdKKK.",
    ".KdKKK....KdKKK.",
    "KKKKKKK..KKKKKKK",
    "KdddddK..KdddddK",
    "KdWbbdK..KdWbbdK",
    "KdbbndK..KdbbndK",
    "KdbnndK..KdbnndK",
    ".KdddK....KdddK.",
    "..KKK......KKK..",
]


def draw_binoculars(size):
    """Seen from the front: two black barrels joined by a bridge, eyepieces
    at the top and the big objective lenses at the bottom."""
    icon = Icon(size)
    if size == 16:
        draw_sprite(icon, 0, 0, BINOCULARS_16, SPRITE_COLOURS)
        return icon
    centres = (8.25, 23.75)
    shapes = []
    for cx in centres:
        shapes.append(rect(cx - 6.25, 8, cx + 6.25, 24))
        shapes.append(rect(cx - 4, 2, cx + 4, 9))
        shapes.append(disc(cx, 24.5, 7.0))
    icon.fill(rasterise(size, union(*shapes)), BLACK)
    for cx in centres:
        x = round(cx)
        # Grey sheen down the left of each barrel and along the eyepiece.
        for y in range(9, 19):
            icon.set((x - 4, y), GREY)
        for y in range(10, 18):
            icon.set((x - 3, y), GREY if y % 2 else BLACK)
        for ex in range(x - 3, x + 3):
            icon.set((ex, 3), GREY)
    bridge = rasterise(size, rect(13.5, 10, 18.5, 16))
    bevel(icon, bridge, SILVER, WHITE, GREY, BLACK)
    for cx in centres:
        # The objective: a grey rim, dark glass and a glint.
        icon.fill(rasterise(size, disc(cx, 24.5, 5.6)), GREY)
        icon.fill(rasterise(size, disc(cx, 24.5, 4.4)), NAVY)
        icon.fill(rasterise(size, disc(cx, 24.5, 3.0)), BLUE)
        x = round(cx)
        for p in [(x - 2, 22), (x - 1, 22), (x - 2, 23)]:
            icon.set(p, WHITE)
        icon.set((x + 1, 27), AQUA)
    return icon


# --- waste basket ---------------------------------------------------------


def polygon(points):
    def inside(x, y):
        hit = False
        for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
            if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
                hit = not hit
        return hit

    return inside


def recycle_arrows(cx, cy, r, width=0.13, head=0.33):
    """Three arrows chasing each other round a triangle of circumradius r."""
    shapes = []
    for k in range(3):
        a = math.radians(120 * k)
        ca, sa = math.cos(a), math.sin(a)

        def place(u, v):
            # (u, v) along the bottom side of a unit triangle, then turned.
            return (cx + r * (u * ca - v * sa), cy + r * (u * sa + v * ca))

        y = 0.5
        shaft = [(0.62, y - width), (-0.22, y - width), (-0.22, y + width), (0.62, y + width)]
        tip = [(-0.22, y - head), (-0.68, y), (-0.22, y + head)]
        shapes.append(polygon([place(*p) for p in shaft]))
        shapes.append(polygon([place(*p) for p in tip]))
    return union(*shapes)


BASKET_16 = [
    "................",
    "................",
    "....KKKKKKKK....",
    "..KKWWWWWWWWKK..",
    ".KWdKKKKKKKKddK.",
    ".KWKKKKKKKKKKdK.",
    "..KWWsssssssdK..",
    "..KWsdssgssddK..",
    "..KWsdsgsgsddK..",
    "...KWsgsdsgdK...",
    "...KWgLssLgdK...",
    "...KWsggggsdK...",
    "...KWdsssdsdK...",
    "...KWdsssdsdK...",
    "....KddddddK....",
    "....KKKKKKKK....",
]


def draw_basket(size):
    """A tapering metal bin seen from a little above, with the recycling
    arrows on its front."""
    icon = Icon(size)
    if size == 16:
        draw_sprite(icon, 0, 0, BASKET_16, SPRITE_COLOURS)
        return icon
    top, bottom = 8.0, 31.0
    half_top, half_bottom = 12.5, 8.5
    c = size / 2.0

    def half_width(y):
        return half_top + (half_bottom - half_top) * (y - top) / (bottom - top)

    def body_inside(x, y):
        return top <= y <= bottom and abs(x - c) <= half_width(y)

    rim = ellipse(c, top, half_top + 1.0, 3.6)
    mask = rasterise(size, union(body_inside, rim))
    edge = bevel(icon, mask, SILVER, WHITE, GREY, BLACK)
    # Ribs that follow the taper, so it reads as a bin and not a bucket.
    for frac in (-0.6, -0.2, 0.2, 0.6):
        for y in range(int(top + 4), size):
            p = (int(c + frac * half_width(y)), y)
            if p in mask and p not in edge:
                icon.set(p, GREY)
    # The light falls on the left flank.
    for x, y in mask - edge:
        if y > top + 3 and x + 0.5 < c - 0.8 * half_width(y) and icon.get((x, y)) == SILVER:
            icon.set((x, y), WHITE)
    # The opening.
    icon.fill(rasterise(size, ellipse(c, top, half_top - 1.0, 2.0)), GREY)
    icon.fill(rasterise(size, ellipse(c, top + 0.6, half_top - 2.5, 1.4)), BLACK)
    # The arrows, with the ribs cleared around them so they stand out.
    arrows = rasterise(size, recycle_arrows(c, 21.0, 8.0, 0.11, 0.28))
    for p in {(x + dx, y + dy) for (x, y) in arrows for dx, dy in N8} - arrows - edge:
        if icon.get(p) == GREY:
            icon.set(p, SILVER)
    icon.fill(arrows, GREEN)
    return icon


# --------------------------------------------------------------------------
# ICO writing: the classic 4-bit format Windows resource compilers expect.


def ico_image(icon):
    size = icon.size
    header = struct.pack(
        "<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, 0, 0, 0, 16, 0
    )
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    xor_row = (size * 4 + 31) // 32 * 4
    and_row = (size + 31) // 32 * 4
    xor = bytearray()
    mask = bytearray()
    for y in reversed(range(size)):  # bottom-up rows
        row = bytearray(xor_row)
        bits = bytearray(and_row)
        for x in range(size):
            c = icon.px[y][x]
            if c is None:
                bits[x // 8] |= 0x80 >> (x % 8)
                c = BLACK  # black XOR colour leaves the screen as it is
            row[x // 2] |= c << 4 if x % 2 == 0 else c
        xor += row
        mask += bits
    return header + palette + bytes(xor) + bytes(mask)


def write_ico(path, icons):
    images = [ico_image(i) for i in icons]
    out = struct.pack("<HHH", 0, 1, len(icons))
    offset = 6 + 16 * len(icons)
    for icon, data in zip(icons, images):
        out += struct.pack(
            "<BBBBHHII", icon.size % 256, icon.size % 256, 16, 0, 1, 4, len(data), offset
        )
        offset += len(data)
    path.write_bytes(out + b"".join(images))


def ico_image_rgba(img):
    """A 32-bit image with alpha; 256 px as PNG, as Windows stores its large icons."""
    size = img.width
    if size >= 256:
        out = io.BytesIO()
        img.save(out, "PNG", optimize=True)
        return out.getvalue()
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    and_row = (size + 31) // 32 * 4
    xor = bytearray()
    mask = bytearray()
    for y in reversed(range(size)):  # bottom-up rows
        bits = bytearray(and_row)
        for x in range(size):
            r, g, b, a = img.getpixel((x, y))
            xor += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + bytes(xor) + bytes(mask)


def write_program_ico(path, images):
    """An .ico of 16-colour and true-colour images, the smallest first."""
    entries = []
    for size, rgba, icon in images:
        if icon is not None:
            entries.append((size, 16, 4, ico_image(icon)))
        else:
            entries.append((size, 0, 32, ico_image_rgba(rgba)))
    out = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    for size, colours, bits, data in entries:
        out += struct.pack(
            "<BBBBHHII", size % 256, size % 256, colours, 0, 1, bits, len(data), offset
        )
        offset += len(data)
    path.write_bytes(out + b"".join(data for *_, data in entries))


ICONS = {
    "key": draw_key,
    "basket": draw_basket,
    "binoculars": draw_binoculars,
    "stop": draw_stop,
}


def make_icons():
    for name, draw in ICONS.items():
        icons = [draw(32), draw(16)]
        for icon in icons:
            icon.to_rgba().save(OUT_DIR / f"{name}{icon.size}.png", optimize=True)
        write_ico(OUT_DIR / f"{name}.ico", icons)
    write_program_ico(OUT_DIR / "sifrovanie.ico", program_icon_images())


# --------------------------------------------------------------------------
# The sky: a photograph-like deep blue sky with cumulus clouds.

SKY_SIZE = (640, 480)
SKY_SEED = 1583

# Clouds as (centre x, base y, width, height, puffs, opacity).  The program
# shows the top-left 512 x 384 under its controls: the clouds keep clear of
# its labels, and one sits behind the black label in the right column.
CLOUDS = [
    (150, 475, 190, 55, 40, 1.0),  # below the visible part
    (612, 482, 220, 100, 70, 1.0),
    (160, 58, 52, 14, 12, 0.55),  # small, far-off scraps
    (140, 336, 62, 18, 16, 0.8),
    (262, 205, 150, 48, 40, 1.0),  # behind the text boxes
    (475, 118, 120, 52, 40, 1.0),  # right column, upper buttons
    (-18, 100, 105, 44, 32, 1.0),  # left edge
    (6, 250, 115, 52, 36, 1.0),
    (318, 42, 210, 75, 60, 1.0),  # top edge
    (310, 418, 185, 70, 50, 1.0),  # bottom strip
    (478, 276, 190, 104, 80, 1.0),  # behind the right column's black label
]


def lerp(a, b, t):
    return a + (b - a) * t


def sky_gradient(w, h):
    top, mid, low = (12, 46, 132), (44, 98, 188), (92, 150, 218)
    img = Image.new("RGB", (w, h))
    draw = ImageDraw.Draw(img)
    for y in range(h):
        t = y / (h - 1)
        # Deep at the zenith, paling faster towards the horizon.
        if t < 0.8:
            u = (t / 0.8) ** 1.3
            c = [lerp(a, b, u) for a, b in zip(top, mid)]
        else:
            u = (t - 0.8) / 0.2
            c = [lerp(a, b, u) for a, b in zip(mid, low)]
        draw.line([(0, y), (w, y)], fill=tuple(round(v) for v in c))
    # A little paler towards the right, where the sun is.
    paler = ImageChops.add(img, Image.new("RGB", (w, h), (16, 20, 18)))
    ramp = Image.linear_gradient("L").rotate(90).resize((w, h)).transpose(
        Image.Transpose.FLIP_LEFT_RIGHT
    )
    return Image.composite(paler, img, ramp)


def noise_image(rng, size, sigma, blur=0):
    w, h = size
    data = bytes(
        max(0, min(255, int(128.5 + rng.gauss(0.0, sigma)))) for _ in range(w * h)
    )
    img = Image.frombytes("L", size, data)
    if blur:
        img = img.filter(ImageFilter.GaussianBlur(blur))
    return img


def stretch(img, gain):
    """Scale an L image's deviation from mid-grey."""
    return img.point(lambda v: max(0, min(255, round(128 + (v - 128) * gain))))


def sphere_patch(size=128, ambient=0.55):
    """A ball lit from the upper left: the shading of one puff."""
    lx, ly, lz = -0.55, -0.7, 0.45
    n = math.sqrt(lx * lx + ly * ly + lz * lz)
    lx, ly, lz = lx / n, ly / n, lz / n
    data = bytearray()
    for j in range(size):
        for i in range(size):
            u = (i + 0.5) / size * 2 - 1
            v = (j + 0.5) / size * 2 - 1
            d = u * u + v * v
            if d > 1.0:
                u, v, d = u / math.sqrt(d), v / math.sqrt(d), 1.0
            z = math.sqrt(1.0 - d)
            lit = max(0.0, u * lx + v * ly + z * lz)
            data.append(round(255 * (ambient + (1 - ambient) * lit)))
    return Image.frombytes("L", (size, size), bytes(data))


def fractal_noise(rng, size, scales):
    """Sum of smooth noise at several scales (fBm), centred on 128."""
    w, h = size
    total = Image.new("L", size, 128)
    for cell, weight in scales:
        small = (max(2, w // cell + 2), max(2, h // cell + 2))
        layer = noise_image(rng, small, 60).resize(
            (small[0] * cell, small[1] * cell), Image.Resampling.BICUBIC
        )
        layer = stretch(layer.crop((cell, cell, cell + w, cell + h)), weight)
        total = ImageChops.add(total, layer, 1.0, -128)
    return total


def cloud_puffs(rng, cx, base, width, height, count):
    """Ellipses heaped into one to three domes over a flat base."""
    domes = []
    for _ in range(rng.choice((1, 2, 2, 3))):
        domes.append((rng.uniform(-0.45, 0.45) * width, rng.uniform(0.55, 1.0) * height))
    domes.append((0.0, height))
    puffs = []
    for _ in range(count):
        dx, dh = rng.choice(domes)
        half = width / 2 * dh / height
        u = rng.uniform(-1.0, 1.0)
        dome = math.sqrt(max(0.0, 1.0 - u * u))
        r = dh * rng.uniform(0.15, 0.27) * (0.4 + 0.7 * dome)
        rx = r * rng.uniform(1.0, 1.4)
        px = cx + dx + u * half
        if abs(px - cx) > width / 2 - rx * 0.8:
            continue  # a stray puff beyond the heap would float on its own
        top_here = base - dh * dome
        py = min(rng.uniform(top_here + r, base - r * 0.9), base - r * 0.9)
        puffs.append((px, py, rx, r))
    # A broad, flat belly under the puffs.
    for i in range(5):
        u = (i - 2) / 2.5
        rx = width * rng.uniform(0.2, 0.26)
        ry = height * rng.uniform(0.2, 0.26)
        puffs.append((cx + u * (width / 2 - rx), base - ry, rx, ry))
    return puffs


def draw_cloud(rng, sky, patch, cx, base, width, height, count, opacity):
    margin = 30
    x0 = int(cx - width / 2 - margin)
    y0 = int(base - height - margin)
    w = int(width + 2 * margin)
    h = int(height + 2 * margin)
    body = Image.new("L", (w, h), 0)
    light = Image.new("L", (w, h), 0)
    draw = ImageDraw.Draw(body)
    puffs = cloud_puffs(rng, cx, base, width, height, count)
    # Highest first: each lower puff then shows its sunlit top against the
    # shaded belly of the one behind it, the cauliflower look of cumulus.
    for px, py, rx, ry in sorted(puffs, key=lambda p: p[1]):
        px, py = px - x0, py - y0
        box = [round(px - rx), round(py - ry), round(px + rx), round(py + ry)]
        draw.ellipse(box, fill=255)
        bw, bh = box[2] - box[0] + 1, box[3] - box[1] + 1
        up = max(0.0, min(1.0, (base - y0 - py) / height))
        gain = lerp(0.80, 1.0, up) * rng.uniform(0.95, 1.05)
        ball = patch.resize((bw, bh), Image.Resampling.BILINEAR).point(
            lambda v, gain=gain: min(255, round(v * gain))
        )
        mask = Image.new("L", (bw, bh), 0)
        ImageDraw.Draw(mask).ellipse([0, 0, bw - 1, bh - 1], fill=255)
        mask = mask.filter(ImageFilter.GaussianBlur(max(0.8, min(rx, ry) * 0.2)))
        light.paste(ball, (box[0], box[1]), mask)
    # Density: the heap's soft outline frayed by fractal noise.
    near = body.filter(ImageFilter.GaussianBlur(height * 0.12)).point(lambda v: min(255, v * 4))
    body = body.filter(ImageFilter.GaussianBlur(max(1.5, height * 0.04)))
    fbm = fractal_noise(rng, (w, h), [(20, 0.45), (10, 0.28), (5, 0.15), (2, 0.05)])
    density = ImageChops.add(body, fbm, 1.0, -128).point(
        lambda v: max(0, min(255, round((v - 60) * 2.0)))
    )
    density = ImageChops.multiply(density, near).filter(ImageFilter.GaussianBlur(0.7))
    light = light.filter(ImageFilter.GaussianBlur(max(1.0, height * 0.02)))
    # The flat base lies in the cloud's own shadow.
    under = Image.new("L", (w, h), 0)
    udraw = ImageDraw.Draw(under)
    for y in range(h):
        t = (y - (base - y0 - height * 0.5)) / (height * 0.5)
        udraw.line([(0, y), (w, y)], fill=round(45 * max(0.0, min(1.0, t)) ** 1.5))
    light = ImageChops.subtract(light, under)
    light = ImageChops.add(light, fractal_noise(rng, (w, h), [(6, 0.10), (3, 0.05)]), 1.0, -128)
    # Sunlit tops are white; the shaded undersides a cool grey.
    shadow = (96, 110, 142)
    channels = [
        light.point(lambda v, s=s: round(lerp(s, 255, min(1.0, v / 235) ** 1.1)))
        for s in shadow
    ]
    if opacity < 1.0:
        density = density.point(lambda v: round(v * opacity))
    cloud = Image.merge("RGBA", channels + [density])
    paste_clipped(sky, cloud, x0, y0)


def paste_clipped(dst, src, x, y):
    """alpha_composite() refuses negative offsets; crop the layer instead."""
    cx, cy = max(0, -x), max(0, -y)
    dst.alpha_composite(src.crop((cx, cy, src.width, src.height)), (x + cx, y + cy))


def make_sky():
    rng = random.Random(SKY_SEED)
    w, h = SKY_SIZE
    sky = sky_gradient(w, h).convert("RGBA")
    # Faint large-scale mottling, as real skies are never a perfect ramp.
    mottle = stretch(noise_image(rng, (w // 8, h // 8), 30, blur=2), 0.35)
    mottle = mottle.resize((w, h), Image.Resampling.BICUBIC)
    rgb = [ImageChops.add(ch, mottle, 1.0, -128) for ch in sky.convert("RGB").split()]
    sky = Image.merge("RGB", rgb).convert("RGBA")
    patch = sphere_patch()
    for cloud in CLOUDS:
        draw_cloud(rng, sky, patch, *cloud)
    # The lens darkens the corners a little.
    fall_off = Image.radial_gradient("L").resize((w, h), Image.Resampling.BICUBIC)
    fall_off = fall_off.point(lambda v: round(255 - 46 * min(1.0, v / 255) ** 2))
    rgb = [ImageChops.multiply(ch, fall_off) for ch in sky.convert("RGB").split()]
    sky = Image.merge("RGB", rgb)
    # Sensor grain, slightly different in each channel.
    grain = noise_image(rng, (w, h), 2.2)
    out = []
    for ch in sky.split():
        ch = ImageChops.add(ch, grain, 1.0, -128)
        out.append(ImageChops.add(ch, noise_image(rng, (w, h), 1.2), 1.0, -128))
    Image.merge("RGB", out).save(OUT_DIR / "sky.png", optimize=True)


def main():
    OUT_DIR.mkdir(exist_ok=True)
    make_icons()
    make_sky()


if __name__ == "__main__":
    main()
