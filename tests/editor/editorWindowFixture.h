// The built plug-in's editor in the program's real window system (support/editorWindows.h): one
// editor at a time in the first of the host's parent windows, the host's event loop and idle
// pumped as a DAW would, the pixels read back from the window.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "tests/support/editorFrames.h"
#include "tests/support/editorWindows.h"
#include "tests/support/pluginFixture.h"

constexpr int kSlot = 0;  // one editor at a time, in the first of the host's parent windows
constexpr int kWaitMs = 5000;
constexpr int kDelayTag = kDelay.tag;

class EditorWindowTest : public PluginTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(hostWindows::windowsReady());
    PluginTest::SetUp();
  }

  void TearDown() override {
    if (open) plugin->dispatch(effEditClose);
    open = false;
    windows().pump();
    PluginTest::TearDown();
  }

  static hostWindows::EditorWindows& windows() { return hostWindows::editorWindows(); }

  void openEditor() {
    ASSERT_EQ(plugin->dispatch(effEditOpen, 0, 0, windows().parentFor(kSlot)), 1);
    open = true;
    ASSERT_TRUE(windows().isOpenIn(kSlot, *plugin));
  }

  void closeEditor() {
    plugin->dispatch(effEditClose);
    open = false;
  }

  // The host's event loop and idle until the condition holds.
  bool waitUntil(const std::function<bool()>& condition, int timeoutMs = kWaitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      windows().pump();
      if (open) plugin->dispatch(effEditIdle);
      if (condition()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  // With no idle (only the window system may still be taking in what open sent it): whether the
  // screen comes to show the control at this frame.
  bool screenShowsWithoutIdle(const controlPlace& c, int frame) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (frameShown(c, true) != frame && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return frameShown(c, true) == frame;
  }

  // The control's film-strip frame as the window shows it (the first of equal ones), or -1;
  // onScreen reads what the screen has without asking the editor to paint.
  int frameShown(const controlPlace& c, bool onScreen = false) {
    return hostWindows::frameShownIn(windows(), kSlot, *plugin, c, onScreen);
  }
  int delayFrameShown() { return frameShown(kDelay); }

  int callCount(VstInt32 opcode) { return static_cast<int>(host.callsOf(opcode).size()); }

  bool open = false;
};
