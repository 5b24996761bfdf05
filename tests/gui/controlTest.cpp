// Control values, dirty tracking, default value, and the knob, movie button and splash gestures.
#include <gtest/gtest.h>

#include <memory>

#include "tests/gui/toolkitDoubles.h"

namespace {

using Kinds = std::vector<std::string>;

// Controls in a frame, each with the recording listener and editor.
class ControlTest : public ::testing::Test {
 protected:
  ControlTest() : frame(CRect(0, 0, 300, 200), nullptr, &editor) {}
  template <class Control>
  Control* add(Control* control) {
    // The frame takes over the new control's reference, so the tests never call forget() on it.
    frame.addView(control);
    frame.idle();  // drawn once: clean
    // Drops what was recorded during setup, so a test sees just the events it causes itself.
    listener.heard.clear();
    editor.edits.clear();
    return control;
  }
  CKnob* knobAt(float value) {
    auto* knob = new CAnimKnob(CRect(10, 10, 30, 30), &listener, 2, 1, 20, nullptr);
    // Set before the knob joins the frame: the first drawing then records this value as the drawn
    // one, and the knob starts clean at any value. Its tag is 2, the number in the editor's
    // entries.
    knob->setValue(value);
    return add(knob);
  }
  OffscreenWindow& surface() { return surfaceOf(frame); }

  // The frame is declared last and so destroyed first; its controls hold the address of the
  // listener, which must outlive them.
  RecordingListener listener;
  RecordingEditor editor;
  CFrame frame;
};

TEST_F(ControlTest, DefaultsOfAControl) {
  // The tests that follow lean on these defaults: the range 0 to 1, the default value 0.5 and the
  // wheel step of 0.1.
  auto* control = add(new CControl(CRect(0, 0, 5, 5), &listener, 9));
  EXPECT_EQ(control->getValue(), 0.0f);
  EXPECT_EQ(control->getMin(), 0.0f);
  EXPECT_EQ(control->getMax(), 1.0f);
  EXPECT_EQ(control->getDefaultValue(), 0.5f);
  EXPECT_FLOAT_EQ(control->getWheelInc(), 0.1f);
  EXPECT_EQ(control->getTag(), 9);
  EXPECT_TRUE(control->isTypeOf("CControl"));
  EXPECT_TRUE(control->isTypeOf("CView"));
  EXPECT_FALSE(control->isTypeOf("CKnob"));
}

TEST_F(ControlTest, SetValueOnlyStoresAndBounceValueClamps) {
  auto* control = add(new CControl(CRect(0, 0, 5, 5), &listener, 1));
  const struct {
    float set;
    float bounced;
  } cases[] = {{0.3f, 0.3f}, {1.7f, 1.0f}, {-0.2f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}};
  for (const auto& c : cases) {
    control->setValue(c.set);
    EXPECT_EQ(control->getValue(), c.set);
    control->bounceValue();
    EXPECT_EQ(control->getValue(), c.bounced);
  }
  EXPECT_TRUE(listener.heard.empty());
  EXPECT_TRUE(editor.edits.empty());
}

TEST_F(ControlTest, DirtyWhileTheValueDiffersFromTheOneLastDrawnOrWhenAsked) {
  auto* control = add(new CControl(CRect(0, 0, 5, 5), &listener, 1));
  EXPECT_FALSE(control->isDirty());
  control->setValue(0.4f);
  EXPECT_TRUE(control->isDirty());
  control->setValue(0.0f);  // back to the value drawn
  EXPECT_FALSE(control->isDirty());
  // Marks the control although its value equals the drawn one; a changed value and this request
  // are separate reasons to be dirty.
  control->setDirty(true);
  EXPECT_TRUE(control->isDirty());
  control->setValue(0.6f);
  control->invalid();  // repaints at once: the value counts as drawn
  EXPECT_FALSE(control->isDirty());
  // The drawing made 0.6 the old value, which is what later values are compared with.
  EXPECT_EQ(control->getOldValue(), 0.6f);
}

struct DefaultCase {
  std::int32_t buttons;
  bool sets;
};

// ControlTest already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class DefaultValueTest : public ControlTest, public ::testing::WithParamInterface<DefaultCase> {};

TEST_P(DefaultValueTest, OnlyExactlyControlAndLeftButtonSetsTheDefault) {
  auto* control = add(new CControl(CRect(0, 0, 5, 5), &listener, 3));
  // Away from the default 0.5, so that setting the default is visible.
  control->setValue(0.9f);
  EXPECT_EQ(control->checkDefaultValue(GetParam().buttons), GetParam().sets);
  if (GetParam().sets) {
    EXPECT_EQ(control->getValue(), 0.5f);
    // The edit opens before the value moves: "begin" still carries 0.9, while "changed" and "end"
    // carry 0.5.
    EXPECT_EQ(listener.heard, (std::vector<Heard>{{"begin", 3, 0.9f}, {"changed", 3, 0.5f}, {"end", 3, 0.5f}}));
    EXPECT_EQ(editor.edits, (Kinds{"begin 3", "end 3"}));
  } else {
    EXPECT_EQ(control->getValue(), 0.9f);
    EXPECT_TRUE(listener.heard.empty());
  }
}

// The flags are compared as a whole: an added Shift or double-click bit is enough to leave the
// value alone.
INSTANTIATE_TEST_SUITE_P(Buttons, DefaultValueTest,
                         ::testing::Values(DefaultCase{kControl | kLButton, true},
                                           DefaultCase{kLButton, false},
                                           DefaultCase{kControl, false},
                                           DefaultCase{kControl | kRButton, false},
                                           DefaultCase{kControl | kLButton | kShift, false},
                                           DefaultCase{kControl | kLButton | kDoubleClick, false}));

// The distance is in notches of 0.1, or 0.01 with Shift. Expected values include the clamping:
// 0.95 and one notch up would be 1.05 and gives 1.0.
struct WheelCase {
  float start;
  float distance;
  std::int32_t buttons;
  float expected;
};

class KnobWheelTest : public ControlTest, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(KnobWheelTest, WheelStepsClampsAndReportsInsideAnEdit) {
  const WheelCase& c = GetParam();
  CKnob* knob = knobAt(c.start);
  surface().wheel(15, 15, c.distance, c.buttons);
  EXPECT_NEAR(knob->getValue(), c.expected, 1e-6f);
  // An exact comparison of floats works because rows without a change repeat the same literal. In
  // those rows not even an empty edit may be reported.
  const bool changed = c.expected != c.start;
  EXPECT_EQ(listener.kinds(), changed ? (Kinds{"begin", "changed", "end"}) : Kinds{});
  EXPECT_EQ(editor.edits, changed ? (Kinds{"begin 2", "end 2"}) : Kinds{});
}

INSTANTIATE_TEST_SUITE_P(
    Notches, KnobWheelTest,
    ::testing::Values(WheelCase{0.5f, 1.0f, 0, 0.6f}, WheelCase{0.5f, -2.0f, 0, 0.3f},
                      WheelCase{0.5f, 1.0f, kShift, 0.51f}, WheelCase{0.95f, 1.0f, 0, 1.0f},
                      WheelCase{0.05f, -1.0f, 0, 0.0f}, WheelCase{0.0f, -1.0f, 0, 0.0f},
                      WheelCase{1.0f, 3.0f, 0, 1.0f}));

TEST_F(ControlTest, WheelAtTheLimitReportsOnceThenNothingAfterTheRepaint) {
  CKnob* knob = knobAt(0.05f);
  // 0.05 - 0.1 is clamped to 0, which is still a change and so reported.
  surface().wheel(15, 15, -1.0f);
  EXPECT_EQ(knob->getValue(), 0.0f);
  EXPECT_EQ(listener.kinds(), (Kinds{"begin", "changed", "end"}));
  // Drawing makes 0 the drawn value; the next notch down is clamped to 0 again and leaves nothing
  // to report.
  frame.idle();
  listener.heard.clear();
  surface().wheel(15, 15, -1.0f);
  EXPECT_TRUE(listener.heard.empty());
}

struct KeyCase {
  unsigned char virt;
  unsigned char modifier;
  // What onKeyDown() returns, which tells the caller whether the key was used.
  bool handled;
  float expected;  // from 0.5
};

class KnobKeyTest : public ControlTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KnobKeyTest, ArrowKeysStepTheControlThatBeganAnEdit) {
  const KeyCase& c = GetParam();
  CKnob* knob = knobAt(0.5f);
  // Beginning an edit makes the knob the one that gets the frame's keys, and ending it does not
  // take that away. Both calls are reported, so the record is cleared before the key is sent.
  knob->beginEdit();
  knob->endEdit();
  listener.heard.clear();
  EXPECT_EQ(frame.onKeyDown(key(c.virt, c.modifier)), c.handled);
  EXPECT_NEAR(knob->getValue(), c.expected, 1e-6f);
  EXPECT_EQ(listener.kinds(), c.expected != 0.5f ? (Kinds{"begin", "changed", "end"}) : Kinds{});
}

// The arrows step like the wheel: 0.1, or 0.01 with Shift. Home and Space are left to the caller
// and change nothing.
INSTANTIATE_TEST_SUITE_P(Keys, KnobKeyTest,
                         ::testing::Values(KeyCase{VKEY_UP, 0, true, 0.6f}, KeyCase{VKEY_RIGHT, 0, true, 0.6f},
                                           KeyCase{VKEY_DOWN, 0, true, 0.4f}, KeyCase{VKEY_LEFT, 0, true, 0.4f},
                                           KeyCase{VKEY_UP, MODIFIER_SHIFT, true, 0.51f},
                                           KeyCase{VKEY_LEFT, MODIFIER_SHIFT, true, 0.49f},
                                           KeyCase{VKEY_HOME, 0, false, 0.5f},
                                           KeyCase{VKEY_SPACE, 0, false, 0.5f}));

TEST_F(ControlTest, KnobPressAndReleaseFrameAnEditAndCtrlClickSetsTheDefault) {
  CKnob* knob = knobAt(0.2f);
  surface().mouseDown(15, 15, kLButton);
  // 10 / 200 is 0.05 of the range, so 0.2 becomes 0.25.
  surface().mouseMoved(15, 5, kLButton);  // 10 pixels up: 10 / 200
  surface().mouseUp(15, 5, 0);
  EXPECT_NEAR(knob->getValue(), 0.25f, 1e-6f);
  EXPECT_EQ(listener.kinds(), (Kinds{"begin", "changed", "end"}));

  listener.heard.clear();
  // Sent to the frame directly, to see the answer. HandledDone means that no release will follow,
  // so the press has to close its own edit.
  EXPECT_EQ(frame.onMouseDown(CPoint(15, 15), kControl | kLButton), kMouseEventHandledDone);
  EXPECT_EQ(knob->getValue(), 0.5f);
  // The listener is asked about the Control bit first and answers 0.
  EXPECT_EQ(listener.kinds(), (Kinds{"modifier", "begin", "begin", "changed", "end", "end"}));
}

class MovieButtonTest : public ControlTest {
 protected:
  CMovieButton* buttonAt(float value) {
    auto* button = new CMovieButton(CRect(100, 50, 140, 70), &listener, 4, 20, nullptr);
    button->setValue(value);
    return add(button);
  }
};

TEST_F(MovieButtonTest, PressTogglesAndReportsAtOnce) {
  const struct {
    float start;
    float pressed;
  } cases[] = {{0.0f, 1.0f}, {1.0f, 0.0f}, {0.3f, 1.0f}, {0.7f, 0.0f}};
  // 0.3 goes to 1 and 0.7 to 0: the press picks one of the two end values and does not compute 1 -
  // value, which would give 0.7 and 0.3.
  for (const auto& c : cases) {
    CMovieButton* button = buttonAt(c.start);
    surface().mouseDown(110, 60, kLButton);
    EXPECT_EQ(button->getValue(), c.pressed);
    EXPECT_FALSE(button->isDirty());  // painted at once
    surface().mouseUp(110, 60, 0);
    EXPECT_EQ(button->getValue(), c.pressed);
    EXPECT_EQ(listener.kinds(), (Kinds{"begin", "changed", "end"}));
    EXPECT_EQ(editor.edits, (Kinds{"begin 4", "end 4"}));
    // The next round puts its button on the same spot, so this one has to leave the frame first.
    frame.removeView(button);
  }
}

TEST_F(MovieButtonTest, WhileHeldInsideGivesTheToggledValueOutsideTheEntryValue) {
  CMovieButton* button = buttonAt(0.0f);
  surface().mouseDown(110, 60, kLButton);
  surface().mouseMoved(140, 70, kLButton);  // the edges count as inside
  EXPECT_EQ(button->getValue(), 1.0f);
  // One past the right edge, 140. While the button is held, leaving it takes the toggle back
  // without ending the edit.
  surface().mouseMoved(141, 60, kLButton);
  EXPECT_EQ(button->getValue(), 0.0f);
  surface().mouseMoved(141, 61, kLButton);  // no change, no report
  surface().mouseMoved(120, 55, kLButton);
  EXPECT_EQ(button->getValue(), 1.0f);
  surface().mouseUp(120, 55, 0);
  // One edit around the whole gesture, with a single "changed" for each crossing; the second move
  // outside adds none.
  EXPECT_EQ(listener.heard, (std::vector<Heard>{{"begin", 4, 0.0f},
                                                {"changed", 4, 1.0f},
                                                {"changed", 4, 0.0f},
                                                {"changed", 4, 1.0f},
                                                {"end", 4, 1.0f}}));
}

TEST_F(MovieButtonTest, PressWithoutTheLeftButtonIsNotHandled) {
  CMovieButton* button = buttonAt(0.0f);
  // The middle button does not raise the modifier question, as the right one would, so the
  // listener must hear nothing at all.
  EXPECT_EQ(frame.onMouseDown(CPoint(110, 60), kMButton), kMouseEventNotHandled);
  EXPECT_EQ(button->getValue(), 0.0f);
  EXPECT_TRUE(listener.heard.empty());
  EXPECT_TRUE(button->isTypeOf("CMovieButton"));
  EXPECT_TRUE(button->isTypeOf("CControl"));
}

TEST_F(ControlTest, SplashScreenIgnoresPressesWithoutTheLeftButton) {
  // The control itself is 5 x 5; the last rectangle, 50 x 50, is for the splash.
  auto* splash = add(new CSplashScreen(CRect(0, 0, 5, 5), &listener, 7, nullptr, CRect(0, 0, 50, 50)));
  EXPECT_EQ(frame.onMouseDown(CPoint(1, 1), kRButton), kMouseEventNotHandled);
  EXPECT_FALSE(splash->isSplashShown());
  EXPECT_EQ(frame.onMouseDown(CPoint(1, 1), kLButton), kMouseEventHandledDone);
  EXPECT_TRUE(splash->isSplashShown());
  // The record covers both presses: the right button asks the modifier question and goes no
  // further, and the left one reports a change without begin or end.
  EXPECT_EQ(listener.kinds(), (Kinds{"modifier", "changed"}));
  EXPECT_EQ(splash->getValue(), 1.0f);
}

}  // namespace
