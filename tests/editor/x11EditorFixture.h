// The built plug-in's editor in a real X11 window: a host window of the test's own as the parent,
// the pointer and keys driven through XTest, the host's idle pumped as a DAW would, the pixels read
// back from the server.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include "tests/support/pluginFixture.h"
#include "tests/support/filmStrips.h"
#include "tests/support/panelPlaces.h"
#include "tests/support/xvfbServer.h"

// Last: Xlib's macros would clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "tests/support/filmFrameOnScreen.h"
#include "tests/support/xtestInput.h"
// Room for the editor at 2x.
constexpr int kParentWidth = 1060;
constexpr int kParentHeight = 860;
constexpr int kWaitMs = 5000;
constexpr std::uint32_t kRgbMask = 0xFFFFFF;
constexpr int kDelayTag = kDelay.tag;

class EditorX11Test : public PluginTest {
 protected:
  // One connection for the whole suite: an X server started without -noreset resets, refusing
  // connections for a moment, whenever its last client leaves, which would happen between tests.
  static void SetUpTestSuite() {
    std::string error;
    if (sharedXvfbServer().ensureDisplay(error)) display_ = XOpenDisplay(nullptr);
  }
  static void TearDownTestSuite() {
    if (display_) XCloseDisplay(display_);
    display_ = nullptr;
  }

  void SetUp() override {
    PluginTest::SetUp();
    ASSERT_NE(display_, nullptr) << "no X display";
    int eventBase, errorBase, major, minor;
    ASSERT_TRUE(XTestQueryExtension(display_, &eventBase, &errorBase, &major, &minor));
    parent_ = makeParent();
    ASSERT_NE(parent_, 0u);
  }

  void TearDown() override {
    if (editor_) plugin->dispatch(effEditClose);
    if (display_ && parent_) XDestroyWindow(display_, parent_);
    if (display_) XSync(display_, False);
    PluginTest::TearDown();
  }

  Window makeParent() {
    const int screen = DefaultScreen(display_);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(display_, screen);
    const Window window =
        XCreateWindow(display_, RootWindow(display_, screen), 20, 20, kParentWidth, kParentHeight, 0,
                      CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display_, window);
    XSync(display_, False);
    return waitUntil([&] { return isViewable(window); }) ? window : 0;
  }

  void openEditor() {
    void* parent = reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent_));
    ASSERT_EQ(plugin->dispatch(effEditOpen, 0, 0, parent), 1);
    Window root, up;
    Window* children = nullptr;
    unsigned int count = 0;
    ASSERT_TRUE(XQueryTree(display_, parent_, &root, &up, &children, &count));
    if (count > 0) editor_ = children[0];
    if (children) XFree(children);
    ASSERT_NE(editor_, 0u) << "the editor made no child window";
    ASSERT_TRUE(waitUntil([&] { return isViewable(editor_); }));
  }

  bool isViewable(Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display_, window, &attributes) && attributes.map_state == IsViewable;
  }

  // The host's idle loop until the condition holds.
  bool waitUntil(const std::function<bool()>& condition, int timeoutMs = kWaitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      XSync(display_, False);
      if (editor_) plugin->dispatch(effEditIdle);
      if (condition()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  void movePointer(int x, int y) { xtestMovePointer(display_, editor_, x, y); }
  void button(bool down) { xtestButton(display_, 1, down); }
  void key(KeySym keysym, bool down) { xtestKey(display_, keysym, down); }

  // The control's film-strip frame as the server shows it (the first of equal ones), or -1.
  int frameOnScreen(const controlPlace& c) { return filmFrameOnScreen(display_, editor_, c); }
  int delayFrameOnScreen() { return frameOnScreen(kDelay); }

  // The editor window's size as the server has it.
  std::pair<int, int> editorWindowSize() {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, editor_, &attributes)) return {0, 0};
    return {attributes.width, attributes.height};
  }

  int callCount(VstInt32 opcode) { return static_cast<int>(host.callsOf(opcode).size()); }

  static Display* display_;
  Window parent_ = 0;
  Window editor_ = 0;
};

inline Display* EditorX11Test::display_ = nullptr;
