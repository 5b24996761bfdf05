// The X11 child window in a real X server: a host window of the test's own, the pointer and the
// keyboard driven through the XTest extension, the pixels read back with XGetImage.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "gui/platformWindow.h"
#include "tests/gui_native/recordingEvents.h"
#include "tests/gui_native/testPattern.h"
#include "tests/support/xvfbServer.h"

// Last: Xlib's macros (None, Bool, Expose...) would clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "tests/support/xtestInput.h"

namespace {

constexpr int kParentX = 40;
constexpr int kParentY = 30;
constexpr int kParentWidth = 620;
constexpr int kParentHeight = 460;
constexpr int kWaitMs = 5000;
constexpr std::uint32_t kRed = 0xFFFF0000;

void* handleOf(Window window) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window)); }

class X11WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(sharedXvfbServer().ensureDisplay(error)) << error;
    host_ = XOpenDisplay(nullptr);
    ASSERT_NE(host_, nullptr);
    int eventBase, errorBase, major, minor;
    ASSERT_TRUE(XTestQueryExtension(host_, &eventBase, &errorBase, &major, &minor))
        << "the X server has no XTest extension";
    parent_ = makeParent();
    ASSERT_NE(parent_, 0u);
    window_ = createNativeWindow(handleOf(parent_), kEditorWidth, kEditorHeight, events_);
    ASSERT_NE(window_, nullptr);
    child_ = static_cast<Window>(reinterpret_cast<std::uintptr_t>(window_->nativeHandle()));
    ASSERT_NE(child_, 0u);
    ASSERT_TRUE(waitUntil([&] { return isViewable(child_); })) << "our window never became viewable";
  }

  void TearDown() override {
    window_.reset();
    if (!host_) return;
    if (parent_) XDestroyWindow(host_, parent_);
    XCloseDisplay(host_);
  }

  // A top-level window placed where we say: override-redirect keeps any window manager out.
  Window makeParent() {
    const int screen = DefaultScreen(host_);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = WhitePixel(host_, screen);
    attributes.event_mask = StructureNotifyMask;
    const Window window = XCreateWindow(
        host_, RootWindow(host_, screen), kParentX, kParentY, kParentWidth, kParentHeight, 0,
        CopyFromParent, InputOutput, CopyFromParent,
        CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    XMapRaised(host_, window);
    XSync(host_, False);
    if (!waitUntil([&] { return isViewable(window); })) return 0;
    return window;
  }

  bool isViewable(Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(host_, window, &attributes) && attributes.map_state == IsViewable;
  }

  // Pumps our window (as the editor's idle does) until the condition holds or time runs out.
  bool waitUntil(const std::function<bool()>& condition, int timeoutMs = kWaitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      XSync(host_, False);
      if (window_) window_->pumpEvents();
      if (condition()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  void settle(int ms) {
    waitUntil([] { return false; }, ms);
  }

  void movePointer(int x, int y) { xtestMovePointer(host_, child_, x, y); }

  void button(unsigned int number, bool down) { xtestButton(host_, number, down); }

  void key(KeySym keysym, bool down) {
    if (keysym == NoSymbol) return;
    const KeyCode code = XKeysymToKeycode(host_, keysym);
    ASSERT_NE(code, 0) << "no key for keysym " << keysym;
    XTestFakeKeyEvent(host_, code, down ? True : False, CurrentTime);
    XSync(host_, False);
  }

  bool waitForCount(EventKind kind, int count) {
    return waitUntil([&] { return events_.count(kind) >= count; });
  }

  // The pixels of our window as the server shows them, 0xRRGGBB.
  std::vector<std::uint32_t> readBack() {
    std::vector<std::uint32_t> pixels;
    XImage* image = XGetImage(host_, child_, 0, 0, kEditorWidth, kEditorHeight, AllPlanes, ZPixmap);
    if (!image) return pixels;
    pixels.reserve(static_cast<std::size_t>(kEditorWidth) * kEditorHeight);
    for (int y = 0; y < kEditorHeight; ++y) {
      for (int x = 0; x < kEditorWidth; ++x) {
        pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & kRgbMask);
      }
    }
    XDestroyImage(image);
    return pixels;
  }

  // Counts the pixels that differ from what expected(x, y) says; the first one goes to where.
  int mismatches(const std::function<std::uint32_t(int, int)>& expected, std::string& where) {
    const std::vector<std::uint32_t> shown = readBack();
    if (shown.empty()) {
      where = "XGetImage failed";
      return kEditorWidth * kEditorHeight;
    }
    return countMismatches(shown, expected, where);
  }

  void expectShown(const std::function<std::uint32_t(int, int)>& expected) {
    std::string where;
    waitUntil([&] { return mismatches(expected, where) == 0; });
    EXPECT_EQ(mismatches(expected, where), 0) << "first wrong pixel " << where;
  }

  Display* host_ = nullptr;
  Window parent_ = 0;
  Window child_ = 0;
  RecordingEvents events_;
  std::unique_ptr<PlatformWindow> window_;
};

TEST_F(X11WindowTest, WindowIsAnEditorSizedChildOfTheHostWindow) {
  Window root, parent;
  Window* children = nullptr;
  unsigned int count = 0;
  ASSERT_TRUE(XQueryTree(host_, child_, &root, &parent, &children, &count));
  if (children) XFree(children);
  EXPECT_EQ(parent, parent_);
  XWindowAttributes attributes;
  ASSERT_TRUE(XGetWindowAttributes(host_, child_, &attributes));
  EXPECT_EQ(attributes.x, 0);
  EXPECT_EQ(attributes.y, 0);
  EXPECT_EQ(attributes.width, kEditorWidth);
  EXPECT_EQ(attributes.height, kEditorHeight);
}

TEST_F(X11WindowTest, PresentedRectanglesReachTheScreen) {
  const std::vector<std::uint32_t> pattern = makePattern(kEditorWidth, kEditorHeight);
  const PixelRect whole{0, 0, kEditorWidth, kEditorHeight};
  window_->present(pattern.data(), kEditorWidth, &whole, 1);
  expectShown(patternPixel);

  // Only the named rectangles change; ones hanging over the edges are clipped to the window.
  const std::vector<std::uint32_t> red(pattern.size(), kRed);
  const PixelRect updates[] = {{100, 50, 140, 90},
                               {-10, -10, 5, 5},
                               {495, 398, 600, 600},
                               {300, 300, 300, 310}};
  window_->present(red.data(), kEditorWidth, updates, 4);
  expectShown([](int x, int y) {
    const bool inside = (x >= 100 && x < 140 && y >= 50 && y < 90) || (x < 5 && y < 5) ||
                        (x >= 495 && y >= 398);
    return inside ? kRed : patternPixel(x, y);
  });
}

TEST_F(X11WindowTest, PresentReadsRowsAtTheGivenStride) {
  constexpr int kStride = kEditorWidth + 13;
  std::vector<std::uint32_t> wide(static_cast<std::size_t>(kStride) * kEditorHeight, kRed);
  for (int y = 0; y < kEditorHeight; ++y) {
    for (int x = 0; x < kEditorWidth; ++x) wide[static_cast<std::size_t>(y) * kStride + x] = patternPixel(x, y);
  }
  const PixelRect whole{0, 0, kEditorWidth, kEditorHeight};
  window_->present(wide.data(), kStride, &whole, 1);
  expectShown(patternPixel);
}

TEST_F(X11WindowTest, ClicksArriveWithTheirButtonModifierAndPosition) {
  struct Case {
    const char* name;
    unsigned int button;
    KeySym modifier;
    int x, y;
    std::int32_t flags;
  };
  const Case cases[] = {
      {"left", Button1, NoSymbol, 20, 30, kLButton},
      {"shift left", Button1, XK_Shift_L, 120, 60, kLButton | kShift},
      {"control left", Button1, XK_Control_L, 220, 90, kLButton | kControl},
      {"alt left", Button1, XK_Alt_L, 320, 120, kLButton | kAlt},
      {"middle", Button2, NoSymbol, 420, 150, kMButton},
      {"right", Button3, NoSymbol, 480, 380, kRButton},
      {"top left pixel", Button1, NoSymbol, 0, 0, kLButton},
      {"bottom right pixel", Button1, NoSymbol, kEditorWidth - 1, kEditorHeight - 1, kLButton},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    events_.clear();
    key(c.modifier, true);
    movePointer(c.x, c.y);
    button(c.button, true);
    const bool pressed = waitForCount(EventKind::MouseDown, 1);
    button(c.button, false);
    const bool released = waitForCount(EventKind::MouseUp, 1);
    key(c.modifier, false);
    ASSERT_TRUE(pressed);
    ASSERT_TRUE(released);
    const RecordedEvent& down = events_.last(EventKind::MouseDown);
    EXPECT_EQ(down.x, c.x);
    EXPECT_EQ(down.y, c.y);
    EXPECT_EQ(down.buttons, c.flags);
    const RecordedEvent& up = events_.last(EventKind::MouseUp);
    EXPECT_EQ(up.x, c.x);
    EXPECT_EQ(up.y, c.y);
    EXPECT_EQ(up.buttons, c.flags);
    EXPECT_EQ(events_.count(EventKind::MouseDown), 1);
  }
}

// With two buttons down, each press and release names its own button (the X state also holds the
// buttons down before the event), so the frame can tell which release ends which press.
TEST_F(X11WindowTest, ChordPressesAndReleasesNameOnlyTheirOwnButton) {
  movePointer(30, 40);
  button(Button1, true);
  ASSERT_TRUE(waitForCount(EventKind::MouseDown, 1));
  button(Button3, true);
  ASSERT_TRUE(waitForCount(EventKind::MouseDown, 2));
  button(Button1, false);
  ASSERT_TRUE(waitForCount(EventKind::MouseUp, 1));
  button(Button3, false);
  ASSERT_TRUE(waitForCount(EventKind::MouseUp, 2));
  std::vector<std::pair<EventKind, std::int32_t>> seen;
  for (const RecordedEvent& e : events_.events)
    if (e.kind == EventKind::MouseDown || e.kind == EventKind::MouseUp) seen.emplace_back(e.kind, e.buttons);
  const std::vector<std::pair<EventKind, std::int32_t>> expected{
      {EventKind::MouseDown, kLButton},
      {EventKind::MouseDown, kRButton},
      {EventKind::MouseUp, kLButton},
      {EventKind::MouseUp, kRButton},
  };
  EXPECT_EQ(seen, expected);
}

TEST_F(X11WindowTest, DragReportsMovesWithTheButtonHeldEvenOutsideTheWindow) {
  movePointer(100, 100);
  button(Button1, true);
  ASSERT_TRUE(waitForCount(EventKind::MouseDown, 1));
  movePointer(150, 120);
  const bool movedInside = waitUntil([&] {
    const RecordedEvent& m = events_.last(EventKind::MouseMoved);
    return events_.count(EventKind::MouseMoved) > 0 && m.x == 150 && m.y == 120;
  });
  movePointer(kEditorWidth + 50, 120);  // over the host's window, beside ours
  const bool movedOutside = waitUntil([&] {
    return events_.count(EventKind::MouseMoved) > 0 &&
           events_.last(EventKind::MouseMoved).x == kEditorWidth + 50;
  });
  button(Button1, false);
  ASSERT_TRUE(waitForCount(EventKind::MouseUp, 1));
  ASSERT_TRUE(movedInside);
  ASSERT_TRUE(movedOutside);
  EXPECT_EQ(events_.last(EventKind::MouseMoved).buttons, kLButton);
  EXPECT_EQ(events_.last(EventKind::MouseUp).x, kEditorWidth + 50);
  EXPECT_EQ(events_.last(EventKind::MouseUp).y, 120);
}

TEST_F(X11WindowTest, WheelButtonsAreNotchesNotPresses) {
  struct Case {
    const char* name;
    unsigned int button;
    KeySym modifier;
    float distance;
    std::int32_t flags;
  };
  const Case cases[] = {
      {"up", 4, NoSymbol, 1.0f, 0},
      {"down", 5, NoSymbol, -1.0f, 0},
      {"shift up", 4, XK_Shift_L, 1.0f, kShift},
  };
  movePointer(250, 200);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    events_.clear();
    key(c.modifier, true);
    button(c.button, true);
    button(c.button, false);
    const bool turned = waitForCount(EventKind::Wheel, 1);
    key(c.modifier, false);
    ASSERT_TRUE(turned);
    settle(30);
    const RecordedEvent& wheel = events_.last(EventKind::Wheel);
    EXPECT_EQ(wheel.distance, c.distance);
    EXPECT_EQ(wheel.x, 250);
    EXPECT_EQ(wheel.y, 200);
    EXPECT_EQ(wheel.buttons, c.flags);
    EXPECT_EQ(events_.count(EventKind::Wheel), 1);
    EXPECT_EQ(events_.count(EventKind::MouseDown), 0);
    EXPECT_EQ(events_.count(EventKind::MouseUp), 0);
  }
}

TEST_F(X11WindowTest, SecondQuickNearbyPressOfTheSameButtonIsADoubleClick) {
  struct Case {
    const char* name;
    unsigned int secondButton;
    int dx, dy;
    int pauseMs;
    bool doubleClick;
  };
  const Case cases[] = {
      {"same spot", Button1, 0, 0, 0, true},
      {"a few pixels off", Button1, 3, -3, 0, true},
      {"too far", Button1, 10, 0, 0, false},
      {"too slow", Button1, 0, 0, 600, false},
      {"other button", Button3, 0, 0, 0, false},
  };
  int x = 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    x += 80;  // every pair starts far from the last one
    events_.clear();
    movePointer(x, 200);
    button(Button1, true);
    button(Button1, false);
    ASSERT_TRUE(waitForCount(EventKind::MouseUp, 1));
    if (c.pauseMs) settle(c.pauseMs);
    movePointer(x + c.dx, 200 + c.dy);
    button(c.secondButton, true);
    button(c.secondButton, false);
    ASSERT_TRUE(waitForCount(EventKind::MouseUp, 2));
    std::vector<std::int32_t> presses;
    for (const RecordedEvent& e : events_.events) {
      if (e.kind == EventKind::MouseDown) presses.push_back(e.buttons);
    }
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_EQ(presses[0] & kDoubleClick, 0);
    EXPECT_EQ((presses[1] & kDoubleClick) != 0, c.doubleClick);
  }
}

TEST_F(X11WindowTest, ThirdQuickPressStartsANewPair) {
  movePointer(200, 200);
  for (int i = 0; i < 4; ++i) {
    button(Button1, true);
    button(Button1, false);
  }
  ASSERT_TRUE(waitForCount(EventKind::MouseUp, 4));
  std::vector<bool> doubles;
  for (const RecordedEvent& e : events_.events) {
    if (e.kind == EventKind::MouseDown) doubles.push_back((e.buttons & kDoubleClick) != 0);
  }
  EXPECT_EQ(doubles, (std::vector<bool>{false, true, false, true}));
}

// The keys are the host's: nobody selects key events on our window, so with the pointer over it
// the server hands every key to the host's window, whether the focus follows the pointer or sits
// on the host's window.
TEST_F(X11WindowTest, KeysGoToTheHostsWindowNotOurs) {
  XWindowAttributes attributes;
  ASSERT_TRUE(XGetWindowAttributes(host_, child_, &attributes));
  EXPECT_EQ(attributes.all_event_masks & (KeyPressMask | KeyReleaseMask), 0) << "someone selects keys on our window";
  XSelectInput(host_, parent_, StructureNotifyMask | KeyPressMask | KeyReleaseMask);
  movePointer(250, 200);
  const KeySym keys[] = {XK_space, XK_Up, XK_a, XK_Return};
  for (Window focus : {static_cast<Window>(PointerRoot), parent_}) {
    XSetInputFocus(host_, focus, RevertToPointerRoot, CurrentTime);
    for (KeySym keysym : keys) {
      SCOPED_TRACE(::testing::Message() << "focus " << focus << ", keysym " << keysym);
      const KeyCode code = XKeysymToKeycode(host_, keysym);
      key(keysym, true);
      key(keysym, false);
      std::vector<int> heard;
      waitUntil([&] {
        XEvent event;
        while (XCheckWindowEvent(host_, parent_, KeyPressMask | KeyReleaseMask, &event))
          if (event.xkey.keycode == code) heard.push_back(event.type);
        return heard.size() >= 2;
      });
      EXPECT_EQ(heard, (std::vector<int>{KeyPress, KeyRelease}));
    }
  }
  EXPECT_EQ(events_.inputCount(), events_.count(EventKind::MouseMoved)) << "our window took a key as input";
}

TEST_F(X11WindowTest, ExposeAsksForEveryLostPixel) {
  events_.clear();
  XUnmapWindow(host_, parent_);
  XMapRaised(host_, parent_);
  long exposedArea = 0;
  const bool covered = waitUntil([&] {
    exposedArea = 0;
    for (const RecordedEvent& e : events_.events) {
      if (e.kind != EventKind::Exposed) continue;
      EXPECT_GE(e.rect.left, 0);
      EXPECT_GE(e.rect.top, 0);
      EXPECT_LE(e.rect.right, kEditorWidth);
      EXPECT_LE(e.rect.bottom, kEditorHeight);
      exposedArea += static_cast<long>(e.rect.right - e.rect.left) * (e.rect.bottom - e.rect.top);
    }
    return exposedArea >= static_cast<long>(kEditorWidth) * kEditorHeight;
  });
  EXPECT_TRUE(covered) << "exposed " << exposedArea << " pixels";
}

TEST_F(X11WindowTest, HostDestroyingItsWindowFirstIsSurvived) {
  XDestroyWindow(host_, parent_);
  XSync(host_, False);
  parent_ = 0;
  EXPECT_TRUE(waitUntil([&] { return window_->nativeHandle() == nullptr; }));
  const std::vector<std::uint32_t> pattern = makePattern(kEditorWidth, kEditorHeight);
  const PixelRect whole{0, 0, kEditorWidth, kEditorHeight};
  window_->present(pattern.data(), kEditorWidth, &whole, 1);
  window_->pumpEvents();
  window_.reset();
}

TEST_F(X11WindowTest, PresentAfterTheWindowVanishedUnnoticedIsSurvived) {
  // The host destroys its window and we present before any idle had a chance to notice.
  XDestroyWindow(host_, parent_);
  XSync(host_, False);
  parent_ = 0;
  const std::vector<std::uint32_t> pattern = makePattern(kEditorWidth, kEditorHeight);
  const PixelRect whole{0, 0, kEditorWidth, kEditorHeight};
  window_->present(pattern.data(), kEditorWidth, &whole, 1);
  window_.reset();
}

TEST_F(X11WindowTest, UnusableParentsAnswerNull) {
  const Window gone = XCreateSimpleWindow(host_, DefaultRootWindow(host_), 0, 0, 10, 10, 0, 0, 0);
  XDestroyWindow(host_, gone);
  XSync(host_, False);
  struct Case {
    const char* name;
    void* parent;
    int width, height;
  };
  const Case cases[] = {
      {"no parent", nullptr, kEditorWidth, kEditorHeight},
      {"destroyed parent", handleOf(gone), kEditorWidth, kEditorHeight},
      {"empty size", handleOf(parent_), 0, kEditorHeight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingEvents events;
    EXPECT_EQ(createNativeWindow(c.parent, c.width, c.height, events), nullptr);
  }
}

TEST_F(X11WindowTest, NoDisplayAnswersNull) {
  const std::string display = std::getenv("DISPLAY");
  unsetenv("DISPLAY");
  RecordingEvents events;
  const bool answeredNull = createNativeWindow(handleOf(parent_), kEditorWidth, kEditorHeight, events) == nullptr;
  setenv("DISPLAY", display.c_str(), 1);
  EXPECT_TRUE(answeredNull);
}

TEST_F(X11WindowTest, HundredOpenCloseCyclesLeaveNothingBehind) {
  constexpr int kCycles = 100;
  const int filesBefore = openFileCount();
  const std::vector<std::uint32_t> pattern = makePattern(kEditorWidth, kEditorHeight);
  const PixelRect whole{0, 0, kEditorWidth, kEditorHeight};
  for (int i = 0; i < kCycles; ++i) {
    RecordingEvents events;
    std::unique_ptr<PlatformWindow> window =
        createNativeWindow(handleOf(parent_), kEditorWidth, kEditorHeight, events);
    ASSERT_NE(window, nullptr) << "cycle " << i;
    window->present(pattern.data(), kEditorWidth, &whole, 1);
    window->pumpEvents();
  }
  EXPECT_EQ(openFileCount(), filesBefore) << "a display connection was left open";
  XSync(host_, False);
  Window root, parent;
  Window* children = nullptr;
  unsigned int count = 0;
  ASSERT_TRUE(XQueryTree(host_, parent_, &root, &parent, &children, &count));
  if (children) XFree(children);
  EXPECT_EQ(count, 1u) << "windows were left in the host's window";
}

}  // namespace
