// The signal path must give the same bits on every build (Linux, 32- and 64-bit Windows). These
// expectations were recorded once and pin the exact results, including those of the C library's
// tan(), which differs between platforms.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

#include "dsp/echoVoice.h"
#include "tests/support/signals.h"

using testSignals::bitsOf;

namespace {

struct coefficientBits {
  float rate;
  std::uint32_t highPass[5];  // a0 a1 a2 b1 b2 of the 200 Hz high-pass
  std::uint32_t lowPass[5];   // the same for the 2500 Hz low-pass
};

const coefficientBits recordedCoefficients[] = {
#include "tests/dsp/recordedCoefficients.inc"
};

void sectionBits(const butterworthSection& s, std::uint32_t out[5]) {
  const float k[5] = {s.getA0(), s.getA1(), s.getA2(), s.getB1(), s.getB2()};
  for (int i = 0; i < 5; ++i) out[i] = bitsOf(k[i]);
}

TEST(crossBuildBits, FilterCoefficientsAreTheRecordedBits) {
  for (const auto& rec : recordedCoefficients) {
    SCOPED_TRACE(testing::Message() << rec.rate << " Hz");
    dspRates rates;
    rates.set(rec.rate);
    butterworthHighPass hp(rates);
    hp.setCutoff(200.0f);
    butterworthLowPass lp(rates);
    lp.setCutoff(2500.0f);
    std::uint32_t h[5], l[5];
    sectionBits(hp, h);
    sectionBits(lp, l);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(h[i], rec.highPass[i]) << "high-pass coefficient " << i;
      EXPECT_EQ(l[i], rec.lowPass[i]) << "low-pass coefficient " << i;
    }
  }
}

// FNV-1a over the bits of every output sample.
struct outputHash {
  std::uint64_t h = 1469598103934665603ull;
  void add(float x) {
    const std::uint32_t b = bitsOf(x);
    for (int i = 0; i < 4; ++i) {
      h ^= (b >> (8 * i)) & 0xffu;
      h *= 1099511628211ull;
    }
  }
};

// A fixed session: noise, glides, a rate change, mic and line, mono and stereo.
std::uint64_t sessionHash() {
  echoVoice v;
  v.setMicLevel(0.35f);
  v.setRepeat(0.6f);
  v.setDepth(45.0f);
  testSignals::noise noise(2024);
  outputHash hash;
  std::vector<float> in0(700), in1(700), out0(700), out1(700);
  for (int blockIndex = 0; blockIndex < 400; ++blockIndex) {
    if (blockIndex % 50 == 0) v.setDelayTime(4.0f + static_cast<float>(blockIndex % 150));
    if (blockIndex == 200) v.setSampleRate(48000.0f);
    v.setInputSelect(blockIndex % 3 == 0 ? 1 : 0);
    const float gain = blockIndex < 150 ? 1.5f : (blockIndex < 250 ? 0.01f : 0.0f);
    for (std::size_t i = 0; i < in0.size(); ++i) {
      in0[i] = noise.next() * gain;
      in1[i] = noise.next() * gain;
    }
    float* ins[2] = {in0.data(), in1.data()};
    float* outs[2] = {out0.data(), out1.data()};
    const int outputs = blockIndex % 7 == 3 ? 1 : 2;
    v.process(ins, outs, 700, 2, outputs);
    for (std::size_t i = 0; i < out0.size(); ++i) {
      hash.add(out0[i]);
      if (outputs == 2) hash.add(out1[i]);
    }
  }
  return hash.h;
}

TEST(crossBuildBits, EchoVoiceSessionGivesTheRecordedBits) {
  const std::uint64_t recordedSessionHash = 0x8ac6c54cda8c079bull;
  const std::uint64_t h = sessionHash();
  EXPECT_EQ(h, recordedSessionHash) << "session hash 0x" << std::hex << h;
}

}  // namespace
