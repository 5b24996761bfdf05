"""A walnut table top: horizontal planks with grain, pores and seams."""

import math
import random

import cairo

from textures import paint_noise

PLANK_EDGES = (0, 92, 205, 300, 402)
PLANK_TINTS = (
    (0.47, 0.29, 0.16),
    (0.52, 0.33, 0.18),
    (0.44, 0.27, 0.15),
    (0.50, 0.31, 0.17),
)


def _grain_line(ctx, rnd, w, y, amp, wavelength, phase):
    ctx.move_to(-10, y)
    step = 6
    drift = rnd.uniform(-0.02, 0.02)
    x = -10
    while x <= w + 10:
        yy = (y + amp * math.sin(x / wavelength + phase)
              + 0.35 * amp * math.sin(x / (wavelength * 0.37) + 2 * phase)
              + drift * x)
        ctx.line_to(x, yy)
        x += step


def _on_pixel_rows(ctx, y):
    scale = ctx.get_matrix().yy
    return math.floor(y * scale + 0.5) / scale


def draw_table(ctx, w, h, seed=1):
    rnd = random.Random(seed)
    for i in range(len(PLANK_EDGES) - 1):
        y0, y1 = PLANK_EDGES[i], PLANK_EDGES[i + 1]
        r, g, b = PLANK_TINTS[i]
        ctx.save()
        # Plank edges on whole pixel rows of the surface (they fall between
        # rows at 1.5x), so that no row is left half covered by two planks.
        top, bottom = _on_pixel_rows(ctx, y0), _on_pixel_rows(ctx, y1)
        ctx.rectangle(0, top, w, bottom - top)
        ctx.clip()
        grad = cairo.LinearGradient(0, y0, 0, y1)
        grad.add_color_stop_rgb(0, r * 1.05, g * 1.05, b * 1.05)
        grad.add_color_stop_rgb(0.5, r, g, b)
        grad.add_color_stop_rgb(1, r * 0.9, g * 0.9, b * 0.9)
        ctx.set_source(grad)
        ctx.paint()
        # Long streaks of lighter and darker wood along the plank.
        paint_noise(ctx, w, h, seed * 100 + i, 60, 3, 0.55)
        paint_noise(ctx, w, h, seed * 100 + 50 + i, 160, 9, 0.45)
        # Grain lines: thin, wavy, mostly darker than the wood around them.
        wave = rnd.uniform(60, 120)
        phase = rnd.uniform(0, 6.28)
        y = y0 - 4.0
        while y < y1 + 4:
            dark = rnd.random() < 0.8
            if dark:
                ctx.set_source_rgba(0.16, 0.08, 0.03, rnd.uniform(0.10, 0.35))
            else:
                ctx.set_source_rgba(0.85, 0.62, 0.38, rnd.uniform(0.05, 0.15))
            ctx.set_line_width(rnd.uniform(0.4, 1.8))
            _grain_line(ctx, rnd, w, y, rnd.uniform(1.5, 4.5), wave,
                        phase + rnd.uniform(-0.3, 0.3))
            ctx.stroke()
            y += rnd.uniform(1.2, 4.5)
        # Open pores: short dark dashes.
        for _ in range((y1 - y0) * 3):
            px = rnd.uniform(0, w)
            py = rnd.uniform(y0, y1)
            ctx.set_source_rgba(0.12, 0.06, 0.02, rnd.uniform(0.15, 0.4))
            ctx.set_line_width(0.7)
            ctx.move_to(px, py)
            ctx.line_to(px + rnd.uniform(2, 7), py + rnd.uniform(-0.3, 0.3))
            ctx.stroke()
        # Satin finish: fine speckle.
        paint_noise(ctx, w, h, seed * 100 + 90 + i, 1, 1, 0.18)
        ctx.restore()
        # Seam to the next plank: dark gap with a lit lower lip.
        if i > 0:
            ctx.set_source_rgba(0.08, 0.04, 0.02, 0.85)
            ctx.set_line_width(1.6)
            ctx.move_to(0, y0)
            ctx.line_to(w, y0)
            ctx.stroke()
            ctx.set_source_rgba(1, 0.8, 0.6, 0.18)
            ctx.set_line_width(1)
            ctx.move_to(0, y0 + 1.5)
            ctx.line_to(w, y0 + 1.5)
            ctx.stroke()
