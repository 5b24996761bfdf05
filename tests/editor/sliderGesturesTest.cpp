// The sliders under the mouse, the wheel and the keys: travel from the press point in either
// direction, the fine mode, clamping with overshoot, the default-value click, other buttons, and
// what the host hears about each gesture.
#include <limits>
#include <vector>

#include "tests/support/offscreenEditorFixture.h"

namespace {

// One pointer position of a drag, relative to the press point, and the value expected after it.
struct dragStep {
  int dx;
  int dy;  // negative is up
  std::int32_t buttons;
  float expected;
};

struct dragCase {
  const char* name;
  float start;
  std::int32_t pressButtons;
  std::vector<dragStep> steps;
};

const dragCase kDragCases[] = {
    {"up", 0.25f, kLButton, {{0, -100, kLButton, 0.75f}}},
    {"right", 0.25f, kLButton, {{100, 0, kLButton, 0.75f}}},
    {"up and left cancel", 0.25f, kLButton, {{-100, -100, kLButton, 0.25f}}},
    {"down", 0.75f, kLButton, {{0, 50, kLButton, 0.5f}}},
    {"fine from the press", 0.25f, kLButton | kShift, {{0, -150, kLButton | kShift, 0.75f}}},
    // Shift arrives with a move that keeps the travel (one right, one down), as a window reports a
    // modifier change at the pointer's place; the value must not jump there.
    {"fine from mid-drag",
     0.25f,
     kLButton,
     {{0, -100, kLButton, 0.75f}, {1, -99, kLButton | kShift, 0.75f}, {1, -129, kLButton | kShift, 0.85f}}},
    {"fine released mid-drag",
     0.25f,
     kLButton | kShift,
     {{0, -150, kLButton | kShift, 0.75f}, {1, -149, kLButton, 0.75f}, {1, -169, kLButton, 0.85f}}},
    {"overshoot counts",
     0.5f,
     kLButton,
     {{0, -150, kLButton, 1.0f}, {0, -110, kLButton, 1.0f}, {0, -90, kLButton, 0.95f}}},
    {"undershoot counts", 0.1f, kLButton, {{0, 100, kLButton, 0.0f}, {0, 30, kLButton, 0.0f}, {0, 10, kLButton, 0.05f}}},
};

class SliderDragTest : public EditorTest, public ::testing::WithParamInterface<dragCase> {};

TEST_P(SliderDragTest, FollowsTheTravelFromThePress) {
  const dragCase& c = GetParam();
  openEditor();
  setAndShow(kDelay.tag, c.start);
  host.clearCalls();
  const int x = kDelay.area.centerX();
  const int y = kDelay.area.bottom - 10;  // far from the cap: the press point itself means nothing
  press(x, y, c.pressButtons);
  EXPECT_FLOAT_EQ(plugin->getParameter(kDelay.tag), c.start) << "the value jumped at the press";
  std::vector<edit> expected{begin(kDelay.tag)};
  float last = c.start;
  for (const dragStep& step : c.steps) {
    move(x + step.dx, y + step.dy, step.buttons);
    EXPECT_NEAR(plugin->getParameter(kDelay.tag), step.expected, 1e-5f) << "at " << step.dx << "," << step.dy;
    if (std::fabs(step.expected - last) > 1e-6f) expected.push_back(automate(kDelay.tag, step.expected));
    last = step.expected;
  }
  release(x + c.steps.back().dx, y + c.steps.back().dy, 0);
  expected.push_back(end(kDelay.tag));
  EXPECT_EQ(edits(), expected);
}

INSTANTIATE_TEST_SUITE_P(Drags, SliderDragTest, ::testing::ValuesIn(kDragCases),
                         [](const ::testing::TestParamInfo<dragCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

// A host may set a value that is not a number, which the effect acts with as the lowest setting:
// the slider shows that, and a drag starts from there rather than handing the host NaN.
TEST_F(EditorTest, AValueThatIsNotANumberShowsAndDragsAsTheLowest) {
  openEditor();
  setAndShow(kDelay.tag, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(shownFrame(kDelay), 0);
  host.clearCalls();
  const int x = kDelay.area.centerX();
  const int y = kDelay.area.bottom - 10;
  press(x, y, kLButton);
  move(x, y - 100, kLButton);
  release(x, y - 100, 0);
  EXPECT_FLOAT_EQ(plugin->getParameter(kDelay.tag), 0.5f);
  const std::vector<edit> expected{begin(kDelay.tag), automate(kDelay.tag, 0.5f), end(kDelay.tag)};
  EXPECT_EQ(edits(), expected);
}

TEST_F(EditorTest, ADragRepaintsTheSliderAtOnce) {
  openEditor();
  setAndShow(kDelay.tag, 0.0f);
  const int x = kDelay.area.centerX();
  const int y = kDelay.area.centerY();
  press(x, y, kLButton);
  move(x, y - 200, kLButton);
  EXPECT_EQ(shownFrame(kDelay), 35) << "without an idle";
  release(x, y - 200, 0);
}

TEST_F(EditorTest, AMicLevelDragTellsTheHostEveryChangeBetweenBeginAndEnd) {
  openEditor();
  setAndShow(kMicLevel.tag, 0.5f);
  host.clearCalls();
  const int x = kMicLevel.area.centerX();
  const int y = kMicLevel.area.centerY();
  press(x, y, kLButton);
  for (int dy = 1; dy <= 4; ++dy) move(x, y - 10 * dy, kLButton);
  move(x, y - 40, kLButton);  // the same place again: nothing to report
  release(x, y - 40, 0);
  const std::vector<edit> expected{begin(0),          automate(0, 0.55f), automate(0, 0.6f),
                                   automate(0, 0.65f), automate(0, 0.7f),  end(0)};
  EXPECT_EQ(edits(), expected);
  EXPECT_NEAR(plugin->getParameter(kMicLevel.tag), 0.7f, 1e-6f);
}

TEST_F(EditorTest, CtrlClickSetsTheDefaultAndNothingFollowsUntilTheNextPress) {
  openEditor();
  setAndShow(kRepeat.tag, 0.9f);
  host.clearCalls();
  const int x = kRepeat.area.centerX();
  const int y = kRepeat.area.centerY();
  press(x, y, kControl | kLButton);
  EXPECT_FLOAT_EQ(plugin->getParameter(kRepeat.tag), 0.5f);
  move(x, y - 50, kControl | kLButton);
  release(x, y - 50, kControl);
  EXPECT_FLOAT_EQ(plugin->getParameter(kRepeat.tag), 0.5f);
  // The default is reported inside an edit of its own, within the press's edit.
  const std::vector<edit> expected{begin(2), begin(2), automate(2, 0.5f), end(2), end(2)};
  EXPECT_EQ(edits(), expected);
  idle();
  EXPECT_EQ(shownFrame(kRepeat), 17);
  // Ctrl without Shift is no learn gesture: nothing is outlined.
  EXPECT_TRUE(outlinedTags().empty());
  // The next plain press drags again.
  press(x, y, kLButton);
  move(x, y - 20, kLButton);
  release(x, y - 20, 0);
  EXPECT_NEAR(plugin->getParameter(kRepeat.tag), 0.6f, 1e-6f);
}

TEST_F(EditorTest, OtherButtonsChangeNothingButBeginAndEndAnEdit) {
  for (std::int32_t button : {kRButton, kMButton}) {
    SCOPED_TRACE(button);
    openEditor();
    setAndShow(kDepth.tag, 0.25f);
    host.clearCalls();
    const int x = kDepth.area.centerX();
    const int y = kDepth.area.centerY();
    press(x, y, button);
    move(x, y - 100, button);
    release(x, y - 100, 0);
    EXPECT_FLOAT_EQ(plugin->getParameter(kDepth.tag), 0.25f);
    const std::vector<edit> expected{begin(3), end(3)};
    EXPECT_EQ(edits(), expected);
    closeEditor();
  }
}

TEST_F(EditorTest, TheWheelStepsAndClampsAndThenReportsNothingMore) {
  openEditor();
  setAndShow(kDelay.tag, 0.05f);
  host.clearCalls();
  probe->wheel(probe->context, kDelay.area.centerX(), kDelay.area.centerY(), -1.0f, 0);
  EXPECT_FLOAT_EQ(plugin->getParameter(kDelay.tag), 0.0f);
  const std::vector<edit> once{begin(1), automate(1, 0.0f), end(1)};
  EXPECT_EQ(edits(), once);
  // Painted at the next idle, not at once.
  EXPECT_EQ(shownFrame(kDelay), 1);
  idle();
  EXPECT_EQ(shownFrame(kDelay), 0);
  host.clearCalls();
  probe->wheel(probe->context, kDelay.area.centerX(), kDelay.area.centerY(), -1.0f, 0);
  EXPECT_TRUE(edits().empty());
  // A tenth of a step with Shift; up raises.
  probe->wheel(probe->context, kDelay.area.centerX(), kDelay.area.centerY(), 1.0f, kShift);
  EXPECT_NEAR(plugin->getParameter(kDelay.tag), 0.01f, 1e-6f);
  probe->wheel(probe->context, kDelay.area.centerX(), kDelay.area.centerY(), 2.0f, 0);
  EXPECT_NEAR(plugin->getParameter(kDelay.tag), 0.21f, 1e-6f);
}

TEST_F(EditorTest, ArrowKeysStepTheSliderThatLastBeganAnEdit) {
  openEditor();
  setAndShow(kDelay.tag, 0.5f);
  setAndShow(kRepeat.tag, 0.5f);
  // No gesture yet: no slider takes keys.
  EXPECT_EQ(plugin->dispatch(effEditKeyDown, 0, VKEY_UP, nullptr, 0), 0);
  clickOn(kRepeat, kLButton);
  clickOn(kDelay, kLButton);
  host.clearCalls();

  struct {
    unsigned char virt;
    unsigned char modifier;
    float expected;
  } const keys[] = {
      {VKEY_UP, 0, 0.6f},   {VKEY_RIGHT, 0, 0.7f},          {VKEY_DOWN, 0, 0.6f},
      {VKEY_LEFT, 0, 0.5f}, {VKEY_UP, MODIFIER_SHIFT, 0.51f}, {VKEY_DOWN, MODIFIER_SHIFT, 0.5f},
  };
  std::vector<edit> expected;
  for (const auto& k : keys) {
    // A step is reported when the value differs from the one last painted: the host idles between
    // key repeats.
    idle();
    EXPECT_EQ(plugin->dispatch(effEditKeyDown, 0, k.virt, nullptr, k.modifier), 1);
    EXPECT_NEAR(plugin->getParameter(kDelay.tag), k.expected, 1e-5f);
    expected.insert(expected.end(), {begin(1), automate(1, k.expected), end(1)});
  }
  EXPECT_EQ(edits(), expected);
  EXPECT_FLOAT_EQ(plugin->getParameter(kRepeat.tag), 0.5f);
  // Other keys are not handled; key releases neither.
  EXPECT_EQ(plugin->dispatch(effEditKeyDown, 'a', 0, nullptr, 0), 0);
  EXPECT_EQ(plugin->dispatch(effEditKeyUp, 0, VKEY_UP, nullptr, 0), 0);
  // At the top a further step changes and reports nothing.
  setAndShow(kDelay.tag, 1.0f);
  host.clearCalls();
  EXPECT_EQ(plugin->dispatch(effEditKeyDown, 0, VKEY_UP, nullptr, 0), 1);
  EXPECT_TRUE(edits().empty());
}

}  // namespace
