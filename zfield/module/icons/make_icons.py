#!/usr/bin/env python3
"""Draws the library's eleven type icons and writes them as .ico files beside this script.

Each icon group holds a 32 x 32 and a 16 x 16 image in 16 colours (4 bits a pixel, the
standard 16-colour palette) and, except the text (13950) and number (13955) groups, the same
two sizes in 256 colours (8 bits a pixel), in that order. Pictures are drawn from simple
shapes on a grid four times finer than the pixels: a pixel is transparent when less than half
of it is covered; a 16-colour pixel takes the colour covering most of it, a 256-colour pixel
the palette colour nearest to the mean of what covers it. The output is deterministic: the
same script always writes the same bytes.

    python3 make_icons.py [--preview DIR]

--preview also writes DIR/icons.png, every image of every group enlarged, for a person to
look at; it is not part of the library.

Icon file layout (all integers little-endian):
    directory   reserved u16 = 0, type u16 = 1 (icon), count u16
    entries     count x 16 bytes: width u8, height u8, colour count u8 (16 for 4 bits, 0 for
                8), reserved u8, planes u16 = 1, bits a pixel u16, image bytes u32, image
                offset u32 (from the start of the file)
    images      each a device-independent bitmap: a 40-byte BITMAPINFOHEADER (size 40, width,
                height doubled for the two masks, planes 1, bits a pixel, compression 0, image
                size, 0, 0, colours used 0 = all, important 0), the palette (2^bits entries of
                blue, green, red, 0), the colour (XOR) rows, then the 1-bit transparency (AND)
                rows; rows run bottom-up and each is padded to a multiple of 4 bytes. A
                transparent pixel has AND bit 1 and colour index 0.
"""

import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SUBSAMPLES = 4  # per pixel side

# The standard 16-colour palette, in its usual order.
PALETTE_16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]


def palette_256():
    """The 16 colours, a 6 x 6 x 6 colour cube, then 24 greys."""
    colours = list(PALETTE_16)
    levels = [0, 51, 102, 153, 204, 255]
    for r in levels:
        for g in levels:
            for b in levels:
                colours.append((r, g, b))
    for i in range(24):
        v = 8 + 10 * i
        colours.append((v, v, v))
    assert len(colours) == 256
    return colours


PALETTE_256 = palette_256()

# Drawing colours: the colour of the 256-colour images and the 16-colour index standing for it.
COLOURS = {
    'black': ((0, 0, 0), 0),
    'white': ((255, 255, 255), 15),
    'paper': ((255, 255, 238), 15),
    'silver': ((192, 192, 192), 7),
    'grey': ((128, 128, 128), 8),
    'dark': ((64, 64, 64), 8),
    'red': ((220, 32, 32), 9),
    'maroon': ((128, 0, 0), 1),
    'green': ((0, 150, 0), 2),
    'lime': ((0, 230, 0), 10),
    'grass': ((60, 170, 60), 2),
    'forest': ((0, 100, 0), 2),
    'blue': ((32, 80, 224), 12),
    'navy': ((0, 0, 128), 4),
    'sky': ((140, 200, 255), 14),
    'teal': ((0, 128, 128), 6),
    'yellow': ((255, 215, 0), 11),
    'wood': ((150, 100, 40), 3),
    'purple': ((128, 0, 128), 5),
}


# ---------------------------------------------------------------------------------------------
# Shapes: predicates over points in pixel units (x to the right, y down).

def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, outer, inner):
    return lambda x, y: inner * inner <= (x - cx) ** 2 + (y - cy) ** 2 <= outer * outer


def arc(cx, cy, radius, width, start, end):
    """A stroke along a circle between two angles, in degrees, 0 to the right, counter-clockwise
    as seen on the screen."""
    outer = radius + width / 2
    inner = radius - width / 2

    def inside(x, y):
        d2 = (x - cx) ** 2 + (y - cy) ** 2
        if not inner * inner <= d2 <= outer * outer:
            return False
        angle = math.degrees(math.atan2(cy - y, x - cx))
        return start <= angle <= end
    return inside


def segment(x0, y0, x1, y1, width):
    half = width / 2
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy

    def inside(x, y):
        t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        px, py = x0 + t * dx - x, y0 + t * dy - y
        return px * px + py * py <= half * half
    return inside


def polyline(points, width):
    parts = [segment(*points[i], *points[i + 1], width) for i in range(len(points) - 1)]
    return lambda x, y: any(p(x, y) for p in parts)


def polygon(points):
    def inside(x, y):
        result = False
        n = len(points)
        for i in range(n):
            (xa, ya), (xb, yb) = points[i], points[(i + 1) % n]
            if (ya > y) != (yb > y) and x < xa + (y - ya) * (xb - xa) / (yb - ya):
                result = not result
        return result
    return inside


def bitmap(rows, x0, y0, scale=1):
    """The pixels marked '#' in rows, each scale x scale pixels, from (x0, y0)."""
    cells = {(c, r) for r, row in enumerate(rows) for c, ch in enumerate(row) if ch == '#'}
    return lambda x, y: (int((x - x0) // scale), int((y - y0) // scale)) in cells \
        if x >= x0 and y >= y0 else False


# Pixel digits: 4 x 7 for numbers, 3 x 5 for bits.
DIGITS_4X7 = {
    '1': ['..#.', '.##.', '..#.', '..#.', '..#.', '..#.', '.###'],
    '2': ['.##.', '#..#', '...#', '..#.', '.#..', '#...', '####'],
    '3': ['###.', '...#', '...#', '.##.', '...#', '...#', '###.'],
}
DIGITS_3X5 = {
    '0': ['###', '#.#', '#.#', '#.#', '###'],
    '1': ['.#.', '##.', '.#.', '.#.', '###'],
}


# ---------------------------------------------------------------------------------------------
# The pictures. Each takes the image size (16 or 32) and answers its layers, bottom first:
# (shape, colour name).

def icon_text(s):
    """13950: text: the letters A and b."""
    if s == 16:
        return [
            (polyline([(0.8, 14.5), (5.0, 1.5), (9.2, 14.5)], 2.0), 'navy'),
            (segment(3.0, 10.0, 7.0, 10.0, 1.6), 'navy'),
            (segment(11.2, 2.0, 11.2, 14.6, 1.6), 'red'),
            (ring(13.2, 11.4, 2.7, 1.2), 'red'),
        ]
    return [
        (polyline([(2.0, 29.0), (11.0, 3.0), (20.0, 29.0)], 4.0), 'navy'),
        (segment(6.0, 20.0, 16.0, 20.0, 3.0), 'navy'),
        (segment(22.5, 4.0, 22.5, 29.0, 3.0), 'red'),
        (ring(26.0, 23.0, 5.6, 2.6), 'red'),
    ]


def icon_date(s):
    """13951: dates: a calendar page, red top band, binder rings, day cells, one marked."""
    if s == 16:
        layers = [
            (rect(1, 2, 15, 15), 'black'),
            (rect(2, 3, 14, 14), 'white'),
            (rect(2, 3, 14, 6), 'red'),
            (rect(4, 1, 5, 4), 'dark'),
            (rect(11, 1, 12, 4), 'dark'),
        ]
        for row, y in enumerate((7, 9, 11)):
            for col, x in enumerate((3, 6, 9, 12)):
                colour = 'red' if (row, col) == (2, 1) else 'grey'
                layers.append((rect(x, y, x + 2 if x < 12 else x + 1, y + 1), colour))
        return layers
    layers = [
        (rect(2, 4, 30, 30), 'black'),
        (rect(3, 5, 29, 29), 'white'),
        (rect(3, 5, 29, 11), 'red'),
        (rect(8, 1, 11, 8), 'black'),
        (rect(9, 2, 10, 7), 'silver'),
        (rect(21, 1, 24, 8), 'black'),
        (rect(22, 2, 23, 7), 'silver'),
    ]
    for row, y in enumerate((13, 17, 21, 25)):
        for col, x in enumerate((5, 11, 17, 23)):
            colour = 'red' if (row, col) == (2, 2) else 'grey'
            layers.append((rect(x, y, x + 4, y + 3), colour))
    return layers


def page(s):
    """A sheet of paper with its top right corner folded, for the two document icons."""
    if s == 16:
        outline = [(2, 0.5), (10.5, 0.5), (14.5, 4.5), (14.5, 15.5), (2, 15.5)]
        inner = [(3, 1.5), (10, 1.5), (13.5, 5), (13.5, 14.5), (3, 14.5)]
        fold = [(10, 1), (10, 5), (14, 5)]
        return [(polygon(outline), 'black'), (polygon(inner), 'paper'),
                (polyline(fold, 1.0), 'black')]
    outline = [(4, 1), (21, 1), (29, 9), (29, 31), (4, 31)]
    inner = [(5, 2), (20.5, 2), (28, 9.5), (28, 30), (5, 30)]
    fold = [(20.5, 1.5), (20.5, 9.5), (28.5, 9.5)]
    return [(polygon(outline), 'black'), (polygon(inner), 'paper'), (polyline(fold, 1.4), 'black')]


def icon_text_object(s):
    """13952: text held in an object: a sheet with lines of text."""
    layers = page(s)
    if s == 16:
        for y, x1 in ((4, 9), (7, 12), (9, 12), (11, 12), (13, 9)):
            layers.append((rect(4, y, x1, y + 1), 'navy'))
        return layers
    for y, x1 in ((6, 18), (11, 25), (15, 25), (19, 25), (23, 25), (27, 17)):
        layers.append((rect(8, y, x1, y + 2), 'navy'))
    return layers


def icon_time(s):
    """13953: times: a clock face at ten past ten."""
    c = s / 2
    if s == 16:
        layers = [(disc(c, c, 7.6), 'black'), (disc(c, c, 6.4), 'white')]
        for dx, dy in ((0, -5), (5, 0), (0, 5), (-5, 0)):
            layers.append((rect(c + dx - 0.5, c + dy - 0.5, c + dx + 0.5, c + dy + 0.5), 'grey'))
        layers += [
            (segment(c, c, c - 3.0, c - 1.8, 1.3), 'black'),
            (segment(c, c, c + 2.6, c - 4.5, 1.1), 'black'),
            (rect(c - 0.5, c - 0.5, c + 0.5, c + 0.5), 'red'),
        ]
        return layers
    layers = [(disc(c, c, 15.2), 'black'), (disc(c, c, 13.2), 'white')]
    for hour in range(12):
        a = math.radians(90 - 30 * hour)
        r0, r1 = (9.5, 12.2) if hour % 3 == 0 else (11.0, 12.2)
        layers.append((segment(c + r0 * math.cos(a), c - r0 * math.sin(a),
                               c + r1 * math.cos(a), c - r1 * math.sin(a),
                               2.0 if hour % 3 == 0 else 1.2), 'grey'))
    layers += [
        (segment(c, c, c - 6.0, c - 3.5, 2.6), 'black'),
        (segment(c, c, c + 5.2, c - 9.0, 1.8), 'black'),
        (disc(c, c, 1.8), 'red'),
    ]
    return layers


def icon_video(s):
    """13954: video: a strip of film with its sprocket holes and two frames."""
    if s == 16:
        layers = [(rect(0, 2, 16, 14), 'black')]
        for x in (1, 4, 7, 10, 13):
            layers.append((rect(x, 3, x + 2, 4), 'white'))
            layers.append((rect(x, 12, x + 2, 13), 'white'))
        layers += [(rect(1, 5, 7, 11), 'sky'), (rect(9, 5, 15, 11), 'sky'),
                   (polygon([(1, 11), (4, 7), (7, 11)]), 'green'),
                   (polygon([(9, 11), (12, 7), (15, 11)]), 'green')]
        return layers
    layers = [(rect(0, 4, 32, 28), 'black')]
    for x in range(2, 32, 5):
        layers.append((rect(x, 6, x + 3, 9), 'white'))
        layers.append((rect(x, 23, x + 3, 26), 'white'))
    for x0 in (2, 17):
        layers += [(rect(x0, 11, x0 + 13, 21), 'sky'),
                   (disc(x0 + 10, 14, 1.8), 'yellow'),
                   (polygon([(x0, 21), (x0 + 5, 15), (x0 + 10, 21)]), 'green')]
    return layers


def icon_number(s):
    """13955: numbers: the digits 1 2 3."""
    scale = 1 if s == 16 else 2
    x0, y0 = (1, 4) if s == 16 else (2, 9)
    layers = []
    for i, (digit, colour) in enumerate((('1', 'blue'), ('2', 'red'), ('3', 'green'))):
        x = x0 + i * 5 * scale
        if s == 32:
            layers.append((bitmap(DIGITS_4X7[digit], x + 1, y0 + 1, scale), 'dark'))
        layers.append((bitmap(DIGITS_4X7[digit], x, y0, scale), colour))
    return layers


def icon_image(s):
    """13956: images: a framed landscape with the sun and two hills."""
    if s == 16:
        return [
            (rect(0, 1, 16, 15), 'wood'),
            (rect(1, 2, 15, 14), 'sky'),
            (disc(11.5, 5.5, 1.8), 'yellow'),
            (polygon([(1, 14), (6, 7), (11, 14)]), 'forest'),
            (polygon([(6, 14), (11, 9.5), (15, 13), (15, 14)]), 'grass'),
        ]
    return [
        (rect(0, 3, 32, 29), 'black'),
        (rect(1, 4, 31, 28), 'wood'),
        (rect(3, 6, 29, 26), 'sky'),
        (disc(23, 11, 3.2), 'yellow'),
        (polygon([(3, 26), (12, 13), (21, 26)]), 'forest'),
        (polygon([(12, 26), (21, 17), (29, 23), (29, 26)]), 'grass'),
    ]


def icon_binary(s):
    """13957: binary data: bits on a dark plate."""
    if s == 16:
        layers = [(rect(0, 0, 16, 16), 'grey'), (rect(1, 1, 15, 15), 'black')]
        rows, x0, y0, scale, step = (('0', '1', '0'), ('1', '0', '1')), 3, 3, 1, 4
        row_step = 6
    else:
        layers = [(rect(1, 1, 31, 31), 'grey'), (rect(2, 2, 30, 30), 'black')]
        rows, x0, y0, scale, step = (('0', '1', '0'), ('1', '0', '1')), 5, 5, 2, 8
        row_step = 12
    for r, row in enumerate(rows):
        for c, bit in enumerate(row):
            layers.append((bitmap(DIGITS_3X5[bit], x0 + c * step, y0 + r * row_step, scale), 'lime'))
    return layers


def icon_sound(s):
    """13958: sound: a loudspeaker and its waves."""
    if s == 16:
        return [
            (polygon([(0.5, 5), (4, 5), (8.5, 1), (8.5, 15), (4, 11), (0.5, 11)]), 'black'),
            (polygon([(1.5, 6), (4.3, 6), (7.5, 3.2), (7.5, 12.8), (4.3, 10), (1.5, 10)]), 'silver'),
            (arc(8, 8, 3.8, 1.2, -50, 50), 'blue'),
            (arc(8, 8, 6.8, 1.2, -50, 50), 'blue'),
        ]
    return [
        (polygon([(1, 11), (8, 11), (17, 3), (17, 29), (8, 21), (1, 21)]), 'black'),
        (polygon([(2.5, 12.5), (8.6, 12.5), (15.5, 6.3), (15.5, 25.7), (8.6, 19.5), (2.5, 19.5)]),
         'silver'),
        (rect(2.5, 12.5, 8, 19.5), 'grey'),
        (arc(16, 16, 6.5, 2.0, -50, 50), 'blue'),
        (arc(16, 16, 10.5, 2.0, -50, 50), 'blue'),
        (arc(16, 16, 14.5, 2.0, -50, 50), 'blue'),
    ]


def icon_rich_text(s):
    """13959: rich text: a sheet with a red title and lines in several colours and weights."""
    layers = page(s)
    if s == 16:
        layers.append((rect(4, 3, 10, 5), 'red'))
        for y, x0, x1, colour in ((7, 4, 12, 'blue'), (9, 6, 12, 'black'), (11, 4, 12, 'green'),
                                  (13, 4, 9, 'purple')):
            layers.append((rect(x0, y, x1, y + 1), colour))
        return layers
    layers.append((rect(8, 5, 19, 9), 'red'))
    for y, x0, x1, h, colour in ((12, 8, 25, 2, 'blue'), (16, 11, 25, 2, 'black'),
                                 (20, 8, 25, 3, 'green'), (25, 8, 20, 2, 'purple')):
        layers.append((rect(x0, y, x1, y + h), colour))
    return layers


def icon_bool(s):
    """13960: booleans: a ticked box."""
    if s == 16:
        return [
            (rect(1, 2, 14, 15), 'black'),
            (rect(2, 3, 13, 14), 'white'),
            (polyline([(4.2, 8.0), (7.0, 11.0), (14.5, 1.5)], 2.2), 'green'),
        ]
    return [
        (rect(2, 4, 28, 30), 'black'),
        (rect(4, 6, 26, 28), 'white'),
        (polyline([(8.0, 16.0), (13.5, 22.5), (29.0, 3.0)], 4.0), 'green'),
    ]


# Identifier, picture, whether the group has the 256-colour images.
ICONS = [
    (13950, icon_text, False),
    (13951, icon_date, True),
    (13952, icon_text_object, True),
    (13953, icon_time, True),
    (13954, icon_video, True),
    (13955, icon_number, False),
    (13956, icon_image, True),
    (13957, icon_binary, True),
    (13958, icon_sound, True),
    (13959, icon_rich_text, True),
    (13960, icon_bool, True),
]


# ---------------------------------------------------------------------------------------------
# Rendering.

def nearest(palette, colour):
    best, best_d = 0, None
    for i, p in enumerate(palette):
        d = sum((a - b) ** 2 for a, b in zip(p, colour))
        if best_d is None or d < best_d:
            best, best_d = i, d
    return best


def render(layers, s):
    """Answers two rows-of-indexes images (16 and 256 colours) and the transparency mask, rows
    top-down; None in a row marks a transparent pixel."""
    names = list(COLOURS)
    n = SUBSAMPLES
    img16, img256 = [], []
    for py in range(s):
        row16, row256 = [], []
        for px in range(s):
            counts = {}
            total = [0, 0, 0]
            covered = 0
            for sy in range(n):
                for sx in range(n):
                    x, y = px + (sx + 0.5) / n, py + (sy + 0.5) / n
                    for shape, colour in reversed(layers):
                        if shape(x, y):
                            counts[colour] = counts.get(colour, 0) + 1
                            rgb = COLOURS[colour][0]
                            total = [t + c for t, c in zip(total, rgb)]
                            covered += 1
                            break
            if covered * 2 < n * n:
                row16.append(None)
                row256.append(None)
                continue
            major = max(counts, key=lambda c: (counts[c], -names.index(c)))
            row16.append(COLOURS[major][1])
            mean = tuple(round(t / covered) for t in total)
            row256.append(nearest(PALETTE_256, mean))
        img16.append(row16)
        img256.append(row256)
    return img16, img256


def padded(row_bytes):
    return row_bytes + b'\0' * (-len(row_bytes) % 4)


def dib(rows, bits, palette):
    s = len(rows)
    xor_rows, and_rows = [], []
    for row in rows:
        indexes = [0 if p is None else p for p in row]
        if bits == 4:
            packed = bytes((indexes[i] << 4) | indexes[i + 1] for i in range(0, s, 2))
        else:
            packed = bytes(indexes)
        xor_rows.append(padded(packed))
        mask = bytearray((s + 7) // 8)
        for i, p in enumerate(row):
            if p is None:
                mask[i // 8] |= 0x80 >> (i % 8)
        and_rows.append(padded(bytes(mask)))
    xor_bytes = b''.join(reversed(xor_rows))
    and_bytes = b''.join(reversed(and_rows))
    header = struct.pack('<IiiHHIIiiII', 40, s, 2 * s, 1, bits, 0, len(xor_bytes) + len(and_bytes),
                         0, 0, 0, 0)
    table = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in palette)
    return header + table + xor_bytes + and_bytes


def ico(images):
    """images: (size, bits, dib bytes) in file order."""
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, data = b'', b''
    for s, bits, body in images:
        entries += struct.pack('<BBBBHHII', s, s, 16 if bits == 4 else 0, 0, 1, bits, len(body),
                               offset)
        data += body
        offset += len(body)
    return out + entries + data


def png(pixels, width, height):
    """A truecolour PNG of rows of (r, g, b) tuples, for the preview."""
    raw = b''.join(b'\0' + bytes(c for p in row for c in p) for row in pixels)

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + \
            struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def preview(groups, path):
    zoom, cell = 4, 36 * 4
    width, height = cell * 4, cell * len(groups)
    sheet = [[(255, 0, 255) if (x // 8 + y // 8) % 2 else (230, 230, 230) for x in range(width)]
             for y in range(height)]
    for g, images in enumerate(groups):
        for k, (s, rows, palette) in enumerate(images):
            for y in range(s):
                for x in range(s):
                    p = rows[y][x]
                    if p is None:
                        continue
                    for dy in range(zoom):
                        for dx in range(zoom):
                            sheet[g * cell + 8 + y * zoom + dy][k * cell + 8 + x * zoom + dx] = palette[p]
    with open(path, 'wb') as f:
        f.write(png(sheet, width, height))


def main(argv):
    preview_dir = None
    if len(argv) == 3 and argv[1] == '--preview':
        preview_dir = argv[2]
    elif len(argv) != 1:
        print(__doc__)
        return 2
    groups = []
    for ident, picture, with_256 in ICONS:
        rendered = {s: render(picture(s), s) for s in (32, 16)}
        images = [(32, 4, dib(rendered[32][0], 4, PALETTE_16)),
                  (16, 4, dib(rendered[16][0], 4, PALETTE_16))]
        shown = [(32, rendered[32][0], PALETTE_16), (16, rendered[16][0], PALETTE_16)]
        if with_256:
            images += [(32, 8, dib(rendered[32][1], 8, PALETTE_256)),
                       (16, 8, dib(rendered[16][1], 8, PALETTE_256))]
            shown += [(32, rendered[32][1], PALETTE_256), (16, rendered[16][1], PALETTE_256)]
        with open(os.path.join(HERE, '%d.ico' % ident), 'wb') as f:
            f.write(ico(images))
        groups.append(shown)
    if preview_dir:
        os.makedirs(preview_dir, exist_ok=True)
        preview(groups, os.path.join(preview_dir, 'icons.png'))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
