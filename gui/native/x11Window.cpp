// The editor's X11 child window. It lives on a display connection of its own, so nothing we do
// touches the host's Xlib state, and everything happens on the GUI thread: the host's idle calls
// pumpEvents, which drains our connection without ever blocking.
#include "gui/platformWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

// A second press of the same button this soon and this close to the first is a double click.
constexpr unsigned long kDoubleClickMs = 400;
constexpr int kDoubleClickSlop = 4;

// X reports the wheel as presses of these buttons, one press per notch.
constexpr unsigned int kWheelUpButton = 4;
constexpr unsigned int kWheelDownButton = 5;

// No key events: the keys belong to the host's window, which gets them from the server when the
// focus or the pointer is in ours (hosts hand the editor its keys through effEditKeyDown).
constexpr long kEventMask =
    ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | StructureNotifyMask;

// Xlib reports protocol errors through one process-wide handler whose default ends the process.
// A host may destroy its window (and with it ours) before it closes the editor, and then our next
// request fails: while one of these is alive, errors on our connection are swallowed and errors on
// anyone else's connection still reach the handler that was installed before.
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display) : display_(display), outer_(current_.load()) {
    previous_ = XSetErrorHandler(&handle);
    current_.store(this);
  }
  ~ErrorTrap() {
    current_.store(outer_);
    XSetErrorHandler(previous_);
  }
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

  bool failed() const { return failed_; }

 private:
  static int handle(Display* display, XErrorEvent* error) {
    for (ErrorTrap* trap = current_.load(); trap; trap = trap->outer_) {
      if (trap->display_ == display) {
        trap->failed_ = true;
        return 0;
      }
    }
    for (ErrorTrap* trap = current_.load(); trap; trap = trap->outer_) {
      if (trap->previous_ && trap->previous_ != &handle) return trap->previous_(display, error);
    }
    return 0;
  }

  static std::atomic<ErrorTrap*> current_;
  Display* display_;
  ErrorTrap* outer_;
  XErrorHandler previous_ = nullptr;
  bool failed_ = false;  // only the GUI thread that owns display_ reads or writes it
};

std::atomic<ErrorTrap*> ErrorTrap::current_{nullptr};

// How one colour channel of the 0xAARRGGBB frame lands in a TrueColor pixel.
struct ChannelLayout {
  int shift = 0;
  int bits = 0;

  static ChannelLayout fromMask(unsigned long mask) {
    ChannelLayout layout;
    if (mask == 0) return layout;
    while (!(mask & 1)) {
      mask >>= 1;
      ++layout.shift;
    }
    while (mask & 1) {
      mask >>= 1;
      ++layout.bits;
    }
    return layout;
  }

  std::uint32_t place(std::uint32_t value8) const {
    const std::uint32_t scaled =
        bits <= 8 ? value8 >> (8 - bits) : (value8 << (bits - 8)) | (value8 >> (16 - bits));
    return scaled << shift;
  }
};

int bitsPerPixelOfDepth(Display* display, int depth) {
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
  int bits = 0;
  for (int i = 0; i < count; ++i) {
    if (formats[i].depth == depth) bits = formats[i].bits_per_pixel;
  }
  if (formats) XFree(formats);
  return bits;
}

bool isUsableVisual(Display* display, const Visual* visual, int depth) {
  return visual && visual->c_class == TrueColor && depth >= 24 && depth <= 32 &&
         bitsPerPixelOfDepth(display, depth) == 32;
}

std::int32_t mouseFlagsFromState(unsigned int state) {
  std::int32_t flags = 0;
  if (state & Button1Mask) flags |= kLButton;
  if (state & Button2Mask) flags |= kMButton;
  if (state & Button3Mask) flags |= kRButton;
  if (state & ShiftMask) flags |= kShift;
  if (state & ControlMask) flags |= kControl;
  if (state & Mod1Mask) flags |= kAlt;
  return flags;
}

// A press or release names its own button only: the state also holds the buttons held before it.
std::int32_t modifierFlagsFromState(unsigned int state) { return mouseFlagsFromState(state) & ~kMouseButtons; }

std::int32_t mouseFlagOfButton(unsigned int button) {
  switch (button) {
    case Button1: return kLButton;
    case Button2: return kMButton;
    case Button3: return kRButton;
    default: return 0;
  }
}

class X11Window final : public PlatformWindow {
 public:
  X11Window(Display* display, int width, int height, PlatformEvents& events)
      : display_(display), width_(width), height_(height), events_(events) {}

  ~X11Window() override {
    {
      ErrorTrap trap(display_);
      if (image_) {
        image_->data = nullptr;  // the pixels are our vector's, not Xlib's to free
        XDestroyImage(image_);
      }
      if (gc_) XFreeGC(display_, gc_);
      if (window_) XDestroyWindow(display_, window_);
      if (colormap_) XFreeColormap(display_, colormap_);
      XSync(display_, False);
    }
    XCloseDisplay(display_);
  }

  // Answers false when the parent is not a window of this display or no TrueColor visual fits.
  bool open(Window parent) {
    ErrorTrap trap(display_);
    XWindowAttributes parentAttributes;
    if (!XGetWindowAttributes(display_, parent, &parentAttributes) || trap.failed()) return false;

    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None;  // no flash of a background colour before we paint
    attributes.border_pixel = 0;
    attributes.event_mask = kEventMask;
    unsigned long valueMask = CWBackPixmap | CWBorderPixel | CWEventMask;

    Visual* visual = parentAttributes.visual;
    int depth = parentAttributes.depth;
    if (!isUsableVisual(display_, visual, depth)) {
      // A palette or 16-bit parent: a 24-bit TrueColor child with a colormap of its own.
      XVisualInfo info;
      const int screen = XScreenNumberOfScreen(parentAttributes.screen);
      if (!XMatchVisualInfo(display_, screen, 24, TrueColor, &info) ||
          !isUsableVisual(display_, info.visual, info.depth)) {
        return false;
      }
      visual = info.visual;
      depth = info.depth;
      colormap_ = XCreateColormap(display_, RootWindow(display_, screen), visual, AllocNone);
      attributes.colormap = colormap_;
      valueMask |= CWColormap;
    }

    red_ = ChannelLayout::fromMask(visual->red_mask);
    green_ = ChannelLayout::fromMask(visual->green_mask);
    blue_ = ChannelLayout::fromMask(visual->blue_mask);
    // A 32-bit visual's spare bits are alpha to a compositor: keep our window opaque.
    const std::uint64_t depthMask = (std::uint64_t{1} << depth) - 1;
    opaqueBits_ = static_cast<std::uint32_t>(
        depthMask & ~(visual->red_mask | visual->green_mask | visual->blue_mask));

    window_ = XCreateWindow(display_, parent, 0, 0, static_cast<unsigned>(width_),
                            static_cast<unsigned>(height_), 0, depth, InputOutput, visual,
                            valueMask, &attributes);
    if (!window_) return false;
    gc_ = XCreateGC(display_, window_, 0, nullptr);

    pixels_.assign(static_cast<std::size_t>(width_) * height_, 0);
    image_ = XCreateImage(display_, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                          reinterpret_cast<char*>(pixels_.data()), static_cast<unsigned>(width_),
                          static_cast<unsigned>(height_), 32, width_ * 4);
    if (!image_) return false;
    // We fill the image with this machine's 32-bit words; Xlib swaps them on the way to a server
    // of the other byte order.
    const std::uint32_t probe = 1;
    image_->byte_order = *reinterpret_cast<const unsigned char*>(&probe) ? LSBFirst : MSBFirst;
    XInitImage(image_);

    XMapWindow(display_, window_);
    XSync(display_, False);
    return !trap.failed();
  }

  void present(const std::uint32_t* pixels, int stride, const PixelRect* rects, int count) override {
    if (!window_ || !pixels || !rects) return;
    ErrorTrap trap(display_);
    // The exposures that have reached us so far ask for pixels the server lost before this present
    // was sent: one of the whole window answers them all. The mapping's exposure, above all, is
    // answered by the frame's first paint, and the next idle must not present it all again.
    for (int i = 0; i < count; ++i) {
      if (rects[i].left <= 0 && rects[i].top <= 0 && rects[i].right >= width_ && rects[i].bottom >= height_) {
        XEvent answered;
        while (XCheckTypedWindowEvent(display_, window_, Expose, &answered)) {
        }
        break;
      }
    }
    for (int i = 0; i < count; ++i) {
      const int left = rects[i].left < 0 ? 0 : rects[i].left;
      const int top = rects[i].top < 0 ? 0 : rects[i].top;
      const int right = rects[i].right > width_ ? width_ : rects[i].right;
      const int bottom = rects[i].bottom > height_ ? height_ : rects[i].bottom;
      if (left >= right || top >= bottom) continue;
      for (int y = top; y < bottom; ++y) {
        const std::uint32_t* from = pixels + static_cast<std::size_t>(y) * stride;
        std::uint32_t* to = pixels_.data() + static_cast<std::size_t>(y) * width_;
        for (int x = left; x < right; ++x) to[x] = toVisual(from[x]);
      }
      XPutImage(display_, window_, gc_, image_, left, top, left, top,
                static_cast<unsigned>(right - left), static_cast<unsigned>(bottom - top));
    }
    XFlush(display_);
  }

  void pumpEvents() override {
    ErrorTrap trap(display_);
    while (window_ && XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.xany.window != window_) continue;
      dispatch(event);
    }
  }

  void* nativeHandle() const override {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window_));
  }

 private:
  std::uint32_t toVisual(std::uint32_t argb) const {
    return red_.place((argb >> 16) & 0xFF) | green_.place((argb >> 8) & 0xFF) |
           blue_.place(argb & 0xFF) | opaqueBits_;
  }

  void dispatch(XEvent& event) {
    switch (event.type) {
      case Expose: {
        const XExposeEvent& e = event.xexpose;
        events_.onExpose(PixelRect{e.x, e.y, e.x + e.width, e.y + e.height});
        break;
      }
      case ButtonPress: onButtonPress(event.xbutton); break;
      case ButtonRelease: {
        const XButtonEvent& e = event.xbutton;
        const std::int32_t button = mouseFlagOfButton(e.button);
        if (button) events_.onMouseUp(e.x, e.y, modifierFlagsFromState(e.state) | button);
        break;
      }
      case MotionNotify: {
        // A drag queues many moves between two idles; only the newest position matters.
        if (XPending(display_) > 0) {
          XEvent next;
          XPeekEvent(display_, &next);
          if (next.type == MotionNotify && next.xany.window == window_) break;
        }
        const XMotionEvent& e = event.xmotion;
        events_.onMouseMoved(e.x, e.y, mouseFlagsFromState(e.state));
        break;
      }
      case DestroyNotify:
        // The host destroyed its window, and ours with it.
        if (event.xdestroywindow.window == window_) window_ = 0;
        break;
      default: break;
    }
  }

  void onButtonPress(const XButtonEvent& e) {
    if (e.button == kWheelUpButton || e.button == kWheelDownButton) {
      events_.onWheel(e.x, e.y, e.button == kWheelUpButton ? 1.0f : -1.0f,
                      mouseFlagsFromState(e.state));
      return;
    }
    const std::int32_t button = mouseFlagOfButton(e.button);
    if (!button) return;
    std::int32_t flags = modifierFlagsFromState(e.state) | button;
    // Server times are 32-bit milliseconds that wrap; the unsigned difference survives the wrap.
    const unsigned long sinceLast = (e.time - lastPressTime_) & 0xFFFFFFFFul;
    if (e.button == lastPressButton_ && sinceLast <= kDoubleClickMs &&
        std::abs(e.x - lastPressX_) <= kDoubleClickSlop &&
        std::abs(e.y - lastPressY_) <= kDoubleClickSlop) {
      flags |= kDoubleClick;
      lastPressButton_ = 0;  // a third quick press starts a new pair
    } else {
      lastPressButton_ = e.button;
      lastPressTime_ = e.time;
      lastPressX_ = e.x;
      lastPressY_ = e.y;
    }
    events_.onMouseDown(e.x, e.y, flags);
  }

  Display* display_;
  const int width_;
  const int height_;
  PlatformEvents& events_;
  Window window_ = 0;  // 0 once the window is gone
  Colormap colormap_ = 0;
  GC gc_ = nullptr;
  XImage* image_ = nullptr;
  std::vector<std::uint32_t> pixels_;  // the window's pixels in the visual's format, behind image_
  ChannelLayout red_, green_, blue_;
  std::uint32_t opaqueBits_ = 0;

  unsigned int lastPressButton_ = 0;
  Time lastPressTime_ = 0;
  int lastPressX_ = 0;
  int lastPressY_ = 0;
};

}  // namespace

namespace {

// The whole part of Xft.dpi in a resource manager string ("name:\tvalue" lines), or 0. Desktops
// write it as "Xft.dpi:\t144"; a fraction, which none writes, is ignored.
int xftDpiOf(const char* resources) {
  static constexpr char kName[] = "Xft.dpi:";
  for (const char* line = resources; line && *line;) {
    if (std::strncmp(line, kName, sizeof kName - 1) == 0) {
      const char* value = line + sizeof kName - 1;
      while (*value == ' ' || *value == '\t') ++value;
      int dpi = 0;
      for (; *value >= '0' && *value <= '9' && dpi < 100000; ++value) dpi = dpi * 10 + (*value - '0');
      return dpi;
    }
    const char* end = std::strchr(line, '\n');
    line = end ? end + 1 : nullptr;
  }
  return 0;
}

}  // namespace

// The resource string belongs to the display, not to a window: parent changes nothing here.
float desktopScale(void*) {
  // A connection of our own, opened now: Xlib reads the resource string when a connection opens,
  // so this sees what xrdb or the desktop set last.
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 0.0f;
  const int dpi = xftDpiOf(XResourceManagerString(display));
  XCloseDisplay(display);
  return dpi > 0 ? static_cast<float>(dpi) / 96.0f : 0.0f;
}

std::unique_ptr<PlatformWindow> createNativeWindow(void* parent, int width, int height,
                                                   PlatformEvents& events) {
  if (!parent || width <= 0 || height <= 0) return nullptr;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return nullptr;
  std::unique_ptr<X11Window> window(new (std::nothrow) X11Window(display, width, height, events));
  if (!window) {
    XCloseDisplay(display);
    return nullptr;
  }
  try {
    if (!window->open(static_cast<Window>(reinterpret_cast<std::uintptr_t>(parent)))) return nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return window;
}
