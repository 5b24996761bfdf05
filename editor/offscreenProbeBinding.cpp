/*
 * Fills a table of plain C functions through which a host drives and reads an offscreen editor.
 * The context handed out is the frame, not its window: each call looks the window up again through
 * surfaceOf. Without an offscreen window, input is dropped and reads answer 0.
 */
#include "editor/offscreenProbeBinding.h"

#include "gui/frame.h"
#include "gui/offscreenWindow.h"

namespace {

OffscreenWindow* surfaceOf(void* context) {
  auto* frame = static_cast<CFrame*>(context);
  // The dynamic_cast gives null for a missing window and for one of another kind, so callers need
  // a single test.
  return frame ? dynamic_cast<OffscreenWindow*>(frame->getPlatformWindow()) : nullptr;
}

void probeMouseDown(void* context, int32_t x, int32_t y, int32_t buttons) {
  if (OffscreenWindow* surface = surfaceOf(context)) surface->mouseDown(x, y, buttons);
}

void probeMouseMoved(void* context, int32_t x, int32_t y, int32_t buttons) {
  if (OffscreenWindow* surface = surfaceOf(context)) surface->mouseMoved(x, y, buttons);
}

void probeMouseUp(void* context, int32_t x, int32_t y, int32_t buttons) {
  if (OffscreenWindow* surface = surfaceOf(context)) surface->mouseUp(x, y, buttons);
}

void probeWheel(void* context, int32_t x, int32_t y, float distance, int32_t buttons) {
  if (OffscreenWindow* surface = surfaceOf(context)) surface->wheel(x, y, distance, buttons);
}

uint32_t probePixel(void* context, int32_t x, int32_t y) {
  OffscreenWindow* surface = surfaceOf(context);
  return surface ? surface->pixel(x, y) : 0;
}

int32_t probeCopyPixels(void* context, uint32_t* buffer, int32_t bufferPixels) {
  OffscreenWindow* surface = surfaceOf(context);
  if (!surface || !buffer) return 0;
  const int32_t width = surface->width();
  const int32_t height = surface->height();
  // Checked before the first write, so a short buffer stays untouched: a 400 by 300 window needs
  // 120000 pixels.
  if (bufferPixels < width * height) return 0;
  for (int32_t y = 0; y < height; ++y) {
    // Rows are packed without padding: at width 400, pixel (5, 2) lands at index 805.
    for (int32_t x = 0; x < width; ++x) buffer[y * width + x] = surface->pixel(x, y);
  }
  return width * height;
}

int32_t probePresentCount(void* context) {
  OffscreenWindow* surface = surfaceOf(context);
  return surface ? surface->presentCount() : 0;
}

}  // namespace

bool bindOffscreenProbe(BhOffscreenProbe& probe, CFrame* frame) {
  OffscreenWindow* surface = surfaceOf(frame);
  if (!surface) return false;
  probe.version = BH_OFFSCREEN_PROBE_VERSION;
  // Must stay a CFrame*, because surfaceOf casts the untyped pointer straight back to that type.
  probe.context = frame;
  probe.width = surface->width();
  probe.height = surface->height();
  probe.mouseDown = probeMouseDown;
  probe.mouseMoved = probeMouseMoved;
  probe.mouseUp = probeMouseUp;
  probe.wheel = probeWheel;
  probe.pixel = probePixel;
  probe.copyPixels = probeCopyPixels;
  probe.presentCount = probePresentCount;
  return true;
}
