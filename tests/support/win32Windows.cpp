// Win32 windows (Windows, or Wine with an X display): one top-level host window with a container
// child per slot, all kept for the whole program (Wine without a window manager takes about two
// seconds to destroy a visible top-level window); mouse messages posted to the editor's window and
// delivered by the host's message loop; pixels read back through WM_PRINTCLIENT, which answers with
// what the window shows whether or not another slot's editor covers it on the screen, or copied off
// the screen for readScreen.
#include "tests/support/nativeWindows.h"
#include "tests/support/win32HostWindow.h"
#include "tests/support/win32ReadBack.h"

#include <windows.h>

namespace hostWindows {
namespace {

constexpr const char* kHostClass = "BrickhutTestHost";
constexpr int kHostWidth = 560;
constexpr int kHostHeight = 480;

class Win32Windows final : public NativeWindows {
 public:
  const char* name() const override { return "Win32"; }

  bool prepare(std::string& why) override {
    why = win32Host::missingDisplay();
    if (!why.empty()) return false;
    win32Host::registerClass(kHostClass, &DefWindowProcA, BLACK_BRUSH);
    topLevel = win32Host::showTopLevel(kHostClass, "Brickhut test host", kHostWidth, kHostHeight);
    if (!topLevel) {
      why = "no top-level window";
      return false;
    }
    for (int s = 0; s < kSlots; ++s) {
      if (!makeContainer(s)) {
        why = "no container window";
        return false;
      }
    }
    pump();
    return true;
  }

  void* parentFor(int slot) override {
    if (!containers[slot] && !makeContainer(slot)) return nullptr;
    SetWindowPos(containers[slot], HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return containers[slot];
  }

  ::testing::AssertionResult windowShownIn(int slot) override {
    HWND window = GetWindow(containers[slot], GW_CHILD);
    if (!window) return ::testing::AssertionFailure() << "no child window";
    if (GetWindow(window, GW_HWNDNEXT)) return ::testing::AssertionFailure() << "more than one child window";
    return ::testing::AssertionSuccess();
  }

  int windowCountIn(int slot) override {
    int count = 0;
    for (HWND child = GetWindow(containers[slot], GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) ++count;
    return count;
  }

  void destroyParent(int slot) override {
    DestroyWindow(containers[slot]);
    containers[slot] = nullptr;
  }

  void pump() override {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    // Every message of the last gesture has been taken in: Alt goes up.
    if (!buttons && altHeld) {
      SetKeyboardState(keyboardBeforeAlt);
      altHeld = false;
    }
  }

  bool pixelsOf(int slot, const rect& r, std::vector<std::uint32_t>& out) override {
    HWND editor = GetWindow(containers[slot], GW_CHILD);
    if (!editor) return false;
    return readWindowPixels(editor, r.left, r.top, r.right - r.left, r.bottom - r.top, readBackWay::printClient,
                            out);
  }

  bool screenOf(int slot, const rect& r, std::vector<std::uint32_t>& out) override {
    HWND editor = GetWindow(containers[slot], GW_CHILD);
    return editor &&
           readWindowPixels(editor, r.left, r.top, r.right - r.left, r.bottom - r.top, readBackWay::fromScreen, out);
  }

  bool paintOver(int slot, const rect& r, std::uint32_t rgb) override {
    HWND editor = GetWindow(containers[slot], GW_CHILD);
    if (!editor) return false;
    HDC dc = GetDC(editor);
    if (!dc) return false;
    HBRUSH brush = CreateSolidBrush(RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    const RECT area{r.left, r.top, r.right, r.bottom};
    const bool painted = brush && FillRect(dc, &area, brush) != 0;
    if (brush) DeleteObject(brush);
    GdiFlush();
    ReleaseDC(editor, dc);
    return painted;
  }

  // As the system posts them: each button's own down and up message, wParam holding every button
  // down after the change and the modifiers pressed with the first button. Alt is in no wParam: it
  // is held in this thread's keyboard state, which GetKeyState reads, until the gesture is taken in.
  void pressIn(int slot, int x, int y, std::int32_t modifiers, std::int32_t button) override {
    if (!buttons) {
      keys = 0;
      if (modifiers & kControl) keys |= MK_CONTROL;
      if (modifiers & kShift) keys |= MK_SHIFT;
      if ((modifiers & kAlt) && !altHeld) holdAlt();
    }
    buttons |= button;
    post(slot, button == kMButton ? WM_MBUTTONDOWN : button == kRButton ? WM_RBUTTONDOWN : WM_LBUTTONDOWN,
         wParamOf(buttons), x, y);
  }
  void moveIn(int slot, int x, int y) override { post(slot, WM_MOUSEMOVE, wParamOf(buttons), x, y); }
  void releaseIn(int slot, int x, int y, std::int32_t button) override {
    buttons &= ~button;
    post(slot, button == kMButton ? WM_MBUTTONUP : button == kRButton ? WM_RBUTTONUP : WM_LBUTTONUP,
         wParamOf(buttons), x, y);
    if (!buttons) keys = 0;
  }
  bool inputIsQueued() const override { return true; }
  int inputDelayMs() const override { return 2; }
  long resourceCount() override {
    pump();
    return static_cast<long>(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS) +
                             GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS));
  }

 private:
  bool makeContainer(int slot) {
    containers[slot] = win32Host::create(kHostClass, "", topLevel, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 4 * slot,
                                         4 * slot, kEditorWidth, kEditorHeight);
    return containers[slot] != nullptr;
  }

  void holdAlt() {
    GetKeyboardState(keyboardBeforeAlt);
    BYTE state[256];
    GetKeyboardState(state);
    state[VK_MENU] = 0x80;
    SetKeyboardState(state);
    altHeld = true;
  }

  void post(int slot, UINT message, WPARAM wParam, int x, int y) {
    if (HWND editor = GetWindow(containers[slot], GW_CHILD)) PostMessageA(editor, message, wParam, MAKELPARAM(x, y));
  }

  WPARAM wParamOf(std::int32_t held) const {
    return keys | ((held & kLButton) ? MK_LBUTTON : 0) | ((held & kMButton) ? MK_MBUTTON : 0) |
           ((held & kRButton) ? MK_RBUTTON : 0);
  }

  HWND topLevel = nullptr;
  HWND containers[kSlots] = {};
  std::int32_t buttons = 0;  // pressed and not yet released
  WPARAM keys = 0;           // MK_ modifier bits of the gesture
  bool altHeld = false;
  BYTE keyboardBeforeAlt[256] = {};
};

}  // namespace

NativeWindows& nativeWindows() {
  static Win32Windows windows;
  return windows;
}

EditorWindows& editorWindows() { return nativeWindows(); }

}  // namespace hostWindows
