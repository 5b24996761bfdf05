"""Writes opaque cairo surfaces as 8-bit PNGs, packed for fast inflation.

The editor decodes its bitmaps the first time it opens, so what counts is how
quickly the decoder gets through them, and that is mostly how many literal
bytes it must read: long back-references copy far faster. Each row takes
whichever of the None, Sub and Up filters leaves the smallest residuals
(the usual sum-of-magnitudes rule); the Average and Paeth filters are left
out, as they cost the decoder more per byte. The whole image is then tried with one filter throughout as well, and the smallest stream
is kept. A picture without colour is written as gray: a third of the bytes,
and a slider's 87 x 161 frame then fits the 32 KiB that deflate can refer
back to, so a frame costs little more than what moved since the one before.
Pure Python: the per-byte arithmetic runs on big integers.
"""

import struct
import zlib

import cairo

RGB, GRAY = 2, 0  # PNG colour types
# sum(COST[b] for b in residuals) is the usual "minimum sum of absolute
# differences" rule, with each byte read as a signed value.
COST = bytes(min(v, 256 - v) for v in range(256))


def pixel_rows(surf):
    """(width, height, bytes per pixel, colour type, packed rows): gray
    when every pixel is, RGB otherwise. The surface must be opaque."""
    surf.flush()
    w, h, stride = surf.get_width(), surf.get_height(), surf.get_stride()
    data = bytes(surf.get_data())
    packed = b"".join(data[y * stride:y * stride + 4 * w] for y in range(h))
    # cairo keeps native-endian 0xAARRGGBB words: B, G, R, A in memory here.
    if surf.get_format() == cairo.FORMAT_ARGB32 and packed[3::4].strip(b"\xff"):
        raise ValueError("bitmap is not opaque")
    red, green, blue = packed[2::4], packed[1::4], packed[0::4]
    if red == green == blue:
        return w, h, 1, GRAY, red
    rgb = bytearray(w * h * 3)
    rgb[0::3] = red
    rgb[1::3] = green
    rgb[2::3] = blue
    return w, h, 3, RGB, bytes(rgb)


def _difference(a, b):
    """(a - b) mod 256 bytewise, for two equally long byte strings."""
    n = len(a)
    wide_a = bytearray(2 * n)
    wide_a[1::2] = a
    wide_b = bytearray(2 * n)
    wide_b[1::2] = b
    lanes = int.from_bytes(b"\x01\x00" * n, "big")
    low = int.from_bytes(b"\x00\xff" * n, "big")
    diff = ((int.from_bytes(wide_a, "big") | lanes)
            - int.from_bytes(wide_b, "big")) & low
    return diff.to_bytes(2 * n, "big")[1::2]


def _filtered(h, row, bpp, pixels):
    left = b"".join(b"\x00" * bpp + pixels[y * row:(y + 1) * row - bpp]
                    for y in range(h))
    above = b"\x00" * row + pixels[:-row]
    return {0: pixels, 1: _difference(pixels, left),
            2: _difference(pixels, above)}


def _stream(rows):
    comp = zlib.compressobj(9, zlib.DEFLATED, 15, 9, zlib.Z_DEFAULT_STRATEGY)
    return comp.compress(b"".join(rows)) + comp.flush()


def encode(surf):
    w, h, bpp, colour_type, pixels = pixel_rows(surf)
    row = w * bpp
    candidates = _filtered(h, row, bpp, pixels)
    per_row = []
    for y in range(h):
        best = min(candidates, key=lambda f: (
            sum(candidates[f][y * row:(y + 1) * row].translate(COST)), f))
        per_row.append(bytes((best,)) + candidates[best][y * row:(y + 1) * row])
    streams = [_stream(per_row)]
    for f, data in candidates.items():
        streams.append(_stream(bytes((f,)) + data[y * row:(y + 1) * row]
                               for y in range(h)))
    idat = min(streams, key=len)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", w, h, 8, colour_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", idat) + chunk(b"IEND", b""))


def write_png(surf, path):
    with open(path, "wb") as f:
        f.write(encode(surf))
