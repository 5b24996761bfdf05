// Mouse and wheel dispatch of the frame, driven through its offscreen window, and its keys (which
// the editor hands it from the host).
#include <gtest/gtest.h>

#include <memory>

#include "tests/gui/toolkitDoubles.h"

namespace {

using Calls = std::vector<std::string>;

// A frame of 200 x 100 with two overlapping views that write down each call they get. Tests send
// input through the window and compare these records, so a call to the wrong view shows as clearly
// as a missing one.
class DispatchTest : public ::testing::Test {
 protected:
  DispatchTest() : frame(std::make_unique<CFrame>(CRect(0, 0, 200, 100), nullptr, &editor)) {
    // lower is under upper where they overlap (60..80).
    lower = new ScriptedView(CRect(10, 10, 80, 50), 0xFF0000, &listener, 1);
    upper = new ScriptedView(CRect(60, 10, 120, 50), 0x00FF00, &listener, 2);
    // Adding order is stacking order: upper comes second and so lies on top. The frame takes over
    // both references.
    frame->addView(lower);
    frame->addView(upper);
  }
  OffscreenWindow& window() { return surfaceOf(*frame); }

  // Declared before the frame, so they are destroyed after it; the frame and its views keep their
  // addresses.
  RecordingEditor editor;
  RecordingListener listener;
  std::unique_ptr<CFrame> frame;
  // Plain pointers to views the frame owns; after removeView() they are good only if the test
  // holds a reference of its own.
  ScriptedView* lower;
  ScriptedView* upper;
};

TEST_F(DispatchTest, PressGoesToTheTopmostViewUnderThePointerOnly) {
  // x 70 lies in both views, 10 to 80 and 60 to 120.
  window().mouseDown(70, 20, kLButton);
  EXPECT_EQ(upper->calls, Calls{"down 70,20"});
  EXPECT_TRUE(lower->calls.empty());

  // Ends the first gesture; while it is followed, a second press would go nowhere.
  window().mouseUp(70, 20, 0);
  window().mouseDown(30, 20, kLButton);
  EXPECT_EQ(lower->calls, Calls{"down 30,20"});
}

TEST_F(DispatchTest, RightAndBottomEdgesAreOutsideAView) {
  // The view spans x 60 to 119 and y 10 to 49. These two presses are each one past an edge, and
  // (119, 49) is its last pixel.
  window().mouseDown(120, 20, kLButton);
  window().mouseDown(100, 50, kLButton);
  EXPECT_TRUE(upper->calls.empty());
  window().mouseDown(119, 49, kLButton);
  EXPECT_EQ(upper->calls, Calls{"down 119,49"});
}

TEST_F(DispatchTest, PressOutsideEveryViewIsNotHandled) {
  EXPECT_EQ(frame->onMouseDown(CPoint(150, 80), kLButton), kMouseEventNotHandled);
}

TEST_F(DispatchTest, InvisibleAndMouseDisabledViewsLetThePressThrough) {
  upper->setVisible(false);
  window().click(70, 20, kLButton);
  EXPECT_EQ(lower->calls, (Calls{"down 70,20", "up"}));
  upper->setVisible(true);
  // Visible again but deaf to the mouse, so the second click tests that flag alone. It uses x 71
  // to tell its entry from the first one.
  upper->setMouseEnabled(false);
  window().click(71, 20, kLButton);
  EXPECT_EQ(lower->calls, (Calls{"down 70,20", "up", "down 71,20", "up"}));
  EXPECT_TRUE(upper->calls.empty());
}

// What follows a press for each answer of onMouseDown.
struct AnswerCase {
  // What upper replies to the press; the expected calls are those upper then gets.
  CMouseEventResult answer;
  Calls expected;
};

class AnswerTest : public DispatchTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AnswerTest, MovesAndReleaseFollowOnlyAnswerOne) {
  upper->answer = GetParam().answer;
  window().mouseDown(70, 20, kLButton);
  window().mouseMoved(75, 22, kLButton);
  window().mouseMoved(150, 90, kLButton);  // outside: still the pressed view's
  window().mouseUp(150, 90, 0);
  window().mouseMoved(76, 23, 0);  // after the release nothing is followed
  EXPECT_EQ(upper->calls, GetParam().expected);
  // (70, 20) also lies in lower, so this shows that a press upper declines is not offered to the
  // view beneath.
  EXPECT_TRUE(lower->calls.empty());
}

INSTANTIATE_TEST_SUITE_P(Answers, AnswerTest,
                         ::testing::Values(AnswerCase{kMouseEventHandled,
                                                      {"down 70,20", "moved 75,22", "moved 150,90", "up"}},
                                           AnswerCase{kMouseEventNotHandled, {"down 70,20"}},
                                           AnswerCase{kMouseEventHandledDone, {"down 70,20"}}));

// The modifier question: which flags ask it, and what a non-zero answer does.
struct ModifierCase {
  std::int32_t buttons;
  // Rows that expect no question still answer 1: if the listener were asked after all, the press
  // would be lost and the row would fail.
  std::int32_t listenerAnswer;
  bool asked;
  bool viewGetsPress;
};

class ModifierTest : public DispatchTest, public ::testing::WithParamInterface<ModifierCase> {};

TEST_P(ModifierTest, ModifierBitsAskTheListenerFirst) {
  const ModifierCase& c = GetParam();
  listener.modifierAnswer = c.listenerAnswer;
  window().mouseDown(70, 20, c.buttons);
  EXPECT_EQ(listener.kinds(), c.asked ? Calls{"modifier"} : Calls{});
  if (c.asked) {
    // The listener gets the complete flags, button included, and not just the modifier bits.
    EXPECT_EQ(listener.lastModifierButtons, c.buttons);
  }
  EXPECT_EQ(upper->calls.size(), c.viewGetsPress ? 1u : 0u);
}

// The right button counts as a modifier even with no key held, while the middle button and a
// double click do not. The answer 7 shows that any non-zero value consumes the press, not just 1.
INSTANTIATE_TEST_SUITE_P(
    Flags, ModifierTest,
    ::testing::Values(ModifierCase{kLButton, 1, false, true},
                      ModifierCase{kLButton | kDoubleClick, 1, false, true},
                      ModifierCase{kMButton, 1, false, true},
                      ModifierCase{kRButton, 1, true, false},
                      ModifierCase{kLButton | kShift, 1, true, false},
                      ModifierCase{kLButton | kControl, 0, true, true},
                      ModifierCase{kLButton | kControl | kShift, 1, true, false},
                      ModifierCase{kLButton | kAlt, 7, true, false},
                      ModifierCase{kLButton | kApple, 0, true, true}));

TEST_F(DispatchTest, ConsumedModifierPressIsNotFollowed) {
  listener.modifierAnswer = 1;
  window().mouseDown(70, 20, kLButton | kControl | kShift);
  // No view took the press, so neither this move nor the release may reach upper, although both
  // are over it.
  window().mouseMoved(72, 20, kLButton);
  window().mouseUp(72, 20, 0);
  EXPECT_TRUE(upper->calls.empty());
}

TEST_F(DispatchTest, ViewWithoutListenerIsNotAskedAboutModifiers) {
  auto* plain = new ScriptedView(CRect(150, 60, 190, 90), 0x0000FF);
  frame->addView(plain);
  // Would swallow the press if some listener were asked.
  listener.modifierAnswer = 1;
  window().mouseDown(160, 70, kLButton | kControl | kShift);
  EXPECT_TRUE(listener.heard.empty());
  EXPECT_EQ(plain->calls.size(), 1u);
}

TEST_F(DispatchTest, ModalViewTakesAllMouseInput) {
  // Not added as a child: setModalView() alone makes it receive input.
  auto* modal = new ScriptedView(CRect(0, 0, 50, 30), 0x808080);
  frame->setModalView(modal);
  modal->forget();  // the frame holds its own reference while the view is modal
  window().mouseDown(70, 20, kLButton);  // over upper, outside the modal view
  window().mouseMoved(71, 21, kLButton);
  window().mouseUp(71, 21, 0);
  window().wheel(30, 20, 1.0f);
  EXPECT_EQ(modal->calls, (Calls{"down 70,20", "moved 71,21", "up", "wheel 1"}));
  EXPECT_TRUE(upper->calls.empty());
  EXPECT_TRUE(lower->calls.empty());

  // Input goes by position again. The frame held the last reference, so modal must not be used
  // after this.
  frame->setModalView(nullptr);
  window().mouseDown(70, 20, kLButton);
  EXPECT_EQ(upper->calls, Calls{"down 70,20"});
}

TEST_F(DispatchTest, WheelGoesToTheViewUnderThePointer) {
  window().wheel(30, 20, -2.0f);
  // Over no view, so it is dropped.
  window().wheel(150, 90, 1.0f);
  EXPECT_EQ(lower->calls, Calls{"wheel -2"});
  EXPECT_TRUE(upper->calls.empty());
}

TEST_F(DispatchTest, KeysGoToTheControlThatLastBeganAnEdit) {
  // No control has begun an edit yet, so nobody takes the key.
  EXPECT_FALSE(frame->onKeyDown(key(VKEY_UP)));
  lower->beginEdit();
  // The latest beginEdit() decides, although lower's edit is still open and upper's is ended
  // before the key arrives.
  upper->beginEdit();
  upper->endEdit();
  EXPECT_TRUE(frame->onKeyDown(key(VKEY_UP)));
  EXPECT_EQ(upper->calls, Calls{"key"});
  EXPECT_TRUE(lower->calls.empty());
  EXPECT_EQ(editor.edits, (Calls{"begin 1", "begin 2", "end 2"}));
  EXPECT_EQ(listener.kinds(), (Calls{"begin", "begin", "end"}));
}

TEST_F(DispatchTest, RemovedFocusControlGetsNoMoreKeys) {
  upper->beginEdit();
  // A reference of the test's own, so that removeView() does not destroy upper; it is given back
  // at the end.
  upper->remember();
  frame->removeView(upper);
  EXPECT_FALSE(frame->onKeyDown(key(VKEY_UP)));
  upper->forget();
}

// One gesture at a time: while a press is followed, another button's press goes nowhere, its
// button is not in the gesture's moves, and only the gesture's own release (or one that names no
// button, as a window that lost the mouse sends) ends it.
TEST_F(DispatchTest, OnePressIsFollowedAtATime) {
  const struct {
    const char* name;
    std::int32_t first, second;
    std::int32_t lastRelease;  // the release that ends the gesture
  } cases[] = {
      {"left, then right", kLButton, kRButton, kLButton},
      {"right, then left", kRButton, kLButton, kRButton},
      {"left, then middle", kLButton, kMButton, kLButton},
      {"left, ended by a release naming no button", kLButton, kRButton, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The views serve all rows, so the calls of the row before are cleared.
    upper->calls.clear();
    lower->calls.clear();
    window().mouseDown(70, 20, c.first | kShift);
    // Over lower, which would record the press if it were sent on.
    window().mouseDown(30, 20, c.second);
    window().mouseMoved(75, 22, c.first | c.second | kShift);
    // The second button's flag is taken out, but Shift stays: keys held during the gesture still
    // reach the view.
    EXPECT_EQ(upper->lastMoveButtons, c.first | kShift);
    window().mouseUp(75, 22, c.second);
    EXPECT_EQ(upper->calls, (Calls{"down 70,20", "moved 75,22"})) << "another button ended the gesture";
    window().mouseUp(75, 22, c.lastRelease);
    EXPECT_EQ(upper->calls, (Calls{"down 70,20", "moved 75,22", "up"}));
    EXPECT_TRUE(lower->calls.empty());
    // Over: the next press is followed again.
    window().click(30, 20, c.second);
    EXPECT_EQ(lower->calls, (Calls{"down 30,20", "up"}));
  }
}

TEST_F(DispatchTest, ViewRemovedDuringItsPressStaysAliveUntilRelease) {
  upper->answer = kMouseEventHandled;
  window().mouseDown(70, 20, kLButton);
  // The test keeps no reference, so upper is not touched from here on.
  frame->removeView(upper);  // drops the frame's reference and stops following
  window().mouseUp(70, 20, 0);
  // lower is under the pointer now, but a release belongs to the view that got the press and is
  // not passed on to another.
  EXPECT_EQ(lower->calls.size(), 0u);
}

}  // namespace
