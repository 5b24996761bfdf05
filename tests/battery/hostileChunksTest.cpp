// Chunks a host may hand over that no instance ever wrote: of the wrong size, truncated, a null
// pointer, corrupted bit by bit, from other plug-ins, random bytes, values that are not numbers,
// infinite or far outside [0, 1], and the seed chunks the chunk fuzzer starts from. Accepted chunks
// are taken as they come and never crash or turn finite input into NaN or infinity; rejected ones
// change nothing. Non-numbers and infinities act only as fixed settings: not a number as the
// parameter's lowest setting, an infinity as the nearest end of its range.
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <limits>

#include "tests/support/batteryFixture.h"
#include "tests/support/guardedBuffer.h"
#include "tests/support/pluginFixture.h"
#include "tests/support/stateSupport.h"

using namespace battery;
using namespace state;

namespace {
constexpr std::size_t kFrames = 4096;
constexpr std::uint32_t kDefaultSeed = 20261218;
constexpr long kBitFlips = 10000;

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

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

::testing::AssertionResult finiteOutput(Plugin& p, Rng& rng) {
  StereoBuffers b(64);
  fillNoise(b, rng);
  p.process(b.inputs, b.outputs, 64);
  const long at = firstNonFinite(b, 64);
  if (at < 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "frame " << at << " is " << b.out[0][at] << ", "
                                       << b.out[1][at];
}

// The chunk fuzzer's committed seeds (fuzz/corpus/fuzz_chunk/), listed by the build.
const char* const kChunkSeeds[] = {
#include "chunkSeeds.inc"
};

Bytes readFile(const char* path) {
  Bytes bytes;
  if (std::FILE* f = std::fopen(path, "rb")) {
    for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<std::uint8_t>(c));
    std::fclose(f);
  }
  return bytes;
}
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

// Sizes and bytes.
using Chunks = BatteryTest;

TEST_F(Chunks, WrongSizesAndNullAreRefusedAndChangeNothing) {
  Rng rng = caseRng();
  plugin->setProgram(3);
  plugin->setParameter(kRepeat, 0.3f);
  const std::vector<std::uint8_t> bank = plugin->getChunk(false);
  const std::vector<float> values = parameters(*plugin);
  const std::size_t sizes[] = {0, 1, 55, 57, 279, 281, 1u << 20};
  for (std::size_t size : sizes)
    for (bool preset : {false, true}) {
      std::vector<std::uint8_t> junk(size == 0 ? 1 : size);
      for (auto& byte : junk) byte = static_cast<std::uint8_t>(rng.next());
      EXPECT_EQ(plugin->dispatch(effSetChunk, preset, static_cast<VstIntPtr>(size), junk.data()), 0)
          << size << (preset ? " program" : " bank");
      EXPECT_EQ(plugin->getChunk(false), bank);
      EXPECT_EQ(parameters(*plugin), values);
    }
  for (VstIntPtr size : {VstIntPtr(56), VstIntPtr(280), VstIntPtr(1), VstIntPtr(-1)})
    for (VstInt32 preset : {0, 1})
      EXPECT_EQ(plugin->dispatch(effSetChunk, preset, size, nullptr), 0);
  // Negative and absurd sizes with real memory behind the pointer.
  std::vector<std::uint8_t> memory(kBankBytes);
  for (VstIntPtr size : {VstIntPtr(-1), VstIntPtr(-280), VstIntPtr(INT32_MIN), VstIntPtr(INT32_MAX)})
    for (VstInt32 preset : {0, 1})
      EXPECT_EQ(plugin->dispatch(effSetChunk, preset, size, memory.data()), 0);
  // On 64-bit the size is pointer-wide: a size that only looks right in its low 32 bits.
  if (sizeof(VstIntPtr) == 8) {
    const VstIntPtr high = static_cast<VstIntPtr>(static_cast<long long>(1) << 32);
    EXPECT_EQ(plugin->dispatch(effSetChunk, 1, high + 56, memory.data()), 0);
    EXPECT_EQ(plugin->dispatch(effSetChunk, 0, high + 280, memory.data()), 0);
  }
  EXPECT_EQ(plugin->getChunk(false), bank);
  EXPECT_EQ(plugin->program(), 3);
}

TEST_F(Chunks, TruncatedAtEveryOffsetIsRefusedWithoutReadingPastTheEnd) {
  plugin->setParameter(kDepth, 0.1f);
  const std::vector<std::uint8_t> bank = plugin->getChunk(false);
  const std::vector<std::uint8_t> preset = plugin->getChunk(true);
  for (const auto* valid : {&bank, &preset}) {
    const bool isPreset = valid == &preset;
    for (std::size_t size = 0; size < valid->size(); ++size) {
      GuardedBuffer cut(size == 0 ? 1 : size);
      std::memcpy(cut.bytes(), valid->data(), size);
      EXPECT_EQ(plugin->dispatch(effSetChunk, isPreset, static_cast<VstIntPtr>(size), cut.bytes()), 0)
          << size;
    }
    // The whole chunk, ending at the guard page, is taken and read no further.
    GuardedBuffer whole(valid->size());
    std::memcpy(whole.bytes(), valid->data(), valid->size());
    EXPECT_EQ(plugin->dispatch(effSetChunk, isPreset, static_cast<VstIntPtr>(valid->size()), whole.bytes()), 1);
  }
  EXPECT_EQ(plugin->getChunk(false), bank);
}

TEST_F(Chunks, BitFlipsAreTakenAsTheyComeAndNeverPoisonTheSound) {
  Rng rng = caseRng();
  const std::vector<std::uint8_t> bank = plugin->getChunk(false);
  const std::vector<std::uint8_t> preset = plugin->getChunk(true);
  const long flips = scaled(kBitFlips, 500);
  for (long n = 0; n < flips; ++n) {
    const bool isPreset = rng.below(4) == 0;
    std::vector<std::uint8_t> chunk = isPreset ? preset : bank;
    const int count = rng.between(1, 8);
    for (int f = 0; f < count; ++f) {
      const std::uint32_t bit = rng.below(static_cast<std::uint32_t>(chunk.size() * 8));
      chunk[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
    }
    ASSERT_TRUE(plugin->setChunk(chunk, isPreset)) << "flip " << n;
    // The content is taken without inspection: the same bytes come back.
    ASSERT_EQ(plugin->getChunk(isPreset), chunk) << "flip " << n;
    ASSERT_TRUE(finiteOutput(*plugin, rng)) << "after flip " << n;
    if ((n & 255) == 0) progress();
  }
}

TEST_F(Chunks, OtherPluginsChunksOfTheRightSize) {
  Rng rng = caseRng();
  const long chunks = scaled(5000, 200);
  for (long n = 0; n < chunks; ++n) {
    const bool isPreset = rng.coin();
    std::vector<std::uint8_t> chunk(isPreset ? kRecordBytes : kBankBytes);
    for (auto& byte : chunk) byte = static_cast<std::uint8_t>(rng.next());
    ASSERT_TRUE(plugin->setChunk(chunk, isPreset));
    ASSERT_TRUE(finiteOutput(*plugin, rng)) << "foreign chunk " << n;
    // Names stay readable texts of at most 23 characters.
    GuardedBuffer name(kVstMaxProgNameLen + 1);
    plugin->dispatch(effGetProgramName, 0, 0, name.text());
    ASSERT_TRUE(name.terminated());
    for (int i = 0; i < kParamCount; ++i) {
      GuardedBuffer text(kVstMaxParamStrLen + 1);
      plugin->dispatch(effGetParamDisplay, i, 0, text.text());
      ASSERT_TRUE(text.terminated());
    }
    // MIDI on any controller drives whatever the foreign bytes assigned.
    plugin->sendControlChange(rng.between(0, 15), rng.between(0, 127), rng.between(0, 127));
    ASSERT_TRUE(finiteOutput(*plugin, rng)) << "foreign chunk and MIDI " << n;
    if ((n & 255) == 0) progress();
  }
}

// Each seed as the fuzzer reads it: a first byte choosing bank or program chunk (bit 0) and the
// current program (the rest), then the chunk.
TEST_F(Chunks, TheChunkFuzzersSeedsThroughTheLoadedBinary) {
  ASSERT_GT(std::size(kChunkSeeds), 0u);
  for (const char* path : kChunkSeeds) {
    SCOPED_TRACE(path);
    const Bytes seed = readFile(path);
    ASSERT_FALSE(seed.empty());
    auto p = fresh();
    ASSERT_TRUE(p);
    const bool isPreset = (seed[0] & 1) != 0;
    p->setProgram((seed[0] >> 1) % kProgramCount);
    const Bytes bank = p->getChunk(false);
    Bytes chunk(seed.begin() + 1, seed.end());
    const VstIntPtr taken = p->dispatch(effSetChunk, isPreset, static_cast<VstIntPtr>(chunk.size()),
                                        chunk.empty() ? nullptr : chunk.data());
    if (taken)
      EXPECT_EQ(p->getChunk(isPreset), chunk) << "taken as it came";
    else
      EXPECT_EQ(p->getChunk(false), bank) << "refused and nothing changed";
    Rng rng(seed.size());
    EXPECT_TRUE(finiteOutput(*p, rng));
    for (int c = 0; c < 128; c += 9) p->sendControlChange(c % 16, c, seed[0] & 127);
    EXPECT_TRUE(finiteOutput(*p, rng));
    GuardedBuffer name(kVstMaxProgNameLen + 1);
    p->dispatch(effGetProgramName, 0, 0, name.text());
    EXPECT_TRUE(name.terminated());
  }
}
