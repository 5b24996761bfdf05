// The whole toolkit in a real X server: a frame opened in a host's window paints the panel, and a
// click made with XTest reaches the view under the pointer. (A private Xvfb unless DISPLAY is set.)
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "tests/gui/toolkitDoubles.h"
#include "tests/support/panelPlaces.h"
#include "tests/support/xvfbServer.h"

namespace {

// Runs a CFrame inside a parent window on a real X server, with the test playing the host over its
// own connection. open() hands the frame nothing but the parent's window id, idleUntil() keeps
// idling it while polling a condition, shownPixel() reads back what the server shows, and click()
// makes the server produce real pointer input. The last test repeats opening and closing and
// compares the number of open files.
constexpr int kWaitMs = 5000;
// Drops the top byte, which holds alpha in the bitmap and no colour in a window pixel.
constexpr std::uint32_t kRgbMask = 0xFFFFFF;
const CRect kViewRect(55, 130, 142, 291);

class X11FrameTest : public ::testing::Test {
 protected:
  // The display must be ready before XOpenDisplay(nullptr), which takes its name from DISPLAY. A
  // failed assertion leaves the later members null, and TearDown still runs, hence its checks.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(sharedXvfbServer().ensureDisplay(error)) << error;
    host = XOpenDisplay(nullptr);
    ASSERT_NE(host, nullptr);
    int eventBase, errorBase, major, minor;
    ASSERT_TRUE(XTestQueryExtension(host, &eventBase, &errorBase, &major, &minor));
    const int screen = DefaultScreen(host);
    XSetWindowAttributes attributes{};
    // Keeps a window manager from moving or decorating the window.
    attributes.override_redirect = True;
    parent = XCreateWindow(host, RootWindow(host, screen), 20, 20, kEditorWidth + 40, kEditorHeight + 40, 0,
                           CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    XMapRaised(host, parent);
    // Xlib buffers requests, so the parent must be known to the server before its id is used
    // elsewhere.
    XSync(host, False);
    background = new CBitmap(kPanelBitmap);
  }
  void TearDown() override {
    // The frame goes first: destroying the parent would also destroy the frame's window inside it.
    frame.reset();
    if (background) background->forget();
    if (!host) return;
    if (parent) XDestroyWindow(host, parent);
    XCloseDisplay(host);
  }

  void open() {
    frame = std::make_unique<CFrame>(CRect(0, 0, kEditorWidth, kEditorHeight),
                                     reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent)), nullptr);
    frame->setBackground(background);
    // Owned by the frame, so the pointer is stale after frame.reset() until the next open().
    view = new ScriptedView(kViewRect, 0x00FF00);
    frame->addView(view);
  }
  Window child() const {
    return static_cast<Window>(reinterpret_cast<std::uintptr_t>(frame->getPlatformWindow()->nativeHandle()));
  }

  // Idles the frame (as the host does) until the condition holds or time runs out.
  bool idleUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    for (;;) {
      XSync(host, False);
      frame->idle();
      // Checked before the deadline, so there is at least one idle, and a condition that is true
      // at once gives exactly one.
      if (condition()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  std::uint32_t shownPixel(int x, int y) {
    XImage* image = XGetImage(host, child(), x, y, 1, 1, AllPlanes, ZPixmap);
    // Cannot be mistaken for a colour, as real results are masked to 24 bits.
    if (!image) return 0xFFFFFFFFu;
    const auto pixel = static_cast<std::uint32_t>(XGetPixel(image, 0, 0)) & kRgbMask;
    XDestroyImage(image);
    return pixel;
  }

  void click(int x, int y) {
    int rootX, rootY;
    Window ignored;
    // XTest moves the pointer in root window coordinates, so the point is translated from the
    // frame's window.
    XTranslateCoordinates(host, child(), DefaultRootWindow(host), x, y, &rootX, &rootY, &ignored);
    XTestFakeMotionEvent(host, DefaultScreen(host), rootX, rootY, CurrentTime);
    XTestFakeButtonEvent(host, 1, True, CurrentTime);
    XTestFakeButtonEvent(host, 1, False, CurrentTime);
    XSync(host, False);
  }

  Display* host = nullptr;
  Window parent = 0;
  CBitmap* background = nullptr;
  std::unique_ptr<CFrame> frame;
  ScriptedView* view = nullptr;
};

TEST_F(X11FrameTest, PanelIsShownAndAClickReachesTheViewUnderThePointer) {
  open();
  ASSERT_NE(frame->getPlatformWindow(), nullptr);
  const DecodedImage* panel = background->getImage();
  ASSERT_NE(panel, nullptr);
  const int x = 20;
  const int y = 380;
  EXPECT_TRUE(idleUntil([&] { return shownPixel(x, y) == (panel->at(x, y) & kRgbMask); }))
      << "the panel's pixel never reached the screen";
  EXPECT_TRUE(idleUntil([&] { return shownPixel(60, 140) == 0x00FF00; }));

  click(60, 140);
  EXPECT_TRUE(idleUntil([&] { return view->calls.size() >= 2; }));
  // Guards the index below in case the wait timed out with nothing recorded.
  ASSERT_GE(view->calls.size(), 1u);
  EXPECT_EQ(view->calls[0], "down 60,140");
  EXPECT_EQ(view->lastButtons & kLButton, kLButton);
}

TEST_F(X11FrameTest, HundredOpenCloseCyclesLeaveNoConnectionsOpen) {
  open();
  // This first cycle comes before the count, so files opened once and kept are in the baseline.
  // After it, one leaked file per cycle would add 100.
  idleUntil([] { return true; });
  frame.reset();
  const int files = openFileCount();
  for (int cycle = 0; cycle < 100; ++cycle) {
    open();
    frame->idle();
    frame.reset();
  }
  EXPECT_EQ(openFileCount(), files);
}

}  // namespace
