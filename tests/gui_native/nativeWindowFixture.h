// The toolkit's native window back end driven directly through createNativeWindow, in a parent
// window of the program's real window system (support/nativeWindows.h: X11 under Xvfb here, Win32
// under Wine in the cross builds): the host's event loop and the window's own pumped as the
// editor's idle does, input given as the window system delivers it, the pixels read back.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gui/platformWindow.h"
#include "tests/gui_native/recordingEvents.h"
#include "tests/gui_native/testPattern.h"
#include "tests/support/nativeWindows.h"

constexpr int kSlot = 0;  // the host's parent window our window goes into
constexpr int kWaitMs = 5000;

class NativeWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(hostWindows::windowsReady());
    parent_ = windows().parentFor(kSlot);
    ASSERT_NE(parent_, nullptr);
    window_ = createNativeWindow(parent_, kEditorWidth, kEditorHeight, events_);
    ASSERT_NE(window_, nullptr);
    ASSERT_NE(window_->nativeHandle(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return bool(windows().windowShownIn(kSlot)); })) << windows().windowShownIn(kSlot);
  }

  void TearDown() override {
    window_.reset();
    windows().pump();
  }

  static hostWindows::NativeWindows& windows() { return hostWindows::nativeWindows(); }

  // The host's event loop and our window's (as the editor's idle pumps it) until the condition
  // holds or time runs out.
  bool waitUntil(const std::function<bool()>& condition, int timeoutMs = kWaitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      windows().pump();
      if (window_) window_->pumpEvents();
      if (condition()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  void settle(int ms) {
    waitUntil([] { return false; }, ms);
  }

  bool waitForCount(EventKind kind, int count) {
    return waitUntil([&] { return events_.count(kind) >= count; });
  }

  // Counts the pixels on the screen that differ from what expected(x, y) says; the first one goes
  // to where.
  int mismatches(const std::function<std::uint32_t(int, int)>& expected, std::string& where) {
    std::vector<std::uint32_t> shown;
    if (!windows().screenOf(kSlot, {0, 0, kEditorWidth, kEditorHeight}, shown)) {
      where = "reading the window back failed";
      return kEditorWidth * kEditorHeight;
    }
    return countMismatches(shown, expected, where);
  }

  void expectShown(const std::function<std::uint32_t(int, int)>& expected) {
    std::string where;
    waitUntil([&] { return mismatches(expected, where) == 0; });
    EXPECT_EQ(mismatches(expected, where), 0) << "first wrong pixel " << where;
  }

  void* parent_ = nullptr;
  RecordingEvents events_;
  std::unique_ptr<PlatformWindow> window_;
};
