/*
 * Chooses the back end by parent alone; the caller owns the window it gets.
 */
#include "gui/platformWindow.h"

std::unique_ptr<PlatformWindow> PlatformWindow::create(void* parent, int width, int height,
                                                       PlatformEvents& events) {
  if (!parent) return createOffscreenWindow(width, height, events);
  return createNativeWindow(parent, width, height, events);
}
