// The echo voice's block loops are tuned (both voices in the lanes of one register, stretches of
// frames taken stage by stage, steady reads without the read heads' per-frame arithmetic, fast
// glides with their steps worked out ahead, blocks of a frame or two frame by frame). This
// compares them bit for bit with the signal path written out plainly, sample by sample, from the
// building blocks (tests/support/plainEchoVoice.h).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "dsp/echoVoice.h"
#include "tests/support/plainEchoVoice.h"
#include "tests/support/signals.h"

namespace {

using plainVoice = plainPath::voice;
using plainPath::sameBits;
using plainPath::sameBlock;

TEST(echoVoiceAgainstPlainPath, SessionGivesIdenticalBits) {
  echoVoice tuned;
  plainVoice plain;
  testSignals::noise control(77), signal(78);
  const float rates[] = {44100.0f, 96000.0f, 192000.0f, 48000.0f, 384000.0f, 8000.0f, 44100.0f};
  std::vector<float> in0(1500), in1(1500);
  long frames = 0;
  for (int blockIndex = 0; blockIndex < 6000; ++blockIndex) {
    SCOPED_TRACE(testing::Message() << "block " << blockIndex);
    if (blockIndex % 857 == 0) {
      const float rate = rates[(blockIndex / 857) % 7];
      tuned.setSampleRate(rate);
      plain.setSampleRate(rate);
    }
    const float r = control.next();  // in [-1, 1)
    if (blockIndex % 23 == 0) {
      const float ms = 4.0f + 146.0f * (0.5f + 0.5f * control.next());
      tuned.setDelayTime(ms);
      plain.setDelayTime(ms);
    }
    if (blockIndex % 31 == 0) {
      const int on = r > -0.8f;
      tuned.setPowerOn(on);
      plain.powerOn = on;
    }
    if (blockIndex % 17 == 0) {
      const int selector = r > 0.0f;
      tuned.setInputSelect(selector);
      plain.inputSelect = selector;
      const float level = 0.5f + 0.5f * control.next();
      tuned.setMicLevel(level);
      plain.micLevel = level;
      const float repeat = 0.35f + 0.35f * control.next();
      tuned.setRepeat(repeat);
      plain.repeat = repeat;
      const float depth = 30.0f + 30.0f * control.next();
      tuned.setDepth(depth);
      plain.setDepth(depth);
    }
    // Block sizes around a stretch's length and its two-frame lanes, and long ones.
    const int sizes[] = {1, 7, 8, 9, 33, 64, 512, 1499};
    const int n = sizes[blockIndex % 8];
    const float level = (blockIndex / 300) % 3 == 2 ? 0.0f : 1.2f;
    for (int i = 0; i < n; ++i) {
      in0[i] = signal.next() * level;
      in1[i] = signal.next() * level;
    }
    const int inputs = blockIndex % 5 == 0 ? 1 : 2;
    const int outputs = blockIndex % 7 == 0 ? 1 : 2;
    ASSERT_TRUE(sameBlock(tuned, plain, in0.data(), in1.data(), n, inputs, outputs));
    frames += n;
  }
  EXPECT_GT(frames, 1000000);
}

// At low rates the shortest delays are a few samples: a stretch then ends early, before its reads
// reach what it writes, and a glide's read heads come close to the write heads.
TEST(echoVoiceAgainstPlainPath, DelaysOfAFewSamplesGiveIdenticalBits) {
  struct rateCase {
    float rate;
    float shortMs;  // the delay the glides swap with 150 ms
  };
  const rateCase cases[] = {{1000.0f, 4.0f}, {1000.0f, 9.0f}, {2000.0f, 4.0f}, {8000.0f, 4.0f},
                            {8000.0f, 20.0f}};
  const int sizes[] = {1, 2, 3, 5, 64, 65, 200, 777};
  for (const rateCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.shortMs << " ms");
    echoVoice tuned;
    plainVoice plain;
    tuned.setSampleRate(c.rate);
    plain.setSampleRate(c.rate);
    testSignals::noise signal(11);
    std::vector<float> in0(777), in1(777);
    for (int blockIndex = 0; blockIndex < 600; ++blockIndex) {
      if (blockIndex % 40 == 0) {
        const float ms = (blockIndex / 40) % 2 ? 150.0f : c.shortMs;
        tuned.setDelayTime(ms);
        plain.setDelayTime(ms);
      }
      const int n = sizes[blockIndex % 8];
      for (int i = 0; i < n; ++i) {
        in0[i] = signal.next();
        in1[i] = signal.next();
      }
      const int outputs = blockIndex % 9 == 0 ? 1 : 2;
      ASSERT_TRUE(sameBlock(tuned, plain, in0.data(), in1.data(), n, 2, outputs))
          << "block " << blockIndex;
    }
  }
}

// Loud noise, then silence until the echo has decayed through the subnormal range to zeros.
void runTail(echoVoice* tuned, plainVoice* plain, std::vector<float>* tunedOut,
             std::vector<float>* plainOut) {
  testSignals::noise signal(5);
  std::vector<float> in0(4096), in1(4096), o0(4096), o1(4096);
  for (int blockIndex = 0; blockIndex < 200; ++blockIndex) {
    const float level = blockIndex < 10 ? 1.0f : 0.0f;
    for (int i = 0; i < 4096; ++i) {
      in0[i] = signal.next() * level;
      in1[i] = signal.next() * level;
    }
    float* ins[2] = {in0.data(), in1.data()};
    float* outs[2] = {o0.data(), o1.data()};
    if (tuned) {
      tuned->process(ins, outs, 4096, 2, 2);
      tunedOut->insert(tunedOut->end(), o0.begin(), o0.end());
      tunedOut->insert(tunedOut->end(), o1.begin(), o1.end());
    } else {
      plain->process(ins, outs, 4096, 2, 2);
      plainOut->insert(plainOut->end(), o0.begin(), o0.end());
      plainOut->insert(plainOut->end(), o1.begin(), o1.end());
    }
  }
}

TEST(echoVoiceAgainstPlainPath, TailThroughTheSubnormalRangeGivesIdenticalBits) {
  echoVoice tuned;
  plainVoice plain;
  tuned.setInputSelect(1);
  plain.inputSelect = 1;
  std::vector<float> a, b;
  runTail(&tuned, nullptr, &a, nullptr);
  runTail(nullptr, &plain, nullptr, &b);
  ASSERT_TRUE(sameBits(a, b));
  EXPECT_EQ(a.back(), 0.0f) << "the tail ends in zeros";
}

#if defined(__SSE2__)
// Hosts often run their audio threads with flush-to-zero and denormals-are-zero set. The voice
// keeps to IEEE arithmetic all the same, and gives the host its setting back.
TEST(echoVoiceAgainstPlainPath, HostFlushToZeroChangesNoBitAndIsGivenBack) {
  echoVoice tuned;
  plainVoice plain;
  tuned.setInputSelect(1);
  plain.inputSelect = 1;
  std::vector<float> a, b;
  runTail(nullptr, &plain, nullptr, &b);
  const unsigned saved = _mm_getcsr();
  const unsigned hostSetting = saved | 0x8040u;  // flush-to-zero, denormals-are-zero
  _mm_setcsr(hostSetting);
  runTail(&tuned, nullptr, &a, nullptr);
  const unsigned after = _mm_getcsr();
  _mm_setcsr(saved);
  EXPECT_EQ(after & ~0x3fu, hostSetting & ~0x3fu) << "the host's modes come back";
  ASSERT_TRUE(sameBits(a, b));
}
#endif

}  // namespace
