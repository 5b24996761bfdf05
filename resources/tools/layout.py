"""Where things sit on the editor picture.

The picture's size, the bitmap sets and the control rectangles come from
resources/panel.json, the one statement of them that the editor's C++ is
generated from too, so the film strips line up with the background where the
editor places its controls. Everything here is in 1x pixels; the larger sets
are the same drawing with every coordinate multiplied by the scale, and their
rectangles rounded the way the editor rounds them (scaled_rect).
"""

import json
import math
import os

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir,
                       "panel.json")) as _facts_file:
    _FACTS = json.load(_facts_file)
_CONTROLS = {c["name"]: c for c in _FACTS["controls"]}

WIDTH, HEIGHT = _FACTS["width"], _FACTS["height"]

# left, top, right, bottom
SLIDER_ORDER = ("mic", "delay", "repeat", "depth")
SLIDER_RECTS = {name: tuple(_CONTROLS[name]["rect"]) for name in SLIDER_ORDER}
SLIDER_LABELS = {
    "mic": "MICROPHONE",
    "delay": "DELAY",
    "repeat": "REPEAT",
    "depth": "DEPTH",
}
POWER_RECT = tuple(_CONTROLS["power"]["rect"])
CABLES_RECT = tuple(_CONTROLS["cables"]["rect"])
ABOUT_SPOT = tuple(_FACTS["aboutHotSpot"])

SLIDER_FRAMES = _CONTROLS["mic"]["frames"]
SWITCH_FRAMES = _CONTROLS["power"]["frames"]
CABLES_FRAMES = _CONTROLS["cables"]["frames"]

# Slider travel, in frame pixels of the whole picture, shared by all four
# slots so their scales line up even though the rectangles are staggered.
# 105 pixels over 35 steps puts the cap exactly 3 pixels further per frame.
SLIDER_ZERO_Y = 266.0
SLIDER_TRAVEL = 105.0
SLIDER_TOP_Y = SLIDER_ZERO_Y - SLIDER_TRAVEL
SLIDER_LABEL_BASELINE = 315.0

# Enclosure and its aluminium face plate.
BOX = (26, 8, 474, 364)
BOX_RADIUS = 16
PLATE = (40, 74, 460, 342)
STRIP_TOP = 378

# Jack row along the top edge; the four audio jacks lie inside the cable
# strip's rectangle, the power jack outside it.
JACK_Y = 38
JACKS = (
    ("MIC IN", 151),
    ("MIC OUT", 206),
    ("LINE IN", 277),
    ("LINE OUT", 332),
)
DC_JACK_X = 432
JACK_LABEL_BASELINE = 61

# Power slide switch: knob centres for OFF, ON and the momentary BATT CHECK.
SWITCH_SLOT = (322, 104, 398, 120)
SWITCH_POS_X = (336, 358, 384)
SWITCH_Y = 112
LAMP = (410, 112)


def slider_centre_x(name):
    left, _, right, _ = SLIDER_RECTS[name]
    return (left + right) / 2.0


def slider_cap_y(frame):
    """Cap centre for film-strip frame 0 (bottom) .. 35 (top)."""
    return SLIDER_ZERO_Y - SLIDER_TRAVEL * frame / (SLIDER_FRAMES - 1)


# The bitmap sets: scale and the suffix of their file names.
SCALES = tuple((s["scale"], s["suffix"]) for s in _FACTS["sets"])


def scaled(v, scale):
    """A length or coordinate in pixels of the given set, rounded half up."""
    return int(math.floor(v * scale + 0.5))


def scaled_rect(rect, scale):
    """left, top, right, bottom at the given scale: the corner rounded, and
    the size rounded on its own, so equal controls stay equally large."""
    left, top, right, bottom = rect
    x, y = scaled(left, scale), scaled(top, scale)
    return (x, y, x + scaled(right - left, scale), y + scaled(bottom - top, scale))
