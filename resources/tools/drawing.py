"""Small drawing helpers shared by the panel and the moving parts."""

import math

import cairo

from textures import rounded_rect

SANS = "DejaVu Sans"
SANS_CONDENSED = "DejaVu Sans Condensed"
SERIF = "DejaVu Serif"

# Neutral on purpose: the sliders' pictures hold no colour, so they can be
# stored as gray (see pngwrite).
INK_DARK = (0.09, 0.09, 0.09)
INK_CREAM = (0.94, 0.91, 0.82)


def set_font(ctx, family, size, bold=False, italic=False):
    ctx.select_font_face(
        family,
        cairo.FONT_SLANT_ITALIC if italic else cairo.FONT_SLANT_NORMAL,
        cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    ctx.set_font_size(size)
    opts = cairo.FontOptions()
    opts.set_antialias(cairo.ANTIALIAS_GRAY)
    opts.set_hint_style(cairo.HINT_STYLE_SLIGHT)
    opts.set_hint_metrics(cairo.HINT_METRICS_OFF)
    ctx.set_font_options(opts)


def text_width(ctx, s, spacing=0.0):
    if spacing == 0.0:
        return ctx.text_extents(s).x_advance
    return sum(ctx.text_extents(ch).x_advance for ch in s) + spacing * (len(s) - 1)


def draw_text(ctx, s, x, y, color, align="left", spacing=0.0, alpha=1.0):
    """Print s with its baseline at y; align is left, centre or right."""
    w = text_width(ctx, s, spacing)
    if align == "centre":
        x -= w / 2.0
    elif align == "right":
        x -= w
    ctx.set_source_rgba(color[0], color[1], color[2], alpha)
    if spacing == 0.0:
        ctx.move_to(x, y)
        ctx.show_text(s)
        return
    for ch in s:
        ctx.move_to(x, y)
        ctx.show_text(ch)
        x += ctx.text_extents(ch).x_advance + spacing


def printed_text(ctx, s, x, y, color, align="left", spacing=0.0, emboss=True):
    """Screen-printed legend: ink with a faint lit edge below it, as ink
    standing slightly proud of the surface catches the light."""
    if emboss:
        ctx.save()
        ctx.translate(0, 0.6)
        draw_text(ctx, s, x, y, (1, 1, 1), align, spacing, alpha=0.22)
        ctx.restore()
    draw_text(ctx, s, x, y, color, align, spacing, alpha=0.95)


def chrome_gradient(x0, y0, x1, y1, bright=1.0):
    g = cairo.LinearGradient(x0, y0, x1, y1)
    stops = ((0.0, 0.95), (0.35, 0.70), (0.5, 0.52), (0.62, 0.78),
             (1.0, 0.35))
    for t, v in stops:
        v = min(1.0, v * bright)
        g.add_color_stop_rgb(t, v, v, v * 1.02)
    return g


def plastic_block(ctx, x0, y0, x1, y1, radius, light, mid, dark):
    """The face of a rounded block of black plastic lit from the top left: a
    diagonal shading from the light grey at its top left corner through mid
    to dark at its bottom right (each r, g, b)."""
    rounded_rect(ctx, x0, y0, x1, y1, radius)
    g = cairo.LinearGradient(x0, y0, x1, y1)
    for offset, grey in ((0, light), (0.5, mid), (1, dark)):
        g.add_color_stop_rgb(offset, *grey)
    ctx.set_source(g)
    ctx.fill()


def circle(ctx, x, y, r):
    ctx.new_sub_path()
    ctx.arc(x, y, r, 0, 2 * math.pi)


def screw(ctx, x, y, r, angle):
    """A cross-head screw seen from above."""
    ctx.save()
    circle(ctx, x + 0.8, y + 1.2, r + 0.6)
    ctx.set_source_rgba(0, 0, 0, 0.35)
    ctx.fill()
    circle(ctx, x, y, r)
    g = cairo.RadialGradient(x - r * 0.4, y - r * 0.5, 0.2, x, y, r)
    g.add_color_stop_rgb(0, 0.98, 0.98, 0.98)
    g.add_color_stop_rgb(0.6, 0.66, 0.66, 0.68)
    g.add_color_stop_rgb(1, 0.36, 0.36, 0.38)
    ctx.set_source(g)
    ctx.fill()
    ctx.translate(x, y)
    ctx.rotate(angle)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for a in (0, math.pi / 2):
        dx, dy = math.cos(a) * r * 0.6, math.sin(a) * r * 0.6
        ctx.set_source_rgba(0.1, 0.1, 0.1, 0.85)
        ctx.set_line_width(1.3)
        ctx.move_to(-dx, -dy)
        ctx.line_to(dx, dy)
        ctx.stroke()
        ctx.set_source_rgba(1, 1, 1, 0.35)
        ctx.set_line_width(0.5)
        ctx.move_to(-dx + 0.5, -dy + 0.7)
        ctx.line_to(dx + 0.5, dy + 0.7)
        ctx.stroke()
    ctx.restore()
