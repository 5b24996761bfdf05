// The real window systems (X11 under Xvfb, Win32 under Wine) as the host's side of any window
// put into the host's parent windows, whoever made it: the editor through effEditOpen, or a test
// of the toolkit's own back ends through createNativeWindow. The window in a slot is the one child
// of the slot's parent. x11Windows.cpp and win32Windows.cpp implement it; their editorWindows() is
// the same object.
#pragma once

#include "tests/support/editorWindows.h"

namespace hostWindows {

class NativeWindows : public EditorWindows {
 public:
  // ---- the window in a slot (test-program thread) ----------------------------------------------
  // It is there, the one child of the slot's parent, and shown.
  virtual ::testing::AssertionResult windowShownIn(int slot) = 0;
  // How many windows the slot's parent holds now (after a server round trip or the messages).
  virtual int windowCountIn(int slot) = 0;
  // Its pixels as readPixels and readScreen read them, the instance aside.
  virtual bool pixelsOf(int slot, const rect& r, std::vector<std::uint32_t>& out) = 0;
  virtual bool screenOf(int slot, const rect& r, std::vector<std::uint32_t>& out) { return pixelsOf(slot, r, out); }
  // The host draws rgb (0xRRGGBB) over r of the window on the screen without telling the window,
  // as a host's or another client's drawing would: the screen shows the window's own pixels there
  // again only when the window presents them again. False if it could not draw.
  virtual bool paintOver(int slot, const rect& r, std::uint32_t rgb) = 0;
  // Input as press, move and release give it. modifiers may hold kShift, kControl and kAlt.
  virtual void pressIn(int slot, int x, int y, std::int32_t modifiers, std::int32_t button) = 0;
  virtual void moveIn(int slot, int x, int y) = 0;
  virtual void releaseIn(int slot, int x, int y, std::int32_t button) = 0;
  // The host destroys its window in slot while a window is still in it; the next parentFor makes
  // a new one.
  virtual void destroyParent(int slot) = 0;

  // ---- EditorWindows: the editor's window is the window in the slot -----------------------------
  ::testing::AssertionResult isOpenIn(int slot, Plugin&) final { return windowShownIn(slot); }
  ::testing::AssertionResult isClosedIn(int slot, Plugin&) final {
    pump();
    const int count = windowCountIn(slot);
    if (count != 0) return ::testing::AssertionFailure() << "closed, but the parent holds " << count << " windows";
    return ::testing::AssertionSuccess();
  }
  bool readPixels(int slot, Plugin&, const rect& r, std::vector<std::uint32_t>& out) final {
    return pixelsOf(slot, r, out);
  }
  bool readScreen(int slot, Plugin&, const rect& r, std::vector<std::uint32_t>& out) final {
    return screenOf(slot, r, out);
  }
  void press(int slot, Plugin&, int x, int y, std::int32_t modifiers, std::int32_t button) final {
    pressIn(slot, x, y, modifiers, button);
  }
  void move(int slot, Plugin&, int x, int y) final { moveIn(slot, x, y); }
  void release(int slot, Plugin&, int x, int y, std::int32_t button) final { releaseIn(slot, x, y, button); }
};

// The program's window system, for a program that links x11Windows.cpp or win32Windows.cpp
// (windowsReady prepares it).
NativeWindows& nativeWindows();

}  // namespace hostWindows
