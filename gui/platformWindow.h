// The one small interface every window back end implements: a child window of the host's window
// (X11 on Linux, Win32 on Windows) or an offscreen surface for tests. The toolkit renders into its
// own pixel buffer and hands the window only the rectangles that changed.
#pragma once

#include <cstdint>
#include <memory>

#include "vst/aeffect.h"

// Pixel rectangle, left/top inclusive, right/bottom exclusive.
struct PixelRect {
  int left, top, right, bottom;
};

// Mouse button and modifier flags, as the toolkit's views receive them.
enum MouseFlags : std::int32_t {
  kLButton = 1 << 1,
  kMButton = 1 << 2,
  kRButton = 1 << 3,
  kShift = 1 << 4,
  kControl = 1 << 5,
  kAlt = 1 << 6,
  kApple = 1 << 7,
  kDoubleClick = 1 << 10,
};

// The three mouse buttons' flags.
constexpr std::int32_t kMouseButtons = kLButton | kMButton | kRButton;

// What a back end reports; the frame implements it. All calls come on the GUI thread, from inside
// PlatformWindow::pumpEvents or from the platform's own message dispatch. A press and a release
// name the one button that went down or up (with the modifiers, and kDoubleClick for a press), not
// the other buttons held, so that the frame can tell which release ends which press; a release
// that names no button (the window lost the mouse) ends whatever press is followed. Moves name
// every button held. Keys never come from the window: it takes no keyboard focus and leaves every
// key to the host's window, and the host hands the editor the keys it wants it to have
// (effEditKeyDown, effEditKeyUp), so that its shortcuts keep working over the editor.
class PlatformEvents {
 public:
  virtual ~PlatformEvents() = default;
  virtual void onMouseDown(int x, int y, std::int32_t buttons) = 0;
  virtual void onMouseMoved(int x, int y, std::int32_t buttons) = 0;
  virtual void onMouseUp(int x, int y, std::int32_t buttons) = 0;
  // One notch is 1.0; positive is away from the user (up).
  virtual void onWheel(int x, int y, float distance, std::int32_t buttons) = 0;
  // The window lost these pixels and needs them again (the frame calls present for them).
  virtual void onExpose(const PixelRect& rect) = 0;
};

class PlatformWindow {
 public:
  // GUI thread. parent is the host's window (HWND, or an X11 Window id cast to a pointer); null
  // makes an offscreen window. Answers null if the window cannot be made.
  static std::unique_ptr<PlatformWindow> create(void* parent, int width, int height,
                                                PlatformEvents& events);
  virtual ~PlatformWindow() = default;

  // GUI thread. Copies the given rectangles of the frame's pixel buffer (0xAARRGGBB, stride in
  // pixels) to the window.
  virtual void present(const std::uint32_t* pixels, int stride, const PixelRect* rects, int count) = 0;
  // GUI thread, from the editor's idle: handle pending window-system events (X11 reads its own
  // connection; Win32 has the host's message loop and does nothing here).
  virtual void pumpEvents() = 0;
  // The native window (HWND, X11 Window id), or null offscreen.
  virtual void* nativeHandle() const = 0;
};

// GUI thread. The display scale the desktop asks of a window under parent, read now: on X11 the
// Xft.dpi resource of the display / 96, on Windows the parent's DPI / 96 (the system DPI where the
// system has no per-window DPI). A null parent asks for a window yet to be placed: on X11 the same,
// on Windows the system DPI. 0 when the desktop says nothing or parent is no window.
float desktopScale(void* parent);

// The factories behind PlatformWindow::create: the offscreen surface (gui/offscreenWindow.cpp) and
// this platform's native child window (gui/native/x11Window.cpp or gui/native/win32Window.cpp).
std::unique_ptr<PlatformWindow> createOffscreenWindow(int width, int height, PlatformEvents& events);
std::unique_ptr<PlatformWindow> createNativeWindow(void* parent, int width, int height,
                                                   PlatformEvents& events);
