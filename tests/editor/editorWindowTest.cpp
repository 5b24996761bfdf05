// The built plug-in's editor in a real window, driven as a DAW and a user would: the cases every
// window system shares, written once against support/editorWindows.h (X11 under Xvfb here, Win32
// under Wine in the cross builds). What only one window system has is in editorX11Test.cpp and
// editorWin32Test.cpp.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "tests/editor/editorWindowFixture.h"
#include "tests/editor/mouseChords.h"
#include "tests/editor/realWindowDrag.h"
#include "tests/support/nativeWindows.h"

namespace {

TEST_F(EditorWindowTest, DraggingTheDelaySliderReachesTheHostAndMovesTheCap) {
  plugin->setParameter(kDelayTag, 0.25f);
  openEditor();
  ASSERT_TRUE(waitUntil([&] { return delayFrameShown() == 8; })) << "shown: " << delayFrameShown();
  host.clearCalls();

  constexpr int kSteps = 10, kStepPixels = 10;
  const int x = kDelay.area.centerX();
  const int y = kDelay.area.bottom - 20;
  windows().press(kSlot, *plugin, x, y);
  ASSERT_TRUE(waitUntil([&] { return callCount(audioMasterBeginEdit) == 1; })) << "no beginEdit";
  for (int i = 1; i <= kSteps; ++i) {
    windows().move(kSlot, *plugin, x, y - i * kStepPixels);
    ASSERT_TRUE(waitUntil([&] { return callCount(audioMasterAutomate) == i; })) << "step " << i;
  }
  windows().release(kSlot, *plugin, x, y - kSteps * kStepPixels);
  ASSERT_TRUE(waitUntil([&] { return callCount(audioMasterEndEdit) == 1; })) << "no endEdit";

  EXPECT_TRUE(isDragRecord(host.calls(), kDelayTag, dragValues(0.25f, kSteps, kStepPixels)));
  EXPECT_FLOAT_EQ(plugin->getParameter(kDelayTag), 0.75f);
  // 0.75 * 5635 = 4226, in the band of frame 26.
  EXPECT_TRUE(waitUntil([&] { return delayFrameShown() == 26; })) << "shown: " << delayFrameShown();
}

// The chord table of mouseChords.h as the window system delivers it: each button's own press and
// release, in the editor's window.
class windowChords : public chordDriver {
 public:
  windowChords(hostWindows::EditorWindows& windows, Plugin& plugin, std::function<void()> settle)
      : windows(windows), plugin(plugin), idleAWhile(std::move(settle)) {}
  void press(std::int32_t button, int x, int y, std::int32_t) override {
    windows.press(kSlot, plugin, x, y, 0, button);
  }
  void move(int x, int y, std::int32_t) override { windows.move(kSlot, plugin, x, y); }
  void release(std::int32_t button, int x, int y, std::int32_t) override {
    windows.release(kSlot, plugin, x, y, button);
  }
  void settle() override { idleAWhile(); }

 private:
  hostWindows::EditorWindows& windows;
  Plugin& plugin;
  std::function<void()> idleAWhile;
};

TEST_F(EditorWindowTest, ASecondButtonDuringAGestureKeepsBeginAndEndBalanced) {
  openEditor();
  windowChords driver(windows(), *plugin, [&] { waitUntil([] { return false; }, windows().inputDelayMs()); });
  playChordsOnEveryControl(*plugin, host, driver);
}

// A host shows the window as soon as open answers: the screen has the whole picture before the
// first idle, the same picture the idles then keep.
TEST_F(EditorWindowTest, OpenPaintsTheWholeWindowBeforeAnyIdle) {
  plugin->setParameter(kDelayTag, 0.25f);
  openEditor();
  EXPECT_TRUE(screenShowsWithoutIdle(kDelay, 8)) << "shown: " << frameShown(kDelay, true);
  const rect whole{0, 0, kEditorWidth, kEditorHeight};
  std::vector<std::uint32_t> beforeIdle, afterIdle;
  ASSERT_TRUE(windows().readScreen(kSlot, *plugin, whole, beforeIdle));
  waitUntil([] { return false; }, 50);
  ASSERT_TRUE(windows().readScreen(kSlot, *plugin, whole, afterIdle));
  EXPECT_TRUE(beforeIdle == afterIdle) << "the idles painted what open had left out";
}

// Open painted everything: idles with nothing changed present nothing, the first ones included.
// What the host paints over the window after open stays on the screen until something changes,
// and then only the changed control is presented again.
TEST_F(EditorWindowTest, AnIdleWithNothingChangedPaintsNothing) {
  constexpr std::uint32_t kMarker = 0x12AB34;
  plugin->setParameter(kDelayTag, 0.25f);
  openEditor();
  ASSERT_TRUE(screenShowsWithoutIdle(kDelay, 8)) << "shown: " << frameShown(kDelay, true);
  const rect whole{0, 0, kEditorWidth, kEditorHeight};
  const auto markedPixels = [&](const rect& r) {
    std::vector<std::uint32_t> shown;
    if (!windows().readScreen(kSlot, *plugin, r, shown)) return -1;
    return static_cast<int>(std::count(shown.begin(), shown.end(), kMarker));
  };
  ASSERT_TRUE(hostWindows::nativeWindows().paintOver(kSlot, whole, kMarker));
  ASSERT_EQ(markedPixels(whole), whole.width() * whole.height());
  waitUntil([] { return false; }, 100);
  EXPECT_EQ(markedPixels(whole), whole.width() * whole.height()) << "an idle presented an unchanged picture";

  plugin->setParameter(kDelayTag, 1.0f);
  EXPECT_TRUE(waitUntil([&] { return frameShown(kDelay, true) == 35; })) << "shown: " << frameShown(kDelay, true);
  const rect repeat = kRepeat.area;
  EXPECT_EQ(markedPixels(repeat), repeat.width() * repeat.height()) << "more than the changed slider was presented";
}

TEST_F(EditorWindowTest, OpenAndCloseManyTimesInTheSameParent) {
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    openEditor();
    ASSERT_TRUE(waitUntil([&] { return delayFrameShown() >= 0; }));
    closeEditor();
    EXPECT_TRUE(windows().isClosedIn(kSlot, *plugin)) << "the editor's window outlived its close";
  }
}

}  // namespace
