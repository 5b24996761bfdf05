// The power switch (decided at the press, four pictures, painted at the next idle) and the input
// selector (follows the pointer while held, painted at once).
#include <cmath>
#include <limits>
#include <vector>

#include "tests/support/offscreenEditorFixture.h"

namespace {

constexpr int kOff = 0, kOn = 1, kOffHeld = 2, kOnHeld = 3;

TEST_F(EditorTest, PowerSwitchReportsAtThePressAndShowsTheHeldPictureUntilTheRelease) {
  struct {
    float start;
    int startFrame;
    float reported;
    int heldFrame;
    int restingFrame;
  } const cases[] = {{0.0f, kOff, 1.0f, kOnHeld, kOn},
                     {1.0f, kOn, 0.0f, kOffHeld, kOff},
                     // Positions as the effect reads them: off below 0.5, on from 0.5 up, and on
                     // again from -0.5 down (a chunk's or a learned controller's -0.6 or -1).
                     {0.3f, kOff, 1.0f, kOnHeld, kOn},
                     {0.7f, kOn, 0.0f, kOffHeld, kOff},
                     {-0.6f, kOn, 0.0f, kOffHeld, kOff},
                     {-1.0f, kOn, 0.0f, kOffHeld, kOff}};
  openEditor();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    setAndShow(kPowerSwitch.tag, c.start);
    EXPECT_EQ(shownFrame(kPowerSwitch), c.startFrame);
    host.clearCalls();
    const int x = kPowerSwitch.area.centerX();
    const int y = kPowerSwitch.area.centerY();
    press(x, y, kLButton);
    EXPECT_FLOAT_EQ(plugin->getParameter(kPowerSwitch.tag), c.reported);
    const std::vector<edit> atPress{begin(5), automate(5, c.reported)};
    EXPECT_EQ(edits(), atPress);
    // Not painted at once.
    EXPECT_EQ(shownFrame(kPowerSwitch), c.startFrame);
    // The two held pictures may look alike (the slide at BATT CHECK either way): check the one
    // that belongs to the new value, and that it is not a resting one.
    idle();
    EXPECT_TRUE(showsFrame(kPowerSwitch, c.heldFrame));
    EXPECT_GE(shownFrame(kPowerSwitch), kOffHeld);
    release(x, y, 0);
    EXPECT_TRUE(showsFrame(kPowerSwitch, c.heldFrame));
    idle();
    EXPECT_EQ(shownFrame(kPowerSwitch), c.restingFrame);
    const std::vector<edit> whole{begin(5), automate(5, c.reported), end(5)};
    EXPECT_EQ(edits(), whole);
  }
}

TEST_F(EditorTest, PowerSwitchKeepsItsNewValueWhenReleasedOutside) {
  openEditor();
  setAndShow(kPowerSwitch.tag, 0.0f);
  press(kPowerSwitch.area.centerX(), kPowerSwitch.area.centerY(), kLButton);
  move(10, 390, kLButton);
  release(10, 390, 0);
  idle();
  EXPECT_FLOAT_EQ(plugin->getParameter(kPowerSwitch.tag), 1.0f);
  EXPECT_EQ(shownFrame(kPowerSwitch), kOn);
}

TEST_F(EditorTest, PowerSwitchDoubleClickIsTwoPresses) {
  openEditor();
  setAndShow(kPowerSwitch.tag, 0.0f);
  host.clearCalls();
  clickOn(kPowerSwitch, kLButton);
  clickOn(kPowerSwitch, kLButton | kDoubleClick);
  idle();
  EXPECT_FLOAT_EQ(plugin->getParameter(kPowerSwitch.tag), 0.0f);
  EXPECT_EQ(shownFrame(kPowerSwitch), kOff);
  const std::vector<edit> expected{begin(5), automate(5, 1.0f), end(5), begin(5), automate(5, 0.0f), end(5)};
  EXPECT_EQ(edits(), expected);
}

TEST_F(EditorTest, PowerSwitchTakesCtrlLikeAPlainPressAndIgnoresOtherButtons) {
  openEditor();
  setAndShow(kPowerSwitch.tag, 0.0f);
  host.clearCalls();
  for (std::int32_t button : {kRButton, kMButton}) clickOn(kPowerSwitch, button);
  EXPECT_TRUE(edits().empty());
  EXPECT_FLOAT_EQ(plugin->getParameter(kPowerSwitch.tag), 0.0f);
  clickOn(kPowerSwitch, kLButton | kControl);
  EXPECT_FLOAT_EQ(plugin->getParameter(kPowerSwitch.tag), 1.0f);
}

TEST_F(EditorTest, InputSelectorFollowsThePointerWhileHeldAndPaintsAtOnce) {
  openEditor();
  setAndShow(kInputSelector.tag, 0.0f);
  host.clearCalls();
  const rect& r = kInputSelector.area;
  press(r.centerX(), r.centerY(), kLButton);
  EXPECT_FLOAT_EQ(plugin->getParameter(kInputSelector.tag), 1.0f);
  EXPECT_EQ(shownFrame(kInputSelector), 1) << "without an idle";
  // Outside: back to the value at the press.
  move(r.centerX(), r.bottom + 20, kLButton);
  EXPECT_FLOAT_EQ(plugin->getParameter(kInputSelector.tag), 0.0f);
  EXPECT_EQ(shownFrame(kInputSelector), 0);
  // The right and bottom edges still count as inside.
  move(r.right, r.bottom, kLButton);
  EXPECT_FLOAT_EQ(plugin->getParameter(kInputSelector.tag), 1.0f);
  move(r.right + 1, r.bottom, kLButton);
  EXPECT_FLOAT_EQ(plugin->getParameter(kInputSelector.tag), 0.0f);
  release(r.right + 1, r.bottom, 0);
  idle();
  EXPECT_FLOAT_EQ(plugin->getParameter(kInputSelector.tag), 0.0f);
  EXPECT_EQ(shownFrame(kInputSelector), 0);
  const std::vector<edit> expected{begin(4),          automate(4, 1.0f), automate(4, 0.0f),
                                   automate(4, 1.0f), automate(4, 0.0f), end(4)};
  EXPECT_EQ(edits(), expected);

  // Released inside it keeps the toggled value.
  clickOn(kInputSelector, kLButton);
  idle();
  EXPECT_FLOAT_EQ(plugin->getParameter(kInputSelector.tag), 1.0f);
  EXPECT_EQ(shownFrame(kInputSelector), 1);
}

TEST_F(EditorTest, InputSelectorIgnoresPressesWithoutTheLeftButton) {
  openEditor();
  setAndShow(kInputSelector.tag, 1.0f);
  host.clearCalls();
  clickOn(kInputSelector, kRButton);
  EXPECT_TRUE(edits().empty());
  EXPECT_FLOAT_EQ(plugin->getParameter(kInputSelector.tag), 1.0f);
}

}  // namespace

namespace {

// A decaying tone through an instance whose switch stands at value.
std::vector<float> renderWith(Plugin& p, int tag, float value) {
  constexpr int kFrames = 2048;
  std::vector<float> in(kFrames), left(kFrames), right(kFrames);
  for (int i = 0; i < kFrames; ++i) in[i] = 0.9f * std::sin(0.05f * i) * std::exp(-0.002f * i);
  p.setParameter(kMicLevel.tag, 1.0f);  // the preamp, which only the mic input has, at full
  p.setParameter(tag, value);
  float* inputs[] = {in.data(), in.data()};
  float* outputs[] = {left.data(), right.data()};
  p.process(inputs, outputs, kFrames);
  left.insert(left.end(), right.begin(), right.end());
  return left;
}

}  // namespace

// A host's automation lane passes values between the two positions: the picture, the host's
// display text and the sound all take the position the effect acts on.
TEST_F(EditorTest, SwitchPicturesDisplaysAndSoundAgreeOnEveryValue) {
  const struct {
    controlPlace control;
    const char* offText;
    const char* onText;
  } switches[] = {{kPowerSwitch, "Off", "On"}, {kInputSelector, "Mic", "Line"}};
  const float inf = std::numeric_limits<float>::infinity();
  // Below -0.5 the effect's rounding gives a position other than 0 again: on.
  const float values[] = {0.0f, 0.3f, 0.4999f, std::nextafter(0.5f, 0.0f), 0.5f, 0.7f, 1.0f,
                          std::nanf(""), inf, -inf, -0.5f, -0.6f, -1.0f};
  openEditor();
  for (const auto& s : switches) {
    const int tag = s.control.tag;
    std::vector<float> soundAt[2];
    for (int position : {0, 1}) {
      auto reference = newInstance();
      soundAt[position] = renderWith(*reference, tag, static_cast<float>(position));
    }
    ASSERT_NE(soundAt[0], soundAt[1]) << "the two positions of tag " << tag << " sound alike";
    for (float v : values) {
      SCOPED_TRACE(::testing::Message() << "tag " << tag << " at " << v);
      auto instance = newInstance();
      const std::vector<float> sound = renderWith(*instance, tag, v);
      const int heard = sound == soundAt[1] ? 1 : sound == soundAt[0] ? 0 : -1;
      ASSERT_NE(heard, -1) << "sounds like neither position";
      setAndShow(tag, v);
      EXPECT_EQ(shownFrame(s.control), heard);
      EXPECT_EQ(plugin->paramDisplay(tag), heard ? s.onText : s.offText);
    }
  }
}
