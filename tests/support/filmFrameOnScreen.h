// Which frame of a film strip an X11 window shows in a rectangle, read back from the server.
#pragma once

#include <cstdint>

#include "tests/support/filmStrips.h"
#include "tests/support/panelPlaces.h"

// Last: Xlib's macros would clash with names in other headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// The frame of resource resourceId's strip (frames of height pixels) that window shows at
// left, top, or -1 if none matches.
inline int filmFrameOnScreen(Display* display, Window window, int left, int top, int width, int height,
                             int resourceId) {
  constexpr std::uint32_t kRgbMask = 0xFFFFFF;
  XImage* image = XGetImage(display, window, left, top, width, height, AllPlanes, ZPixmap);
  if (!image) return -1;
  const filmStrip& strip = stripOf(resourceId);
  int found = -1;
  for (int f = 0; f < strip.height / height && found < 0; ++f) {
    bool same = true;
    for (int y = 0; y < height && same; ++y)
      for (int x = 0; x < width && same; ++x)
        same = (static_cast<std::uint32_t>(XGetPixel(image, x, y)) & kRgbMask) ==
               (strip.at(x, f * height + y) & kRgbMask);
    if (same) found = f;
  }
  XDestroyImage(image);
  return found;
}

// The frame of the control's film strip that window shows in the control's place, or -1.
inline int filmFrameOnScreen(Display* display, Window window, const controlPlace& c) {
  return filmFrameOnScreen(display, window, c.area.left, c.area.top, c.area.width(), c.area.height(), c.bitmap);
}
