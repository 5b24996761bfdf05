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
  if (!read || static_cast<int>(pixels.size()) != w * h) return -1;
  const auto shown = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * w + x]; };
  return stripFrameShown(stripOf(c.bitmap), c.frameHeight, w, h, shown, 0xFFFFFFu);
}

}  // namespace hostWindows
