// Win32 windows (Windows, or Wine with an X display): one top-level host window with a container
// child per slot, all kept for the whole program (Wine without a window manager takes about two
// seconds to destroy a visible top-level window); mouse messages posted to the editor's window and
// delivered by the host's message loop; pixels read back through WM_PRINTCLIENT, which answers with
// what the window shows whether or not another slot's editor covers it on the screen.
#include "tests/battery_editor/editorWindows.h"
#include "tests/support/win32HostWindow.h"
#include "tests/support/win32ReadBack.h"

#include <windows.h>

namespace editorBattery {
namespace {

constexpr const char* kHostClass = "BrickhutEditorBatteryHost";
constexpr int kHostWidth = 560;
constexpr int kHostHeight = 480;
constexpr std::int32_t kShiftFlag = 1 << 4;
constexpr std::int32_t kControlFlag = 1 << 5;

class Win32Windows final : public EditorWindows {
 public:
  const char* name() const override { return "Win32"; }

  bool prepare(std::string& why) override {
    why = win32Host::missingDisplay();
    if (!why.empty()) return false;
    win32Host::registerClass(kHostClass, &DefWindowProcA, BLACK_BRUSH);
    topLevel = win32Host::showTopLevel(kHostClass, "Brickhut editor battery", kHostWidth, kHostHeight);
    if (!topLevel) {
      why = "no top-level window";
      return false;
    }
    for (int s = 0; s < kSlots; ++s) {
      containers[s] = win32Host::create(kHostClass, "", topLevel, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 4 * s,
                                        4 * s, kEditorWidth, kEditorHeight);
      if (!containers[s]) {
        why = "no container window";
        return false;
      }
    }
    pump();
    return true;
  }

  void* parentFor(int slot) override { return containers[slot]; }

  ::testing::AssertionResult isOpenIn(int slot, Plugin&) override {
    if (!GetWindow(containers[slot], GW_CHILD)) return ::testing::AssertionFailure() << "open, but no child window";
    return ::testing::AssertionSuccess();
  }

  ::testing::AssertionResult isClosedIn(int slot, Plugin&) override {
    pump();
    if (GetWindow(containers[slot], GW_CHILD))
      return ::testing::AssertionFailure() << "closed, but the editor's window is still there";
    return ::testing::AssertionSuccess();
  }

  void pump() override {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }

  bool readPixels(int slot, Plugin&, const area& r, std::vector<std::uint32_t>& out) override {
    HWND editor = GetWindow(containers[slot], GW_CHILD);
    if (!editor) return false;
    return readWindowPixels(editor, r.left, r.top, r.right - r.left, r.bottom - r.top, readBackWay::printClient,
                            out);
  }

  void press(int slot, Plugin&, int x, int y, std::int32_t modifiers) override {
    keys = 0;
    if (modifiers & kControlFlag) keys |= MK_CONTROL;
    if (modifiers & kShiftFlag) keys |= MK_SHIFT;
    post(slot, WM_LBUTTONDOWN, MK_LBUTTON | keys, x, y);
  }
  void move(int slot, Plugin&, int x, int y) override { post(slot, WM_MOUSEMOVE, MK_LBUTTON | keys, x, y); }
  void release(int slot, Plugin&, int x, int y) override {
    post(slot, WM_LBUTTONUP, keys, x, y);
    keys = 0;
  }
  bool inputIsQueued() const override { return true; }
  long resourceCount() override {
    pump();
    return static_cast<long>(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS) +
                             GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS));
  }

 private:
  void post(int slot, UINT message, WPARAM wParam, int x, int y) {
    if (HWND editor = GetWindow(containers[slot], GW_CHILD)) PostMessageA(editor, message, wParam, MAKELPARAM(x, y));
  }

  HWND topLevel = nullptr;
  HWND containers[kSlots] = {};
  WPARAM keys = 0;
};

}  // namespace

EditorWindows& editorWindows() {
  static Win32Windows windows;
  return windows;
}

}  // namespace editorBattery
