// The built plug-in's editor in a real X11 window: a host window of the test's own as the parent,
// the pointer and keys driven through XTest, the host's idle pumped as a DAW would, the pixels read
// back from the server.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/pluginFixture.h"
#include "tests/editor/realWindowDrag.h"
#include "tests/gui_native/xvfbServer.h"

// Last: Xlib's macros would clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "tests/editor/filmFrameOnScreen.h"
#include "tests/gui_native/xtestInput.h"

namespace {

constexpr int kParentWidth = 560;
constexpr int kParentHeight = 460;
constexpr int kWaitMs = 5000;
constexpr int kDelayTag = 1;
constexpr int kDelayLeft = 162, kDelayTop = 133, kSliderWidth = 87, kSliderHeight = 161;
constexpr int kDelayBitmap = 10002;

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

  // The Delay slider's film-strip frame as the server shows it, or -1.
  int delayFrameOnScreen() {
    return filmFrameOnScreen(display_, editor_, kDelayLeft, kDelayTop, kSliderWidth, kSliderHeight, kDelayBitmap);
  }

  int callCount(VstInt32 opcode) { return static_cast<int>(host.callsOf(opcode).size()); }

  static Display* display_;
  Window parent_ = 0;
  Window editor_ = 0;
};

Display* EditorX11Test::display_ = nullptr;

TEST_F(EditorX11Test, DraggingTheDelaySliderReachesTheHostAndMovesTheCap) {
  plugin->setParameter(kDelayTag, 0.25f);
  openEditor();
  ASSERT_TRUE(waitUntil([&] { return delayFrameOnScreen() == 8; })) << "shown: " << delayFrameOnScreen();
  host.clearCalls();

  constexpr int kSteps = 10, kStepPixels = 10;
  const int x = kDelayLeft + kSliderWidth / 2;
  const int y = kDelayTop + kSliderHeight - 20;
  movePointer(x, y);
  button(true);
  ASSERT_TRUE(waitUntil([&] { return callCount(audioMasterBeginEdit) == 1; })) << "no beginEdit";
  const std::vector<float> values = dragValues(0.25f, kSteps, kStepPixels);
  for (int i = 1; i <= kSteps; ++i) {
    movePointer(x, y - i * kStepPixels);
    ASSERT_TRUE(waitUntil([&] { return callCount(audioMasterAutomate) == i; })) << "step " << i;
  }
  button(false);
  ASSERT_TRUE(waitUntil([&] { return callCount(audioMasterEndEdit) == 1; })) << "no endEdit";

  EXPECT_TRUE(isDragRecord(host.calls(), kDelayTag, values));
  EXPECT_FLOAT_EQ(plugin->getParameter(kDelayTag), 0.75f);
  // 0.75 * 5635 = 4226, in the band of frame 26.
  EXPECT_TRUE(waitUntil([&] { return delayFrameOnScreen() == 26; })) << "shown: " << delayFrameOnScreen();
}

TEST_F(EditorX11Test, ArrowKeysInTheWindowStepTheSliderThatWasDragged) {
  plugin->setParameter(kDelayTag, 0.5f);
  openEditor();
  const int x = kDelayLeft + kSliderWidth / 2;
  const int y = kDelayTop + kSliderHeight / 2;
  movePointer(x, y);
  button(true);
  ASSERT_TRUE(waitUntil([&] { return callCount(audioMasterBeginEdit) == 1; }));
  button(false);
  ASSERT_TRUE(waitUntil([&] { return callCount(audioMasterEndEdit) == 1; }));
  XSetInputFocus(display_, editor_, RevertToParent, CurrentTime);
  key(XK_Up, true);
  key(XK_Up, false);
  EXPECT_TRUE(waitUntil([&] { return std::fabs(plugin->getParameter(kDelayTag) - 0.6f) < 1e-5f; }))
      << plugin->getParameter(kDelayTag);
  // 0.6 * 5635 = 3381: frame 21.
  EXPECT_TRUE(waitUntil([&] { return delayFrameOnScreen() == 21; })) << "shown: " << delayFrameOnScreen();
}

TEST_F(EditorX11Test, OpenAndCloseManyTimesInTheSameParent) {
  for (int i = 0; i < 20; ++i) {
    openEditor();
    ASSERT_TRUE(waitUntil([&] { return delayFrameOnScreen() >= 0; }));
    plugin->dispatch(effEditClose);
    editor_ = 0;
    XSync(display_, False);
    Window root, up;
    Window* children = nullptr;
    unsigned int count = 0;
    ASSERT_TRUE(XQueryTree(display_, parent_, &root, &up, &children, &count));
    if (children) XFree(children);
    EXPECT_EQ(count, 0u) << "the editor's window outlived its close";
  }
}

}  // namespace
