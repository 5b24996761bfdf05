/*
 * Keeps a surface in memory that present copies rectangles into and pixel reads back. Each present
 * also replaces the remembered rectangles and may add to a running total, which
 * takePresentedPixels hands out and resets. Injected input goes straight to events, held by
 * reference, so that object must outlive the window.
 */
#include "gui/offscreenWindow.h"

#include <algorithm>
#include <cstring>
#include <memory>

// The surface is sized from the clamped members, so they must stay declared before it.
OffscreenWindow::OffscreenWindow(int width, int height, PlatformEvents& events)
    : events(events),
      surfaceWidth(std::max(width, 0)),
      surfaceHeight(std::max(height, 0)),
      surface(static_cast<std::size_t>(surfaceWidth) * static_cast<std::size_t>(surfaceHeight), 0) {}

void OffscreenWindow::present(const std::uint32_t* pixels, int stride, const PixelRect* rects, int count) {
  ++presents;
  // Recorded unclipped and before the null check, so a call without pixels still counts as a
  // present.
  lastRects.assign(rects, rects + std::max(count, 0));
  if (!pixels) return;
  for (int i = 0; i < count; ++i) {
    const int left = std::max(rects[i].left, 0);
    const int top = std::max(rects[i].top, 0);
    const int right = std::min(rects[i].right, surfaceWidth);
    const int bottom = std::min(rects[i].bottom, surfaceHeight);
    // With a width of 8, left -5 and right 10 clip to 0 and 8; a rectangle wholly outside ends up
    // empty or inverted.
    if (right <= left || bottom <= top) continue;
    presentedPixels += static_cast<long long>(right - left) * (bottom - top);
    for (int y = top; y < bottom; ++y) {
      std::memcpy(&surface[static_cast<std::size_t>(y) * surfaceWidth + left],
                  pixels + static_cast<std::ptrdiff_t>(y) * stride + left,
                  static_cast<std::size_t>(right - left) * sizeof(std::uint32_t));
    }
  }
}

void OffscreenWindow::click(int x, int y, std::int32_t buttons) {
  mouseDown(x, y, buttons);
  mouseUp(x, y, buttons);
}

std::uint32_t OffscreenWindow::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= surfaceWidth || y >= surfaceHeight) return 0;
  return surface[static_cast<std::size_t>(y) * surfaceWidth + x];
}

long long OffscreenWindow::takePresentedPixels() {
  const long long taken = presentedPixels;
  presentedPixels = 0;
  return taken;
}

std::unique_ptr<PlatformWindow> createOffscreenWindow(int width, int height, PlatformEvents& events) {
  return std::make_unique<OffscreenWindow>(width, height, events);
}
