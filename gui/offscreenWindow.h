// The window without a window system: a pixel surface that keeps what the frame presented. Tests
// drive the frame through it by injecting input and read the presented pixels back.
#pragma once

#include <cstdint>
#include <vector>

#include "gui/platformWindow.h"

class OffscreenWindow : public PlatformWindow {
 public:
  // GUI thread; the surface starts all 0.
  OffscreenWindow(int width, int height, PlatformEvents& events);

  void present(const std::uint32_t* pixels, int stride, const PixelRect* rects, int count) override;
  void pumpEvents() override {}
  void* nativeHandle() const override { return nullptr; }

  // Input, delivered at once as a window system would (buttons: MouseFlags).
  void mouseDown(int x, int y, std::int32_t buttons) { events.onMouseDown(x, y, buttons); }
  void mouseMoved(int x, int y, std::int32_t buttons) { events.onMouseMoved(x, y, buttons); }
  void mouseUp(int x, int y, std::int32_t buttons) { events.onMouseUp(x, y, buttons); }
  // Press and release at one point.
  void click(int x, int y, std::int32_t buttons);
  void wheel(int x, int y, float distance, std::int32_t buttons = 0) {
    events.onWheel(x, y, distance, buttons);
  }
  void expose(const PixelRect& rect) { events.onExpose(rect); }

  // What has been presented: 0xAARRGGBB at (x, y), 0 outside.
  std::uint32_t pixel(int x, int y) const;
  int width() const { return surfaceWidth; }
  int height() const { return surfaceHeight; }
  // Every present call so far and the rectangles of the last one.
  int presentCount() const { return presents; }
  const std::vector<PixelRect>& lastPresented() const { return lastRects; }
  // Presented pixels since the last call (summed over rectangles, overlaps counted twice).
  long long takePresentedPixels();

 private:
  PlatformEvents& events;
  int surfaceWidth;
  int surfaceHeight;
  std::vector<std::uint32_t> surface;
  int presents = 0;
  long long presentedPixels = 0;
  std::vector<PixelRect> lastRects;
};
