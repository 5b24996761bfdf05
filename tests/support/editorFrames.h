// Which film-strip frame an editor shows in a control's place, read back through the program's
// window system (editorWindows.h) and compared with the decoded strip.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tests/support/editorWindows.h"
#include "tests/support/filmStrips.h"
#include "tests/support/panelPlaces.h"

namespace hostWindows {

// Test-program thread: the frame of c's strip that the editor in slot shows in c's place (the
// first of equal ones), or -1 when none matches or the pixels are unreadable. onScreen reads what
// the screen has without asking the editor to paint.
inline int frameShownIn(EditorWindows& windows, int slot, Plugin& plugin, const controlPlace& c,
                        bool onScreen = false) {
  std::vector<std::uint32_t> pixels;
  const bool read = onScreen ? windows.readScreen(slot, plugin, c.area, pixels)
                             : windows.readPixels(slot, plugin, c.area, pixels);
  const int w = c.area.width(), h = c.area.height();
  const filmStrip& strip = stripOf(c.bitmap);
  if (!read || strip.width != w || static_cast<int>(pixels.size()) != w * h) return -1;
  for (int f = 0; f < strip.height / c.frameHeight; ++f) {
    bool same = true;
    for (int y = 0; y < h && same; ++y)
      for (int x = 0; x < w && same; ++x)
        same = (pixels[static_cast<std::size_t>(y) * w + x] & 0xFFFFFFu) ==
               (strip.at(x, f * c.frameHeight + y) & 0xFFFFFFu);
    if (same) return f;
  }
  return -1;
}

}  // namespace hostWindows
