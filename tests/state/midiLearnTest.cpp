// MIDI controller learning: the learn gesture, the controller that must arrive twice, control
// changes on any channel, assignments that live in the programs and travel in chunks.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/staticEffect.h"

using namespace state;

namespace {
// The values double as the effect's parameter indices: they go unchanged into toggleLearn,
// getParameter and controllerOffset, so kDelay must stay 1 and kPower 5.
enum Param { kMicLevel, kDelay, kRepeat, kDepth, kInput, kPower };
// The chunk byte of a parameter without a controller. controllerFor reports the same state as -1,
// so the tests compare bytes with kNone and lookups with -1.
constexpr std::uint8_t kNone = 0xFF;

// Remembers the order in which parameters reach the effect.
class recordingEcho : public tinecho {
 public:
  recordingEcho() : tinecho(&quietHost) {}
  // Notes the index before forwarding, so the base class still applies the value and getParameter
  // stays truthful.
  void setParameter(VstInt32 index, float value) override {
    order.push_back(index);
    tinecho::setParameter(index, value);
  }
  std::vector<int> order;
};
}  // namespace

// gtest builds a new fixture for each test, so fx starts from the factory programs with no
// assignments and no learning under way.
class MidiLearnTest : public ::testing::Test {
 protected:
  // Learning for param, confirmed by controller c arriving twice.
  void learn(staticEffect& e, int param, int c) {
    // Expects that e is not already waiting for param, because the toggle would then end learning
    // instead of starting it. A controller c remembered from an abandoned learning would be
    // confirmed by the first arrival, and the second would move the parameter to 10/127.
    e->toggleLearn(param);
    cc(e.record(), c, 10);
    cc(e.record(), c, 10);
    // A failed ASSERT returns from this helper alone; the calling test is marked failed but runs
    // on.
    ASSERT_FALSE(e->learnForTests().isLearning());
    ASSERT_EQ(e->learnForTests().controllerFor(param), c);
  }
  std::uint8_t byteOf(int program, int param) {
    // Takes a fresh bank chunk at each call, so it sees the present state. at() throws if the
    // chunk is too short instead of reading past its end.
    return chunkOf(fx.record(), false).at(controllerOffset(program, param));
  }
  float param(int index) { return fx.record()->getParameter(fx.record(), index); }

  staticEffect fx;
};

TEST_F(MidiLearnTest, ControllerArrivingTwiceIsAssignedToTheWaitingParameter) {
  fx->toggleLearn(kDelay);
  EXPECT_TRUE(fx->learnForTests().isLearning());
  EXPECT_EQ(cc(fx.record(), 21, 10), 1);
  EXPECT_TRUE(fx->learnForTests().isLearning());
  EXPECT_EQ(fx->learnForTests().controllerFor(kDelay), -1);
  // Had the first arrival already driven Delay, its value 10 would have left it at 10/127, about
  // 0.079.
  EXPECT_EQ(param(kDelay), 0.505f);
  cc(fx.record(), 21, 10);
  EXPECT_FALSE(fx->learnForTests().isLearning());
  EXPECT_EQ(fx->learnForTests().controllerFor(kDelay), 21);
  EXPECT_EQ(byteOf(0, kDelay), 21);
  EXPECT_EQ(param(kDelay), 0.505f);  // learning moves nothing

  cc(fx.record(), 21, 127);
  EXPECT_EQ(param(kDelay), 1.0f);
  float real = 0.0f;
  // The answer comes back through the pointer: Delay at a normalised 1.0 is 150 in real units.
  dispatch(fx.record(), effVendorSpecific, 23456, kDelay, &real, param(kDelay));
  EXPECT_EQ(real, 150.0f);
  cc(fx.record(), 21, 64);
  EXPECT_FLOAT_EQ(param(kDelay), 0.503937f);
  // The exact comparison pins the scaling to a float division by 127, down to the last bit; the
  // line above allows a small tolerance.
  EXPECT_EQ(param(kDelay), 64.0f / 127.0f);
}

TEST_F(MidiLearnTest, AlternatingControllersNeverAssign) {
  fx->toggleLearn(kRepeat);
  // Even rounds send 21 and odd rounds 22, so every arrival replaces the remembered controller
  // with a different one. Round 19 sends 22, which is why a single further 22 confirms it below.
  for (int round = 0; round < 20; ++round) cc(fx.record(), round % 2 ? 22 : 21, 100);
  EXPECT_TRUE(fx->learnForTests().isLearning());
  for (int p = 0; p < kParams; ++p) EXPECT_EQ(fx->learnForTests().controllerFor(p), -1) << p;
  EXPECT_FLOAT_EQ(param(kRepeat), 0.62f);
  cc(fx.record(), 22, 100);  // the last one again confirms it
  EXPECT_EQ(fx->learnForTests().controllerFor(kRepeat), 22);
}

TEST_F(MidiLearnTest, OtherMessagesBetweenTheTwoDoNotCount) {
  fx->toggleLearn(kDelay);
  cc(fx.record(), 21, 1);
  // Each message carries 22 where a control change has its controller number. If the status byte
  // were ignored, 22 would replace the remembered 21 and the next 21 would count as a first
  // arrival.
  sendEvents(fx.record(),
             {midiEvent(0x90, 22, 100), midiEvent(0xE0, 22, 1), midiEvent(0xC0, 22, 0)});
  EXPECT_TRUE(fx->learnForTests().isLearning());
  cc(fx.record(), 21, 1);
  EXPECT_EQ(fx->learnForTests().controllerFor(kDelay), 21);
}

TEST_F(MidiLearnTest, AssignmentsFollowPrograms) {
  learn(fx, kRepeat, 7);
  cc(fx.record(), 7, 0);
  EXPECT_EQ(param(kRepeat), 0.0f);
  dispatch(fx.record(), effSetProgram, 0, 1);
  EXPECT_EQ(fx->learnForTests().controllerFor(kRepeat), -1);
  // Program 1 has no controller for Repeat, so its factory value 0.9 must survive a message that
  // would have set it to 1.
  cc(fx.record(), 7, 127);
  EXPECT_FLOAT_EQ(param(kRepeat), 0.9f);
  dispatch(fx.record(), effSetProgram, 0, 0);
  EXPECT_EQ(param(kRepeat), 0.0f);  // the value moved by MIDI stayed in program 0
  cc(fx.record(), 7, 127);
  EXPECT_EQ(param(kRepeat), 1.0f);
}

TEST_F(MidiLearnTest, ProgramChangeLeavesLearningWaiting) {
  fx->toggleLearn(kDepth);
  cc(fx.record(), 30, 5);
  // The switch falls between the two arrivals: the waiting parameter and the remembered 30 both
  // have to outlive it for the next message to confirm.
  dispatch(fx.record(), effSetProgram, 0, 3);
  EXPECT_TRUE(fx->learnForTests().isLearning());
  cc(fx.record(), 30, 5);
  // The assignment goes to the program current at that moment.
  const Bytes bank = chunkOf(fx.record(), false);
  EXPECT_EQ(bank[controllerOffset(3, kDepth)], 30);
  EXPECT_EQ(bank[controllerOffset(0, kDepth)], kNone);
}

TEST_F(MidiLearnTest, OneControllerDrivesSeveralParametersInParameterOrder) {
  staticEffect recorded(std::make_unique<recordingEcho>());
  auto& echo = static_cast<recordingEcho&>(*recorded);
  // Depth is learned before Mic Level, the reverse of their indices. The expected order 0, 3
  // therefore shows that parameters are driven by index and not by when they were learned. It also
  // shows that a second assignment of controller 30 leaves the first in place.
  learn(recorded, kDepth, 30);
  learn(recorded, kMicLevel, 30);
  // Drops whatever was recorded during set-up, so that the list holds the calls made for one
  // control change.
  echo.order.clear();
  cc(recorded.record(), 30, 127);
  EXPECT_EQ(echo.order, (std::vector<int>{kMicLevel, kDepth}));
  EXPECT_EQ(recorded.record()->getParameter(recorded.record(), kMicLevel), 1.0f);
  EXPECT_EQ(recorded.record()->getParameter(recorded.record(), kDepth), 1.0f);
}

TEST_F(MidiLearnTest, OnlyControlChangesOnAnyChannelDrive) {
  learn(fx, kMicLevel, 21);
  struct Case {
    int status;
    bool drives;
  };
  const Case cases[] = {
      {0xB0, true},  {0xBF, true},  {0xB7, true},  {0x90, false}, {0x9F, false}, {0x80, false},
      {0xA0, false}, {0xC0, false}, {0xD0, false}, {0xE0, false}, {0xF0, false}, {0xFF, false},
  };
  float value = 0.0f;
  for (const Case& c : cases) {
    // The value alternates so that each driving message has to move the parameter: 0xB0 takes it
    // from 0 to 1, 0xBF back to 0 and 0xB7 to 1 again. The low four bits of these status bytes are
    // the channel.
    value = value == 0.0f ? 1.0f : 0.0f;
    const float before = param(kMicLevel);
    sendEvents(fx.record(), {midiEvent(c.status, 21, value == 1.0f ? 127 : 0)});
    EXPECT_EQ(param(kMicLevel), c.drives ? value : before) << std::hex << c.status;
  }
}

TEST_F(MidiLearnTest, PressingTheWaitingControlAgainEndsLearningAndDropsItsController) {
  learn(fx, kDelay, 21);
  learn(fx, kRepeat, 22);
  // The first press starts learning for a parameter that already has controller 21; the second
  // ends it and clears that assignment.
  fx->toggleLearn(kDelay);
  fx->toggleLearn(kDelay);
  EXPECT_FALSE(fx->learnForTests().isLearning());
  EXPECT_EQ(fx->learnForTests().controllerFor(kDelay), -1);
  EXPECT_EQ(byteOf(0, kDelay), kNone);
  EXPECT_EQ(byteOf(0, kRepeat), 22);  // the others keep theirs
  // Would pull Delay down to 0 if 21 were still assigned.
  cc(fx.record(), 21, 0);
  EXPECT_EQ(param(kDelay), 0.505f);
  // A parameter without a controller: learning just ends.
  fx->toggleLearn(kDepth);
  fx->toggleLearn(kDepth);
  EXPECT_FALSE(fx->learnForTests().isLearning());
  EXPECT_EQ(byteOf(0, kDepth), kNone);
}

TEST_F(MidiLearnTest, PressingAnotherControlMovesLearning) {
  fx->toggleLearn(kDelay);
  fx->toggleLearn(kRepeat);
  EXPECT_EQ(fx->learnForTests().waitingParam(), kRepeat);
  cc(fx.record(), 40, 1);
  cc(fx.record(), 40, 1);
  EXPECT_EQ(fx->learnForTests().controllerFor(kRepeat), 40);
  EXPECT_EQ(fx->learnForTests().controllerFor(kDelay), -1);
}

TEST_F(MidiLearnTest, AssignedControllersDoNotMoveAnythingWhileLearning) {
  learn(fx, kRepeat, 7);
  fx->toggleLearn(kDelay);
  // During learning this message counts as a first arrival for Delay; it does not drive Repeat to
  // 1, although 7 is assigned to it.
  cc(fx.record(), 7, 127);
  EXPECT_FLOAT_EQ(param(kRepeat), 0.62f);
}

TEST_F(MidiLearnTest, SysexAndUnknownEventTypesAreSkippedByTheirType) {
  learn(fx, kDelay, 21);
  // Events whose bytes would read as control change 21 if their type were not looked at.
  std::vector<VstMidiEvent> events;
  // The list leaves out 1, the type of a MIDI event. The first element is converted explicitly
  // because a braced list in a range-for needs one common element type, and the constant is an
  // enumerator.
  for (VstInt32 type : {VstInt32{kVstSysExType}, 0, 2, 3, 4, 5, 7, 99, -1}) {
    VstMidiEvent e = controlChange(21, 127);
    e.type = type;
    events.push_back(e);
  }
  EXPECT_EQ(sendEvents(fx.record(), events), 1);
  EXPECT_EQ(param(kDelay), 0.505f);
  // Skipped events in the middle of a list leave the ones around them alone.
  events.insert(events.begin(), controlChange(21, 0));
  events.push_back(controlChange(21, 127));
  // The list now reads 0, two skipped events, 64, seven skipped events, 127. The last real control
  // change decides the result, so stopping at a skipped event would leave 0 or 64/127.
  events.insert(events.begin() + 3, controlChange(21, 64));
  EXPECT_EQ(sendEvents(fx.record(), events), 1);
  EXPECT_EQ(param(kDelay), 1.0f);
}

TEST_F(MidiLearnTest, EventListsOfAnyLength) {
  learn(fx, kRepeat, 7);
  for (std::size_t n : {0u, 1u, 256u, 4096u}) {
    // Gives every length the same known start, 33/127, which an empty list must leave untouched.
    cc(fx.record(), 7, 33);
    std::vector<VstMidiEvent> events;
    for (std::size_t i = 0; i < n; ++i)
      events.push_back(controlChange(7, static_cast<int>(i % 128), i % 16));
    EXPECT_EQ(sendEvents(fx.record(), events), 1) << n;
    // The last event wins: one event carries 0, while 256 and 4096 events both end on 127, since
    // 255 % 128 and 4095 % 128 are 127.
    const float expected = n == 0 ? 33.0f / 127.0f : static_cast<float>((n - 1) % 128) / 127.0f;
    EXPECT_EQ(param(kRepeat), expected) << n;
  }
}

TEST_F(MidiLearnTest, SavedBankHoldsTheLearnedControllers) {
  dispatch(fx.record(), effSetProgram, 0, 3);
  learn(fx, kRepeat, 99);
  // Controller 0 is a valid assignment and must not be mistaken for an empty slot, whose byte is
  // 0xFF.
  learn(fx, kPower, 0);
  const Bytes bank = chunkOf(fx.record(), false);
  for (int p = 0; p < kPrograms; ++p)
    for (int i = 0; i < kParams; ++i) {
      const int expected = p != 3 ? kNone : i == kRepeat ? 99 : i == kPower ? 0 : kNone;
      EXPECT_EQ(bank[controllerOffset(p, i)], expected) << p << "/" << i;
    }
  // And a new instance that takes the bank is driven by them.
  staticEffect other;
  dispatch(other.record(), effSetProgram, 0, 3);
  ASSERT_TRUE(putChunk(other.record(), bank, false));
  // Repeat and Power both stand at 1.0 in program 3, so reaching 0 proves that the loaded
  // assignments work.
  cc(other.record(), 99, 0);
  cc(other.record(), 0, 0);
  EXPECT_EQ(other.record()->getParameter(other.record(), kRepeat), 0.0f);
  EXPECT_EQ(other.record()->getParameter(other.record(), kPower), 0.0f);
}

TEST_F(MidiLearnTest, OneInstancesTrafficNeverConfirmsAnothersLearning) {
  staticEffect other;
  fx->toggleLearn(kDelay);
  other->toggleLearn(kRepeat);
  // The other instance hears 21 first. If the remembered controller were shared, the next line
  // would be a second arrival and would wrongly confirm fx.
  cc(other.record(), 21, 1);
  cc(fx.record(), 21, 1);
  EXPECT_TRUE(fx->learnForTests().isLearning());
  EXPECT_TRUE(other->learnForTests().isLearning());
  cc(fx.record(), 21, 1);
  EXPECT_EQ(fx->learnForTests().controllerFor(kDelay), 21);
  EXPECT_TRUE(other->learnForTests().isLearning());
  // An instance that is not learning, fed traffic, leaves a learning one alone too.
  staticEffect third;
  third->toggleLearn(kDepth);
  cc(fx.record(), 50, 1);
  cc(third.record(), 50, 1);
  EXPECT_TRUE(third->learnForTests().isLearning());
}

// The controller that arrived last while learning is remembered across starting, moving and
// ending learning: it confirms at its first arrival in the next learning. Only an assignment
// forgets it.
TEST_F(MidiLearnTest, LastControllerSurvivesEverythingButAnAssignment) {
  struct Case {
    const char* what;
    std::vector<int> pressesAfterTheFirstArrival;  // toggleLearn indices
    int waiting;                                   // the parameter learning then waits for
  };
  const Case cases[] = {
      {"learning goes on", {}, kDelay},
      {"moved to another control", {kRepeat}, kRepeat},
      {"ended, then started again on the same control", {kDelay, kDelay}, kDelay},
      {"ended, then started on another control", {kDelay, kDepth}, kDepth},
      {"moved, ended and started again", {kRepeat, kRepeat, kMicLevel}, kMicLevel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new instance for each case, because a remembered controller would otherwise carry over
    // into the next one.
    staticEffect e;
    e->toggleLearn(kDelay);
    cc(e.record(), 21, 10);
    // A press on the waiting control ends learning, a press on another moves it, and a press when
    // idle starts it. So Repeat, Repeat, Mic Level moves, ends and starts again.
    for (int press : c.pressesAfterTheFirstArrival) e->toggleLearn(press);
    ASSERT_EQ(e->learnForTests().waitingParam(), c.waiting);
    cc(e.record(), 21, 10);
    EXPECT_FALSE(e->learnForTests().isLearning());
    EXPECT_EQ(e->learnForTests().controllerFor(c.waiting), 21);
    // The assignment forgot it: the next learning needs it twice again.
    e->toggleLearn(kPower);
    // 21 is by now assigned to c.waiting, yet that does not count towards Power: this is a first
    // arrival again.
    cc(e.record(), 21, 10);
    EXPECT_TRUE(e->learnForTests().isLearning());
    EXPECT_EQ(e->learnForTests().controllerFor(kPower), -1);
    cc(e.record(), 21, 10);
    EXPECT_EQ(e->learnForTests().controllerFor(kPower), 21);
  }
}
