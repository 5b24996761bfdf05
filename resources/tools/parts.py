"""The moving parts drawn over crops of the panel: slider caps, the power
switch's slide and lamp, and the two patch cables."""

import math

import cairo

import layout as L
from drawing import chrome_gradient, circle, plastic_block
from panel import draw_lamp
from textures import rounded_rect

CAP_HALF_W = 15.0
CAP_HALF_H = 11.0


def draw_slider_cap(ctx, cx, cy):
    """A black fader cap with a white index line across its middle, all in
    neutral grays like the plate under it."""
    x0, x1 = cx - CAP_HALF_W, cx + CAP_HALF_W
    y0, y1 = cy - CAP_HALF_H, cy + CAP_HALF_H
    # Layered shadow, soft and offset away from the light.
    for i, a in enumerate((0.10, 0.10, 0.12, 0.14, 0.16)):
        grow = 4.5 - i
        rounded_rect(ctx, x0 - grow + 2, y0 - grow + 4, x1 + grow + 2,
                     y1 + grow + 4, 3 + grow)
        ctx.set_source_rgba(0, 0, 0, a)
        ctx.fill()
    # Sides of the cap.
    rounded_rect(ctx, x0, y0, x1, y1 + 2, 3.5)
    g = cairo.LinearGradient(0, y0, 0, y1 + 2)
    g.add_color_stop_rgb(0, 0.30, 0.30, 0.30)
    g.add_color_stop_rgb(0.2, 0.14, 0.14, 0.14)
    g.add_color_stop_rgb(1, 0.03, 0.03, 0.03)
    ctx.set_source(g)
    ctx.fill()
    # Top face with grip ridges.
    ctx.save()
    rounded_rect(ctx, x0 + 2, y0 + 1.5, x1 - 2, y1 - 1.5, 2.5)
    ctx.clip()
    g = cairo.LinearGradient(x0, y0, x1, y1)
    g.add_color_stop_rgb(0, 0.27, 0.27, 0.27)
    g.add_color_stop_rgb(1, 0.09, 0.09, 0.09)
    ctx.set_source(g)
    ctx.paint()
    y = y0 + 2.5
    while y < y1 - 1.5:
        if abs(y - cy) > 2.5:
            ctx.rectangle(x0 + 2, y, x1 - x0 - 4, 0.8)
            ctx.set_source_rgba(0, 0, 0, 0.45)
            ctx.fill()
            ctx.rectangle(x0 + 2, y + 0.9, x1 - x0 - 4, 0.6)
            ctx.set_source_rgba(1, 1, 1, 0.10)
            ctx.fill()
        y += 2.6
    # Index line.
    ctx.rectangle(x0 + 2, cy - 1.0, x1 - x0 - 4, 2.0)
    ctx.set_source_rgb(0.94, 0.94, 0.94)
    ctx.fill()
    # Satin highlight near the top edge.
    g = cairo.LinearGradient(0, y0, 0, cy)
    g.add_color_stop_rgba(0, 1, 1, 1, 0.22)
    g.add_color_stop_rgba(1, 1, 1, 1, 0.0)
    ctx.set_source(g)
    ctx.paint()
    ctx.restore()
    rounded_rect(ctx, x0 + 0.4, y0 + 0.4, x1 - 0.4, y1 + 1.6, 3.3)
    ctx.set_source_rgba(0, 0, 0, 0.8)
    ctx.set_line_width(0.8)
    ctx.stroke()


def draw_switch_slide(ctx, x):
    """The switch actuator: a ridged black plastic slide centred at x."""
    y = L.SWITCH_Y
    hw, hh = 8.0, 9.5
    for i, a in enumerate((0.12, 0.16, 0.2)):
        grow = 2.5 - i
        rounded_rect(ctx, x - hw - grow + 1.5, y - hh - grow + 2.5,
                     x + hw + grow + 1.5, y + hh + grow + 2.5, 2.5 + grow)
        ctx.set_source_rgba(0, 0, 0, a)
        ctx.fill()
    plastic_block(ctx, x - hw, y - hh, x + hw, y + hh, 2.5,
                  (0.34, 0.34, 0.35), (0.13, 0.13, 0.14), (0.04, 0.04, 0.04))
    for k in range(-2, 3):
        gx = x + k * 2.6
        ctx.rectangle(gx - 0.5, y - hh + 3, 0.9, 2 * hh - 6)
        ctx.set_source_rgba(0, 0, 0, 0.6)
        ctx.fill()
        ctx.rectangle(gx + 0.5, y - hh + 3, 0.6, 2 * hh - 6)
        ctx.set_source_rgba(1, 1, 1, 0.14)
        ctx.fill()
    rounded_rect(ctx, x - hw + 0.4, y - hh + 0.4, x + hw - 0.4, y + hh - 0.4,
                 2.2)
    ctx.set_source_rgba(1, 1, 1, 0.18)
    ctx.set_line_width(0.7)
    ctx.stroke()


def draw_power_frame(ctx, frame):
    """0 OFF, 1 ON (lamp dark); 2 and 3 held at BATT CHECK, lamp lit."""
    off, on, batt = L.SWITCH_POS_X
    x = (off, on, batt, batt)[frame]
    if frame >= 2:
        draw_lamp(ctx, lit=True)
    draw_switch_slide(ctx, x)


def _cable_path(ctx, x, y_from, bend, top):
    ctx.move_to(x, y_from)
    ctx.curve_to(x, y_from - 14, x + bend, y_from - 12, x + bend, top)


def draw_plug(ctx, x, y, boot_color, bend):
    """A right-angle jack plug in the jack at x, y: its round head sits on
    the jack, the body lies flat and the cable runs up over the box's edge
    and off the table, drifting sideways by bend pixels."""
    top = -6
    head_r = 11.5
    half_w = 8.5
    body_top = y - 22
    boot_top = body_top - 9
    r, gg, b = boot_color
    lit = (min(1, r * 1.15 + 0.05), min(1, gg * 1.15 + 0.05),
           min(1, b * 1.15 + 0.05))
    ctx.save()
    ctx.set_line_cap(cairo.LINE_CAP_BUTT)
    # Shadows cast down and to the right.
    for grow, a in ((3.0, 0.10), (1.5, 0.14), (0.0, 0.18)):
        ctx.set_source_rgba(0, 0, 0, a)
        ctx.save()
        ctx.translate(3.5, 4)
        _cable_path(ctx, x, boot_top + 2, bend, top)
        ctx.set_line_width(8 + 2 * grow)
        ctx.stroke()
        rounded_rect(ctx, x - half_w - grow, body_top - grow,
                     x + half_w + grow, y + grow, 4 + grow)
        ctx.fill()
        ctx.arc(x, y, head_r + grow, 0, 2 * math.pi)
        ctx.fill()
        ctx.restore()
    # Cable, with a soft specular line along its lit side.
    _cable_path(ctx, x, boot_top + 2, bend, top)
    ctx.set_source_rgb(0.03, 0.03, 0.035)
    ctx.set_line_width(8)
    ctx.stroke()
    ctx.save()
    ctx.translate(-1.6, 0)
    _cable_path(ctx, x, boot_top + 3, bend, top)
    ctx.set_source_rgba(0.75, 0.75, 0.78, 0.35)
    ctx.set_line_width(1.6)
    ctx.stroke()
    ctx.restore()
    # Strain relief boot, tapering into the cable.
    ctx.move_to(x - 4.3, boot_top)
    ctx.line_to(x + 4.3, boot_top)
    ctx.line_to(x + 7, body_top + 1)
    ctx.line_to(x - 7, body_top + 1)
    ctx.close_path()
    g = cairo.LinearGradient(x - 7, 0, x + 7, 0)
    g.add_color_stop_rgb(0, r * 0.35, gg * 0.35, b * 0.35)
    g.add_color_stop_rgb(0.35, *lit)
    g.add_color_stop_rgb(1, r * 0.25, gg * 0.25, b * 0.25)
    ctx.set_source(g)
    ctx.fill()
    for k in range(3):
        ctx.rectangle(x - 6.5, boot_top + 2 + k * 2.6, 13, 0.8)
        ctx.set_source_rgba(0, 0, 0, 0.35)
        ctx.fill()

    def housing():
        rounded_rect(ctx, x - half_w, body_top, x + half_w, y, 3)
        ctx.new_sub_path()
        ctx.arc(x, y, head_r, 0, 2 * math.pi)

    # Metal housing: body and round head as one piece; the outline goes
    # first so the fill hides where the two outlines cross.
    housing()
    ctx.set_source_rgba(0, 0, 0, 0.6)
    ctx.set_line_width(1.4)
    ctx.stroke()
    housing()
    g = cairo.LinearGradient(x - head_r, 0, x + head_r, 0)
    for t, v in ((0, 0.28), (0.25, 0.92), (0.42, 0.72), (0.7, 0.46),
                 (0.86, 0.62), (1, 0.22)):
        g.add_color_stop_rgb(t, v, v, v * 1.02)
    ctx.set_source(g)
    ctx.fill()
    # Knurled grip on the body.
    for k in range(4):
        ctx.rectangle(x - half_w + 0.5, body_top + 2.5 + k * 2.2,
                      2 * half_w - 1, 0.9)
        ctx.set_source_rgba(0, 0, 0, 0.28)
        ctx.fill()
    # Coloured band telling the two cables apart.
    ctx.rectangle(x - half_w, body_top + 11.5, 2 * half_w, 3)
    g = cairo.LinearGradient(x - half_w, 0, x + half_w, 0)
    g.add_color_stop_rgb(0, r * 0.4, gg * 0.4, b * 0.4)
    g.add_color_stop_rgb(0.3, *lit)
    g.add_color_stop_rgb(1, r * 0.3, gg * 0.3, b * 0.3)
    ctx.set_source(g)
    ctx.fill()
    # Domed end cap of the head.
    circle(ctx, x, y, 7.8)
    g = cairo.RadialGradient(x - 2.8, y - 2.8, 0.5, x, y, 7.8)
    g.add_color_stop_rgb(0, 1.0, 1.0, 1.0)
    g.add_color_stop_rgb(0.45, 0.70, 0.70, 0.72)
    g.add_color_stop_rgb(1, 0.36, 0.36, 0.38)
    ctx.set_source(g)
    ctx.fill()
    circle(ctx, x, y, 7.8)
    ctx.set_source_rgba(0, 0, 0, 0.35)
    ctx.set_line_width(0.6)
    ctx.stroke()
    ctx.restore()


IN_COLOUR = (0.75, 0.12, 0.10)
OUT_COLOUR = (0.22, 0.23, 0.25)


def draw_cables_frame(ctx, frame):
    """Frame 0: cables in MIC IN and MIC OUT; frame 1: LINE IN and LINE OUT."""
    jacks = L.JACKS[0:2] if frame == 0 else L.JACKS[2:4]
    for (_, x), colour, bend in zip(jacks, (IN_COLOUR, OUT_COLOUR), (-7, 7)):
        draw_plug(ctx, x, L.JACK_Y, colour, bend)
