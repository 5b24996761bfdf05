// The Win32 child window in a real Windows runtime (Windows, or Wine with an X display): a host
// window of the test's own, mouse and key messages sent to our window, the pixels read back.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gui/platformWindow.h"
#include "tests/gui_native/recordingEvents.h"
#include "tests/gui_native/testPattern.h"
#include "tests/support/win32HostWindow.h"
#include "tests/support/win32ReadBack.h"

#include <windows.h>

namespace {

constexpr int kHostWidth = 640;
constexpr int kHostHeight = 520;
constexpr int kWaitMs = 5000;
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr const char* kHostClass = "BrickhutTestHost";

void* handleOf(HWND window) { return window; }

constexpr BYTE kNoKey = 0;

// Marks a key as held in this thread's keyboard state, which GetKeyState reads; restores it after.
class HeldKey {
 public:
  explicit HeldKey(BYTE key) {
    GetKeyboardState(saved_);
    BYTE state[256];
    GetKeyboardState(state);
    if (key != kNoKey) state[key] = 0x80;
    SetKeyboardState(state);
  }
  ~HeldKey() { SetKeyboardState(saved_); }

 private:
  BYTE saved_[256];
};

int childWindowCount(HWND parent) {
  int count = 0;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) ++count;
  return count;
}

HWND makeHostWindow(HWND owner, DWORD style) {
  return win32Host::create(kHostClass, "Brickhut test host", owner, style, 0, 0, kHostWidth, kHostHeight);
}

class Win32WindowTest : public ::testing::Test {
 protected:
  // One top-level window for the whole suite, a container in it for each case (win32HostWindow.h).
  static void SetUpTestSuite() {
    if (!win32Host::missingDisplay().empty()) return;
    win32Host::registerClass(kHostClass, &DefWindowProcA, WHITE_BRUSH);
    topLevel_ = win32Host::showTopLevel(kHostClass, "Brickhut test host", kHostWidth, kHostHeight);
  }

  static void TearDownTestSuite() {
    if (topLevel_) DestroyWindow(topLevel_);
    topLevel_ = nullptr;
  }

  void SetUp() override {
    const std::string missing = win32Host::missingDisplay();
    ASSERT_TRUE(missing.empty()) << missing;
    ASSERT_NE(topLevel_, nullptr) << "no top-level window: is a window system there (Wine needs DISPLAY)?";
    parent_ = makeHostWindow(topLevel_, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);
    ASSERT_NE(parent_, nullptr);
    window_ = createNativeWindow(handleOf(parent_), kEditorWidth, kEditorHeight, events_);
    ASSERT_NE(window_, nullptr);
    child_ = static_cast<HWND>(window_->nativeHandle());
    ASSERT_NE(child_, nullptr);
    pumpFor(50);
  }

  void TearDown() override {
    window_.reset();
    if (parent_) DestroyWindow(parent_);
    pumpFor(0);
  }

  // Runs this thread's message loop, as the host's would, until the condition holds.
  bool pumpUntil(const std::function<bool()>& condition, int timeoutMs = kWaitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      MSG message;
      while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
      }
      if (window_) window_->pumpEvents();
      if (condition()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      Sleep(1);
    }
  }

  void pumpFor(int ms) {
    pumpUntil([] { return false; }, ms);
  }

  bool post(UINT message, WPARAM wParam, int x, int y, EventKind expected) {
    const int before = events_.count(expected);
    PostMessageA(child_, message, wParam, MAKELPARAM(x, y));
    return pumpUntil([&] { return events_.count(expected) > before; });
  }

  // Our window's pixels as shown, 0xRRGGBB, copied off the screen into a DIB of our own.
  std::vector<std::uint32_t> readBack() {
    std::vector<std::uint32_t> pixels;
    if (!readWindowPixels(child_, 0, 0, kEditorWidth, kEditorHeight, readBackWay::fromScreen, pixels)) pixels.clear();
    return pixels;
  }

  int mismatches(const std::function<std::uint32_t(int, int)>& expected, std::string& where) {
    const std::vector<std::uint32_t> shown = readBack();
    if (shown.empty()) {
      where = "reading the window back failed";
      return kEditorWidth * kEditorHeight;
    }
    return countMismatches(shown, expected, where);
  }

  void expectShown(const std::function<std::uint32_t(int, int)>& expected) {
    std::string where;
    pumpUntil([&] { return mismatches(expected, where) == 0; });
    EXPECT_EQ(mismatches(expected, where), 0) << "first wrong pixel " << where;
  }

  static HWND topLevel_;
  HWND parent_ = nullptr;
  HWND child_ = nullptr;
  RecordingEvents events_;
  std::unique_ptr<PlatformWindow> window_;
};

HWND Win32WindowTest::topLevel_ = nullptr;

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

TEST_F(Win32WindowTest, PresentedRectanglesReachTheScreen) {
  const std::vector<std::uint32_t> pattern = makePattern(kEditorWidth, kEditorHeight);
  const PixelRect whole{0, 0, kEditorWidth, kEditorHeight};
  window_->present(pattern.data(), kEditorWidth, &whole, 1);
  expectShown(patternPixel);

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

TEST_F(Win32WindowTest, RepaintAfterBeingCoveredComesFromOurOwnCopy) {
  const std::vector<std::uint32_t> pattern = makePattern(kEditorWidth, kEditorHeight);
  const PixelRect whole{0, 0, kEditorWidth, kEditorHeight};
  window_->present(pattern.data(), kEditorWidth, &whole, 1);
  RedrawWindow(child_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  expectShown(patternPixel);
  EXPECT_EQ(events_.count(EventKind::Exposed), 0);
}

TEST_F(Win32WindowTest, PressesArriveWithTheirButtonModifiersAndPosition) {
  struct Case {
    const char* name;
    UINT down, up;
    WPARAM keys;  // as the system sets them for the press
    bool alt;
    int x, y;
    std::int32_t flags;
  };
  const Case cases[] = {
      {"left", WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, false, 20, 30, kLButton},
      {"shift left", WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON | MK_SHIFT, false, 120, 60,
       kLButton | kShift},
      {"control left", WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON | MK_CONTROL, false, 220, 90,
       kLButton | kControl},
      {"alt left", WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, true, 320, 120, kLButton | kAlt},
      {"control shift left", WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON | MK_CONTROL | MK_SHIFT, false,
       10, 10, kLButton | kControl | kShift},
      {"middle", WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON, false, 420, 150, kMButton},
      {"right", WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, false, 480, 380, kRButton},
      {"bottom right pixel", WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, false, kEditorWidth - 1,
       kEditorHeight - 1, kLButton},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    events_.clear();
    HeldKey alt(c.alt ? VK_MENU : kNoKey);
    ASSERT_TRUE(post(c.down, c.keys, c.x, c.y, EventKind::MouseDown));
    EXPECT_EQ(GetCapture(), child_) << "no capture during the press";
    // The release no longer holds its own button.
    const WPARAM releaseKeys = c.keys & ~static_cast<WPARAM>(MK_LBUTTON | MK_MBUTTON | MK_RBUTTON);
    ASSERT_TRUE(post(c.up, releaseKeys, c.x, c.y, EventKind::MouseUp));
    EXPECT_NE(GetCapture(), child_) << "capture kept after the release";
    const RecordedEvent& down = events_.last(EventKind::MouseDown);
    EXPECT_EQ(down.x, c.x);
    EXPECT_EQ(down.y, c.y);
    EXPECT_EQ(down.buttons, c.flags);
    const RecordedEvent& up = events_.last(EventKind::MouseUp);
    EXPECT_EQ(up.x, c.x);
    EXPECT_EQ(up.y, c.y);
    EXPECT_EQ(up.buttons, c.flags);
    EXPECT_EQ(events_.count(EventKind::MouseUp), 1);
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
  ASSERT_TRUE(pumpUntil([&] { return events_.count(EventKind::MouseUp) == 1; }));
  const RecordedEvent& up = events_.last(EventKind::MouseUp);
  EXPECT_EQ(up.x, 80);
  EXPECT_EQ(up.y, 90);
  // It names no button: the button is still down, but the press it made is over.
  EXPECT_EQ(up.buttons, kShift);
  ReleaseCapture();
  pumpFor(20);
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

TEST_F(Win32WindowTest, HostDestroyingItsWindowFirstIsSurvived) {
  DestroyWindow(parent_);
  parent_ = nullptr;
  EXPECT_EQ(window_->nativeHandle(), nullptr);
  const std::vector<std::uint32_t> pattern = makePattern(kEditorWidth, kEditorHeight);
  const PixelRect whole{0, 0, kEditorWidth, kEditorHeight};
  window_->present(pattern.data(), kEditorWidth, &whole, 1);
  window_.reset();
}

TEST_F(Win32WindowTest, UnusableParentsAnswerNull) {
  HWND gone = makeHostWindow(topLevel_, WS_CHILD);
  DestroyWindow(gone);
  struct Case {
    const char* name;
    void* parent;
    int width, height;
  };
  const Case cases[] = {
      {"no parent", nullptr, kEditorWidth, kEditorHeight},
      {"destroyed parent", handleOf(gone), kEditorWidth, kEditorHeight},
      {"empty size", handleOf(parent_), kEditorWidth, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingEvents events;
    EXPECT_EQ(createNativeWindow(c.parent, c.width, c.height, events), nullptr);
  }
}

TEST_F(Win32WindowTest, TwoWindowsShareTheOneWindowClass) {
  RecordingEvents events;
  std::unique_ptr<PlatformWindow> second =
      createNativeWindow(handleOf(parent_), kEditorWidth, kEditorHeight, events);
  ASSERT_NE(second, nullptr);
  char firstClass[128], secondClass[128];
  GetClassNameA(child_, firstClass, sizeof firstClass);
  GetClassNameA(static_cast<HWND>(second->nativeHandle()), secondClass, sizeof secondClass);
  EXPECT_STREQ(firstClass, secondClass);
  PostMessageA(static_cast<HWND>(second->nativeHandle()), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6));
  ASSERT_TRUE(pumpUntil([&] { return events.count(EventKind::MouseDown) == 1; }));
  EXPECT_EQ(events_.count(EventKind::MouseDown), 0) << "the press reached the other window's frame";
  PostMessageA(static_cast<HWND>(second->nativeHandle()), WM_LBUTTONUP, 0, MAKELPARAM(5, 6));
  pumpUntil([&] { return events.count(EventKind::MouseUp) == 1; });
}

TEST_F(Win32WindowTest, HundredOpenCloseCyclesLeaveNothingBehind) {
  constexpr int kCycles = 100;
  const std::vector<std::uint32_t> pattern = makePattern(kEditorWidth, kEditorHeight);
  const PixelRect whole{0, 0, kEditorWidth, kEditorHeight};
  auto cycle = [&](int i) {
    RecordingEvents events;
    std::unique_ptr<PlatformWindow> window =
        createNativeWindow(handleOf(parent_), kEditorWidth, kEditorHeight, events);
    ASSERT_NE(window, nullptr) << "cycle " << i;
    window->present(pattern.data(), kEditorWidth, &whole, 1);
    pumpFor(0);
  };
  cycle(-1);  // the first open may allocate what every later one shares
  const DWORD userBefore = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
  const DWORD gdiBefore = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  for (int i = 0; i < kCycles; ++i) cycle(i);
  EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), userBefore);
  EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), gdiBefore);
  EXPECT_EQ(childWindowCount(parent_), 1) << "windows were left in the host's window";
}

}  // namespace
