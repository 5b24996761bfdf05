// The effect adapter that LV2, CLAP and VST3 share, driven as a format drives it: the state blob
// (round trips, saving twice, streams that move a few bytes at a time, refusals that change
// nothing, earlier versions), learned controller moves reported once, editor gestures in order
// through the queue, values and texts against the VST 2 display, and reset/activation from silence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "adapter/effectAdapter.h"
#include "shell/tinecho.h"
#include "tests/support/caseNames.h"

namespace {
// The status byte of a MIDI control change; its low four bits hold the channel, so a case can send
// on another channel by or-ing a number into it.
constexpr std::uint8_t kControlChange = 0xB0;

// ASSERT_TRUE can only be used in a function returning void, so a null adapter is recorded as a
// failure here and still returned to the case.
std::unique_ptr<effectAdapter> newAdapter() {
  auto adapter = effectAdapter::create(44100.0);
  EXPECT_TRUE(adapter);
  return adapter;
}

// The copy into a vector lets cases compare blobs with == and cut, lengthen or patch one without
// touching the adapter it came from.
std::vector<std::uint8_t> saved(effectAdapter& a) {
  stateBlob::bytes blob;
  a.saveState(blob);
  return {blob.begin(), blob.end()};
}

// Overwrites four bytes in place, in the machine's own byte order; at + 4 must not pass the end of
// b, so a case patches before it shortens.
void putInt(std::vector<std::uint8_t>& b, std::size_t at, std::int32_t v) { std::memcpy(&b[at], &v, 4); }

// An adapter away from its defaults: program 2, a moved slider, a learned controller.
void moveAway(effectAdapter& a) {
  // The program comes first, so the values set below are set with program 2 current. A failing
  // ASSERT in this helper leaves only the helper: the case that called it runs on.
  ASSERT_TRUE(a.selectProgram(2));
  a.hostValue(param::kDelay, 2.5);
  a.hostValue(param::kInputSelector, 1.0);
  a.effectForTests().toggleLearn(param::kRepeat);
  const std::uint8_t cc[3] = {kControlChange, 11, 40};
  a.midi(cc, 3, 0);
  a.midi(cc, 3, 0);
  // No block is processed here, so this call is what gets the two messages to the effect before
  // the assignment is checked.
  a.deliverMidi();
  ASSERT_EQ(a.effectForTests().learnedController(param::kRepeat), 11);
}

// A stereo block of a decaying tone.
struct block {
  // Both channels get the same sine, 0.05 radians a frame or about 126 frames a cycle, at the
  // constant amplitude level. A level of 0 gives silent input, with which only what the effect
  // still holds can be heard.
  explicit block(std::uint32_t frames, float level = 0.5f) : left(frames), right(frames), outLeft(frames), outRight(frames) {
    for (std::uint32_t i = 0; i < frames; ++i) left[i] = right[i] = level * std::sin(0.05f * i);
  }
  // The frame count comes from left alone, so all four vectors must keep the length the
  // constructor gave them. Input and output are separate buffers, and each run overwrites the
  // output of the one before.
  void run(effectAdapter& a) {
    const float* in[2] = {left.data(), right.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    a.process(in, 2, out, 2, static_cast<std::uint32_t>(left.size()));
  }
  // The largest magnitude over both output channels. The outputs start zeroed, so it answers 0
  // until run has been called.
  float peak() const {
    float p = 0.0f;
    for (std::size_t i = 0; i < outLeft.size(); ++i) p = std::max({p, std::fabs(outLeft[i]), std::fabs(outRight[i])});
    return p;
  }
  std::vector<float> left, right, outLeft, outRight;
};
}  // namespace

// ---- State blob ---------------------------------------------------------------------------------

TEST(adapterState, SavingTwiceGivesTheSameBytesAndARoundTripGivesThemBack) {
  auto first = newAdapter();
  moveAway(*first);
  const auto blob = saved(*first);
  ASSERT_EQ(blob.size(), stateBlob::kBytes);
  EXPECT_EQ(saved(*first), blob);
  EXPECT_EQ(std::memcmp(blob.data(), "CWrv", 4), 0);

  // This adapter is still at its defaults, so whatever matches the first one below can only have
  // come through the blob. The program, value and controller are also asked of the adapter itself,
  // not just compared as saved bytes.
  auto second = newAdapter();
  ASSERT_TRUE(second->loadState(blob.data(), blob.size()));
  EXPECT_EQ(saved(*second), blob);
  EXPECT_EQ(second->currentProgram(), 2);
  EXPECT_EQ(second->value(param::kDelay), first->value(param::kDelay));
  EXPECT_EQ(second->effectForTests().learnedController(param::kRepeat), 11);
}

TEST(adapterState, TheFieldsAndTheBlobCarryTheSameState) {
  auto a = newAdapter();
  moveAway(*a);
  // Both starting values are ones a blob is refused for (version 0, program -1), so a field that
  // saveParts left unwritten would not match the blob's.
  std::int32_t version = 0, program = -1;
  std::uint8_t bank[kBankBytes];
  a->saveParts(&version, &program, bank);
  const auto blob = saved(*a);
  std::int32_t blobVersion, blobProgram;
  // Copied out rather than read through a cast pointer, since a byte vector promises nothing about
  // the alignment of a field inside it.
  std::memcpy(&blobVersion, &blob[stateBlob::kVersionOffset], 4);
  std::memcpy(&blobProgram, &blob[stateBlob::kProgramOffset], 4);
  EXPECT_EQ(blobVersion, version);
  EXPECT_EQ(blobProgram, program);
  EXPECT_EQ(std::memcmp(&blob[stateBlob::kBankOffset], bank, kBankBytes), 0);
}

// Streams that give or take only a few bytes per call, as hosts' do (17 and 23 are what CLAP's
// validator uses).
TEST(adapterState, StreamsThatMoveAFewBytesAtATimeCarryTheWholeBlob) {
  auto source = newAdapter();
  moveAway(*source);
  stateBlob::bytes blob;
  source->saveState(blob);
  // From the slowest stream, one byte a call, up to one that could move the whole blob in a single
  // call.
  for (const std::size_t step : {std::size_t{1}, std::size_t{17}, std::size_t{23}, stateBlob::kBytes}) {
    std::vector<std::uint8_t> stream;
    // The sink takes at most step bytes and answers how many it took; writeAll has to come back
    // with the rest. At step 17 each call but possibly the last adds 17 bytes to stream.
    ASSERT_TRUE(stateBlob::writeAll(blob.data(), blob.size(), [&](const void* data, std::uint64_t size) {
      const std::size_t n = std::min<std::size_t>(step, size);
      stream.insert(stream.end(), static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + n);
      return static_cast<std::int64_t>(n);
    })) << step;
    std::size_t at = 0;
    stateBlob::readBuffer buffer;
    ASSERT_TRUE(stateBlob::readState(buffer, [&](void* data, std::uint64_t size) {
      // The smallest of the step, the room offered and what is left. Once at reaches the end this
      // is 0, which tells the reader that the stream is over, and the subtraction cannot wrap
      // because at never passes stream.size().
      const std::size_t n = std::min<std::size_t>({step, static_cast<std::size_t>(size), stream.size() - at});
      std::memcpy(data, stream.data() + at, n);
      at += n;
      return static_cast<std::int64_t>(n);
    })) << step;
    auto target = newAdapter();
    ASSERT_TRUE(target->loadState(buffer.data, buffer.size)) << step;
    EXPECT_EQ(saved(*target), std::vector<std::uint8_t>(blob.begin(), blob.end())) << step;
  }
}

TEST(adapterState, StreamErrorsFailTheMove) {
  // The contents do not matter: neither sink below looks at them, only their answers count.
  stateBlob::bytes blob{};
  EXPECT_FALSE(stateBlob::writeAll(blob.data(), blob.size(), [](const void*, std::uint64_t) { return std::int64_t{-1}; }));
  // A write that takes 0 bytes makes no progress, so it has to count as an error; retrying it
  // could go on forever. On the reading side 0 is the ordinary end of the stream instead.
  EXPECT_FALSE(stateBlob::writeAll(blob.data(), blob.size(), [](const void*, std::uint64_t) { return std::int64_t{0}; }));
  stateBlob::readBuffer buffer;
  EXPECT_FALSE(stateBlob::readState(buffer, [](void*, std::uint64_t) { return std::int64_t{-1}; }));
  // A stream that claims more than it was asked for is broken, not long.
  EXPECT_FALSE(stateBlob::readState(buffer, [](void*, std::uint64_t size) { return static_cast<std::int64_t>(size + 1); }));
}

namespace {
// One edit of a valid blob: apply changes the bytes in place, and loads says whether loadState
// must then accept them.
struct blobCase {
  const char* name;
  std::function<void(std::vector<std::uint8_t>&)> apply;
  bool loads;
};

// The size must match exactly, so a byte missing and a byte too many are both refused. Programs -1
// and 5 lie just outside the accepted 0 to 4, and the versions run from the oldest one accepted up
// to this build's own, with one more than that refused.
const blobCase kBlobCases[] = {
    {"empty", [](auto& b) { b.clear(); }, false},
    {"one byte short", [](auto& b) { b.pop_back(); }, false},
    {"one byte long", [](auto& b) { b.push_back(0); }, false},
    {"only the header", [](auto& b) { b.resize(stateBlob::kBankOffset); }, false},
    {"a foreign tag", [](auto& b) { b[0] = 'X'; }, false},
    {"a VST 2 bank chunk", [](auto& b) { b.erase(b.begin(), b.begin() + stateBlob::kBankOffset); }, false},
    {"a later version", [](auto& b) { putInt(b, stateBlob::kVersionOffset, pluginInfo::kVendorVersion + 1); }, false},
    {"version 0", [](auto& b) { putInt(b, stateBlob::kVersionOffset, 0); }, false},
    {"a negative version", [](auto& b) { putInt(b, stateBlob::kVersionOffset, -2100); }, false},
    {"program 5", [](auto& b) { putInt(b, stateBlob::kProgramOffset, 5); }, false},
    {"program -1", [](auto& b) { putInt(b, stateBlob::kProgramOffset, -1); }, false},
    {"an earlier version", [](auto& b) { putInt(b, stateBlob::kVersionOffset, pluginInfo::kVendorVersion - 100); }, true},
    {"the oldest version", [](auto& b) { putInt(b, stateBlob::kVersionOffset, stateBlob::kOldestStateVersion); }, true},
};

class adapterBlob : public ::testing::TestWithParam<blobCase> {};

TEST_P(adapterBlob, LoadsOrIsRefusedUnchanged) {
  auto source = newAdapter();
  // Program 4 is the highest valid one and differs from the program 2 that moveAway selects in the
  // target, so a load that took effect cannot be mistaken for one that did not.
  ASSERT_TRUE(source->selectProgram(4));
  std::vector<std::uint8_t> blob = saved(*source);
  GetParam().apply(blob);

  auto target = newAdapter();
  moveAway(*target);
  // Taken after moveAway, so a refused blob that had changed the program, a value or the learned
  // controller before being turned down would show as a difference.
  const auto before = saved(*target);
  EXPECT_EQ(target->loadState(blob.data(), blob.size()), GetParam().loads);
  if (GetParam().loads) {
    EXPECT_EQ(target->currentProgram(), 4);
    // What loads is saved again by this build's version.
    EXPECT_EQ(saved(*target), saved(*source));
  } else {
    EXPECT_EQ(saved(*target), before);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, adapterBlob, ::testing::ValuesIn(kBlobCases), byCaseName());
}  // namespace

TEST(adapterState, APartsStateWithoutABankSelectsTheProgramAndKeepsTheBank) {
  auto a = newAdapter();
  moveAway(*a);
  std::uint8_t bankBefore[kBankBytes], bankAfter[kBankBytes];
  // Null pointers leave out the fields that are not wanted; only the bank is fetched.
  a->saveParts(nullptr, nullptr, bankBefore);
  // Only the program is set, so these parts carry no bank. The adapter is on program 2 at this
  // point, which makes the switch to 1 visible.
  stateBlob::stateParts preset;
  preset.program = 1;
  ASSERT_TRUE(a->loadParts(preset));
  a->saveParts(nullptr, nullptr, bankAfter);
  EXPECT_EQ(a->currentProgram(), 1);
  EXPECT_EQ(std::memcmp(bankBefore, bankAfter, kBankBytes), 0);
}

// ---- Learned moves -------------------------------------------------------------------------------

TEST(adapterLearning, AMoveOfALearnedControllerIsReportedOnceWithItsValue) {
  auto a = newAdapter();
  moveAway(*a);  // controller 11 drives Repeat
  // Room for one move per parameter, the most that one call can report.
  effectAdapter::learnedMove moves[param::kCount];
  EXPECT_EQ(a->takeLearnedMoves(moves), 0) << "learning moves nothing";
  EXPECT_TRUE(a->takeAssignmentChange());
  EXPECT_FALSE(a->takeAssignmentChange()) << "told once";

  // Sent on channel number 3, while the controller was learned on channel number 0: the assignment
  // goes by controller number, whatever the channel.
  const std::uint8_t move[3] = {kControlChange | 3, 11, 127};
  // Nothing was learned for controller 12, so this message must add no move to the one expected
  // below.
  const std::uint8_t other[3] = {kControlChange, 12, 5};
  a->midi(other, 3, 0);
  a->midi(move, 3, 4);
  block b(64);
  b.run(*a);
  ASSERT_EQ(a->takeLearnedMoves(moves), 1);
  EXPECT_EQ(moves[0].index, param::kRepeat);
  // Controller value 127 is the top of its range, 127 / 127 = 1, which is 10 on the slider's 0 to
  // 10 scale.
  EXPECT_EQ(moves[0].value, 10.0);
  EXPECT_EQ(a->value(param::kRepeat), 10.0);
  EXPECT_EQ(a->takeLearnedMoves(moves), 0) << "reported once";
  EXPECT_FALSE(a->takeAssignmentChange()) << "a move is no new assignment";

  // A host value after the move is the host's own: nothing to report.
  a->midi(move, 3, 0);
  // The controller message is still waiting when the host sets 3.0. The later host value must win,
  // and the overtaken move must not be reported back to the host.
  a->hostValue(param::kRepeat, 3.0);
  EXPECT_EQ(a->takeLearnedMoves(moves), 0);
  EXPECT_EQ(a->value(param::kRepeat), 3.0);
}

TEST(adapterLearning, MoreMessagesThanOneBatchAllArriveInOrder) {
  auto a = newAdapter();
  moveAway(*a);
  // The values run 0 to 127 and then 0 to 71. The last is 199 % 128 = 71, or 71 / 127 = about
  // 0.559 normalised, so losing the final messages or delivering them out of order would leave
  // another value.
  for (int i = 0; i < 200; ++i) {
    const std::uint8_t cc[3] = {kControlChange, 11, static_cast<std::uint8_t>(i % 128)};
    a->midi(cc, 3, 0);
  }
  a->deliverMidi();
  EXPECT_EQ(a->value(param::kRepeat), formatValues::toFormat(param::kRepeat, (199 % 128) / 127.0f));
}

// ---- Gestures ------------------------------------------------------------------------------------

namespace {
// Writes each call down as text so that order and arguments are compared in one go. std::to_string
// prints a double with six decimals, hence "2.500000" for 2.5.
struct recordingListener : editorListener {
  void beginGesture(int index) override { calls.push_back("begin " + std::to_string(index)); }
  void gestureValue(int index, double value) override {
    calls.push_back("value " + std::to_string(index) + " " + std::to_string(value));
  }
  void endGesture(int index) override { calls.push_back("end " + std::to_string(index)); }
  std::vector<std::string> calls;
};
}  // namespace

// The editor's gestures reach the effect through its host callback, as the editor's own calls do.
TEST(adapterGestures, GesturesReachTheListenerAndTheQueueInOrder) {
  auto a = newAdapter();
  recordingListener listener;
  a->setEditorListener(&listener);
  a->queueGestures(true);
  tinecho& effect = a->effectForTests();
  effect.beginEdit(param::kDelay);
  // Normalised 0.25 is 2.5 on the 0 to 10 scale. Both are exact in binary, so the checks can use
  // equality.
  effect.setParameterAutomated(param::kDelay, 0.25f);
  effect.endEdit(param::kDelay);
  EXPECT_EQ(listener.calls, (std::vector<std::string>{"begin 1", "value 1 2.500000", "end 1"}));
  EXPECT_EQ(a->value(param::kDelay), 2.5) << "the effect acts with a gesture's value at once";

  effectAdapter::gesture g{};
  ASSERT_TRUE(a->takeGesture(&g));
  EXPECT_EQ(g.what, effectAdapter::gesture::kBegin);
  ASSERT_TRUE(a->takeGesture(&g));
  EXPECT_EQ(g.what, effectAdapter::gesture::kValue);
  EXPECT_EQ(g.index, param::kDelay);
  EXPECT_EQ(g.value, 2.5);
  ASSERT_TRUE(a->takeGesture(&g));
  EXPECT_EQ(g.what, effectAdapter::gesture::kEnd);
  EXPECT_FALSE(a->takeGesture(&g));
  // The listener is declared after the adapter and so is destroyed first; detaching it keeps the
  // adapter from holding a pointer to a dead object.
  a->setEditorListener(nullptr);
}

TEST(adapterGestures, AFullQueueDropsValuesButKeepsEveryBeginAndEnd) {
  auto a = newAdapter();
  a->queueGestures(true);
  tinecho& effect = a->effectForTests();
  // Nothing is taken meanwhile: 40 rounds of one begin, 20 values and one end offer 880 gestures.
  for (int round = 0; round < 40; ++round) {
    effect.beginEdit(param::kDepth);
    for (int i = 0; i < 20; ++i) effect.setParameterAutomated(param::kDepth, i / 20.0f);
    effect.endEdit(param::kDepth);
  }
  int begins = 0, ends = 0, taken = 0;
  effectAdapter::gesture g{};
  while (a->takeGesture(&g)) {
    ++taken;
    begins += g.what == effectAdapter::gesture::kBegin;
    ends += g.what == effectAdapter::gesture::kEnd;
  }
  EXPECT_LE(taken, effectAdapter::kGestureQueueSize);
  // A begin without its end would leave a host believing the control is still held, so the two
  // counts must agree even when the queue overflowed.
  EXPECT_EQ(begins, ends);
  EXPECT_GT(begins, 0);

  // Not queued unless asked.
  a->queueGestures(false);
  // The loop above emptied the queue, so anything found now could only come from this call.
  effect.beginEdit(param::kDepth);
  EXPECT_FALSE(a->takeGesture(&g));
}

// ---- Values and texts ----------------------------------------------------------------------------

TEST(adapterValues, TextsAreTheVst2DisplayAndReadBack) {
  auto a = newAdapter();
  // A plain effect without a host callback, whose own display text is the standard the adapter's
  // text is held to.
  tinecho reference(nullptr);
  for (int index = 0; index < param::kCount; ++index) {
    const param::identity& row = param::kTable[index];
    // Switches step through their whole positions. Sliders move by 0.37, which gives values with
    // two decimals and so exercises the rounding to one.
    for (double v = row.formatMin; v <= row.formatMax; v += row.stepCount ? 1.0 : 0.37) {
      char text[64] = {}, display[kVstMaxParamStrLen + 1] = {};
      ASSERT_TRUE(a->valueText(index, v, text, sizeof text));
      reference.setParameter(index, a->normalisedFor(index, v));
      reference.getParameterDisplay(index, display);
      EXPECT_STREQ(text, display) << row.name << " at " << v;
      double back = -1.0;
      ASSERT_TRUE(effectAdapter::textValue(index, text, &back)) << text;
      // A text with one decimal can be off by up to 0.05 from the slider value it shows; a
      // switch's word must read back exactly.
      EXPECT_NEAR(back, v, row.stepCount ? 0.0 : 0.05) << text;
    }
  }
}

TEST(adapterValues, TextsThatNameNoValueAreRefused) {
  struct textCase {
    int index;
    const char* text;
    bool reads;
    double value;
  };
  // Words match in either case and spaces around a text are ignored, but trailing letters, numbers
  // outside the range, positions between two switch settings and another switch's words are
  // refused. param::kCount is one past the last index.
  const textCase cases[] = {
      {param::kDelay, " 5.1", true, 5.1},      {param::kDelay, "10.0", true, 10.0},
      {param::kDelay, "10.1", false, 0.0},     {param::kDelay, "-0.5", false, 0.0},
      {param::kDelay, "fast", false, 0.0},     {param::kDelay, "", false, 0.0},
      {param::kDelay, "5.1x", false, 0.0},     {param::kDelay, "nan", false, 0.0},
      {param::kInputSelector, "line", true, 1.0}, {param::kInputSelector, "Mic", true, 0.0},
      {param::kInputSelector, "1", true, 1.0}, {param::kInputSelector, "0.5", false, 0.0},
      {param::kPowerSwitch, "On", true, 1.0},  {param::kPowerSwitch, "off ", true, 0.0},
      {param::kPowerSwitch, "Line", false, 0.0}, {param::kCount, "1", false, 0.0},
  };
  for (const textCase& c : cases) {
    // No text here stands for -7, so finding it afterwards proves that a refused text left the
    // output alone.
    double v = -7.0;
    EXPECT_EQ(effectAdapter::textValue(c.index, c.text, &v), c.reads) << c.index << " '" << c.text << "'";
    EXPECT_EQ(v, c.reads ? c.value : -7.0) << c.index << " '" << c.text << "'";
  }
}

TEST(adapterValues, DefaultsAreProgramZerosAndAFreshAdapterShowsThem) {
  auto a = newAdapter();
  // Covers every parameter; the two checks after it pin actual defaults, since this comparison
  // alone would also pass if both sides were wrong together.
  for (int index = 0; index < param::kCount; ++index) EXPECT_EQ(a->value(index), a->defaultValue(index)) << index;
  EXPECT_EQ(a->defaultValue(param::kPowerSwitch), 1.0);
  EXPECT_EQ(a->defaultValue(param::kMicLevel), 0.0);
}

// ---- Reset and activation ------------------------------------------------------------------------

TEST(adapterActivation, ResetAndReactivationStartFromSilenceWhileATailIsKeptOtherwise) {
  struct activationCase {
    const char* name;
    std::function<void(effectAdapter&)> between;
    bool silent;
  };
  // Only reset, or a deactivate followed by an activate, may clear the sound. Activating an
  // adapter that is already active must keep it, as doing nothing does.
  const activationCase cases[] = {
      {"nothing", [](effectAdapter&) {}, false},
      {"reset", [](effectAdapter& a) { a.reset(); }, true},
      {"deactivate and activate", [](effectAdapter& a) { a.deactivate(); a.activate(); }, true},
      {"activate again", [](effectAdapter& a) { a.activate(); }, false},
  };
  for (const activationCase& c : cases) {
    auto a = newAdapter();
    a->activate();
    block tone(4096);
    tone.run(*a);
    c.between(*a);
    // The input is silent, so any output is a tail of the tone that ran before.
    block quiet(2048, 0.0f);
    quiet.run(*a);
    // Silence means exactly 0, so the faintest remainder fails, while a kept tail must exceed
    // 0.001 so that mere residue does not pass for one.
    if (c.silent)
      EXPECT_EQ(quiet.peak(), 0.0f) << c.name;
    else
      EXPECT_GT(quiet.peak(), 1e-3f) << c.name;
  }
}
