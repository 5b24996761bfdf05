// The editor's Win32 child window inside the host's window. The host's message loop delivers our
// messages, so there is nothing to pump and no timer; the window keeps its own copy of the frame's
// pixels so that WM_PAINT can answer at once without asking the frame.
#include "gui/platformWindow.h"

#include <windows.h>
#include <windowsx.h>

#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

namespace {

constexpr DWORD kWindowStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
constexpr WPARAM kAnyButton = MK_LBUTTON | MK_MBUTTON | MK_RBUTTON;

LRESULT CALLBACK windowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The module this code is linked into (the plug-in DLL, or a test program), not the host's.
HINSTANCE ownModule() {
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&windowProcedure), &module);
  return module;
}

// Registered on the first open, once per module, and unregistered when the module unloads, so a
// host that loads us again (perhaps at another address) never meets a class whose procedure is gone.
class WindowClass {
 public:
  WindowClass() : instance_(ownModule()) {
    std::snprintf(name_, sizeof name_, "BrickhutReverbView%p", static_cast<void*>(instance_));
    WNDCLASSEXA description{};
    description.cbSize = sizeof description;
    description.style = CS_DBLCLKS;
    description.lpfnWndProc = &windowProcedure;
    description.hInstance = instance_;
    description.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    description.lpszClassName = name_;
    atom_ = RegisterClassExA(&description);
    if (!atom_ && GetLastError() == ERROR_CLASS_ALREADY_EXISTS) {
      // Left behind by an earlier load of this module that was not unloaded cleanly.
      UnregisterClassA(name_, instance_);
      atom_ = RegisterClassExA(&description);
    }
  }
  ~WindowClass() {
    if (atom_) UnregisterClassA(name_, instance_);
  }
  WindowClass(const WindowClass&) = delete;
  WindowClass& operator=(const WindowClass&) = delete;

  bool registered() const { return atom_ != 0; }
  const char* name() const { return name_; }
  HINSTANCE instance() const { return instance_; }

 private:
  HINSTANCE instance_;
  char name_[64];
  ATOM atom_ = 0;
};

// GUI thread only; C++ makes the first call's construction safe anyway.
const WindowClass& windowClass() {
  static const WindowClass instance;
  return instance;
}

std::int32_t mouseFlags(WPARAM keys) {
  std::int32_t flags = 0;
  if (keys & MK_LBUTTON) flags |= kLButton;
  if (keys & MK_MBUTTON) flags |= kMButton;
  if (keys & MK_RBUTTON) flags |= kRButton;
  if (keys & MK_SHIFT) flags |= kShift;
  if (keys & MK_CONTROL) flags |= kControl;
  if (GetKeyState(VK_MENU) < 0) flags |= kAlt;
  return flags;
}

// A press or release names its own button only: wParam also holds the other buttons held.
std::int32_t modifierFlags(WPARAM keys) { return mouseFlags(keys) & ~kMouseButtons; }

std::int32_t buttonOfMessage(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK: return kLButton;
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MBUTTONDBLCLK: return kMButton;
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK: return kRButton;
    default: return 0;
  }
}

class Win32Window final : public PlatformWindow {
 public:
  Win32Window(int width, int height, PlatformEvents& events)
      : width_(width), height_(height), events_(events) {}

  ~Win32Window() override {
    if (!hwnd_) return;
    HWND hwnd = hwnd_;
    // Only the window's own thread may destroy it; from any other the window must at least stop
    // calling into this object.
    if (!DestroyWindow(hwnd) && IsWindow(hwnd)) SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
  }

  bool open(HWND parent, const WindowClass& windowClass) {
    pixels_.assign(static_cast<std::size_t>(width_) * height_, 0);
    CreateWindowExA(0, windowClass.name(), "", kWindowStyle, 0, 0, width_, height_, parent, nullptr,
                    windowClass.instance(), this);
    return hwnd_ != nullptr;
  }

  void present(const std::uint32_t* pixels, int stride, const PixelRect* rects, int count) override {
    if (!pixels || !rects) return;
    for (int i = 0; i < count; ++i) {
      RECT area;
      if (!clip(rects[i], area)) continue;
      for (LONG y = area.top; y < area.bottom; ++y) {
        const std::uint32_t* from = pixels + static_cast<std::size_t>(y) * stride + area.left;
        std::uint32_t* to = pixels_.data() + static_cast<std::size_t>(y) * width_ + area.left;
        for (LONG x = area.left; x < area.right; ++x) *to++ = *from++;
      }
      if (hwnd_) InvalidateRect(hwnd_, &area, FALSE);
    }
    if (hwnd_) UpdateWindow(hwnd_);
  }

  void pumpEvents() override {}

  void* nativeHandle() const override { return hwnd_; }

  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_PAINT: {
        PAINTSTRUCT paint;
        if (HDC dc = BeginPaint(hwnd_, &paint)) {
          draw(dc, paint.rcPaint);
          EndPaint(hwnd_, &paint);
        }
        return 0;
      }
      case WM_PRINTCLIENT: {
        const RECT whole{0, 0, width_, height_};
        draw(reinterpret_cast<HDC>(wParam), whole);
        return 0;
      }
      case WM_ERASEBKGND: return 1;  // WM_PAINT covers every pixel
      case WM_LBUTTONDOWN: case WM_MBUTTONDOWN: case WM_RBUTTONDOWN:
      case WM_LBUTTONDBLCLK: case WM_MBUTTONDBLCLK: case WM_RBUTTONDBLCLK: {
        const bool doubleClick = message == WM_LBUTTONDBLCLK || message == WM_MBUTTONDBLCLK ||
                                 message == WM_RBUTTONDBLCLK;
        pressFlags_ = modifierFlags(wParam) | buttonOfMessage(message) | (doubleClick ? kDoubleClick : 0);
        lastX_ = GET_X_LPARAM(lParam);
        lastY_ = GET_Y_LPARAM(lParam);
        // A second button adds to the press we follow: taking the capture again would tell us we
        // lost it (Wine does), which ends that press.
        if (GetCapture() != hwnd_) SetCapture(hwnd_);
        pressed_ = true;
        events_.onMouseDown(lastX_, lastY_, pressFlags_);
        return 0;
      }
      case WM_LBUTTONUP: case WM_MBUTTONUP: case WM_RBUTTONUP: {
        const int x = GET_X_LPARAM(lParam);
        const int y = GET_Y_LPARAM(lParam);
        const std::int32_t flags = modifierFlags(wParam) | buttonOfMessage(message);
        if (!(wParam & kAnyButton)) {
          pressed_ = false;  // before ReleaseCapture, whose WM_CAPTURECHANGED must not end it again
          if (GetCapture() == hwnd_) ReleaseCapture();
        }
        events_.onMouseUp(x, y, flags);
        return 0;
      }
      case WM_MOUSEMOVE:
        lastX_ = GET_X_LPARAM(lParam);
        lastY_ = GET_Y_LPARAM(lParam);
        events_.onMouseMoved(lastX_, lastY_, mouseFlags(wParam));
        return 0;
      case WM_CAPTURECHANGED:
        // Someone took the mouse in mid-press: end the gesture where it last was. The release
        // names no button: the buttons still count as held, but the press they made is over.
        if (pressed_) {
          pressed_ = false;
          events_.onMouseUp(lastX_, lastY_, pressFlags_ & ~(kDoubleClick | kMouseButtons));
        }
        return 0;
      case WM_MOUSEWHEEL: {
        POINT where{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};  // screen coordinates
        ScreenToClient(hwnd_, &where);
        const float notches = static_cast<float>(GET_WHEEL_DELTA_WPARAM(wParam)) / WHEEL_DELTA;
        events_.onWheel(where.x, where.y, notches, mouseFlags(GET_KEYSTATE_WPARAM(wParam)));
        return 0;
      }
      // We never take the focus, not even at a click: the keys stay the host's, and it hands the
      // editor its own through effEditKeyDown. A host that gave us the focus anyway still gets
      // its keys.
      case WM_KEYDOWN: case WM_KEYUP: case WM_CHAR: case WM_DEADCHAR:
        if (HWND parent = GetParent(hwnd_)) return SendMessageA(parent, message, wParam, lParam);
        break;
      case WM_NCDESTROY:
        // Whoever destroyed the window (we, or the host with its own), it is gone now.
        SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
        {
          HWND hwnd = hwnd_;
          hwnd_ = nullptr;
          return DefWindowProcA(hwnd, message, wParam, lParam);
        }
      default: break;
    }
    return DefWindowProcA(hwnd_, message, wParam, lParam);
  }

  void attach(HWND hwnd) { hwnd_ = hwnd; }

 private:
  bool clip(const PixelRect& rect, RECT& area) const {
    area.left = rect.left < 0 ? 0 : rect.left;
    area.top = rect.top < 0 ? 0 : rect.top;
    area.right = rect.right > width_ ? width_ : rect.right;
    area.bottom = rect.bottom > height_ ? height_ : rect.bottom;
    return area.left < area.right && area.top < area.bottom;
  }

  void draw(HDC dc, const RECT& rect) const {
    const PixelRect wanted{static_cast<int>(rect.left), static_cast<int>(rect.top),
                           static_cast<int>(rect.right), static_cast<int>(rect.bottom)};
    RECT area;
    if (!dc || !clip(wanted, area)) return;
    // A top-down band of exactly the rows wanted: the source rows then need no orientation rules.
    const LONG rows = area.bottom - area.top;
    BITMAPINFO band{};
    band.bmiHeader.biSize = sizeof band.bmiHeader;
    band.bmiHeader.biWidth = width_;
    band.bmiHeader.biHeight = -rows;
    band.bmiHeader.biPlanes = 1;
    band.bmiHeader.biBitCount = 32;
    band.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, area.left, area.top, static_cast<DWORD>(area.right - area.left),
                      static_cast<DWORD>(rows), area.left, 0, 0, static_cast<UINT>(rows),
                      pixels_.data() + static_cast<std::size_t>(area.top) * width_, &band,
                      DIB_RGB_COLORS);
  }

  const int width_;
  const int height_;
  PlatformEvents& events_;
  HWND hwnd_ = nullptr;  // null once the window is gone
  std::vector<std::uint32_t> pixels_;  // 0xAARRGGBB words are a 32-bit DIB's B, G, R, A bytes

  bool pressed_ = false;  // between a press and its release, while we hold the mouse capture
  std::int32_t pressFlags_ = 0;
  int lastX_ = 0;
  int lastY_ = 0;
};

LRESULT CALLBACK windowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* window = static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    window->attach(hwnd);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
  }
  auto* window = reinterpret_cast<Win32Window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (!window) return DefWindowProcA(hwnd, message, wParam, lParam);
  // Nothing may unwind through the system's message dispatch into the host.
  try {
    return window->handle(message, wParam, lParam);
  } catch (...) {
    return 0;
  }
}

}  // namespace

float desktopScale(void* parent) {
  HWND parentWindow = static_cast<HWND>(parent);
  if (parentWindow && !IsWindow(parentWindow)) return 0.0f;
  // GetDpiForWindow exists from Windows 10 1607 on; older systems have one DPI for the screen,
  // which is also what a window not yet placed gets.
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "GetDpiForWindow")));
  UINT dpi = getDpiForWindow && parentWindow ? getDpiForWindow(parentWindow) : 0;
  if (dpi == 0) {
    HDC screen = GetDC(nullptr);
    if (screen) {
      dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSX));
      ReleaseDC(nullptr, screen);
    }
  }
  return dpi > 0 ? static_cast<float>(dpi) / 96.0f : 0.0f;
}

std::unique_ptr<PlatformWindow> createNativeWindow(void* parent, int width, int height,
                                                   PlatformEvents& events) {
  HWND parentWindow = static_cast<HWND>(parent);
  if (!parentWindow || !IsWindow(parentWindow) || width <= 0 || height <= 0) return nullptr;
  const WindowClass& registration = windowClass();
  if (!registration.registered()) return nullptr;
  std::unique_ptr<Win32Window> window(new (std::nothrow) Win32Window(width, height, events));
  if (!window) return nullptr;
  try {
    if (!window->open(parentWindow, registration)) return nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return window;
}
