"""Procedural textures and pixel helpers for the panel artwork.

Everything here is pure Python on top of pycairo (no numpy, no PIL), and every
random source takes an explicit seed so that a rerun gives identical PNGs.
"""

import math
import random

import cairo

ARGB = cairo.FORMAT_ARGB32


def new_surface(w, h):
    return cairo.ImageSurface(ARGB, w, h)


def gray_noise_surface(w, h, seed, lo=0, hi=255):
    """An opaque surface of uniform random gray levels in [lo, hi]."""
    rnd = random.Random(seed)
    raw = rnd.randbytes(w * h)
    if lo != 0 or hi != 255:
        span = hi - lo
        table = bytes(lo + (v * span) // 255 for v in range(256))
        raw = raw.translate(table)
    surf = new_surface(w, h)
    stride = surf.get_stride()
    data = surf.get_data()
    row = bytearray(stride)
    for y in range(h):
        line = raw[y * w:(y + 1) * w]
        row[0:4 * w:4] = line
        row[1:4 * w:4] = line
        row[2:4 * w:4] = line
        row[3:4 * w:4] = b"\xff" * w
        data[y * stride:(y + 1) * stride] = bytes(row)
    surf.mark_dirty()
    return surf


def paint_noise(ctx, w, h, seed, sx, sy, alpha, op=cairo.OPERATOR_SOFT_LIGHT,
                lo=0, hi=255, filt=cairo.FILTER_BILINEAR):
    """Paint noise whose cells are sx by sy pixels (smoothly interpolated)
    over the current clip with the given blend operator."""
    nw = int(math.ceil(w / sx)) + 2
    nh = int(math.ceil(h / sy)) + 2
    noise = gray_noise_surface(nw, nh, seed, lo, hi)
    pat = cairo.SurfacePattern(noise)
    m = cairo.Matrix()
    m.scale(1.0 / sx, 1.0 / sy)
    m.translate(sx, sy)
    pat.set_matrix(m)
    pat.set_filter(filt)
    pat.set_extend(cairo.EXTEND_PAD)
    ctx.save()
    ctx.set_operator(op)
    ctx.set_source(pat)
    ctx.paint_with_alpha(alpha)
    ctx.restore()


def _blur_line(src, r):
    n = len(src)
    win = 2 * r + 1
    last = n - 1
    s = src[0] * (r + 1)
    for i in range(1, r + 1):
        s += src[min(i, last)]
    out = [0] * n
    for i in range(n):
        out[i] = s // win
        s += src[min(i + r + 1, last)] - src[max(i - r, 0)]
    return out


def box_blur(surf, radius, passes=3):
    """Blur an ARGB32 surface in place; three box passes approximate a
    gaussian. Works on premultiplied data, which is the correct space."""
    if radius <= 0:
        return
    surf.flush()
    w, h, stride = surf.get_width(), surf.get_height(), surf.get_stride()
    data = bytearray(surf.get_data())
    for _ in range(passes):
        for y in range(h):
            base = y * stride
            for c in range(4):
                sl = slice(base + c, base + 4 * w, 4)
                data[sl] = bytes(_blur_line(data[sl], radius))
        for x in range(w):
            for c in range(4):
                sl = slice(4 * x + c, 4 * x + c + stride * (h - 1) + 1, stride)
                data[sl] = bytes(_blur_line(data[sl], radius))
    surf.get_data()[:] = bytes(data)
    surf.mark_dirty()


def device_scale(ctx):
    """How many pixels of ctx's surface one unit of its drawing covers."""
    return ctx.get_matrix().xx


def soft_shadow(ctx, shape, radius, alpha, dx=0.0, dy=0.0, color=(0, 0, 0)):
    """Draw a blurred silhouette of shape(ctx) offset by dx, dy over the
    whole of ctx's surface; radius is in drawing units like the shape."""
    target = ctx.get_target()
    mask = new_surface(target.get_width(), target.get_height())
    mc = cairo.Context(mask)
    mc.set_matrix(ctx.get_matrix())
    mc.translate(dx, dy)
    shape(mc)
    mc.set_source_rgb(0, 0, 0)
    mc.fill()
    box_blur(mask, int(radius * device_scale(ctx) + 0.5))
    ctx.save()
    ctx.identity_matrix()
    ctx.set_source_rgba(color[0], color[1], color[2], alpha)
    ctx.mask_surface(mask, 0, 0)
    ctx.restore()


def rounded_rect(ctx, x0, y0, x1, y1, r):
    ctx.new_sub_path()
    ctx.arc(x1 - r, y0 + r, r, -math.pi / 2, 0)
    ctx.arc(x1 - r, y1 - r, r, 0, math.pi / 2)
    ctx.arc(x0 + r, y1 - r, r, math.pi / 2, math.pi)
    ctx.arc(x0 + r, y0 + r, r, math.pi, 1.5 * math.pi)
    ctx.close_path()


def crop(src, x, y, w, h):
    """An exact copy of the w by h region of src at x, y."""
    out = new_surface(w, h)
    c = cairo.Context(out)
    c.set_operator(cairo.OPERATOR_SOURCE)
    c.set_source_surface(src, -x, -y)
    c.paint()
    out.flush()
    return out


def stack_frames(frames):
    """Stack equally sized surfaces vertically into one film strip."""
    w = frames[0].get_width()
    fh = frames[0].get_height()
    strip = new_surface(w, fh * len(frames))
    c = cairo.Context(strip)
    c.set_operator(cairo.OPERATOR_SOURCE)
    for i, f in enumerate(frames):
        c.set_source_surface(f, 0, i * fh)
        c.rectangle(0, i * fh, w, fh)
        c.fill()
    strip.flush()
    return strip


def separable_gray_surface(xs, ys):
    """An opaque gray surface whose pixel at x, y is round(xs[x]) +
    round(ys[y]) (gray levels). Two rows differ by the same step in every
    column, so wherever ys is constant, and under whatever stands still on
    the surface, a row repeats the one above it."""
    cols = [round(v) for v in xs]
    rows = [round(v) for v in ys]
    if min(cols) + min(rows) < 0 or max(cols) + max(rows) > 255:
        raise ValueError("separable texture would clip")
    w, h = len(cols), len(rows)
    surf = new_surface(w, h)
    stride = surf.get_stride()
    data = surf.get_data()
    line = bytearray(stride)
    line[3:4 * w:4] = b"\xff" * w
    for y in range(h):
        levels = bytes(v + rows[y] for v in cols)
        line[0:4 * w:4] = levels
        line[1:4 * w:4] = levels
        line[2:4 * w:4] = levels
        data[y * stride:(y + 1) * stride] = bytes(line)
    surf.mark_dirty()
    return surf


def smoothed_noise(rnd, n, radius, passes=2):
    """n values of zero-mean noise in [-1, 1], box-smoothed passes times
    over 2 * radius + 1 values."""
    v = [rnd.uniform(-1.0, 1.0) for _ in range(n + 2 * radius)]
    for _ in range(passes):
        win = 2 * radius + 1
        out = []
        s = sum(v[:win])
        for i in range(len(v) - win + 1):
            out.append(s / win)
            if i + win < len(v):
                s += v[i + win] - v[i]
        v = [out[0]] * radius + out + [out[-1]] * radius
    peak = max(abs(t) for t in v) or 1.0
    return [t / peak for t in v[radius:radius + n]]


def add_streaks(surf, rnd, count, length, amplitude):
    """Lighten or darken count short vertical runs of an opaque gray
    surface by up to amplitude levels, fading in and out at their ends:
    brush strokes of finite length over an otherwise even brushing. Each
    run touches one column, so the rows around it stay alike."""
    surf.flush()
    w, h, stride = surf.get_width(), surf.get_height(), surf.get_stride()
    data = surf.get_data()
    for _ in range(count):
        x = rnd.randrange(w)
        n = rnd.randint(*length)
        top = rnd.randrange(-n // 2, h)
        peak = rnd.choice((-1, 1)) * rnd.uniform(*amplitude)
        fade = max(2, n // 4)
        for i in range(n):
            y = top + i
            if not 0 <= y < h:
                continue
            ramp = min(1.0, (i + 1) / fade, (n - i) / fade)
            d = int(round(peak * ramp))
            if d == 0:
                continue
            at = y * stride + 4 * x
            v = max(0, min(255, data[at] + d))
            data[at:at + 3] = bytes((v, v, v))
    surf.mark_dirty()
