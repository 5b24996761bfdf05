"""Where things sit on the 500 x 402 editor picture.

The control rectangles must match the ones the editor places its controls
at, or the film strips will not line up with the background. Everything here
is in 1x pixels; the larger sets are the same drawing with every coordinate
multiplied by the scale, and their rectangles rounded the way the editor
rounds them (scaled_rect).
"""

import math

WIDTH, HEIGHT = 500, 402

# left, top, right, bottom
SLIDER_RECTS = {
    "mic": (55, 130, 142, 291),
    "delay": (162, 133, 249, 294),
    "repeat": (264, 134, 351, 295),
    "depth": (369, 135, 456, 296),
}
SLIDER_ORDER = ("mic", "delay", "repeat", "depth")
SLIDER_LABELS = {
    "mic": "MICROPHONE",
    "delay": "DELAY",
    "repeat": "REPEAT",
    "depth": "DEPTH",
}
POWER_RECT = (315, 97, 421, 127)
CABLES_RECT = (120, 0, 363, 64)
ABOUT_SPOT = (461, 383, 495, 397)

SLIDER_FRAMES = 36
SWITCH_FRAMES = 4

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
SCALES = ((1, ""), (1.5, "@1.5x"), (2, "@2x"))


def scaled(v, scale):
    """A length or coordinate in pixels of the given set, rounded half up."""
    return int(math.floor(v * scale + 0.5))


def scaled_rect(rect, scale):
    """left, top, right, bottom at the given scale: the corner rounded, and
    the size rounded on its own, so equal controls stay equally large."""
    left, top, right, bottom = rect
    x, y = scaled(left, scale), scaled(top, scale)
    return (x, y, x + scaled(right - left, scale), y + scaled(bottom - top, scale))
