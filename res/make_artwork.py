#!/usr/bin/env python3
"""Draws BFDeskcast's icons and writes them as PNG and ICO files.

The pictures are generated rather than painted by hand so that the 16 px and
32 px versions stay consistent and can be tweaked by editing a few numbers.
Only the Python standard library is used, so anyone can regenerate the art
without installing an imaging package.  The outputs are committed next to this
script; the build itself never runs it.

    python3 res/make_artwork.py          # writes into the folder of this file
"""

import math
import os
import struct
import sys
import zlib

# Samples per pixel along each axis.  Every shape is tested at SS*SS points
# per pixel and the hit ratio becomes the pixel's coverage, which gives
# smooth edges on the diagonal and curved parts while edges that sit exactly
# on pixel boundaries stay perfectly crisp.
SS = 8


# --------------------------------------------------------------------------
# Shapes: predicates inside(x, y) in pixel units, origin at the top-left
# corner of the image, y growing downwards.
# --------------------------------------------------------------------------

def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def round_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x < x1 and y0 <= y < y1):
            return False
        # Only the corner squares need the distance test.
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def arc(cx, cy, r_in, r_out, mid_deg, half_span_deg):
    """A ring segment centred on the direction mid_deg (0 = right, 90 = up)."""
    mid = math.radians(mid_deg)
    cos_half = math.cos(math.radians(half_span_deg))
    ux, uy = math.cos(mid), -math.sin(mid)

    def inside(x, y):
        dx, dy = x - cx, y - cy
        d2 = dx * dx + dy * dy
        if not (r_in * r_in <= d2 <= r_out * r_out) or d2 == 0:
            return False
        return (dx * ux + dy * uy) / math.sqrt(d2) >= cos_half
    return inside


def polygon(points):
    """Convex polygon, points given clockwise on screen (y down)."""
    edges = list(zip(points, points[1:] + points[:1]))

    def inside(x, y):
        for (ax, ay), (bx, by) in edges:
            if (bx - ax) * (y - ay) - (by - ay) * (x - ax) < 0:
                return False
        return True
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


# --------------------------------------------------------------------------
# Painting
# --------------------------------------------------------------------------

class Canvas:
    """Square RGBA canvas composited in premultiplied floating point."""

    def __init__(self, size):
        self.size = size
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(size * size)]

    def fill(self, shape, colour):
        """Paints shape 'over' the canvas.

        colour is an (r, g, b) or (r, g, b, a) tuple of 0..255 values, or a
        function (x, y) -> such a tuple evaluated at pixel centres, which is
        how the gradients are done.
        """
        n = self.size
        offsets = [(i + 0.5) / SS for i in range(SS)]
        total = SS * SS
        for py in range(n):
            for px in range(n):
                hits = 0
                for oy in offsets:
                    y = py + oy
                    for ox in offsets:
                        if shape(px + ox, y):
                            hits += 1
                if not hits:
                    continue
                c = colour(px + 0.5, py + 0.5) if callable(colour) else colour
                a = (c[3] / 255.0 if len(c) > 3 else 1.0) * hits / total
                dst = self.px[py * n + px]
                keep = 1.0 - a
                for k in range(3):
                    dst[k] = c[k] / 255.0 * a + dst[k] * keep
                dst[3] = a + dst[3] * keep

    def rgba_rows(self):
        """Straight (non-premultiplied) 8-bit RGBA, one bytes object per row."""
        n = self.size
        rows = []
        for py in range(n):
            row = bytearray()
            for px in range(n):
                r, g, b, a = self.px[py * n + px]
                if a <= 0.0:
                    row += b"\0\0\0\0"
                    continue
                row += bytes(min(255, int(round(v / a * 255))) for v in (r, g, b))
                row.append(min(255, int(round(a * 255))))
            rows.append(bytes(row))
        return rows


def vgradient(top, bottom, y0, y1):
    def colour(x, y):
        t = min(1.0, max(0.0, (y - y0) / float(y1 - y0)))
        return tuple(int(round(a + (b - a) * t)) for a, b in zip(top, bottom))
    return colour


# --------------------------------------------------------------------------
# The pictures
# --------------------------------------------------------------------------

TILE_TOP = (124, 196, 248)
TILE_BOTTOM = (62, 150, 230)
TILE_EDGE = (36, 112, 196)
WHITE = (255, 255, 255)

PALE = (238, 245, 255)
FRAME = (46, 112, 200)
PLAY = (36, 128, 232)
PAUSE = (22, 64, 140)


def logo(size):
    """Light-blue rounded tile with a white monitor showing a broadcast mark."""
    c = Canvas(size)
    if size > 16:
        # The 32 px layout (the one the SVG shows) drawn afresh at this size.
        # The monitor's straight edges go to whole pixels, the same distance
        # from either side, so its strokes stay sharp and it stays centred at
        # sizes that are no multiple of 32.
        s = size / 32.0

        def px(v):
            return float(math.floor(v * s + 0.5))

        radius, edge = 7 * s, 1 * s
        scr = (px(5), px(6), size - px(5), px(22))
        stroke = px(2)
        neck = rect(size / 2 - px(2), px(22), size / 2 + px(2), px(24))
        base = round_rect(px(9), px(24), size - px(9), px(26), 1 * s)
        cx, cy = 16 * s, 14 * s
        dot = disc(cx, cy, 2.0 * s)
        arcs = [(3.6 * s, 5.2 * s, 42), (6.6 * s, 8.2 * s, 38)]
        scr_round = 1.5 * s
    else:
        # Halving the 32 px layout would put every stroke between two pixels
        # and turn it grey, so the small one has its own 1 px grid.
        radius, edge = 4.0, 1.0
        scr = (2, 3, 14, 11)
        stroke = 1
        neck = rect(7, 11, 9, 12)
        base = rect(4, 12, 12, 13)
        cx, cy = 8, 7
        # A round dot this small is mostly halo; a 2x2 block with softened
        # corners reads as a dot and stays sharp.
        dot = round_rect(7, 6, 9, 8, 0.6)
        arcs = [(2.5, 4.0, 45)]
        scr_round = 0.0

    tile_outer = round_rect(0, 0, size, size, radius)
    tile_inner = round_rect(edge, edge, size - edge, size - edge, radius - edge)
    c.fill(tile_outer, TILE_EDGE)
    c.fill(tile_inner, vgradient(TILE_TOP, TILE_BOTTOM, edge, size - edge))

    x0, y0, x1, y1 = scr
    outer = round_rect(x0, y0, x1, y1, scr_round) if scr_round else rect(x0, y0, x1, y1)
    inner = rect(x0 + stroke, y0 + stroke, x1 - stroke, y1 - stroke)
    parts = [minus(outer, inner), neck, base, dot]
    for r_in, r_out, span in arcs:
        parts.append(arc(cx, cy, r_in, r_out, 0, span))
        parts.append(arc(cx, cy, r_in, r_out, 180, span))
    c.fill(union(*parts), WHITE)
    return c


def logo_svg():
    """The 32 px layout of logo() as SVG, for the icon theme's scalable size."""
    def hex_colour(c):
        return "#%02x%02x%02x" % c[:3]

    def ring_segment(cx, cy, r_in, r_out, mid_deg, half_span_deg):
        def at(r, deg):
            a = math.radians(deg)
            return "%.3f %.3f" % (cx + r * math.cos(a), cy - r * math.sin(a))
        start, end = mid_deg - half_span_deg, mid_deg + half_span_deg
        # Counter-clockwise on screen along the outside, back along the inside.
        return ("M%s A%g %g 0 0 0 %s L%s A%g %g 0 0 1 %sZ"
                % (at(r_out, start), r_out, r_out, at(r_out, end),
                   at(r_in, end), r_in, r_in, at(r_in, start)))

    arcs = "".join(
        '<path d="%s"/>' % ring_segment(16, 14, r_in, r_out, mid, span)
        for r_in, r_out, span in ((3.6, 5.2, 42), (6.6, 8.2, 38))
        for mid in (0, 180))
    return (
        '<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">'
        '<defs><linearGradient id="tile" x1="0" y1="1" x2="0" y2="31" '
        'gradientUnits="userSpaceOnUse">'
        '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/>'
        '</linearGradient></defs>'
        '<rect width="32" height="32" rx="7" fill="%s"/>'
        '<rect x="1" y="1" width="30" height="30" rx="6" fill="url(#tile)"/>'
        '<g fill="%s">'
        '<path fill-rule="evenodd" d="M6.5 6H25.5A1.5 1.5 0 0 1 27 7.5V20.5A1.5 1.5 0 0 1 25.5 22'
        'H6.5A1.5 1.5 0 0 1 5 20.5V7.5A1.5 1.5 0 0 1 6.5 6ZM7 8V20H25V8Z"/>'
        '<rect x="14" y="22" width="4" height="2"/>'
        '<rect x="9" y="24" width="14" height="2" rx="1"/>'
        '<circle cx="16" cy="14" r="2"/>%s</g></svg>\n'
        % (hex_colour(TILE_TOP), hex_colour(TILE_BOTTOM), hex_colour(TILE_EDGE),
           hex_colour(WHITE), arcs))


def framed_square(size):
    """A pale square in a frame one pixel wide per 16 px of size."""
    c = Canvas(size)
    edge = max(1, size // 16)
    c.fill(rect(0, 0, size, size), FRAME)
    c.fill(rect(edge, edge, size - edge, size - edge), PALE)
    return c


def play_symbol(size):
    c = framed_square(size)
    s = size / 16.0
    # The centroid of a triangle sits a third of the way in from its base, so
    # the triangle is nudged right to look centred rather than be centred.
    c.fill(polygon([(5.0 * s, 3.5 * s), (12.5 * s, 8.0 * s), (5.0 * s, 12.5 * s)]), PLAY)
    return c


def pause_symbol(size):
    c = framed_square(size)
    s = size / 16.0

    def px(v):
        return float(math.floor(v * s + 0.5))

    # The bars' edges go to whole pixels, so they stay sharp at every size.
    c.fill(rect(px(4), px(4), px(7), px(12)), PAUSE)
    c.fill(rect(size - px(7), px(4), size - px(4), px(12)), PAUSE)
    return c


# --------------------------------------------------------------------------
# File formats
# --------------------------------------------------------------------------

def png_bytes(rows):
    """8-bit RGBA PNG, no filtering (the images are tiny)."""
    h = len(rows)
    w = len(rows[0]) // 4

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def ico_image(rows):
    """One icon image in the BMP form: header, BGRA bottom-up, AND mask.

    PNG-compressed icon entries would be smaller, but the BMP form is the one
    every resource compiler and every Windows version accepts.
    """
    h = len(rows)
    w = len(rows[0]) // 4
    xor = bytearray()
    for r in reversed(rows):
        for i in range(0, len(r), 4):
            xor += bytes((r[i + 2], r[i + 1], r[i], r[i + 3]))
    # The mask is only consulted where alpha is ignored (very old shells),
    # so mark fully transparent pixels and leave the rest opaque.
    stride = ((w + 31) // 32) * 4
    mask = bytearray()
    for r in reversed(rows):
        line = bytearray(stride)
        for x in range(w):
            if r[x * 4 + 3] == 0:
                line[x >> 3] |= 0x80 >> (x & 7)
        mask += line
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0,
                         len(xor) + len(mask), 0, 0, 0, 0)
    return header + bytes(xor) + bytes(mask)


def ico_bytes(images):
    """ICO container around one or more RGBA row lists, largest first."""
    blobs = [ico_image(rows) for rows in images]
    out = struct.pack("<HHH", 0, 1, len(blobs))
    offset = 6 + 16 * len(blobs)
    for rows, blob in zip(images, blobs):
        h = len(rows)
        w = len(rows[0]) // 4
        # Width and height are stored in a byte; 0 would mean 256.
        out += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    return out + b"".join(blobs)


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))

    pictures = {
        "tray0": logo(16).rgba_rows(),
        "tray1": play_symbol(16).rgba_rows(),
        "tray2": pause_symbol(16).rgba_rows(),
    }
    pictures["mainicon16"] = pictures["tray0"]
    pictures["mainicon32"] = logo(32).rgba_rows()

    files = {name + ".png": png_bytes(rows) for name, rows in pictures.items()}
    # Windows asks for the size its screen scaling calls for (16 px at 100 %, 20, 24, 32 at
    # 200 %; 48 for Explorer's large icons): each is drawn at that size rather than stretched.
    windows_sizes = (48, 32, 24, 20, 16)
    for name, draw in (("BFDeskcast", logo), ("tray0", logo), ("tray1", play_symbol),
                       ("tray2", pause_symbol)):
        files[name + ".ico"] = ico_bytes([draw(size).rgba_rows() for size in windows_sizes])

    # The program icon in the desktop's icon theme: each size drawn at that size.
    theme = os.path.join("hicolor", "{0}", "apps", "bfdeskcast.{1}")
    for size in (16, 32, 48, 64, 128):
        files[theme.format("%dx%d" % (size, size), "png")] = png_bytes(logo(size).rgba_rows())
    files[theme.format("scalable", "svg")] = logo_svg().encode("ascii")

    for name, data in sorted(files.items()):
        path = os.path.join(out_dir, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        print("wrote", name, len(data), "bytes")


if __name__ == "__main__":
    main()
