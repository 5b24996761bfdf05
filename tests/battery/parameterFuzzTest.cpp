// Hosts and automation lanes send any float: the edges of the range, values outside it, huge
// ones, NaN and infinities, at any rate while audio runs. Nothing crashes, finite input always
// gives finite output, and every display fits the host's 8-character field.
#include <cfloat>
#include <cmath>

#include "tests/support/batteryFixture.h"
#include "tests/support/guardedBuffer.h"

using namespace battery;

namespace {
constexpr long kValuesPerParameter = 10000;
constexpr std::size_t kDisplayBuffer = kVstMaxParamStrLen + 1;

std::vector<float> fuzzValues(Rng& rng, long count) {
  std::vector<float> v = {0.0f,     1.0f,      std::nextafter(1.0f, 0.0f), -1.0f, 2.0f,
                          1e30f,    -1e30f,    NAN,                        INFINITY,
                          -INFINITY, FLT_MAX,  -FLT_MAX,                   FLT_MIN,
                          1e-45f,   0.5f,      std::nextafter(0.5f, 0.0f), 1e5f, -1e4f,
                          1e38f,    -0.0f};
  while (static_cast<long>(v.size()) < count) {
    switch (rng.below(4)) {
      case 0: v.push_back(rng.anyFloat()); break;                      // any bit pattern
      case 1: v.push_back(rng.noise() * 1e6f); break;                  // far outside the range
      default: v.push_back(rng.unit() * 1.2f - 0.1f); break;           // around the range
    }
  }
  return v;
}

// The value as it went in. A NaN may come back quiet: 32-bit Windows returns floats on the x87
// stack, which sets the quiet bit of any NaN passing through.
bool sameValue(float got, float set) {
  if (std::isnan(set)) return std::isnan(got);
  return std::memcmp(&got, &set, sizeof got) == 0;
}

// One display into a buffer that ends at a guard page; answers the text.
std::string guardedDisplay(Plugin& p, int index) {
  GuardedBuffer text(kDisplayBuffer);
  p.dispatch(effGetParamDisplay, index, 0, text.text());
  EXPECT_TRUE(text.terminated()) << "display of " << index;
  return std::string(text.text(), text.textLength());
}
}  // namespace

class ParameterFuzz : public BatteryTest, public ::testing::WithParamInterface<int> {};

TEST_P(ParameterFuzz, AnyValueAtAnyRateWhileProcessing) {
  const int interval = GetParam();
  Rng rng = caseRng();
  const long count = scaled(kValuesPerParameter, 100);
  for (int param = 0; param < kParamCount; ++param) {
    auto p = fresh();
    startAt(*p, 44100.0f, interval);
    const std::vector<float> values = fuzzValues(rng, count);
    StereoBuffers b(static_cast<std::size_t>(interval));
    for (std::size_t n = 0; n < values.size(); ++n) {
      const float v = values[n];
      p->setParameter(param, v);
      ASSERT_TRUE(sameValue(p->getParameter(param), v)) << "param " << param << " value " << v;
      fillNoise(b, rng);
      p->process(b.inputs, b.outputs, interval);
      ASSERT_EQ(firstNonFinite(b, b.frames()), -1)
          << "param " << param << " set to " << v << " (value " << n << "), every " << interval
          << " frames";
      const std::string shown = guardedDisplay(*p, param);
      ASSERT_LE(shown.size(), static_cast<std::size_t>(kVstMaxParamStrLen)) << shown;
      if ((n & 255) == 0) progress();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryNFrames, ParameterFuzz, ::testing::Values(1, 10, 100, 1000));

using ParameterMix = BatteryTest;

// All six at once in random order: out-of-range values of one parameter meet those of the others.
TEST_F(ParameterMix, RandomParametersRandomValuesRandomBlocks) {
  Rng rng = caseRng();
  const long rounds = scaled(60000, 1000);
  const std::vector<float> values = fuzzValues(rng, 4096);
  StereoBuffers b(256);
  for (long n = 0; n < rounds; ++n) {
    const int param = static_cast<int>(rng.below(kParamCount));
    const float v = values[rng.below(static_cast<std::uint32_t>(values.size()))];
    plugin->setParameter(param, v);
    const VstInt32 frames = rng.between(0, 256);
    fillNoise(b, rng);
    plugin->process(b.inputs, b.outputs, frames);
    ASSERT_EQ(firstNonFinite(b, static_cast<std::size_t>(frames)), -1)
        << "round " << n << ": param " << param << " set to " << v;
    if ((n & 1023) == 0) {
      for (int i = 0; i < kParamCount; ++i) guardedDisplay(*plugin, i);
      progress();
    }
  }
}

TEST_F(ParameterMix, IndicesOutsideTheSixChangeNothing) {
  const std::vector<std::uint8_t> before = plugin->getChunk(false);
  for (VstInt32 index : {-1, 6, 7, 1000, -1000, INT32_MIN, INT32_MAX})
    for (float v : {0.0f, 1.0f, NAN, 1e30f}) {
      plugin->setParameter(index, v);
      EXPECT_EQ(plugin->getParameter(index), 0.0f) << index;
      guardedDisplay(*plugin, index);
    }
  EXPECT_EQ(plugin->getChunk(false), before);
}

// What the parameter fuzz found: a huge Depth (or Mic Level) made the gains overflow, so finite
// input gave infinite or NaN output. Huge settings must stay finite, and settings within a
// thousand times the travel must still follow the Depth law exactly.
class HugeSetting : public BatteryTest,
                    public ::testing::WithParamInterface<std::tuple<float, float, float>> {};

TEST_P(HugeSetting, FiniteInputGivesFiniteOutput) {
  const float depth = std::get<0>(GetParam()), mic = std::get<1>(GetParam()),
              input = std::get<2>(GetParam());
  plugin->setParameter(kInput, input);
  plugin->setParameter(kMicLevel, mic);
  plugin->setParameter(kDepth, depth);
  plugin->setParameter(kRepeat, 1.0f);
  StereoBuffers b(4096);
  Rng rng(99);
  fillNoise(b, rng);
  processAll(*plugin, b, 512);
  EXPECT_EQ(firstNonFinite(b, b.frames()), -1)
      << "Depth " << depth << ", Mic Level " << mic << ", input " << input;
}

INSTANTIATE_TEST_SUITE_P(
    Found, HugeSetting,
    ::testing::Combine(::testing::Values(1e30f, -1e30f, FLT_MAX, -FLT_MAX, 1e10f, 0.5f),
                       ::testing::Values(0.0f, 1.0f, 1e30f, -1e30f, FLT_MAX, -FLT_MAX),
                       ::testing::Values(0.0f, 1.0f)));

class DepthLaw : public BatteryTest, public ::testing::WithParamInterface<float> {};

// The first frame after an impulse is the dry path alone: (1 - t * t) * 0.8 with Line input.
TEST_P(DepthLaw, HoldsFarOutsideTheRange) {
  const float normalised = GetParam();
  plugin->setParameter(kInput, 1.0f);
  plugin->setParameter(kDepth, normalised);
  StereoBuffers b(16);
  b.in[0][0] = b.in[1][0] = 1.0f;
  plugin->process(b.inputs, b.outputs, 16);
  const float percent = 0.0f + (60.0f - 0.0f) * normalised;
  const float t = percent * 0.01f;
  const float dry = 1.0f - t * t;
  EXPECT_EQ(b.out[0][0], dry * 0.8f) << normalised;
  EXPECT_EQ(b.out[1][0], dry * 0.8f) << normalised;
}

INSTANTIATE_TEST_SUITE_P(NearAndFar, DepthLaw,
                         ::testing::Values(-1.0f, -0.5f, 1.2f, 2.0f, 10.0f, -10.0f, 100.0f, 1000.0f));
