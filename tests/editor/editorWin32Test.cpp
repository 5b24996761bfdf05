// The built DLL's editor in a real Win32 window (Windows, or Wine with an X display): a host window
// of the test's own as the parent, mouse messages posted to the editor's child window, the host's
// message loop and idle pumped as a DAW would, the pixels read back from the window.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/pluginFixture.h"
#include "tests/support/filmStrips.h"
#include "tests/editor/mouseChords.h"
#include "tests/editor/panelPlaces.h"
#include "tests/editor/realWindowDrag.h"
#include "tests/support/win32HostWindow.h"
#include "tests/support/win32ReadBack.h"

#include <windows.h>

namespace {

constexpr int kHostWidth = 560;
constexpr int kHostHeight = 480;
constexpr int kWaitMs = 5000;
constexpr std::uint32_t kRgbMask = 0xFFFFFF;
constexpr int kDelayTag = kDelay.tag;
constexpr int kDelayLeft = kDelay.area.left, kDelayTop = kDelay.area.top;
constexpr int kSliderWidth = kDelay.area.width(), kSliderHeight = kDelay.area.height();
constexpr const char* kHostClass = "BrickhutEditorTestHost";

// The keys the host's windows heard, as (window, virtual key) of each WM_KEYDOWN.
std::vector<std::pair<HWND, WPARAM>> hostKeysHeard;

LRESULT CALLBACK hostWindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN) hostKeysHeard.emplace_back(hwnd, wParam);
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

HWND makeHostWindow(HWND owner, DWORD style) {
  return win32Host::create(kHostClass, "Brickhut editor test host", owner, style, 0, 0, kHostWidth, kHostHeight);
}

class EditorWin32Test : public PluginTest {
 protected:
  // One top-level window for the whole suite, a container in it for each case (win32HostWindow.h).
  static void SetUpTestSuite() {
    if (!win32Host::missingDisplay().empty()) return;
    win32Host::registerClass(kHostClass, &hostWindowProcedure, BLACK_BRUSH);
    topLevel_ = win32Host::showTopLevel(kHostClass, "Brickhut editor test host", kHostWidth, kHostHeight);
  }

  static void TearDownTestSuite() {
    if (topLevel_) DestroyWindow(topLevel_);
    topLevel_ = nullptr;
  }

  void SetUp() override {
    const std::string missing = win32Host::missingDisplay();
    ASSERT_TRUE(missing.empty()) << missing;
    PluginTest::SetUp();
    ASSERT_NE(topLevel_, nullptr);
    parent_ = makeHostWindow(topLevel_, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);
    ASSERT_NE(parent_, nullptr);
  }

  void TearDown() override {
    if (editor_) plugin->dispatch(effEditClose);
    editor_ = nullptr;
    if (parent_) DestroyWindow(parent_);
    pumpFor(0);
    PluginTest::TearDown();
  }

  void openEditor() {
    ASSERT_EQ(plugin->dispatch(effEditOpen, 0, 0, parent_), 1);
    editor_ = GetWindow(parent_, GW_CHILD);
    ASSERT_NE(editor_, nullptr) << "the editor made no child window";
  }

  // The host's message loop and idle until the condition holds.
  bool pumpUntil(const std::function<bool()>& condition, int timeoutMs = kWaitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      MSG message;
      while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
      }
      if (editor_) plugin->dispatch(effEditIdle);
      if (condition()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      Sleep(1);
    }
  }
  void pumpFor(int ms) { pumpUntil([] { return false; }, ms); }

  void post(UINT message, WPARAM keys, int x, int y) { PostMessageA(editor_, message, keys, MAKELPARAM(x, y)); }

  // The control's film-strip frame as the window shows it, or -1.
  int frameOnScreen(const controlPlace& c, readBackWay way = readBackWay::fromScreen) {
    const rect& r = c.area;
    std::vector<std::uint32_t> pixels;
    if (!readWindowPixels(editor_, r.left, r.top, r.width(), r.height(), way, pixels)) return -1;
    const filmStrip& strip = stripOf(c.bitmap);
    if (strip.width != r.width()) return -1;
    for (int f = 0; f < strip.height / c.frameHeight; ++f) {
      bool same = true;
      for (int y = 0; y < r.height() && same; ++y)
        for (int x = 0; x < r.width() && same; ++x)
          same = (pixels[static_cast<std::size_t>(y) * r.width() + x] & kRgbMask) ==
                 (strip.at(x, f * c.frameHeight + y) & kRgbMask);
      if (same) return f;
    }
    return -1;
  }
  int delayFrameOnScreen() { return frameOnScreen(kDelay); }

  int callCount(VstInt32 opcode) { return static_cast<int>(host.callsOf(opcode).size()); }

  static HWND topLevel_;
  HWND parent_ = nullptr;
  HWND editor_ = nullptr;
};

HWND EditorWin32Test::topLevel_ = nullptr;

TEST_F(EditorWin32Test, DraggingTheDelaySliderReachesTheHostAndMovesTheCap) {
  plugin->setParameter(kDelayTag, 0.25f);
  openEditor();
  ASSERT_TRUE(pumpUntil([&] { return delayFrameOnScreen() == 8; })) << "shown: " << delayFrameOnScreen();
  host.clearCalls();

  constexpr int kSteps = 10, kStepPixels = 10;
  const int x = kDelayLeft + kSliderWidth / 2;
  const int y = kDelayTop + kSliderHeight - 20;
  post(WM_LBUTTONDOWN, MK_LBUTTON, x, y);
  ASSERT_TRUE(pumpUntil([&] { return callCount(audioMasterBeginEdit) == 1; })) << "no beginEdit";
  for (int i = 1; i <= kSteps; ++i) {
    post(WM_MOUSEMOVE, MK_LBUTTON, x, y - i * kStepPixels);
    ASSERT_TRUE(pumpUntil([&] { return callCount(audioMasterAutomate) == i; })) << "step " << i;
  }
  post(WM_LBUTTONUP, 0, x, y - kSteps * kStepPixels);
  ASSERT_TRUE(pumpUntil([&] { return callCount(audioMasterEndEdit) == 1; })) << "no endEdit";

  EXPECT_TRUE(isDragRecord(host.calls(), kDelayTag, dragValues(0.25f, kSteps, kStepPixels)));
  EXPECT_FLOAT_EQ(plugin->getParameter(kDelayTag), 0.75f);
  EXPECT_TRUE(pumpUntil([&] { return delayFrameOnScreen() == 26; })) << "shown: " << delayFrameOnScreen();
}

// The keys are the host's: after a real click in the editor the focus is still the host's and a
// key goes to its window (so space still starts playback); a key the system hands the editor's
// window anyway goes on to the host's window. The host gives the editor what it wants it to have
// through effEditKeyDown: the arrows step the slider pressed last and answer 1, other keys 0.
TEST_F(EditorWin32Test, AfterAClickInTheEditorKeysGoToTheHostWhichHandsItTheArrows) {
  plugin->setParameter(kDelayTag, 0.5f);
  openEditor();
  SetForegroundWindow(topLevel_);
  SetFocus(topLevel_);
  POINT where{kDelayLeft + kSliderWidth / 2, kDelayTop + kSliderHeight / 2};
  ClientToScreen(editor_, &where);
  SetCursorPos(where.x, where.y);
  INPUT click[2] = {};
  click[0].type = click[1].type = INPUT_MOUSE;
  click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  ASSERT_EQ(SendInput(2, click, sizeof(INPUT)), 2u);
  ASSERT_TRUE(pumpUntil([&] { return callCount(audioMasterEndEdit) == 1; })) << "the click never reached the editor";
  EXPECT_NE(GetFocus(), editor_) << "the click gave the editor the focus";

  hostKeysHeard.clear();
  INPUT space[2] = {};
  space[0].type = space[1].type = INPUT_KEYBOARD;
  space[0].ki.wVk = space[1].ki.wVk = VK_SPACE;
  space[1].ki.dwFlags = KEYEVENTF_KEYUP;
  ASSERT_EQ(SendInput(2, space, sizeof(INPUT)), 2u);
  EXPECT_TRUE(pumpUntil([&] {
    for (const auto& heard : hostKeysHeard)
      if (heard.second == VK_SPACE && (heard.first == topLevel_ || heard.first == parent_)) return true;
    return false;
  })) << "space never reached the host's window";

  hostKeysHeard.clear();
  PostMessageA(editor_, WM_KEYDOWN, VK_UP, 1);
  PostMessageA(editor_, WM_KEYUP, VK_UP, 1 | (3u << 30));
  EXPECT_TRUE(pumpUntil([&] { return !hostKeysHeard.empty(); }));
  EXPECT_EQ(hostKeysHeard, (std::vector<std::pair<HWND, WPARAM>>{{parent_, VK_UP}}));
  EXPECT_FLOAT_EQ(plugin->getParameter(kDelayTag), 0.5f) << "the editor's window used a key itself";

  EXPECT_EQ(plugin->dispatch(effEditKeyDown, ' ', VKEY_SPACE, nullptr, 0), 0);
  EXPECT_EQ(plugin->dispatch(effEditKeyDown, 0, VKEY_UP, nullptr, 0), 1);
  EXPECT_NEAR(plugin->getParameter(kDelayTag), 0.6f, 1e-5f);
  // 0.6 * 5635 = 3381: frame 21.
  EXPECT_TRUE(pumpUntil([&] { return delayFrameOnScreen() == 21; })) << "shown: " << delayFrameOnScreen();
}

// The chord table of mouseChords.h as the system posts it: each button's own down and up message,
// wParam holding every button down after the change.
class win32Chords : public chordDriver {
 public:
  win32Chords(std::function<void(UINT, WPARAM, int, int)> post, std::function<void()> settle)
      : post(std::move(post)), pump(std::move(settle)) {}
  void press(std::int32_t button, int x, int y, std::int32_t held) override {
    post(button == kLButton ? WM_LBUTTONDOWN : button == kMButton ? WM_MBUTTONDOWN : WM_RBUTTONDOWN,
         keysOf(held | button), x, y);
  }
  void move(int x, int y, std::int32_t held) override { post(WM_MOUSEMOVE, keysOf(held), x, y); }
  void release(std::int32_t button, int x, int y, std::int32_t held) override {
    post(button == kLButton ? WM_LBUTTONUP : button == kMButton ? WM_MBUTTONUP : WM_RBUTTONUP, keysOf(held), x, y);
  }
  void settle() override { pump(); }

 private:
  static WPARAM keysOf(std::int32_t buttons) {
    return ((buttons & kLButton) ? MK_LBUTTON : 0) | ((buttons & kMButton) ? MK_MBUTTON : 0) |
           ((buttons & kRButton) ? MK_RBUTTON : 0);
  }
  std::function<void(UINT, WPARAM, int, int)> post;
  std::function<void()> pump;
};

TEST_F(EditorWin32Test, ASecondButtonDuringAGestureKeepsBeginAndEndBalanced) {
  openEditor();
  win32Chords driver([&](UINT message, WPARAM keys, int x, int y) { post(message, keys, x, y); },
                     [&] { pumpFor(2); });
  playChordsOnEveryControl(*plugin, host, driver);
}

// A host shows the window as soon as open answers: the window holds the whole picture before any
// message or idle, the same picture they then keep.
TEST_F(EditorWin32Test, OpenPaintsTheWholeWindowBeforeAnyIdle) {
  plugin->setParameter(kDelayTag, 0.25f);
  openEditor();
  std::vector<std::uint32_t> beforeIdle, afterIdle;
  ASSERT_TRUE(readWindowPixels(editor_, 0, 0, kEditorWidth, kEditorHeight, readBackWay::fromScreen, beforeIdle));
  EXPECT_EQ(delayFrameOnScreen(), 8);
  pumpFor(50);
  ASSERT_TRUE(readWindowPixels(editor_, 0, 0, kEditorWidth, kEditorHeight, readBackWay::fromScreen, afterIdle));
  for (std::uint32_t& p : beforeIdle) p &= kRgbMask;
  for (std::uint32_t& p : afterIdle) p &= kRgbMask;
  EXPECT_TRUE(beforeIdle == afterIdle) << "the idles painted what open had left out";
}

TEST_F(EditorWin32Test, OpenAndCloseManyTimesInTheSameParent) {
  for (int i = 0; i < 10; ++i) {
    openEditor();
    ASSERT_TRUE(pumpUntil([&] { return delayFrameOnScreen() >= 0; }));
    plugin->dispatch(effEditClose);
    editor_ = nullptr;
    pumpFor(0);
    EXPECT_EQ(GetWindow(parent_, GW_CHILD), nullptr) << "the editor's window outlived its close";
  }
}

// The parent window's DPI picks the set: 96 1x, 144 1.5x, 192 2x. Wine takes its DPI from the
// prefix's registry when a process starts, so the ordinary run checks 96 and a second run of this
// test in a prefix of its own at 192 dpi (tests/editor/CMakeLists.txt) checks 2x.
TEST_F(EditorWin32Test, TheParentWindowsDpiPicksTheSet) {
  // As a DPI-aware host is: an unaware process is told 96 whatever the screen.
  SetProcessDPIAware();
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  const displayScale* scale = nullptr;
  for (const displayScale& s : kDisplayScales)
    if (atScale(96, s.factor) == dpi) scale = &s;
  if (!scale) GTEST_SKIP() << "the desktop is at " << dpi << " dpi, which names no set";
  ScaleEnvironment noOverride(nullptr);
  host.setCanDo("sizeWindow", 1);
  plugin->setParameter(kDelayTag, 0.5f);
  openEditor();
  const std::pair<int, int> size{atScale(kEditorWidth, scale->factor), atScale(kEditorHeight, scale->factor)};
  EXPECT_EQ(plugin->editorSize(), size) << dpi << " dpi";
  RECT client{};
  ASSERT_TRUE(GetClientRect(editor_, &client));
  EXPECT_EQ(std::make_pair(static_cast<int>(client.right), static_cast<int>(client.bottom)), size);
  // The host heard of the size the desktop made (it had said 500 x 402 before the open).
  EXPECT_EQ(host.callsOf(audioMasterSizeWindow).size(), scale->factor == 1.0f ? 0u : 1u);
  EXPECT_TRUE(pumpUntil([&] { return frameOnScreen(kDelay.at(*scale), readBackWay::printClient) == 17; }))
      << "shown: " << frameOnScreen(kDelay.at(*scale), readBackWay::printClient);
}

}  // namespace
