#!/usr/bin/python3
"""Renders the editor's eight bitmaps into resources/, in every set of
layout.SCALES: the 1x files, then the same drawing at 1.5x and 2x
(panel@1.5x.png, panel@2x.png, ...).

    /usr/bin/python3 resources/tools/make_bitmaps.py [--preview out.png]

Needs only Debian's python3-cairo. Every random source has a fixed seed, so
a rerun writes the same files. The PNGs are written by pngwrite, which packs
them for the decoder's speed at the editor's first open. Each film-strip frame starts as an exact
copy of the background under its control, so the controls blend with the
panel wherever the host draws them.
"""

import argparse
import os
import sys

sys.dont_write_bytecode = True

import cairo

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import layout as L  # noqa: E402
from drawing import INK_CREAM, SANS, SERIF, set_font  # noqa: E402
from panel import draw_bottom_strip, render_panel  # noqa: E402
from pngwrite import write_png  # noqa: E402
from parts import (draw_cables_frame, draw_power_frame,  # noqa: E402
                   draw_slider_cap)
from textures import (box_blur, crop, new_surface, rounded_rect,  # noqa: E402
                      stack_frames)

OUT_DIR = os.path.dirname(HERE)

SLIDER_FILES = {
    "mic": "slider_mic",
    "delay": "slider_delay",
    "repeat": "slider_repeat",
    "depth": "slider_depth",
}


def _frame_over(panel, rect, scale, draw):
    """Crop rect (1x pixels, scaled to the set) out of the panel and let
    draw(ctx) paint over it in the 1x coordinates of the whole picture."""
    left, top, right, bottom = L.scaled_rect(rect, scale)
    surf = crop(panel, left, top, right - left, bottom - top)
    ctx = cairo.Context(surf)
    ctx.translate(-left, -top)
    ctx.scale(scale, scale)
    draw(ctx)
    surf.flush()
    return surf


def slider_strip(panel, name, scale):
    cx = L.slider_centre_x(name)
    frames = [
        _frame_over(panel, L.SLIDER_RECTS[name], scale,
                    lambda c, n=n: draw_slider_cap(c, cx, L.slider_cap_y(n)))
        for n in range(L.SLIDER_FRAMES)
    ]
    return stack_frames(frames)


def cables_strip(panel, scale):
    return stack_frames([
        _frame_over(panel, L.CABLES_RECT, scale,
                    lambda c, f=f: draw_cables_frame(c, f))
        for f in range(L.CABLES_FRAMES)
    ])


def power_strip(panel, scale):
    return stack_frames([
        _frame_over(panel, L.POWER_RECT, scale,
                    lambda c, f=f: draw_power_frame(c, f))
        for f in range(L.SWITCH_FRAMES)
    ])


def composite(panel, strips, frames, scale):
    """The editor as a host would show it: the panel with every control at
    the given frame."""
    out = crop(panel, 0, 0, panel.get_width(), panel.get_height())
    ctx = cairo.Context(out)
    placed = [(strips[n], L.SLIDER_RECTS[n], frames[n]) for n in L.SLIDER_ORDER]
    placed.append((strips["cables"], L.CABLES_RECT, frames["cables"]))
    placed.append((strips["power"], L.POWER_RECT, frames["power"]))
    for strip, rect, f in placed:
        left, top, right, bottom = L.scaled_rect(rect, scale)
        h = bottom - top
        ctx.save()
        ctx.rectangle(left, top, right - left, h)
        ctx.clip()
        ctx.set_source_surface(strip, left, top - f * h)
        ctx.paint()
        ctx.restore()
    out.flush()
    return out


CREDITS = (
    ("title", "Brickhut Reverb"),
    ("sub", "Version 2.1"),
    ("gap", ""),
    ("line", "Coldwire Labs, Inc."),
    ("gap", ""),
    ("role", "Product design"),
    ("line", "Coldwire Labs industrial design group"),
    ("role", "Circuit modelling and DSP"),
    ("line", "Coldwire Labs audio engineering"),
    ("role", "Panel artwork"),
    ("line", "Coldwire Labs studio"),
    ("gap", ""),
    ("small", "VST is a trademark of Steinberg Media Technologies GmbH."),
    ("small", "Click anywhere to close."),
)


def about_screen(shown, scale):
    w, h, strip_top = L.WIDTH, L.HEIGHT, L.STRIP_TOP
    out = crop(shown, 0, 0, shown.get_width(), shown.get_height())
    box_blur(out, L.scaled(5, scale), passes=3)
    ctx = cairo.Context(out)
    ctx.scale(scale, scale)
    ctx.rectangle(0, 0, w, strip_top)
    ctx.set_source_rgba(0.02, 0.03, 0.04, 0.45)
    ctx.fill()

    card = (95, 52, 405, 338)
    rounded_rect(ctx, card[0] + 3, card[1] + 5, card[2] + 3, card[3] + 5, 12)
    ctx.set_source_rgba(0, 0, 0, 0.35)
    ctx.fill()
    rounded_rect(ctx, *card, 12)
    ctx.set_source_rgba(0.06, 0.08, 0.09, 0.72)
    ctx.fill()
    rounded_rect(ctx, card[0] + 0.5, card[1] + 0.5, card[2] - 0.5,
                 card[3] - 0.5, 11.5)
    ctx.set_source_rgba(1, 1, 1, 0.18)
    ctx.set_line_width(1)
    ctx.stroke()

    styles = {
        "title": (SERIF, 26, True, True, (0.93, 0.40, 0.30), 32),
        "sub": (SANS, 11, False, False, INK_CREAM, 20),
        "line": (SANS, 11, True, False, INK_CREAM, 17),
        "role": (SANS, 9, False, False, (0.62, 0.72, 0.70), 13),
        "small": (SANS, 8, False, False, (0.62, 0.64, 0.62), 14),
        "gap": (SANS, 1, False, False, INK_CREAM, 9),
    }
    cx = (card[0] + card[2]) / 2.0
    y = card[1] + 38
    for kind, text in CREDITS:
        family, size, bold, italic, colour, advance = styles[kind]
        if text:
            set_font(ctx, family, size, bold, italic)
            ext = ctx.text_extents(text)
            ctx.set_source_rgb(*colour)
            ctx.move_to(cx - ext.x_advance / 2.0, y)
            ctx.show_text(text)
        y += advance

    # The bottom strip stays sharp and identical to the panel's.
    draw_bottom_strip(ctx)
    out.flush()
    return out


def write(surf, name, suffix):
    path = os.path.join(OUT_DIR, name + suffix + ".png")
    write_png(surf, path)
    print("wrote", path, surf.get_width(), "x", surf.get_height())


def render_set(scale, suffix):
    """Draws and writes one set; answers the panel, strips and about screen."""
    panel = render_panel(scale)
    strips = {name: slider_strip(panel, name, scale)
              for name in L.SLIDER_ORDER}
    strips["cables"] = cables_strip(panel, scale)
    strips["power"] = power_strip(panel, scale)

    # About screen shows the box as it looks at rest: switched on, mic in.
    shown = composite(panel, strips, {"mic": 21, "delay": 14, "repeat": 17,
                                      "depth": 24, "cables": 0, "power": 1},
                      scale)
    about = about_screen(shown, scale)

    write(panel, "panel", suffix)
    for name in L.SLIDER_ORDER:
        write(strips[name], SLIDER_FILES[name], suffix)
    write(strips["cables"], "cables", suffix)
    write(strips["power"], "power", suffix)
    write(about, "about", suffix)
    return panel, strips, about


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--preview", help="also write a composite preview (1x) here")
    ap.add_argument("--scale", type=float, action="append",
                    help="render only this set (repeatable); default all")
    args = ap.parse_args()

    wanted = [(s, suffix) for s, suffix in L.SCALES
              if not args.scale or s in args.scale]
    if not wanted:
        ap.error("no such set; the sets are %s"
                 % ", ".join(str(s) for s, _ in L.SCALES))
    rendered = {s: render_set(s, suffix) for s, suffix in wanted}

    if args.preview and 1 in rendered:
        panel, strips, about = rendered[1]
        shots = [
            composite(panel, strips, {"mic": 0, "delay": 12, "repeat": 24,
                                      "depth": 35, "cables": 0, "power": 3},
                      1),
            composite(panel, strips, {"mic": 35, "delay": 17, "repeat": 5,
                                      "depth": 30, "cables": 1, "power": 0},
                      1),
            about,
        ]
        sheet = new_surface(L.WIDTH * len(shots) + 10 * (len(shots) - 1),
                            L.HEIGHT)
        ctx = cairo.Context(sheet)
        ctx.set_source_rgb(1, 1, 1)
        ctx.paint()
        for i, s in enumerate(shots):
            ctx.set_source_surface(s, i * (L.WIDTH + 10), 0)
            ctx.paint()
        sheet.write_to_png(args.preview)
        shots[0].write_to_png(args.preview.replace(".png", "_a.png"))
        shots[1].write_to_png(args.preview.replace(".png", "_b.png"))
        print("wrote", args.preview)


if __name__ == "__main__":
    main()
