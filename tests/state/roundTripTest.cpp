// Save and restore: whatever a session did to an instance, its chunk brings a new instance to the
// same bytes and the same sound.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "tests/support/staticEffect.h"

using namespace state;

namespace {
constexpr std::uint32_t kDefaultSeed = 5;
constexpr int kSessions = 20;
constexpr int kStepsPerSession = 200;
constexpr std::size_t kFrames = 6000;

std::uint32_t baseSeed() {
  const char* text = std::getenv("BH_STATE_SEED");
  // Base 0 accepts decimal, 0x hexadecimal and octal with a leading 0. Text that is not a number
  // gives 0, not the default.
  return text ? static_cast<std::uint32_t>(std::strtoul(text, nullptr, 0)) : kDefaultSeed;
}

// A random session of parameter moves, program switches, learned controllers driving their
// parameters, and renames.
void randomSession(staticEffect& fx, Lcg& random) {
  AEffect* e = fx.record();
  for (int step = 0; step < kStepsPerSession; ++step) {
    // Two of the six outcomes move a parameter, so moves are drawn about twice as often as each
    // other kind of step.
    switch (random.below(6)) {
      case 0:
      case 1:
        // Draws thousandths from 0 to 1000, so both ends of the range, 0.0 and 1.0, can occur.
        e->setParameter(e, random.below(kParams), static_cast<float>(random.below(1001)) / 1000.0f);
        break;
      case 2:
        dispatch(e, effSetProgram, 0, random.below(kPrograms));
        break;
      case 3: {
        const int controller = random.below(128);
        // The two arrivals below finish this learning within the step, so the toggle here starts a
        // new one each time and does not end one left open.
        fx->toggleLearn(random.below(kParams));
        cc(e, controller, 0);
        cc(e, controller, 0);
        break;
      }
      case 4:
        // Moves something when the drawn controller is assigned in the current program; otherwise
        // it must leave the state alone.
        cc(e, random.below(128), random.below(128), random.below(16));
        break;
      default: {
        // At most "Take 999", eight characters, so the name is never cut.
        std::string name = "Take " + std::to_string(random.below(1000));
        dispatch(e, effSetProgramName, 0, 0, name.data());
        break;
      }
    }
  }
}
}  // namespace

TEST(RoundTripTest, ChunksRestoreTheSameBytesAndTheSameSound) {
  const std::uint32_t seed = baseSeed();
  std::cout << "[ seed ] BH_STATE_SEED=" << seed << "\n";
  const Stereo input = noiseSignal(kFrames, 3);
  for (int session = 0; session < kSessions; ++session) {
    SCOPED_TRACE(testing::Message() << "seed " << seed << " session " << session);
    // Gives each session its own generator: seed 5 and session 3 use 5003. Sessions therefore do
    // not depend on how many numbers earlier ones drew.
    Lcg random(seed * 1000u + static_cast<std::uint32_t>(session));
    staticEffect saved;
    randomSession(saved, random);
    // Kept separately because a bank is exactly the five records and has no room for the current
    // program number.
    const int program = static_cast<int>(dispatch(saved.record(), effGetProgram));
    const Bytes bank = chunkOf(saved.record(), false);
    const Bytes record = chunkOf(saved.record(), true);
    ASSERT_EQ(bank.size(), kBankSize);
    ASSERT_EQ(record.size(), kRecordSize);
    EXPECT_EQ(chunkOf(saved.record(), false), bank) << "a second getChunk gives the same bytes";

    // A host restores the program number, then the chunk.
    staticEffect fromBank, fromRecord;
    dispatch(fromBank.record(), effSetProgram, 0, program);
    ASSERT_TRUE(putChunk(fromBank.record(), bank, false));
    // The order matters: a program chunk goes into the current program, so selecting it afterwards
    // would show a different slot.
    dispatch(fromRecord.record(), effSetProgram, 0, program);
    ASSERT_TRUE(putChunk(fromRecord.record(), record, true));
    EXPECT_EQ(chunkOf(fromBank.record(), false), bank);
    EXPECT_EQ(chunkOf(fromRecord.record(), true), record);
    for (int i = 0; i < kParams; ++i) {
      const float v = saved.record()->getParameter(saved.record(), i);
      EXPECT_EQ(fromBank.record()->getParameter(fromBank.record(), i), v) << i;
      EXPECT_EQ(fromRecord.record()->getParameter(fromRecord.record(), i), v) << i;
    }
    for (int i = 0; i < kParams; ++i) {
      EXPECT_EQ(fromBank->learnForTests().controllerFor(i), saved->learnForTests().controllerFor(i))
          << i;
      EXPECT_EQ(fromRecord->learnForTests().controllerFor(i),
                saved->learnForTests().controllerFor(i))
          << i;
    }

    // Rendered once and kept, so that saved and fromBank have processed the same audio by the time
    // their next program is compared below. A first difference of -1 means that there is none.
    const Stereo heard = render(saved.record(), input);
    EXPECT_EQ(firstDifference(render(fromBank.record(), input), heard), -1);
    EXPECT_EQ(firstDifference(render(fromRecord.record(), input), heard), -1);
    // The other programs of the bank sound the same too.
    const int next = (program + 1) % kPrograms;
    dispatch(saved.record(), effSetProgram, 0, next);
    dispatch(fromBank.record(), effSetProgram, 0, next);
    EXPECT_EQ(firstDifference(render(fromBank.record(), input), render(saved.record(), input)), -1);
  }
}

TEST(RoundTripTest, ChunkCopyStaysPutUntilTheNextGetChunk) {
  staticEffect fx;
  void* data = nullptr;
  // The effect hands out a pointer to bytes it keeps itself, and the return value is their count.
  ASSERT_EQ(dispatch(fx.record(), effGetChunk, 0, 0, &data), static_cast<VstIntPtr>(kBankSize));
  const auto* held = static_cast<const std::uint8_t*>(data);
  // A copy of our own, to compare with what held points at after the changes.
  const Bytes taken(held, held + kBankSize);
  // Later changes do not reach the bytes the host is still copying.
  fx.record()->setParameter(fx.record(), 1, 0.125f);
  fx->toggleLearn(2);
  cc(fx.record(), 9, 0);
  cc(fx.record(), 9, 0);
  char name[] = "Changed";
  dispatch(fx.record(), effSetProgramName, 0, 0, name);
  // Reads through the original pointer, before the next getChunk is free to replace what lies
  // there.
  EXPECT_EQ(Bytes(held, held + kBankSize), taken);
  const Bytes now = chunkOf(fx.record(), false);
  // Shows that the changes did take effect, so the unchanged bytes above were not just the result
  // of nothing happening.
  EXPECT_NE(now, taken);
  EXPECT_EQ(floatAt(now, valueOffset(0, 1)), 0.125f);
  EXPECT_EQ(now[controllerOffset(0, 2)], 9);
}
