"""The still picture: the box on its table, without any moving part."""

import math
import random

import cairo

import layout as L
from drawing import (INK_CREAM, INK_DARK, SANS, SANS_CONDENSED, SERIF,
                     chrome_gradient, circle, plastic_block, printed_text, screw,
                     set_font, text_width)
from textures import (add_streaks, device_scale, new_surface, paint_noise,
                      rounded_rect, separable_gray_surface, smoothed_noise,
                      soft_shadow)
from wood import draw_table

ENAMEL = (0.11, 0.31, 0.30)
# The camera looks slightly down at the front, so the front wall shows.
FRONT_WALL = 11
ACCENT_RED = (0.66, 0.13, 0.10)


def _box_shape(ctx):
    x0, y0, x1, y1 = L.BOX
    rounded_rect(ctx, x0, y0, x1, y1, L.BOX_RADIUS)


def _table_lighting(ctx):
    g = cairo.RadialGradient(170, 60, 40, 250, 200, 420)
    g.add_color_stop_rgba(0, 1, 0.9, 0.75, 0.10)
    g.add_color_stop_rgba(0.5, 0, 0, 0, 0.0)
    g.add_color_stop_rgba(1, 0, 0, 0, 0.45)
    ctx.set_source(g)
    ctx.paint()


def _draw_enclosure(ctx):
    w, h = L.WIDTH, L.HEIGHT
    x0, y0, x1, y1 = L.BOX
    # Wide soft shadow from the lamp up and to the left, then a tight
    # contact shadow where the rubber feet meet the wood.
    soft_shadow(ctx, _box_shape, 9, 0.55, dx=7, dy=11)
    soft_shadow(ctx, _box_shape, 2, 0.75, dx=1.5, dy=3)

    # Folded steel side walls seen from above: lit at the top, in shade below.
    _box_shape(ctx)
    g = cairo.LinearGradient(0, y0, 0, y1)
    g.add_color_stop_rgb(0, ENAMEL[0] * 1.9, ENAMEL[1] * 1.6, ENAMEL[2] * 1.6)
    g.add_color_stop_rgb(0.08, ENAMEL[0] * 1.1, ENAMEL[1] * 1.1, ENAMEL[2] * 1.1)
    g.add_color_stop_rgb(0.9, ENAMEL[0] * 0.7, ENAMEL[1] * 0.7, ENAMEL[2] * 0.7)
    g.add_color_stop_rgb(1, ENAMEL[0] * 0.35, ENAMEL[1] * 0.35, ENAMEL[2] * 0.35)
    ctx.set_source(g)
    ctx.fill()

    ctx.save()
    _box_shape(ctx)
    ctx.clip()
    ctx.rectangle(x0, y1 - FRONT_WALL - 4, x1 - x0, FRONT_WALL + 4)
    g = cairo.LinearGradient(0, y1 - FRONT_WALL, 0, y1)
    g.add_color_stop_rgb(0, ENAMEL[0] * 0.75, ENAMEL[1] * 0.75, ENAMEL[2] * 0.75)
    g.add_color_stop_rgb(0.6, ENAMEL[0] * 0.55, ENAMEL[1] * 0.5, ENAMEL[2] * 0.5)
    g.add_color_stop_rgb(1, 0.16, 0.10, 0.06)
    ctx.set_source(g)
    ctx.fill()
    ctx.restore()

    # Top face, inset from the rim.
    inset = 4
    ctx.save()
    rounded_rect(ctx, x0 + inset, y0 + inset, x1 - inset, y1 - FRONT_WALL,
                 L.BOX_RADIUS - inset)
    ctx.clip()
    g = cairo.LinearGradient(x0, y0, x1 * 0.8, y1)
    g.add_color_stop_rgb(0, ENAMEL[0] * 1.25, ENAMEL[1] * 1.2, ENAMEL[2] * 1.2)
    g.add_color_stop_rgb(1, ENAMEL[0] * 0.8, ENAMEL[1] * 0.8, ENAMEL[2] * 0.8)
    ctx.set_source(g)
    ctx.paint()
    # Hammered enamel: mottled dimples of slightly varying sheen.
    paint_noise(ctx, w, h, 201, 2.5, 2.5, 0.22)
    paint_noise(ctx, w, h, 202, 7, 7, 0.16)
    paint_noise(ctx, w, h, 204, 40, 40, 0.25)
    paint_noise(ctx, w, h, 203, 1, 1, 0.10)
    # Broad reflection of a window across the lacquer.
    g = cairo.LinearGradient(x0, y0, x0 + 260, y0 + 340)
    g.add_color_stop_rgba(0, 1, 1, 1, 0.0)
    g.add_color_stop_rgba(0.45, 1, 1, 1, 0.07)
    g.add_color_stop_rgba(0.6, 1, 1, 1, 0.0)
    ctx.set_source(g)
    ctx.paint()
    ctx.restore()

    # Rounded edge between face and wall.
    rounded_rect(ctx, x0 + inset + 0.5, y0 + inset + 0.5, x1 - inset - 0.5,
                 y1 - FRONT_WALL - 0.5, L.BOX_RADIUS - inset)
    g = cairo.LinearGradient(0, y0, 0, y1)
    g.add_color_stop_rgba(0, 1, 1, 1, 0.45)
    g.add_color_stop_rgba(0.3, 1, 1, 1, 0.12)
    g.add_color_stop_rgba(1, 0, 0, 0, 0.35)
    ctx.set_source(g)
    ctx.set_line_width(1.0)
    ctx.stroke()
    _box_shape(ctx)
    ctx.set_source_rgba(0, 0, 0, 0.5)
    ctx.set_line_width(0.8)
    ctx.stroke()


def _plate_shape(ctx):
    x0, y0, x1, y1 = L.PLATE
    rounded_rect(ctx, x0, y0, x1, y1, 5)


def _plate_texture(scale):
    """Brushed aluminium under a soft box light, in neutral gray.

    The sliders' film strips are cut from this plate, and the editor
    inflates all 36 frames of each the first time it opens. Gray keeps a
    frame within deflate's reach of the one before, and brushing that runs
    down the plate, along the slots, keeps the rows alike: a column table
    (hairlines, bands, the sheen of the light box) plus a row table (the
    light falling off, in whole levels), with short strokes over it. The
    plate's share of the photo's fall-off is in the tables too. The texture
    is made at the pixel size of the set (scale), so the hairlines stay one
    pixel wide there."""
    x0, y0, x1, y1 = L.PLATE
    w, h = L.scaled(x1 - x0, scale), L.scaled(y1 - y0, scale)
    rnd = random.Random(301)

    def sheen(t):
        # Two soft reflections of the light box, brightest left of centre.
        stops = ((0.0, 0.0), (0.3, 1.0), (0.42, 0.12), (0.75, 0.62),
                 (1.0, 0.0))
        for (ta, va), (tb, vb) in zip(stops, stops[1:]):
            if t <= tb:
                u = (t - ta) / (tb - ta)
                u = u * u * (3 - 2 * u)
                return va + (vb - va) * u
        return 0.0

    # Brushing: independent hairlines, a few pixels of bunching, wider
    # bands where the brush pressed harder, and the odd deeper scratch.
    fine = [rnd.uniform(-1.0, 1.0) for _ in range(w)]
    bunch = smoothed_noise(rnd, w, L.scaled(1, scale), passes=1)
    band = smoothed_noise(rnd, w, L.scaled(6, scale), passes=2)
    xs = []
    for x in range(w):
        t = x / (w - 1)
        centre = (x / scale + x0 - 240) / 230.0
        v = (208 - 34 * t + 24 * sheen(t) - 9 * centre * centre
             + 8.0 * fine[x] + 5.0 * bunch[x] + 6.0 * band[x])
        if rnd.random() < 0.06:
            v += rnd.choice((-1, 1)) * rnd.uniform(5, 10)
        xs.append(v)
    ys = []
    for y in range(h):
        t = y / (h - 1)
        centre = (y / scale + y0 - 200) / 150.0
        ys.append(-14 * t - 6 * centre * centre)
    plate = separable_gray_surface(xs, ys)
    add_streaks(plate, rnd, L.scaled(1400, scale),
                (L.scaled(12, scale), L.scaled(90, scale)), (2.5, 7.0))
    return plate


def _draw_plate(ctx):
    x0, y0, x1, y1 = L.PLATE
    soft_shadow(ctx, _plate_shape, 2, 0.55, dx=1, dy=2)
    scale = device_scale(ctx)
    ctx.save()
    _plate_shape(ctx)
    ctx.clip()
    # The texture is in the surface's own pixels: placed, not stretched.
    ctx.identity_matrix()
    ctx.set_source_surface(_plate_texture(scale), L.scaled(x0, scale),
                           L.scaled(y0, scale))
    ctx.paint()
    ctx.restore()
    # Machined edge: lit chamfer on top and left, dark on bottom and right.
    rounded_rect(ctx, x0 + 0.5, y0 + 0.5, x1 - 0.5, y1 - 0.5, 5)
    g = cairo.LinearGradient(x0, y0, x0 + 40, y1)
    g.add_color_stop_rgba(0, 1, 1, 1, 0.9)
    g.add_color_stop_rgba(1, 0.2, 0.2, 0.2, 0.8)
    ctx.set_source(g)
    ctx.set_line_width(1)
    ctx.stroke()
    rnd = random.Random(7)
    for sx, sy in ((x0 + 9, y0 + 9), (x1 - 9, y0 + 9), (x0 + 9, y1 - 9),
                   (x1 - 9, y1 - 9)):
        screw(ctx, sx, sy, 4.2, rnd.uniform(0, math.pi))


def _draw_logo(ctx):
    set_font(ctx, SERIF, 30, bold=True, italic=True)
    printed_text(ctx, "Brickhut", 56, 113, ACCENT_RED)
    end = 56 + text_width(ctx, "Brickhut") + 10
    set_font(ctx, SANS_CONDENSED, 13, bold=True)
    printed_text(ctx, "REVERB", end, 112, INK_DARK, spacing=3.2)
    ctx.set_source_rgba(*INK_DARK, 0.85)
    ctx.rectangle(56, 119, 240, 1.3)
    ctx.fill()
    set_font(ctx, SANS_CONDENSED, 7.5, bold=True)
    printed_text(ctx, "MODEL BR-21  \u00b7  SOLID STATE ECHO", 56, 128.5,
                 INK_DARK, spacing=0.6)


def _hex_nut(ctx, x, y, r):
    pts = [(x + r * math.cos(math.pi / 6 + k * math.pi / 3),
            y + r * math.sin(math.pi / 6 + k * math.pi / 3)) for k in range(6)]
    ctx.save()
    ctx.move_to(*pts[0])
    for p in pts[1:]:
        ctx.line_to(*p)
    ctx.close_path()
    ctx.set_source_rgba(0, 0, 0, 0.45)
    ctx.save()
    ctx.translate(1.5, 2.2)
    ctx.fill_preserve()
    ctx.restore()
    ctx.new_path()
    # Facets shaded by how much they face the light at the upper left.
    for k in range(6):
        a = math.pi / 6 + (k + 0.5) * math.pi / 3
        lit = 0.5 + 0.45 * math.cos(a - (-2.3))
        ctx.move_to(x, y)
        ctx.line_to(*pts[k])
        ctx.line_to(*pts[(k + 1) % 6])
        ctx.close_path()
        v = 0.32 + 0.6 * lit
        ctx.set_source_rgb(v, v, v * 1.01)
        ctx.fill()
    # Flat top of the nut.
    circle(ctx, x, y, r * 0.78)
    ctx.set_source(chrome_gradient(x - r, y - r, x + r, y + r))
    ctx.fill()
    ctx.restore()


def draw_jack(ctx, x, y):
    """A chrome quarter-inch jack: nut, threaded sleeve and the dark hole."""
    _hex_nut(ctx, x, y, 10.5)
    circle(ctx, x, y, 6.4)
    g = cairo.LinearGradient(x - 6, y - 6, x + 6, y + 6)
    g.add_color_stop_rgb(0, 0.25, 0.25, 0.26)
    g.add_color_stop_rgb(1, 0.75, 0.75, 0.76)
    ctx.set_source(g)
    ctx.fill()
    circle(ctx, x, y, 5.0)
    g = cairo.RadialGradient(x + 1, y + 1.5, 0.5, x, y, 5)
    g.add_color_stop_rgb(0, 0.02, 0.02, 0.02)
    g.add_color_stop_rgb(0.8, 0.07, 0.07, 0.07)
    g.add_color_stop_rgb(1, 0.2, 0.2, 0.2)
    ctx.set_source(g)
    ctx.fill()
    circle(ctx, x - 1.2, y - 1.2, 1.0)
    ctx.set_source_rgba(0.8, 0.8, 0.8, 0.25)
    ctx.fill()


def _draw_dc_jack(ctx, x, y):
    soft = 9
    rounded_rect(ctx, x - soft + 1.5, y - soft + 2.5, x + soft + 1.5,
                 y + soft + 2.5, 3)
    ctx.set_source_rgba(0, 0, 0, 0.45)
    ctx.fill()
    plastic_block(ctx, x - soft, y - soft, x + soft, y + soft, 3,
                  (0.30, 0.30, 0.31), (0.12, 0.12, 0.13), (0.05, 0.05, 0.05))
    circle(ctx, x, y, 5.2)
    ctx.set_source_rgb(0.02, 0.02, 0.02)
    ctx.fill()
    circle(ctx, x, y, 5.2)
    ctx.set_source_rgba(1, 1, 1, 0.15)
    ctx.set_line_width(0.8)
    ctx.stroke()
    circle(ctx, x, y, 1.5)
    ctx.set_source(chrome_gradient(x - 1.5, y - 1.5, x + 1.5, y + 1.5))
    ctx.fill()


def _draw_jack_row(ctx):
    set_font(ctx, SANS_CONDENSED, 8, bold=True)
    for name, x in L.JACKS:
        draw_jack(ctx, x, L.JACK_Y)
        printed_text(ctx, name, x, L.JACK_LABEL_BASELINE, INK_CREAM,
                     align="centre", spacing=0.5, emboss=False)
    _draw_dc_jack(ctx, L.DC_JACK_X, L.JACK_Y)
    printed_text(ctx, "DC 9V", L.DC_JACK_X, L.JACK_LABEL_BASELINE, INK_CREAM,
                 align="centre", spacing=0.5, emboss=False)
    # Polarity mark beside the power jack: centre negative.
    set_font(ctx, SANS_CONDENSED, 6.5, bold=True)
    printed_text(ctx, "\u2296", L.DC_JACK_X + 18, L.JACK_Y + 3, INK_CREAM,
                 align="centre", emboss=False)
    # Maker's mark in the free corner of the lid.
    set_font(ctx, SANS_CONDENSED, 9, bold=True)
    printed_text(ctx, "COLDWIRE", 46, 35, INK_CREAM, spacing=2.0, emboss=False)
    set_font(ctx, SANS_CONDENSED, 6.5, bold=True)
    printed_text(ctx, "LABS", 46, 45, INK_CREAM, spacing=2.2,
                 emboss=False)
    # Brackets tying each pair of jacks together.
    ctx.set_source_rgba(*INK_CREAM, 0.8)
    ctx.set_line_width(0.9)
    for (_, xa), (_, xb), label in ((L.JACKS[0], L.JACKS[1], "MIC"),
                                    (L.JACKS[2], L.JACKS[3], "LINE")):
        ctx.move_to(xa - 14, 18.5)
        ctx.line_to(xa - 14, 15.5)
        ctx.line_to(xb + 14, 15.5)
        ctx.line_to(xb + 14, 18.5)
        ctx.stroke()


def _draw_slider_scale(ctx, name):
    cx = L.slider_centre_x(name)
    zero, top = L.SLIDER_ZERO_Y, L.SLIDER_TOP_Y
    # Slot milled through the plate.
    y0, y1 = top - 15, zero + 15
    rounded_rect(ctx, cx - 6.5, y0 - 2.5, cx + 6.5, y1 + 2.5, 6)
    ctx.set_source_rgba(0, 0, 0, 0.10)
    ctx.fill()
    rounded_rect(ctx, cx - 3.5, y0, cx + 3.5, y1, 3.5)
    g = cairo.LinearGradient(cx - 3.5, 0, cx + 3.5, 0)
    g.add_color_stop_rgb(0, 0.01, 0.01, 0.01)
    g.add_color_stop_rgb(0.7, 0.06, 0.06, 0.06)
    g.add_color_stop_rgb(1, 0.13, 0.13, 0.13)
    ctx.set_source(g)
    ctx.fill()
    rounded_rect(ctx, cx - 3.0, y0 + 0.5, cx + 3.5, y1 + 0.5, 3.2)
    ctx.set_source_rgba(1, 1, 1, 0.5)
    ctx.set_line_width(0.6)
    ctx.stroke()
    rounded_rect(ctx, cx - 3.5, y0, cx + 3.5, y1, 3.5)
    ctx.set_source_rgba(0, 0, 0, 0.7)
    ctx.set_line_width(0.7)
    ctx.stroke()

    step = L.SLIDER_TRAVEL / 10.0
    ctx.set_line_cap(cairo.LINE_CAP_BUTT)
    for k in range(21):
        y = zero - k * step / 2.0
        major = k % 2 == 0
        ctx.set_source_rgba(*INK_DARK, 0.9)
        ctx.set_line_width(1.1 if major else 0.8)
        length = 8 if major else 4.5
        ctx.move_to(cx - 18 - length, y)
        ctx.line_to(cx - 18, y)
        ctx.move_to(cx + 18, y)
        ctx.line_to(cx + 18 + length, y)
        ctx.stroke()
    # Rising wedge: more of it towards the top.
    ctx.move_to(cx + 29, zero + 0.5)
    ctx.line_to(cx + 30.5, zero + 0.5)
    ctx.line_to(cx + 35, top - 0.5)
    ctx.line_to(cx + 29, top - 0.5)
    ctx.close_path()
    ctx.set_source_rgba(*INK_DARK, 0.85)
    ctx.fill()
    set_font(ctx, SANS_CONDENSED, 8.5, bold=True)
    for k in range(11):
        y = zero - k * step
        printed_text(ctx, str(k), cx - 28.5, y + 3.1, INK_DARK, align="right")
    set_font(ctx, SANS_CONDENSED, 11, bold=True)
    printed_text(ctx, L.SLIDER_LABELS[name], cx, L.SLIDER_LABEL_BASELINE,
                 INK_DARK, align="centre", spacing=0.9)


def _draw_switch_base(ctx):
    x0, y0, x1, y1 = L.SWITCH_SLOT
    x0, y0, x1, y1 = x0 - 2, y0 - 2, x1 + 2, y1 + 2
    rounded_rect(ctx, x0 + 1, y0 + 1.5, x1 + 1, y1 + 1.5, 3)
    ctx.set_source_rgba(0, 0, 0, 0.4)
    ctx.fill()
    # Polished escutcheon plate.
    rounded_rect(ctx, x0, y0, x1, y1, 3)
    g = cairo.LinearGradient(0, y0, 0, y1)
    for t, v in ((0, 0.98), (0.45, 0.80), (0.55, 0.66), (1, 0.50)):
        g.add_color_stop_rgb(t, v, v, v * 1.02)
    ctx.set_source(g)
    ctx.fill()
    rounded_rect(ctx, x0 + 0.5, y0 + 0.5, x1 - 0.5, y1 - 0.5, 2.5)
    ctx.set_source_rgba(0, 0, 0, 0.45)
    ctx.set_line_width(0.8)
    ctx.stroke()
    # The slot the actuator runs in.
    cy = L.SWITCH_Y
    rounded_rect(ctx, x0 + 9, cy - 3.5, x1 - 9, cy + 3.5, 2)
    g = cairo.LinearGradient(0, cy - 3.5, 0, cy + 3.5)
    g.add_color_stop_rgb(0, 0.0, 0.0, 0.0)
    g.add_color_stop_rgb(1, 0.16, 0.16, 0.16)
    ctx.set_source(g)
    ctx.fill()
    rounded_rect(ctx, x0 + 9, cy - 3.0, x1 - 9, cy + 4.0, 2)
    ctx.set_source_rgba(1, 1, 1, 0.5)
    ctx.set_line_width(0.5)
    ctx.stroke()
    for sx in (x0 + 4.5, x1 - 4.5):
        screw(ctx, sx, cy, 2.4, 0.6)
    set_font(ctx, SANS_CONDENSED, 8, bold=True)
    off, on, batt = L.SWITCH_POS_X
    printed_text(ctx, "OFF", off, 96, INK_DARK, align="centre")
    printed_text(ctx, "ON", on, 96, INK_DARK, align="centre")
    set_font(ctx, SANS_CONDENSED, 7, bold=True)
    printed_text(ctx, "BATT", batt + 1, 87.5, INK_DARK, align="centre")
    printed_text(ctx, "CHECK", batt + 1, 95.5, INK_DARK, align="centre")
    draw_lamp(ctx, lit=False)


def draw_lamp(ctx, lit):
    x, y = L.LAMP
    circle(ctx, x + 0.8, y + 1.4, 7.5)
    ctx.set_source_rgba(0, 0, 0, 0.4)
    ctx.fill()
    circle(ctx, x, y, 7.2)
    ctx.set_source(chrome_gradient(x - 7, y - 7, x + 7, y + 7))
    ctx.fill()
    circle(ctx, x, y, 5.0)
    ctx.set_source_rgb(0.1, 0.02, 0.02)
    ctx.fill()
    if lit:
        g = cairo.RadialGradient(x, y, 0, x, y, 10.5)
        g.add_color_stop_rgba(0, 1, 0.35, 0.15, 0.55)
        g.add_color_stop_rgba(1, 1, 0.15, 0.05, 0.0)
        ctx.set_source(g)
        circle(ctx, x, y, 10.5)
        ctx.fill()
        g = cairo.RadialGradient(x - 0.6, y - 0.6, 0.3, x, y, 4.8)
        g.add_color_stop_rgb(0, 1.0, 0.95, 0.75)
        g.add_color_stop_rgb(0.35, 1.0, 0.42, 0.18)
        g.add_color_stop_rgb(1, 0.75, 0.06, 0.03)
    else:
        g = cairo.RadialGradient(x - 1.2, y - 1.5, 0.3, x, y, 4.8)
        g.add_color_stop_rgb(0, 0.62, 0.22, 0.20)
        g.add_color_stop_rgb(0.4, 0.36, 0.05, 0.04)
        g.add_color_stop_rgb(1, 0.18, 0.02, 0.02)
    circle(ctx, x, y, 4.6)
    ctx.set_source(g)
    ctx.fill()
    circle(ctx, x - 1.6, y - 1.8, 1.2)
    ctx.set_source_rgba(1, 1, 1, 0.55 if not lit else 0.75)
    ctx.fill()


def draw_bottom_strip(ctx):
    w, h, top = L.WIDTH, L.HEIGHT, L.STRIP_TOP
    ctx.save()
    ctx.rectangle(0, top, w, h - top)
    ctx.clip()
    g = cairo.LinearGradient(0, top, 0, h)
    g.add_color_stop_rgb(0, 0.14, 0.14, 0.15)
    g.add_color_stop_rgb(1, 0.05, 0.05, 0.055)
    ctx.set_source(g)
    ctx.paint()
    paint_noise(ctx, w, h, 401, 1, 1, 0.10)
    ctx.restore()
    ctx.set_source_rgba(0, 0, 0, 0.7)
    ctx.rectangle(0, top - 1, w, 1)
    ctx.fill()
    ctx.set_source_rgba(1, 1, 1, 0.13)
    ctx.rectangle(0, top, w, 1)
    ctx.fill()
    set_font(ctx, SANS, 10.5, bold=True)
    ctx.set_source_rgb(0.86, 0.84, 0.79)
    ctx.move_to(14, top + 16.5)
    ctx.show_text("Brickhut Reverb")
    x = ctx.get_current_point()[0]
    set_font(ctx, SANS, 10.5)
    ctx.set_source_rgb(0.62, 0.61, 0.58)
    ctx.move_to(x + 6, top + 16.5)
    ctx.show_text("\u2014  Coldwire Labs")
    _draw_emblem(ctx)


def _draw_emblem(ctx):
    x0, y0, x1, y1 = L.ABOUT_SPOT
    x0, y0, x1, y1 = x0 + 1, y0 + 1, x1 - 1, y1 - 1
    rounded_rect(ctx, x0 - 0.5, y0 - 0.5, x1 + 0.5, y1 + 0.5, 3)
    g = cairo.LinearGradient(0, y0, 0, y1)
    g.add_color_stop_rgb(0, 0.98, 0.86, 0.52)
    g.add_color_stop_rgb(0.5, 0.72, 0.55, 0.22)
    g.add_color_stop_rgb(1, 0.45, 0.32, 0.10)
    ctx.set_source(g)
    ctx.fill()
    ctx.save()
    rounded_rect(ctx, x0 + 1, y0 + 1, x1 - 1, y1 - 1, 2)
    ctx.clip()
    ctx.set_source_rgb(0.78, 0.70, 0.58)
    ctx.paint()
    brick_h = (y1 - y0 - 2) / 2.0
    for row in range(2):
        by = y0 + 1 + row * brick_h
        shift = 0 if row == 0 else -4
        bx = x0 + 1 + shift
        while bx < x1:
            rounded_rect(ctx, bx + 0.5, by + 0.5, bx + 7.5, by + brick_h - 0.5,
                         0.8)
            g = cairo.LinearGradient(0, by, 0, by + brick_h)
            g.add_color_stop_rgb(0, 0.78, 0.30, 0.18)
            g.add_color_stop_rgb(1, 0.50, 0.14, 0.08)
            ctx.set_source(g)
            ctx.fill()
            bx += 8
    ctx.restore()
    rounded_rect(ctx, x0 - 0.5, y0 - 0.5, x1 + 0.5, y1 + 0.5, 3)
    ctx.set_source_rgba(0, 0, 0, 0.6)
    ctx.set_line_width(0.7)
    ctx.stroke()


def _photo_falloff(ctx):
    """Lens vignetting and the lamp's warm fall-off towards the corners."""
    g = cairo.RadialGradient(230, 170, 120, 250, 200, 360)
    g.add_color_stop_rgba(0, 0, 0, 0, 0.0)
    g.add_color_stop_rgba(1, 0.05, 0.02, 0.0, 0.30)
    ctx.save()
    # The face plate carries its own fall-off (see _plate_texture): a radial
    # one over it would make every row of the sliders' pictures different.
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    ctx.rectangle(0, 0, L.WIDTH, L.HEIGHT)
    _plate_shape(ctx)
    ctx.clip()
    ctx.set_source(g)
    ctx.paint()
    ctx.restore()


def render_panel(scale=1):
    """The background picture, 500 x 402 times scale, opaque."""
    surf = new_surface(L.scaled(L.WIDTH, scale), L.scaled(L.HEIGHT, scale))
    ctx = cairo.Context(surf)
    ctx.scale(scale, scale)
    draw_table(ctx, L.WIDTH, L.HEIGHT)
    _table_lighting(ctx)
    _draw_enclosure(ctx)
    _draw_jack_row(ctx)
    _draw_plate(ctx)
    _draw_logo(ctx)
    for name in L.SLIDER_ORDER:
        _draw_slider_scale(ctx, name)
    _draw_switch_base(ctx)
    _photo_falloff(ctx)
    draw_bottom_strip(ctx)
    surf.flush()
    return surf
