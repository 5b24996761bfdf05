// The slider and the power switch on their own, in a toolkit frame without the effect: what the
// toolkit's dispatch relies on (type tests, press answers) and the switch's four pictures; and the
// editor without an effect, for what only this process can see: which bitmaps an open decodes.
#include <gtest/gtest.h>

#include <vector>

#include "editor/learnTarget.h"
#include "editor/linearKnob.h"
#include "editor/movieToggle.h"
#include "editor/tinechoEditor.h"
#include "tests/support/displayScales.h"
#include "tests/support/panelPlaces.h"
#include "gui/bitmap.h"
#include "gui/controlListener.h"
#include "gui/frame.h"
#include "gui/platformWindow.h"

namespace {

struct recordingListener : CControlListener {
  void valueChanged(CControl* control) override { values.push_back(control->getValue()); }
  std::vector<float> values;
};

// A control with one reference held by the test.
template <typename Control>
struct held {
  explicit held(Control* control) : control(control) {}
  ~held() { control->forget(); }
  Control* operator->() const { return control; }
  Control* control;
};

const CRect kSliderRect(0, 0, kDelay.area.width(), kDelay.area.height());
const CRect kSwitchRect(0, 0, kPowerSwitch.area.width(), kPowerSwitch.area.height());

TEST(EditorControls, TypeTestsAnswerForTheClassAndItsBases) {
  CBitmap* strip = new CBitmap(kDelay.bitmap);
  CBitmap* power = new CBitmap(kPowerSwitch.bitmap);
  held<CLinearKnob> slider(new CLinearKnob(kSliderRect, nullptr, kDelay.tag, kSliderFrames, kSliderFrameHeight, strip));
  held<CMovieToggle> toggle(new CMovieToggle(kSwitchRect, nullptr, kPowerSwitch.tag, kPowerSwitch.frameHeight, power));
  strip->forget();
  power->forget();
  struct {
    const char* type;
    bool slider;
    bool toggle;
  } const cases[] = {
      {"CLinearKnob", true, false}, {"CAnimKnob", true, false},  {"CKnob", true, false},
      {"CMovieToggle", false, true}, {"CMovieButton", false, true}, {"CControl", true, true},
      {"CView", true, true},         {"CFrame", false, false},     {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(slider->isTypeOf(c.type), c.slider) << c.type;
    EXPECT_EQ(toggle->isTypeOf(c.type), c.toggle) << c.type;
  }
  EXPECT_FALSE(slider->isTypeOf(nullptr));
}

TEST(EditorControls, SliderFrameCountComesFromTheBitmap) {
  CBitmap* strip = new CBitmap(kMicLevel.bitmap);
  held<CLinearKnob> given(new CLinearKnob(kSliderRect, nullptr, 0, 10, kSliderFrameHeight, strip));
  strip->forget();
  EXPECT_EQ(given->getNumSubPixmaps(), kSliderFrames);
  held<CLinearKnob> bare(new CLinearKnob(kSliderRect, nullptr, 0, kSliderFrames, kSliderFrameHeight, nullptr));
  EXPECT_EQ(bare->getNumSubPixmaps(), kSliderFrames);
}

TEST(EditorControls, SliderPressAnswers) {
  recordingListener listener;
  held<CLinearKnob> slider(new CLinearKnob(kSliderRect, &listener, 0, kSliderFrames, kSliderFrameHeight, nullptr));
  slider->setValue(0.25f);
  struct {
    std::int32_t buttons;
    CMouseEventResult answer;
    float value;
  } const cases[] = {
      {kLButton, kMouseEventHandled, 0.25f},
      {kLButton | kShift, kMouseEventHandled, 0.25f},
      {kRButton, kMouseEventHandled, 0.25f},
      {kMButton, kMouseEventHandled, 0.25f},
      {kControl | kLButton, kMouseEventHandledDone, 0.5f},
  };
  for (const auto& c : cases) {
    slider->setValue(0.25f);
    EXPECT_EQ(slider->onMouseDown(CPoint(40, 80), c.buttons), c.answer) << c.buttons;
    EXPECT_FLOAT_EQ(slider->getValue(), c.value) << c.buttons;
    slider->onMouseUp(CPoint(40, 80), 0);
  }
  // Only the default click reported anything.
  EXPECT_EQ(listener.values, std::vector<float>{0.5f});
}

TEST(EditorControls, SwitchShowsFourPicturesAndDecidesAtThePress) {
  recordingListener listener;
  CFrame frame(kSwitchRect, nullptr, nullptr);
  CBitmap* power = new CBitmap(kPowerSwitch.bitmap);
  auto* toggle = new CMovieToggle(kSwitchRect, &listener, kPowerSwitch.tag, kPowerSwitch.frameHeight, power);
  power->forget();
  toggle->remember();  // one reference for the test, one for the frame
  ASSERT_TRUE(frame.addView(toggle));

  // 0.3 is off, as the effect reads it.
  toggle->setValue(0.3f);
  EXPECT_EQ(toggle->currentFrame(), 0);
  EXPECT_EQ(toggle->onMouseDown(CPoint(50, 15), kRButton), kMouseEventNotHandled);
  EXPECT_TRUE(listener.values.empty());

  EXPECT_EQ(toggle->onMouseDown(CPoint(50, 15), kLButton), kMouseEventHandled);
  EXPECT_EQ(toggle->currentFrame(), 3);
  EXPECT_EQ(toggle->onMouseMoved(CPoint(500, 500), kLButton), kMouseEventHandled);
  EXPECT_EQ(toggle->onMouseUp(CPoint(500, 500), 0), kMouseEventHandled);
  EXPECT_EQ(toggle->currentFrame(), 1);
  EXPECT_TRUE(toggle->isDirty());
  EXPECT_EQ(toggle->onMouseDown(CPoint(50, 15), kLButton), kMouseEventHandled);
  EXPECT_EQ(toggle->currentFrame(), 2);
  toggle->onMouseUp(CPoint(50, 15), 0);
  EXPECT_EQ(toggle->currentFrame(), 0);
  EXPECT_EQ(listener.values, (std::vector<float>{1.0f, 0.0f}));
  // Painting clamps an outside value and makes the switch clean.
  toggle->setValue(7.0f);
  frame.idle();
  EXPECT_FLOAT_EQ(toggle->getValue(), 1.0f);
  EXPECT_FALSE(toggle->isDirty());
  // The clamp keeps the position the effect acts on: -0.6 is on.
  struct {
    float outside;
    float clamped;
    int frame;
  } const clamps[] = {{-0.6f, 1.0f, 1}, {-1.0f, 1.0f, 1}, {-0.5f, 0.0f, 0}, {-0.2f, 0.0f, 0}};
  for (const auto& c : clamps) {
    SCOPED_TRACE(c.outside);
    toggle->setValue(c.outside);
    frame.idle();
    EXPECT_FLOAT_EQ(toggle->getValue(), c.clamped);
    EXPECT_EQ(toggle->currentFrame(), c.frame);
    EXPECT_FALSE(toggle->isDirty());
  }
  toggle->forget();
}

struct noLearning : tinechoLearnTarget {
  void toggleLearn(int) override {}
  int learningParameter() const override { return -1; }
};

// The first open in a process decodes the seven pictures the panel shows, of the set it shows: not
// the about screen (until it is asked for), and nothing of the other sets.
TEST(EditorControls, AFirstOpenDecodesOnlyWhatItShowsOfItsOwnSet) {
  ScaleEnvironment noOverride(nullptr);
  for (const displayScale& scale : kDisplayScales) {
    SCOPED_TRACE(scale.name);
    CBitmap::purgeDecodedCache();
    noLearning learn;
    tinechoEditor editor(nullptr, learn);
    ASSERT_TRUE(editor.setHostScale(scale.factor));
    const int before = CBitmap::decodeCount();
    ASSERT_TRUE(editor.open(nullptr));
    editor.idle();
    EXPECT_EQ(CBitmap::decodeCount() - before, 7);
    editor.close();
  }
}

}  // namespace
