// Which frame of a control's film strip an X11 window shows in its place, read from the server.
#pragma once

#include <cstdint>

#include "tests/support/filmStrips.h"
#include "tests/support/panelPlaces.h"

// Last: Xlib's macros would clash with names in other headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// The frame of the control's film strip that window shows in the control's place, or -1.
inline int filmFrameOnScreen(Display* display, Window window, const controlPlace& c) {
  XImage* image = XGetImage(display, window, c.area.left, c.area.top, c.area.width(),
                            c.area.height(), AllPlanes, ZPixmap);
  if (!image) return -1;
  const auto shown = [image](int x, int y) {
    return static_cast<std::uint32_t>(XGetPixel(image, x, y));
  };
  const int found = stripFrameShown(stripOf(c.bitmap), c.frameHeight, c.area.width(),
                                    c.area.height(), shown, 0xFFFFFFu);
  XDestroyImage(image);
  return found;
}
