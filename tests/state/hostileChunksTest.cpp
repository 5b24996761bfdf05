// Chunks a host may hand over that no instance ever wrote: values that are not numbers, infinite
// or far outside [0, 1], and random bytes. The effect takes them as they come, never crashes, and
// lets non-numbers and infinities act only as fixed settings: not a number as the parameter's
// lowest setting, an infinity as the nearest end of its range.
#include <cfloat>
#include <cstdlib>
#include <iostream>
#include <limits>

#include "tests/state/stateSupport.h"
#include "tests/support/pluginFixture.h"

using namespace state;

namespace {
constexpr std::size_t kFrames = 4096;
constexpr std::uint32_t kDefaultSeed = 20261218;

// BH_STATE_SEED replays a failing run.
std::uint32_t seed() {
  const char* text = std::getenv("BH_STATE_SEED");
  return text ? static_cast<std::uint32_t>(std::strtoul(text, nullptr, 0)) : kDefaultSeed;
}

// getParameter answers the stored value; a not-a-number may come back quieted (32-bit returns pass
// through the x87 stack).
::testing::AssertionResult sameValue(float got, float stored) {
  if (std::isnan(stored) ? std::isnan(got) : bitsOf(got) == bitsOf(stored))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << got << ", stored " << stored;
}

void expectCurrentValues(Plugin& p, const Bytes& bank, int program) {
  for (int i = 0; i < kParams; ++i)
    EXPECT_TRUE(sameValue(p.getParameter(i), floatAt(bank, valueOffset(program, i))))
        << "param " << i;
}

enum Param { kMicLevel, kDelay, kRepeat, kDepth, kInput, kPower };
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
}  // namespace

class HostileChunkTest : public PluginTest {
 protected:
  Stereo input = noiseSignal(kFrames, 7);
};

TEST_F(HostileChunkTest, NonNumbersAndInfinitiesNeverReachTheSound) {
  const float specials[] = {
      std::numeric_limits<float>::quiet_NaN(),
      -std::numeric_limits<float>::quiet_NaN(),
      std::numeric_limits<float>::signaling_NaN(),
      floatFromBits(0x7FC12345u),
      floatFromBits(0xFFFFFFFFu),
      std::numeric_limits<float>::infinity(),
      -std::numeric_limits<float>::infinity(),
  };
  for (bool preset : {false, true}) {
    for (int param = 0; param < kParams; ++param) {
      for (float v : specials) {
        plugin->setProgram(param % kPrograms);
        const int program = plugin->program();
        Bytes bank = plugin->getChunk(false);
        putFloat(bank, valueOffset(program, param), v);
        if (preset) {
          ASSERT_TRUE(plugin->setChunk(Bytes(bank.begin() + program * kRecordSize,
                                             bank.begin() + (program + 1) * kRecordSize),
                                       true));
        } else {
          ASSERT_TRUE(plugin->setChunk(bank, false));
        }
        SCOPED_TRACE(testing::Message() << (preset ? "program" : "bank") << " chunk, param "
                                        << param << ", bits 0x" << std::hex << bitsOf(v));
        EXPECT_EQ(plugin->getChunk(false), bank);
        expectCurrentValues(*plugin, bank, program);
        EXPECT_TRUE(allFinite(render(plugin->effect(), input)));
        // A program switch passes the value through setParameter again: still kept out.
        plugin->setProgram((program + 1) % kPrograms);
        plugin->setProgram(program);
        EXPECT_TRUE(allFinite(render(plugin->effect(), input)));
      }
    }
  }
}

TEST_F(HostileChunkTest, EverySixValuesNonNumbersAtOnce) {
  Bytes bank = plugin->getChunk(false);
  for (int p = 0; p < kPrograms; ++p)
    for (int i = 0; i < kParams; ++i)
      putFloat(
          bank, valueOffset(p, i),
          i % 2 ? std::numeric_limits<float>::infinity() : std::numeric_limits<float>::quiet_NaN());
  ASSERT_TRUE(plugin->setChunk(bank, false));
  for (int p = 0; p < kPrograms; ++p) {
    plugin->setProgram(p);
    expectCurrentValues(*plugin, bank, p);
    EXPECT_TRUE(allFinite(render(plugin->effect(), input))) << p;
    EXPECT_FALSE(plugin->paramDisplay(1).empty());
  }
}

// Huge finite values pass to the signal path by design; this records what they do to the sound
// and checks that nothing else goes wrong with them.
TEST_F(HostileChunkTest, HugeFiniteValuesAreTakenAsTheyCome) {
  const float huge[] = {2.0f, -1.0f, 1e6f, -1e6f, 1e19f, 1e30f, -1e30f, FLT_MAX, -FLT_MAX, FLT_MIN};
  for (int param = 0; param < kParams; ++param) {
    for (float v : huge) {
      auto fresh = newInstance();  // no earlier value lingers in the echo
      ASSERT_TRUE(fresh);
      Bytes bank = fresh->getChunk(false);
      putFloat(bank, valueOffset(0, param), v);
      ASSERT_TRUE(fresh->setChunk(bank, false));
      EXPECT_EQ(fresh->getChunk(false), bank);
      expectCurrentValues(*fresh, bank, 0);
      EXPECT_FALSE(fresh->paramDisplay(param).empty());
      if (!allFinite(render(fresh->effect(), input)))
        std::cout << "[ note ] param " << param << " at " << v << ": output not finite\n";
    }
  }
}

TEST_F(HostileChunkTest, RandomBytesNeverCrash) {
  const std::uint32_t s = seed();
  std::cout << "[ seed ] BH_STATE_SEED=" << s << "\n";
  Lcg random(s);
  constexpr int kRounds = 300;
  int nonFinite = 0;
  for (int round = 0; round < kRounds; ++round) {
    const bool preset = random.below(2) == 1;
    plugin->setProgram(random.below(kPrograms));
    const int program = plugin->program();
    Bytes bytes(preset ? kRecordSize : kBankSize);
    for (auto& b : bytes) b = random.byte();
    ASSERT_TRUE(plugin->setChunk(bytes, preset)) << "round " << round;
    SCOPED_TRACE(testing::Message() << "seed " << s << " round " << round);
    EXPECT_EQ(plugin->program(), program);
    const Bytes bank = plugin->getChunk(false);
    const Bytes record = plugin->getChunk(true);
    EXPECT_EQ(record, preset ? bytes
                             : Bytes(bytes.begin() + program * kRecordSize,
                                     bytes.begin() + (program + 1) * kRecordSize));
    expectCurrentValues(*plugin, bank, program);
    for (int i = 0; i < kParams; ++i) plugin->paramDisplay(i);
    plugin->programName();
    // Controller bytes of any value: control changes on all controllers.
    for (int c = 0; c < 128; c += 9) plugin->sendControlChange(c % 16, c, random.below(128));
    if (!allFinite(render(plugin->effect(), noiseSignal(512, round)))) ++nonFinite;
  }
  std::cout << "[ note ] " << nonFinite << " of " << kRounds
            << " random chunks gave a non-finite output\n";
}

// One saved state sounds the same whatever the instance went through before it was loaded.
TEST_F(HostileChunkTest, NonNumbersAndInfinitiesActAsFixedSettingsAfterAnyHistory) {
  // Program 0 of the chunk: every parameter not a number or infinite.
  const float special[kParams] = {kInf, kNaN, kInf, kInf, -kNaN, kInf};
  // What they act as: Mic Level, Repeat and Depth at the top, Delay at its lowest (4 ms), the
  // input at Mic, power on.
  const float actsAs[kParams] = {1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
  auto chunkWith = [](Plugin& p, const float (&values)[kParams]) {
    Bytes bank = p.getChunk(false);
    for (int i = 0; i < kParams; ++i) putFloat(bank, valueOffset(0, i), values[i]);
    return bank;
  };
  struct History {
    const char* what;
    void (*before)(Plugin&);
  };
  const History histories[] = {
      {"fresh", [](Plugin&) {}},
      {"other values and programs",
       [](Plugin& p) {
         p.setProgram(3);
         for (int i = 0; i < kParams; ++i) p.setParameter(i, 0.3f + 0.1f * i);
         p.setProgram(0);
         for (int i = 0; i < kParams; ++i) p.setParameter(i, 0.9f - 0.1f * i);
       }},
      {"other non-numbers and infinities set directly",
       [](Plugin& p) {
         for (int i = 0; i < kParams; ++i) p.setParameter(i, i % 2 ? -kInf : kNaN);
         p.setParameter(kDelay, 0.8f);
         p.setParameter(kDelay, kInf);
       }},
  };
  auto reference = newInstance();
  ASSERT_TRUE(reference);
  ASSERT_TRUE(reference->setChunk(chunkWith(*reference, actsAs), false));
  const Stereo expected = render(reference->effect(), input);
  for (const History& h : histories) {
    SCOPED_TRACE(h.what);
    auto fresh = newInstance();
    ASSERT_TRUE(fresh);
    h.before(*fresh);
    const Bytes bank = chunkWith(*fresh, special);
    ASSERT_TRUE(fresh->setChunk(bank, false));
    EXPECT_EQ(fresh->getChunk(false), bank) << "stored as given";
    EXPECT_EQ(firstDifference(render(fresh->effect(), input), expected), -1);
  }
  // The same values set one by one, without a chunk.
  auto direct = newInstance();
  ASSERT_TRUE(direct);
  for (int i = 0; i < kParams; ++i) direct->setParameter(i, special[i]);
  EXPECT_EQ(firstDifference(render(direct->effect(), input), expected), -1);
}

// The texts are written by the plug-in itself, so the Linux and both Windows builds agree
// (their C libraries print a negative not-a-number differently).
TEST_F(HostileChunkTest, DisplaysOfNonNumbersAndInfinitiesAreTheSameOnEveryBuild) {
  struct Case {
    int param;
    float value;
    const char* display;
  };
  const Case cases[] = {
      {kDelay, kNaN, "nan"},      {kDelay, -kNaN, "nan"},     {kDelay, floatFromBits(0xFFFFFFFFu), "nan"},
      {kMicLevel, kInf, "inf"},   {kRepeat, -kInf, "-inf"},   {kDepth, kNaN, "nan"},
      {kInput, kNaN, "Mic"},      {kInput, -kNaN, "Mic"},     {kInput, kInf, "Line"},
      {kInput, -kInf, "Mic"},     {kPower, kNaN, "Off"},      {kPower, kInf, "On"},
      {kPower, -kInf, "Off"},
  };
  for (const Case& c : cases) {
    plugin->setParameter(c.param, c.value);
    EXPECT_EQ(plugin->paramDisplay(c.param), c.display)
        << "param " << c.param << " bits 0x" << std::hex << bitsOf(c.value);
  }
}
