// The Ctrl+Shift learn gesture and its outline, the about screen, and how both meet a close: the
// outline is drawn at the idle after the request, a request from before a close never shows, and
// an editor opened while learning waits shows the outline at once.
#include <vector>

#include "tests/support/offscreenEditorFixture.h"

namespace {

constexpr std::int32_t kLearnGesture = kLButton | kControl | kShift;
constexpr int kController = 21;

class LearnTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    openEditor();
    for (const controlPlace& c : kSliders) plugin->setParameter(c.tag, 0.25f);
    idle();
    host.clearCalls();
  }
  void learnOn(const controlPlace& c) { clickOn(c, kLearnGesture); }
  void controller(int value) { plugin->sendControlChange(0, kController, value); }
  // The slider shows its value's frame, ring included (no outline left behind).
  void expectPlainSlider(const controlPlace& c, int frame) { EXPECT_EQ(shownFrame(c), frame) << "tag " << c.tag; }
};

TEST_F(LearnTest, CtrlShiftOnASliderOutlinesItAtTheNextIdleAndTouchesNothingElse) {
  learnOn(kDelay);
  EXPECT_TRUE(edits().empty()) << "no edit begins or ends";
  EXPECT_FLOAT_EQ(plugin->getParameter(kDelay.tag), 0.25f);
  EXPECT_TRUE(outlinedTags().empty()) << "drawn at the idle, not at once";
  idle();
  EXPECT_EQ(outlinedTags(), std::vector<int>{kDelay.tag});
  // Only the outermost ring: one pixel in, the slider's own picture.
  const filmStrip& strip = stripOf(kDelay.bitmap);
  EXPECT_EQ(pixel(kDelay.area.left + 1, kDelay.area.top + 1), strip.at(1, 8 * kSliderFrameHeight + 1));
  EXPECT_EQ(pixel(kDelay.area.right - 2, kDelay.area.bottom - 2), strip.at(85, 8 * kSliderFrameHeight + 159));
  // Outside the ring, the panel.
  EXPECT_TRUE(showsBitmapIn(kPanelBitmap, rect{kDelay.area.left - 1, kDelay.area.top, kDelay.area.left, kDelay.area.bottom}));
  EXPECT_TRUE(edits().empty());
}

TEST_F(LearnTest, TheOutlineMovesToAnotherControlAndGoesOnTheSecondPress) {
  learnOn(kDelay);
  idle();
  learnOn(kRepeat);
  idle();
  EXPECT_EQ(outlinedTags(), std::vector<int>{kRepeat.tag});
  expectPlainSlider(kDelay, 8);
  learnOn(kRepeat);
  idle();
  EXPECT_TRUE(outlinedTags().empty());
  expectPlainSlider(kRepeat, 8);
  EXPECT_TRUE(edits().empty());
}

TEST_F(LearnTest, EverySwitchAndSliderCanBeOutlined) {
  for (const controlPlace& c : kParameterControls) {
    learnOn(c);
    idle();
    EXPECT_EQ(outlinedTags(), std::vector<int>{c.tag});
  }
  learnOn(kPowerSwitch);
  idle();
  EXPECT_TRUE(outlinedTags().empty());
  EXPECT_TRUE(edits().empty());
}

TEST_F(LearnTest, ARequestBeforeTheIdleThatEndsLearningShowsNothing) {
  learnOn(kDelay);
  learnOn(kRepeat);
  learnOn(kRepeat);
  idle();
  EXPECT_TRUE(outlinedTags().empty());
}

TEST_F(LearnTest, ACtrlShiftDoubleClickIsTwoGestures) {
  press(kDelay.area.centerX(), kDelay.area.centerY(), kLearnGesture);
  release(kDelay.area.centerX(), kDelay.area.centerY(), kControl | kShift);
  press(kDelay.area.centerX(), kDelay.area.centerY(), kLearnGesture | kDoubleClick);
  release(kDelay.area.centerX(), kDelay.area.centerY(), kControl | kShift);
  idle();
  EXPECT_TRUE(outlinedTags().empty());
  // Learning ended: the controller confirms nothing and drives nothing.
  controller(10);
  controller(127);
  EXPECT_FLOAT_EQ(plugin->getParameter(kDelay.tag), 0.25f);
  EXPECT_TRUE(edits().empty());
}

TEST_F(LearnTest, AConfirmingControllerRemovesTheOutlineAndThenDrivesTheSlider) {
  learnOn(kDelay);
  idle();
  controller(10);
  idle();
  EXPECT_FLOAT_EQ(plugin->getParameter(kDelay.tag), 0.25f) << "no parameter moves while learning";
  EXPECT_EQ(outlinedTags(), std::vector<int>{kDelay.tag});
  controller(10);
  idle();
  EXPECT_TRUE(outlinedTags().empty());
  expectPlainSlider(kDelay, 8);
  controller(127);
  idle();
  EXPECT_FLOAT_EQ(plugin->getParameter(kDelay.tag), 1.0f);
  expectPlainSlider(kDelay, 35);
  EXPECT_TRUE(edits().empty()) << "MIDI control is not automation";
}

TEST_F(LearnTest, CloseWhileOutlinedThenAConfirmingControllerLeavesNoOutlineAfterTheNextOpen) {
  learnOn(kDelay);
  idle();
  controller(5);
  closeEditor();
  controller(5);  // confirms, and asks the closed editor to remove the outline
  idle();
  openEditor();
  idle();
  EXPECT_TRUE(outlinedTags().empty());
  expectPlainSlider(kDelay, 8);
  // The assignment was made.
  controller(127);
  idle();
  EXPECT_EQ(shownFrame(kDelay), 35);
}

TEST_F(LearnTest, ReopeningWhileLearningWaitsShowsTheOutlineAtOnce) {
  for (const controlPlace& c : kParameterControls) {
    SCOPED_TRACE(c.tag);
    learnOn(c);
    // Closed before any idle could show the request.
    closeEditor();
    openEditor();
    EXPECT_EQ(outlinedTags(), std::vector<int>{c.tag}) << "before the first idle";
    idle();
    EXPECT_EQ(outlinedTags(), std::vector<int>{c.tag});
    // Learning goes on: the same gesture ends it and takes the outline away.
    learnOn(c);
    idle();
    EXPECT_TRUE(outlinedTags().empty());
  }
}

TEST_F(LearnTest, OutlineRequestsWhileClosedAreIgnored) {
  learnOn(kDelay);
  idle();
  closeEditor();
  // Learning moves and ends while the editor is closed.
  plugin->sendControlChange(0, 40, 1);
  plugin->sendControlChange(0, 40, 1);
  plugin->setParameter(kDelay.tag, 1.0f);
  idle();
  openEditor();
  idle();
  EXPECT_EQ(shownFrame(kDelay), 35);
  EXPECT_TRUE(outlinedTags().empty());
}

TEST_F(LearnTest, CtrlShiftOnTheAboutHotSpotShowsTheAboutScreenAndStartsNoLearning) {
  press(kAboutHotSpot.centerX(), kAboutHotSpot.centerY(), kLearnGesture);
  release(kAboutHotSpot.centerX(), kAboutHotSpot.centerY(), 0);
  EXPECT_TRUE(showsBitmapIn(kAboutBitmap, rect{0, 0, kEditorWidth, kEditorHeight}));
  idle();
  EXPECT_TRUE(showsBitmapIn(kAboutBitmap, rect{0, 0, kEditorWidth, kEditorHeight}));
  // Not learning: a controller twice assigns nothing.
  controller(3);
  controller(3);
  controller(127);
  EXPECT_FLOAT_EQ(plugin->getParameter(kDelay.tag), 0.25f);
  EXPECT_TRUE(edits().empty());
}

TEST_F(LearnTest, WhileTheAboutScreenShowsAPressOnlyHidesIt) {
  const int powerFrame = shownFrame(kPowerSwitch);
  clickOn(controlPlace{7, kAboutHotSpot, kAboutBitmap, 0}, kLButton);
  ASSERT_TRUE(showsBitmapIn(kAboutBitmap, rect{0, 0, kEditorWidth, kEditorHeight}));
  host.clearCalls();
  // A drag on the Delay slider beneath only hides the screen.
  press(kDelay.area.centerX(), kDelay.area.centerY(), kLButton);
  move(kDelay.area.centerX(), kDelay.area.centerY() - 100, kLButton);
  release(kDelay.area.centerX(), kDelay.area.centerY() - 100, 0);
  EXPECT_TRUE(edits().empty());
  EXPECT_FLOAT_EQ(plugin->getParameter(kDelay.tag), 0.25f);
  idle();
  EXPECT_TRUE(showsBitmapIn(kPanelBitmap, rect{0, 300, kEditorWidth, kEditorHeight}));
  expectPlainSlider(kDelay, 8);
  EXPECT_EQ(shownFrame(kPowerSwitch), powerFrame);

  // A learn gesture while it shows hides it too, and learns nothing.
  clickOn(controlPlace{7, kAboutHotSpot, kAboutBitmap, 0}, kLButton);
  clickOn(kRepeat, kLearnGesture);
  idle();
  EXPECT_TRUE(outlinedTags().empty());
  EXPECT_FALSE(showsBitmapIn(kAboutBitmap, rect{0, 0, kEditorWidth, kEditorHeight}));
  EXPECT_TRUE(edits().empty());
}

// The about screen lies over the outline: no ring crosses the credits, and the ring is back once
// the screen goes.
TEST_F(LearnTest, TheAboutScreenCoversTheOutline) {
  const rect whole{0, 0, kEditorWidth, kEditorHeight};
  const controlPlace about{7, kAboutHotSpot, kAboutBitmap, 0};
  for (bool reopened : {false, true}) {
    SCOPED_TRACE(reopened);
    learnOn(kRepeat);
    idle();
    ASSERT_EQ(outlinedTags(), std::vector<int>{kRepeat.tag});
    if (reopened) {
      closeEditor();
      openEditor();
    }
    clickOn(about, kLButton);
    EXPECT_TRUE(showsBitmapIn(kAboutBitmap, whole));
    // Repaints of the outlined control while the screen shows.
    plugin->setParameter(kRepeat.tag, 0.9f);
    idle();
    EXPECT_TRUE(showsBitmapIn(kAboutBitmap, whole));
    clickOn(about, kLButton);
    EXPECT_EQ(outlinedTags(), std::vector<int>{kRepeat.tag});
    learnOn(kRepeat);
    idle();
    ASSERT_TRUE(outlinedTags().empty());
  }
}

TEST_F(LearnTest, TheOutlineIsDrawnAtEveryRepaint) {
  learnOn(kDepth);
  idle();
  // A host's redraw request repaints everything.
  plugin->setParameter(kDepth.tag, 1.0f);
  idle();
  EXPECT_EQ(outlinedTags(), std::vector<int>{kDepth.tag});
  // A drag on the outlined slider repaints it at once, outline and all.
  press(kDepth.area.centerX(), kDepth.area.centerY(), kLButton);
  move(kDepth.area.centerX(), kDepth.area.centerY() + 100, kLButton);
  EXPECT_EQ(outlinedTags(), std::vector<int>{kDepth.tag});
  release(kDepth.area.centerX(), kDepth.area.centerY() + 100, 0);
}

}  // namespace
