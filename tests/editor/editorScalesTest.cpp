// The editor at 1x, 1.5x and 2x: the scale the host asks for (before or after the open), the
// nearest set for factors in between, the BRICKHUT_SCALE override, and at every scale the same
// pictures at the scaled places and the same host calls for the same physical gestures.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/offscreenEditorFixture.h"

namespace {

class ScaledEditorTest : public EditorTest, public ::testing::WithParamInterface<displayScale> {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    ASSERT_EQ(plugin->requestEditorScale(scale().factor), 1);
  }
  const displayScale& scale() const { return GetParam(); }
  int px(int length) const { return atScale(length, scale().factor); }
  controlPlace at(const controlPlace& c) const { return c.at(scale()); }
  void openScaled() { openEditor(px(kEditorWidth), px(kEditorHeight)); }

  ScaleEnvironment noOverride{nullptr};
};

TEST_P(ScaledEditorTest, TheRectangleAndThePicturesAreTheScaledPanel) {
  EXPECT_EQ(plugin->editorSize(), std::make_pair(px(kEditorWidth), px(kEditorHeight)));
  const float values[6] = {0.0f, 0.5f, 0.999f, 1.0f, 1.0f, 1.0f};
  const int frames[6] = {0, 17, 34, 35, 1, 1};
  for (int tag = 0; tag < 6; ++tag) plugin->setParameter(tag, values[tag]);
  openScaled();
  idle();
  EXPECT_EQ(plugin->editorSize(), std::make_pair(px(kEditorWidth), px(kEditorHeight)));
  // The face plate's lower part and the bottom strip hold no control.
  EXPECT_TRUE(showsBitmapIn(scale().firstResource, rect{0, 300, kEditorWidth, kEditorHeight}.at(scale().factor)));
  for (const controlPlace& c : kParameterControls)
    EXPECT_EQ(shownFrame(at(c)), frames[c.tag]) << "tag " << c.tag;
  EXPECT_TRUE(outlinedTags().empty());
}

TEST_P(ScaledEditorTest, TheAboutScreenCoversTheScaledPanelAndGoesOnAPress) {
  openScaled();
  idle();
  const rect spot = kAboutHotSpot.at(scale().factor);
  click(spot.right - 1, spot.bottom - 1, kLButton);
  idle();
  EXPECT_TRUE(showsBitmapIn(resourceAtScale(kAboutBitmap, scale()), rect{0, 0, px(kEditorWidth), px(kEditorHeight)}));
  click(px(kEditorWidth) - 1, 0, kLButton);
  idle();
  EXPECT_TRUE(showsBitmapIn(scale().firstResource, rect{0, 300, kEditorWidth, kEditorHeight}.at(scale().factor)));
}

// A gesture in 1x pixels: the editor gets it at the scale's distances, and the host must hear the
// same as at 1x.
struct gestureCase {
  const char* name;
  float start;
  std::vector<EditorTest::edit> expected;
  float after;
};

const gestureCase kGestures[] = {
    {"drag", 0.25f,
     {EditorTest::begin(1), EditorTest::automate(1, 0.5f), EditorTest::automate(1, 0.75f), EditorTest::end(1)}, 0.75f},
    {"fine drag", 0.25f, {EditorTest::begin(1), EditorTest::automate(1, 0.75f), EditorTest::end(1)}, 0.75f},
    // The default is reported inside an edit of its own, within the press's edit.
    {"ctrl click", 0.25f,
     {EditorTest::begin(1), EditorTest::begin(1), EditorTest::automate(1, 0.5f), EditorTest::end(1),
      EditorTest::end(1)},
     0.5f},
    {"wheel", 0.05f, {EditorTest::begin(1), EditorTest::automate(1, 0.0f), EditorTest::end(1)}, 0.0f},
    {"learn", 0.25f, {}, 0.25f},
};

class ScaledGestureTest : public ScaledEditorTest {
 protected:
  void perform(const std::string& name) {
    const controlPlace delay = at(kDelay);
    const int x = delay.area.centerX();
    const int y = delay.area.bottom - px(10);
    if (name == "drag") {
      press(x, y, kLButton);
      move(x, y - px(50), kLButton);
      move(x, y - px(100), kLButton);
      release(x, y - px(100), 0);
    } else if (name == "fine drag") {
      press(x, y, kLButton | kShift);
      move(x, y - px(150), kLButton | kShift);
      release(x, y - px(150), 0);
    } else if (name == "ctrl click") {
      click(x, y, kLButton | kControl);
    } else if (name == "wheel") {
      probe->wheel(probe->context, x, y, -1.0f, 0);
    } else if (name == "learn") {
      click(x, y, kLButton | kControl | kShift);
    }
  }
};

TEST_P(ScaledGestureTest, EveryGestureOnTheDelaySliderTellsTheHostWhatItDoesAt1x) {
  for (const gestureCase& g : kGestures) {
    SCOPED_TRACE(g.name);
    plugin->setParameter(kDelay.tag, g.start);
    openScaled();
    idle();
    host.clearCalls();
    perform(g.name);
    idle();
    EXPECT_EQ(edits(), g.expected);
    EXPECT_NEAR(plugin->getParameter(kDelay.tag), g.after, 1e-5f);
    if (std::string(g.name) != "learn") {
      // The slider shows its value: floor(value * 35) for these values.
      EXPECT_EQ(shownFrame(at(kDelay)), static_cast<int>(g.after * 35.0f + 1e-4f));
      closeEditor();
    } else {
      EXPECT_TRUE(isOutlined(at(kDelay), px(1)));
      closeEditor();
      // Learning toggled on by the gesture ends with a second one on the next open's control.
      openScaled();
      perform(g.name);
      closeEditor();
    }
  }
}

TEST_P(ScaledGestureTest, TheLearnOutlineIsOne1xPixelWide) {
  openScaled();
  idle();
  const controlPlace delay = at(kDelay);
  click(delay.area.centerX(), delay.area.centerY(), kLButton | kControl | kShift);
  idle();
  const int ring = px(1);
  EXPECT_TRUE(isOutlined(delay, ring)) << ring << " pixels deep";
  // One pixel further in, the slider's own picture again.
  const controlPlace inside{delay.tag, rect{delay.area.left + ring, delay.area.top + ring, delay.area.right - ring,
                                            delay.area.bottom - ring}, delay.bitmap, delay.frameHeight};
  EXPECT_FALSE(isOutlined(inside));
  for (const controlPlace& c : kParameterControls) {
    if (c.tag == kDelay.tag) continue;
    EXPECT_FALSE(isOutlined(at(c))) << "tag " << c.tag;
  }
}

TEST_P(ScaledGestureTest, ThePowerSwitchAndTheInputSelectorToggleAsAt1x) {
  plugin->setParameter(kPowerSwitch.tag, 0.0f);
  plugin->setParameter(kInputSelector.tag, 0.0f);
  openScaled();
  idle();
  host.clearCalls();
  const controlPlace power = at(kPowerSwitch);
  press(power.area.centerX(), power.area.centerY(), kLButton);
  idle();
  // Frames 2 and 3 look alike: both held at BATT CHECK.
  EXPECT_TRUE(showsFrame(power, 3));
  release(power.area.centerX(), power.area.centerY(), 0);
  idle();
  EXPECT_EQ(shownFrame(power), 1);
  clickOn(at(kInputSelector), kLButton);
  idle();
  EXPECT_EQ(shownFrame(at(kInputSelector)), 1);
  EXPECT_EQ(edits(), (std::vector<edit>{begin(5), automate(5, 1.0f), end(5), begin(4), automate(4, 1.0f), end(4)}));
}

std::string scaleName(const ::testing::TestParamInfo<displayScale>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Scales, ScaledEditorTest, ::testing::ValuesIn(kDisplayScales), scaleName);
INSTANTIATE_TEST_SUITE_P(Scales, ScaledGestureTest, ::testing::ValuesIn(kDisplayScales), scaleName);

// The host's factor, the set it picks, and the rectangle that follows.
struct factorCase {
  float factor;
  VstIntPtr answer;
  int width;
  int height;
};

TEST_F(EditorTest, AFactorBetweenTheSetsTakesTheNextLargerOne) {
  ScaleEnvironment noOverride(nullptr);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const factorCase cases[] = {
      {1.0f, 1, 500, 402},   {1.25f, 1, 750, 603}, {1.5f, 1, 750, 603},  {1.75f, 1, 1000, 804},
      {2.0f, 1, 1000, 804},  {3.0f, 1, 1000, 804}, {0.5f, 1, 500, 402},
      // Not a factor: refused, and the last good one stays.
      {0.0f, 0, 500, 402},   {-2.0f, 0, 500, 402}, {nan, 0, 500, 402},
  };
  for (const factorCase& c : cases) {
    plugin->requestEditorScale(1.0f);
    EXPECT_EQ(plugin->requestEditorScale(c.factor), c.answer) << c.factor;
    EXPECT_EQ(plugin->editorSize(), std::make_pair(c.width, c.height)) << c.factor;
  }
  plugin->requestEditorScale(1.75f);
  openEditor(1000, 804);
}

TEST_F(EditorTest, AScaleRequestWhileOpenResizesThroughTheHostWhereItCan) {
  ScaleEnvironment noOverride(nullptr);
  host.setCanDo("sizeWindow", 1);
  plugin->setParameter(kDelay.tag, 0.5f);
  openEditor();
  idle();
  // Outlined before, outlined after: learning is the effect's, the frame only shows it.
  clickOn(kRepeat, kLButton | kControl | kShift);
  idle();
  host.clearCalls();
  EXPECT_EQ(plugin->requestEditorScale(2.0f), 1);
  idle();
  const std::vector<HostCall> resizes = host.callsOf(audioMasterSizeWindow);
  ASSERT_EQ(resizes.size(), 1u);
  EXPECT_EQ(resizes[0].index, 1000);
  EXPECT_EQ(resizes[0].value, 804);
  EXPECT_EQ(plugin->editorSize(), std::make_pair(1000, 804));
  // The frame is new: so is its probe.
  probe = queryProbe();
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->width, 1000);
  idle();
  EXPECT_EQ(shownFrame(kDelay.at(kDisplayScales[2])), 17);
  EXPECT_TRUE(isOutlined(kRepeat.at(kDisplayScales[2]), 2));
  // The same factor again is no change.
  plugin->requestEditorScale(2.0f);
  idle();
  EXPECT_EQ(host.callsOf(audioMasterSizeWindow).size(), 1u);
}

TEST_F(EditorTest, AScaleRequestWhileOpenWaitsForTheNextOpenWhenTheHostCannotResize) {
  ScaleEnvironment noOverride(nullptr);
  for (VstIntPtr answer : {VstIntPtr{0}, VstIntPtr{-1}}) {
    host.setCanDo("sizeWindow", answer);
    plugin->requestEditorScale(1.0f);
    openEditor();
    idle();
    EXPECT_EQ(plugin->requestEditorScale(1.5f), 1);
    idle();
    EXPECT_TRUE(host.callsOf(audioMasterSizeWindow).empty()) << "canDo answered " << answer;
    EXPECT_EQ(plugin->editorSize(), std::make_pair(kEditorWidth, kEditorHeight));
    EXPECT_EQ(queryProbe()->width, kEditorWidth);
    closeEditor();
    EXPECT_EQ(plugin->editorSize(), std::make_pair(750, 603));
    openEditor(750, 603);
    closeEditor();
  }
}

TEST_F(EditorTest, TheEnvironmentOverridesTheHost) {
  struct {
    const char* value;
    int width;
    int height;
  } const cases[] = {{"1", 500, 402}, {"1.5", 750, 603}, {"2", 1000, 804}, {"1.2", 750, 603},
                     // Not a scale: the host's request (2x) holds.
                     {"", 1000, 804}, {"large", 1000, 804}, {"1,5", 1000, 804}, {"0", 1000, 804}};
  ASSERT_EQ(plugin->requestEditorScale(2.0f), 1);
  for (const auto& c : cases) {
    ScaleEnvironment override(c.value);
    EXPECT_EQ(plugin->editorSize(), std::make_pair(c.width, c.height)) << '"' << c.value << '"';
    openEditor(c.width, c.height);
    closeEditor();
  }
}

}  // namespace
