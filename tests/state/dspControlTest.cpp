// The signal-path side of setParameter and setSampleRate, heard through the output: what the
// parameters do to the sound, and that refused requests change nothing a listener could hear.
#include <cmath>
#include <limits>

#include "tests/support/stateSupport.h"
#include "tests/support/pluginFixture.h"

using namespace state;

namespace {
constexpr std::size_t kFrames = 8192;
constexpr float kInputGain = 0.8f;

enum Param { kMicLevel, kDelay, kRepeat, kDepth, kInput, kPower };

Stereo concat(const Stereo& a, const Stereo& b) {
  Stereo s = a;
  s.left.insert(s.left.end(), b.left.begin(), b.left.end());
  s.right.insert(s.right.end(), b.right.begin(), b.right.end());
  return s;
}
}  // namespace

class DspControlTest : public PluginTest {
 protected:
  // Two instances fed the same signal; the tests do something to one of them only.
  void SetUp() override {
    PluginTest::SetUp();
    reference = newInstance();
    ASSERT_TRUE(reference);
  }
  void TearDown() override {
    reference.reset();
    PluginTest::TearDown();
  }
  void both(VstInt32 index, float value) {
    plugin->setParameter(index, value);
    reference->setParameter(index, value);
  }
  std::unique_ptr<Plugin> reference;
  const Stereo first = noiseSignal(kFrames, 11);
  const Stereo second = noiseSignal(kFrames, 12);
};

TEST_F(DspControlTest, DepthZeroGivesTheScaledInputOnly) {
  struct Case {
    float input;  // normalised Input Selector
    float micLevel;
  };
  const Case cases[] = {{1.0f, 0.0f}, {1.0f, 1.0f}, {1.0f, 0.5f}, {0.0f, 0.0f}};
  for (const Case& c : cases) {
    for (int program = 0; program < kPrograms; ++program) {
      plugin->setProgram(program);  // every program leaves echo in the lines
      render(plugin->effect(), first);
      plugin->setParameter(kDepth, 0.0f);
      plugin->setParameter(kInput, c.input);
      plugin->setParameter(kMicLevel, c.micLevel);
      const Stereo out = render(plugin->effect(), second);
      for (std::size_t i = 0; i < kFrames; ++i) {
        ASSERT_EQ(bitsOf(out.left[i]), bitsOf(second.left[i] * kInputGain))
            << "program " << program << " input " << c.input << " mic " << c.micLevel << " frame "
            << i;
        ASSERT_EQ(bitsOf(out.right[i]), bitsOf(second.right[i] * kInputGain)) << "frame " << i;
      }
    }
  }
}

TEST_F(DspControlTest, PowerOffCopiesTheInputAndFreezesTheEcho) {
  for (int program = 0; program < kPrograms; ++program) {
    both(kPower, 1.0f);
    plugin->setProgram(program);
    reference->setProgram(program);
    ASSERT_EQ(firstDifference(render(plugin->effect(), first), render(reference->effect(), first)),
              -1);
    plugin->setParameter(kPower, 0.4999f);
    const Stereo bypassed = render(plugin->effect(), second);
    ASSERT_EQ(firstDifference(bypassed, second), -1) << "program " << program;
    plugin->setParameter(kPower, 0.5f);
    // The echo carries on as if the bypassed block had never been.
    EXPECT_EQ(firstDifference(render(plugin->effect(), concat(first, second)),
                              render(reference->effect(), concat(first, second))),
              -1)
        << "program " << program;
  }
}

TEST_F(DspControlTest, UnusableSampleRatesChangeNothing) {
  const float rates[] = {0.0f,
                         -0.0f,
                         -44100.0f,
                         std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(),
                         1e6f,
                         768001.0f,
                         std::numeric_limits<float>::max()};
  for (int program : {0, 3}) {
    plugin->setProgram(program);
    reference->setProgram(program);
    ASSERT_EQ(firstDifference(render(plugin->effect(), first), render(reference->effect(), first)),
              -1);
    for (float rate : rates) {
      plugin->suspend();
      plugin->setSampleRate(rate);
      plugin->resume();
      EXPECT_EQ(
          firstDifference(render(plugin->effect(), second), render(reference->effect(), second)),
          -1)
          << "rate " << rate << " program " << program;
    }
  }
  // The comparison hears a rate that is taken.
  plugin->suspend();
  plugin->setSampleRate(48000.0f);
  plugin->resume();
  EXPECT_NE(firstDifference(render(plugin->effect(), second), render(reference->effect(), second)),
            -1);
}

TEST_F(DspControlTest, OnlyTheLastDelayChangeBeforeABlockReachesTheLines) {
  auto other = newInstance();  // takes the earlier value only
  ASSERT_TRUE(other);
  render(plugin->effect(), first);
  render(reference->effect(), first);
  render(other->effect(), first);
  plugin->setParameter(kDelay, 0.1f);
  plugin->setParameter(kDelay, 0.9f);
  reference->setParameter(kDelay, 0.9f);
  other->setParameter(kDelay, 0.1f);
  const Stereo out = render(plugin->effect(), second);
  EXPECT_EQ(firstDifference(out, render(reference->effect(), second)), -1);
  EXPECT_NE(firstDifference(out, render(other->effect(), second)), -1);
}

TEST_F(DspControlTest, IndicesOutsideTheSetChangeNothing) {
  const Bytes bank = plugin->getChunk(false);
  render(plugin->effect(), first);
  render(reference->effect(), first);
  for (VstInt32 index : {-1, 6, 7, 1000, -1000})
    for (float value : {0.0f, 0.5f, 1.0f}) plugin->setParameter(index, value);
  EXPECT_EQ(plugin->getChunk(false), bank);
  EXPECT_EQ(firstDifference(render(plugin->effect(), second), render(reference->effect(), second)),
            -1);
}

TEST_F(DspControlTest, DryGainFollowsTheDepthLaw) {
  // An impulse into a silent instance: the first output frame is the dry path alone.
  const float depths[] = {0.0f, 10.0f, 29.7f, 50.0f, 60.0f};
  for (float depth : depths) {
    auto fresh = newInstance();
    ASSERT_TRUE(fresh);
    fresh->setParameter(kInput, 1.0f);
    fresh->setParameter(kDepth, depth / 60.0f);
    Stereo impulse(64);
    impulse.left[0] = impulse.right[0] = 1.0f;
    const Stereo out = render(fresh->effect(), impulse);
    const float t = fresh->getParameter(kDepth) * 60.0f * 0.01f;
    const float dry = 1.0f - t * t;
    EXPECT_EQ(out.left[0], dry * kInputGain) << depth;
    EXPECT_EQ(out.right[0], dry * kInputGain) << depth;
  }
}

TEST_F(DspControlTest, SwitchesOutsideTheirRangeSoundAsTheyRead) {
  // Chunks may hold any value; a switch is off exactly when it displays "Off", however far out
  // of range its value lies (values beyond the int32 range, infinities and non-numbers included).
  const float values[] = {-1e30f, 1e30f, -3e9f, 3e9f, -1e6f, 2.0f, -1.0f, -0.5f, 0.4999f, 1e-30f,
                          std::numeric_limits<float>::quiet_NaN(),
                          -std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()};
  for (float v : values) {
    auto fresh = newInstance();
    ASSERT_TRUE(fresh);
    Bytes bank = fresh->getChunk(false);
    putFloat(bank, valueOffset(0, kPower), v);
    ASSERT_TRUE(fresh->setChunk(bank, false));
    const bool off = fresh->paramDisplay(kPower) == "Off";
    const Stereo out = render(fresh->effect(), first);
    EXPECT_EQ(firstDifference(out, first) == -1, off)
        << v << " displays " << fresh->paramDisplay(kPower);
  }
}

TEST_F(DspControlTest, TwoDelayMovesInOneEventListReachTheLinesAsTheLaterOne) {
  // Controller 21 drives Delay in program 0 of both instances; a host delivers a block's events
  // before the block, each with its frame offset.
  Bytes bank = plugin->getChunk(false);
  bank[controllerOffset(0, kDelay)] = 21;
  ASSERT_TRUE(plugin->setChunk(bank, false));
  ASSERT_TRUE(reference->setChunk(bank, false));
  render(plugin->effect(), first);
  render(reference->effect(), first);
  plugin->sendEvents({Plugin::midiEvent(0xB0, 21, 10, 0), Plugin::midiEvent(0xB0, 21, 120, 200)});
  reference->sendControlChange(0, 21, 120);
  EXPECT_EQ(plugin->getParameter(kDelay), 120.0f / 127.0f);
  EXPECT_EQ(firstDifference(render(plugin->effect(), second), render(reference->effect(), second)),
            -1);
}
