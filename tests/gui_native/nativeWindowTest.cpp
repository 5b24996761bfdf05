// The native window back end's cases every window system shares, written once against
// support/nativeWindows.h. What only one window system has is in x11WindowTest.cpp and
// win32WindowTest.cpp.
#include "tests/gui_native/nativeWindowFixture.h"

namespace {

constexpr std::uint32_t kRed = 0xFFFF0000;
// Rectangles list left, top, right and bottom, with right and bottom exclusive, so this one covers
// the frame exactly, with no row or column over.
const PixelRect kWhole{0, 0, kEditorWidth, kEditorHeight};

TEST_F(NativeWindowTest, PresentedRectanglesReachTheScreen) {
  const std::vector<std::uint32_t> pattern = makePattern(kEditorWidth, kEditorHeight);
  window_->present(pattern.data(), kEditorWidth, &kWhole, 1);
  expectShown(patternPixel);

  // Only the named rectangles change; ones hanging over the edges are clipped to the window.
  const std::vector<std::uint32_t> red(pattern.size(), kRed);
  // The second rectangle reaches the window only as x 0 to 4 and y 0 to 4, and the third only from
  // (495, 398) on. The fourth has left equal to right, so it is empty and must paint nothing. The
  // expectation below has no term for it, so a red pixel there counts as a mismatch.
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

TEST_F(NativeWindowTest, PresentReadsRowsAtTheGivenStride) {
  // The stride counts pixels, not bytes. Each row ends in 13 red padding pixels, so a copy that
  // stepped by the window width would start row 1 on the padding and show red where the pattern
  // belongs.
  constexpr int kStride = kEditorWidth + 13;
  std::vector<std::uint32_t> wide(static_cast<std::size_t>(kStride) * kEditorHeight, kRed);
  for (int y = 0; y < kEditorHeight; ++y) {
    for (int x = 0; x < kEditorWidth; ++x) wide[static_cast<std::size_t>(y) * kStride + x] = patternPixel(x, y);
  }
  window_->present(wide.data(), kStride, &kWhole, 1);
  expectShown(patternPixel);
}

TEST_F(NativeWindowTest, ClicksArriveWithTheirButtonModifierAndPosition) {
  struct Case {
    const char* name;
    std::int32_t button;
    std::int32_t modifiers;
    int x, y;
  };
  const Case cases[] = {
      {"left", kLButton, 0, 20, 30},
      {"shift left", kLButton, kShift, 120, 60},
      {"control left", kLButton, kControl, 220, 90},
      {"alt left", kLButton, kAlt, 320, 120},
      {"control shift left", kLButton, kControl | kShift, 10, 10},
      {"middle", kMButton, 0, 420, 150},
      {"right", kRButton, 0, 480, 380},
      {"top left pixel", kLButton, 0, 0, 0},
      {"bottom right pixel", kLButton, 0, kEditorWidth - 1, kEditorHeight - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    events_.clear();
    windows().pressIn(kSlot, c.x, c.y, c.modifiers, c.button);
    const bool pressed = waitForCount(EventKind::MouseDown, 1);
    // The release goes out before either result is asserted, so a press that never arrived cannot
    // end the test with the button still held.
    windows().releaseIn(kSlot, c.x, c.y, c.button);
    const bool released = waitForCount(EventKind::MouseUp, 1);
    ASSERT_TRUE(pressed);
    ASSERT_TRUE(released);
    // A release reports the button that went up and the modifiers too. releaseIn takes no
    // modifiers, so those given to pressIn have to stay in force until the button is up.
    const std::int32_t flags = c.button | c.modifiers;
    const RecordedEvent& down = events_.last(EventKind::MouseDown);
    EXPECT_EQ(down.x, c.x);
    EXPECT_EQ(down.y, c.y);
    EXPECT_EQ(down.buttons, flags);
    const RecordedEvent& up = events_.last(EventKind::MouseUp);
    EXPECT_EQ(up.x, c.x);
    EXPECT_EQ(up.y, c.y);
    EXPECT_EQ(up.buttons, flags);
    EXPECT_EQ(events_.count(EventKind::MouseDown), 1);
    EXPECT_EQ(events_.count(EventKind::MouseUp), 1);
  }
}

TEST_F(NativeWindowTest, HostDestroyingItsWindowFirstIsSurvived) {
  windows().destroyParent(kSlot);
  // A null handle shows that the back end has noticed the loss. The calls after it therefore run
  // in the noticed state, which the next test leaves out on purpose by not waiting.
  EXPECT_TRUE(waitUntil([&] { return window_->nativeHandle() == nullptr; }));
  const std::vector<std::uint32_t> pattern = makePattern(kEditorWidth, kEditorHeight);
  window_->present(pattern.data(), kEditorWidth, &kWhole, 1);
  window_->pumpEvents();
  // Destroying the window here puts its clean-up after the loss inside the test body.
  window_.reset();
}

TEST_F(NativeWindowTest, PresentAfterTheWindowVanishedUnnoticedIsSurvived) {
  // The host destroys its window and we present before any idle had a chance to notice.
  windows().destroyParent(kSlot);
  const std::vector<std::uint32_t> pattern = makePattern(kEditorWidth, kEditorHeight);
  window_->present(pattern.data(), kEditorWidth, &kWhole, 1);
  window_.reset();
}

TEST_F(NativeWindowTest, UnusableParentsAnswerNull) {
  // The doomed parent gets a slot of its own, because the last two cases still need the fixture's
  // parent_ alive to show that the size alone is refused.
  constexpr int kGoneSlot = kSlot + 1;
  void* gone = windows().parentFor(kGoneSlot);
  ASSERT_NE(gone, nullptr);
  windows().destroyParent(kGoneSlot);
  struct Case {
    const char* name;
    void* parent;
    int width, height;
  };
  const Case cases[] = {
      {"no parent", nullptr, kEditorWidth, kEditorHeight},
      {"destroyed parent", gone, kEditorWidth, kEditorHeight},
      {"empty width", parent_, 0, kEditorHeight},
      {"empty height", parent_, kEditorWidth, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingEvents events;
    EXPECT_EQ(createNativeWindow(c.parent, c.width, c.height, events), nullptr);
  }
}

TEST_F(NativeWindowTest, HundredOpenCloseCyclesLeaveNothingBehind) {
  constexpr int kCycles = 100;
  const std::vector<std::uint32_t> pattern = makePattern(kEditorWidth, kEditorHeight);
  // A failed ASSERT leaves only this lambda, so the loop below goes on with the next cycle. The
  // window is declared after its events and so is destroyed first, while they still exist.
  auto cycle = [&](int i) {
    RecordingEvents events;
    std::unique_ptr<PlatformWindow> window = createNativeWindow(parent_, kEditorWidth, kEditorHeight, events);
    ASSERT_NE(window, nullptr) << "cycle " << i;
    window->present(pattern.data(), kEditorWidth, &kWhole, 1);
    windows().pump();
    window->pumpEvents();
  };
  cycle(-1);  // the first open may allocate what every later one shares
  const long before = windows().resourceCount();
  for (int i = 0; i < kCycles; ++i) cycle(i);
  EXPECT_EQ(windows().resourceCount(), before) << "a display connection, window or GDI object was left";
  // The one window that remains is the fixture's own window_, which stays open through all the
  // cycles.
  EXPECT_EQ(windows().windowCountIn(kSlot), 1) << "windows were left in the host's window";
}

}  // namespace
