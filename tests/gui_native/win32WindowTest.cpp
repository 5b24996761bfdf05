// The Win32 child window in a real Windows runtime (Windows, or Wine with an X display): what only
// Win32 has (the capture, double-click and wheel messages, key messages, the window class), with
// messages sent to our window in the host windows of support/win32Windows.cpp. The cases every
// window system shares are in nativeWindowTest.cpp.
#include <cstdint>
#include <utility>
#include <vector>

#include "tests/gui_native/nativeWindowFixture.h"

#include <windows.h>

namespace {

class Win32WindowTest : public NativeWindowTest {
 protected:
  void SetUp() override {
    NativeWindowTest::SetUp();
    if (HasFatalFailure()) return;
    parent_ = static_cast<HWND>(NativeWindowTest::parent_);
    child_ = static_cast<HWND>(window_->nativeHandle());
    settle(50);
  }

  // Posts a message to our window as the system would and runs the loop until it arrived.
  bool post(UINT message, WPARAM wParam, int x, int y, EventKind expected) {
    const int before = events_.count(expected);
    PostMessageA(child_, message, wParam, MAKELPARAM(x, y));
    return waitUntil([&] { return events_.count(expected) > before; });
  }

  HWND parent_ = nullptr;
  HWND child_ = nullptr;
};

TEST_F(Win32WindowTest, WindowIsAnEditorSizedVisibleChildOfTheHostWindow) {
  EXPECT_EQ(GetParent(child_), parent_);
  EXPECT_TRUE(IsWindowVisible(child_));
  EXPECT_TRUE(GetWindowLongPtrA(child_, GWL_STYLE) & WS_CHILD);
  RECT client;
  ASSERT_TRUE(GetClientRect(child_, &client));
  EXPECT_EQ(client.right - client.left, kEditorWidth);
  EXPECT_EQ(client.bottom - client.top, kEditorHeight);
  EXPECT_TRUE(GetClassLongPtrA(child_, GCL_STYLE) & CS_DBLCLKS);
}

TEST_F(Win32WindowTest, RepaintAfterBeingCoveredComesFromOurOwnCopy) {
  const std::vector<std::uint32_t> pattern = makePattern(kEditorWidth, kEditorHeight);
  const PixelRect whole{0, 0, kEditorWidth, kEditorHeight};
  window_->present(pattern.data(), kEditorWidth, &whole, 1);
  RedrawWindow(child_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  expectShown(patternPixel);
  EXPECT_EQ(events_.count(EventKind::Exposed), 0);
}

// Our window holds the capture from a press to its release, so that a drag keeps reporting to us.
TEST_F(Win32WindowTest, APressHoldsTheCaptureUntilItsRelease) {
  struct Case {
    const char* name;
    std::int32_t button;
  };
  const Case cases[] = {{"left", kLButton}, {"middle", kMButton}, {"right", kRButton}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    events_.clear();
    windows().pressIn(kSlot, 20, 30, 0, c.button);
    ASSERT_TRUE(waitForCount(EventKind::MouseDown, 1));
    EXPECT_EQ(GetCapture(), child_) << "no capture during the press";
    windows().releaseIn(kSlot, 20, 30, c.button);
    ASSERT_TRUE(waitForCount(EventKind::MouseUp, 1));
    EXPECT_NE(GetCapture(), child_) << "capture kept after the release";
  }
}

// With two buttons down, each press and release names its own button, so the frame can tell which
// release ends which press; the capture stays ours until the last button is up.
TEST_F(Win32WindowTest, ChordPressesAndReleasesNameOnlyTheirOwnButton) {
  ASSERT_TRUE(post(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, 30, 40, EventKind::MouseDown));
  ASSERT_TRUE(post(WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON | MK_SHIFT, 30, 40, EventKind::MouseDown));
  ASSERT_TRUE(post(WM_MOUSEMOVE, MK_LBUTTON | MK_RBUTTON, 35, 45, EventKind::MouseMoved));
  ASSERT_TRUE(post(WM_LBUTTONUP, MK_RBUTTON, 35, 45, EventKind::MouseUp));
  EXPECT_EQ(GetCapture(), child_) << "the right button is still down";
  ASSERT_TRUE(post(WM_RBUTTONUP, 0, 35, 45, EventKind::MouseUp));
  EXPECT_NE(GetCapture(), child_);
  std::vector<std::pair<EventKind, std::int32_t>> seen;
  for (const RecordedEvent& e : events_.events)
    if (e.kind != EventKind::Exposed) seen.emplace_back(e.kind, e.buttons);
  const std::vector<std::pair<EventKind, std::int32_t>> expected{
      {EventKind::MouseDown, kLButton | kShift},
      {EventKind::MouseDown, kRButton | kShift},
      {EventKind::MouseMoved, kLButton | kRButton},
      {EventKind::MouseUp, kLButton},
      {EventKind::MouseUp, kRButton},
  };
  EXPECT_EQ(seen, expected) << "no release may come from losing the capture in between";
}

TEST_F(Win32WindowTest, DoubleClickMessagesArriveAsPressesWithTheDoubleClickFlag) {
  struct Case {
    const char* name;
    UINT doubleClick, up;
    WPARAM keys;
    std::int32_t flags;
  };
  const Case cases[] = {
      {"left", WM_LBUTTONDBLCLK, WM_LBUTTONUP, MK_LBUTTON, kLButton | kDoubleClick},
      {"right", WM_RBUTTONDBLCLK, WM_RBUTTONUP, MK_RBUTTON, kRButton | kDoubleClick},
      {"shift left", WM_LBUTTONDBLCLK, WM_LBUTTONUP, MK_LBUTTON | MK_SHIFT,
       kLButton | kShift | kDoubleClick},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    events_.clear();
    ASSERT_TRUE(post(c.doubleClick, c.keys, 40, 50, EventKind::MouseDown));
    EXPECT_EQ(GetCapture(), child_);
    ASSERT_TRUE(post(c.up, 0, 40, 50, EventKind::MouseUp));
    EXPECT_EQ(events_.last(EventKind::MouseDown).buttons, c.flags);
    EXPECT_EQ(events_.last(EventKind::MouseDown).x, 40);
    EXPECT_EQ(events_.last(EventKind::MouseDown).y, 50);
    EXPECT_NE(GetCapture(), child_);
  }
}

TEST_F(Win32WindowTest, DragReportsMovesWithSignedCoordinatesBeyondTheWindow) {
  ASSERT_TRUE(post(WM_LBUTTONDOWN, MK_LBUTTON, 100, 100, EventKind::MouseDown));
  ASSERT_TRUE(post(WM_MOUSEMOVE, MK_LBUTTON, 150, 120, EventKind::MouseMoved));
  EXPECT_EQ(events_.last(EventKind::MouseMoved).x, 150);
  EXPECT_EQ(events_.last(EventKind::MouseMoved).y, 120);
  EXPECT_EQ(events_.last(EventKind::MouseMoved).buttons, kLButton);
  // Left of and above the window, as the capture reports them.
  ASSERT_TRUE(post(WM_MOUSEMOVE, MK_LBUTTON, -5, -7, EventKind::MouseMoved));
  EXPECT_EQ(events_.last(EventKind::MouseMoved).x, -5);
  EXPECT_EQ(events_.last(EventKind::MouseMoved).y, -7);
  ASSERT_TRUE(post(WM_LBUTTONUP, 0, -5, -7, EventKind::MouseUp));
  EXPECT_EQ(events_.last(EventKind::MouseUp).x, -5);
}

TEST_F(Win32WindowTest, LosingTheCaptureMidPressEndsThePress) {
  ASSERT_TRUE(post(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, 60, 70, EventKind::MouseDown));
  ASSERT_TRUE(post(WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, 80, 90, EventKind::MouseMoved));
  SetCapture(parent_);
  ASSERT_TRUE(waitUntil([&] { return events_.count(EventKind::MouseUp) == 1; }));
  const RecordedEvent& up = events_.last(EventKind::MouseUp);
  EXPECT_EQ(up.x, 80);
  EXPECT_EQ(up.y, 90);
  // It names no button: the button is still down, but the press it made is over.
  EXPECT_EQ(up.buttons, kShift);
  ReleaseCapture();
  settle(20);
  EXPECT_EQ(events_.count(EventKind::MouseUp), 1);
}

TEST_F(Win32WindowTest, WheelNotchesAreDeltaOver120AtClientCoordinates) {
  struct Case {
    const char* name;
    short delta;
    WORD keys;
    float distance;
    std::int32_t flags;
  };
  const Case cases[] = {
      {"one up", 120, 0, 1.0f, 0},
      {"two down", -240, 0, -2.0f, 0},
      {"half a notch", 60, 0, 0.5f, 0},
      {"shift up", 120, MK_SHIFT, 1.0f, kShift},
  };
  POINT screen{30, 40};
  ClientToScreen(child_, &screen);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    events_.clear();
    const WPARAM wParam = MAKEWPARAM(c.keys, static_cast<WORD>(c.delta));
    ASSERT_TRUE(post(WM_MOUSEWHEEL, wParam, screen.x, screen.y, EventKind::Wheel));
    const RecordedEvent& wheel = events_.last(EventKind::Wheel);
    EXPECT_EQ(wheel.x, 30);
    EXPECT_EQ(wheel.y, 40);
    EXPECT_EQ(wheel.distance, c.distance);
    EXPECT_EQ(wheel.buttons, c.flags);
    EXPECT_EQ(events_.count(EventKind::MouseDown), 0);
  }
}

// What the host's window hears of the keyboard, while a test listens.
std::vector<std::pair<UINT, WPARAM>>* heardKeys = nullptr;

LRESULT CALLBACK keyListeningHost(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (heardKeys && (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR))
    heardKeys->emplace_back(message, wParam);
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// We never take the focus, and a key that reaches our window anyway (a host that gave us the
// focus) goes on to the host's window, untouched.
TEST_F(Win32WindowTest, KeysThatReachOurWindowGoOnToTheHostsWindow) {
  std::vector<std::pair<UINT, WPARAM>> heard;
  heardKeys = &heard;
  SetWindowLongPtrA(parent_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&keyListeningHost));
  SetFocus(parent_);
  ASSERT_TRUE(post(WM_LBUTTONDOWN, MK_LBUTTON, 100, 100, EventKind::MouseDown));
  ASSERT_TRUE(post(WM_LBUTTONUP, 0, 100, 100, EventKind::MouseUp));
  EXPECT_NE(GetFocus(), child_) << "a click gave us the focus";
  for (WPARAM vk : {WPARAM{VK_SPACE}, WPARAM{VK_UP}, WPARAM{'A'}, WPARAM{VK_RETURN}}) {
    SCOPED_TRACE(vk);
    heard.clear();
    SendMessageA(child_, WM_KEYDOWN, vk, 1);
    SendMessageA(child_, WM_CHAR, vk, 1);
    SendMessageA(child_, WM_KEYUP, vk, 1 | (3u << 30));
    EXPECT_EQ(heard, (std::vector<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, vk}, {WM_CHAR, vk}, {WM_KEYUP, vk}}));
  }
  SetWindowLongPtrA(parent_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProcA));
  heardKeys = nullptr;
}

TEST_F(Win32WindowTest, TwoWindowsShareTheOneWindowClass) {
  RecordingEvents events;
  std::unique_ptr<PlatformWindow> second =
      createNativeWindow(parent_, kEditorWidth, kEditorHeight, events);
  ASSERT_NE(second, nullptr);
  char firstClass[128], secondClass[128];
  GetClassNameA(child_, firstClass, sizeof firstClass);
  GetClassNameA(static_cast<HWND>(second->nativeHandle()), secondClass, sizeof secondClass);
  EXPECT_STREQ(firstClass, secondClass);
  PostMessageA(static_cast<HWND>(second->nativeHandle()), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6));
  ASSERT_TRUE(waitUntil([&] { return events.count(EventKind::MouseDown) == 1; }));
  EXPECT_EQ(events_.count(EventKind::MouseDown), 0) << "the press reached the other window's frame";
  PostMessageA(static_cast<HWND>(second->nativeHandle()), WM_LBUTTONUP, 0, MAKELPARAM(5, 6));
  waitUntil([&] { return events.count(EventKind::MouseUp) == 1; });
}

}  // namespace
