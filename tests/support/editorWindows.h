// The window system a test program opens the plug-in's editors in: the offscreen surface (a null
// parent, driven through the offscreen probe), X11 windows under Xvfb or Win32 windows under Wine,
// each with a parent window of the host's own per instance slot. Every program links exactly one
// implementation of editorWindows() (bh_editor_windows in tests/CMakeLists.txt); the editor
// battery's cases and the editor's real-window cases are written once against whichever.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gui/platformWindow.h"
#include "host/testHost.h"
#include "tests/support/panelPlaces.h"

namespace hostWindows {

constexpr int kSlots = 8;  // instances with an editor open at once

class EditorWindows {
 public:
  virtual ~EditorWindows() = default;
  virtual const char* name() const = 0;

  // Test-program thread, once per program (windowsReady): the display and the host's parent
  // windows. False, with the reason, when this window system cannot run here.
  virtual bool prepare(std::string& why) = 0;
  // The effEditOpen pointer for the instance in slot (null offscreen); its window comes to the front.
  virtual void* parentFor(int slot) = 0;
  // The editor in slot just opened (effEditOpen answered 1): it has a window (or probe) now.
  virtual ::testing::AssertionResult isOpenIn(int slot, Plugin& plugin) = 0;
  // After effEditClose: nothing of the editor is left in the slot's parent (or probe).
  virtual ::testing::AssertionResult isClosedIn(int slot, Plugin& plugin) = 0;
  // One turn of the host's event loop (messages, server round trip); no editor idle.
  virtual void pump() = 0;
  // The editor's pixels in r as the window shows them, 0x00RRGGBB row by row; false if unreadable.
  virtual bool readPixels(int slot, Plugin& plugin, const rect& r, std::vector<std::uint32_t>& out) = 0;
  // What the screen shows of the editor in r right now, asking the editor to paint nothing (the
  // slot's parent is in front since parentFor). Where readPixels already reads the screen, the same.
  virtual bool readScreen(int slot, Plugin& plugin, const rect& r, std::vector<std::uint32_t>& out) {
    return readPixels(slot, plugin, r, out);
  }
  // Pointer input at editor pixels, as the window system delivers it: offscreen at once, windowed
  // at the next pump and idle. button: kLButton, kMButton or kRButton; modifiers: MouseFlags bits
  // besides the buttons. A move holds every button pressed and not yet released.
  virtual void press(int slot, Plugin& plugin, int x, int y, std::int32_t modifiers = 0,
                     std::int32_t button = kLButton) = 0;
  virtual void move(int slot, Plugin& plugin, int x, int y) = 0;
  virtual void release(int slot, Plugin& plugin, int x, int y, std::int32_t button = kLButton) = 0;
  // Whether input given with press/move/release needs pump and idle to arrive.
  virtual bool inputIsQueued() const = 0;
  // How long queued input may take to reach the editor while the host pumps and idles.
  virtual int inputDelayMs() const { return 0; }
  // What the window system holds for this process (X11: open files, each editor's connection
  // among them; Win32: window and GDI objects), to see that a closed editor gave everything back.
  // -1 when there is nothing to count.
  virtual long resourceCount() { return -1; }
};

// The program's window system.
EditorWindows& editorWindows();

// Test-program thread: prepares the program's window system on the first call; every call answers
// whether that worked, and if not why.
inline ::testing::AssertionResult windowsReady() {
  static std::string why;
  static const bool ready = editorWindows().prepare(why);
  if (ready) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << editorWindows().name() << ": " << why;
}

}  // namespace hostWindows
