// The echo voice's block loops are tuned (both voices in the lanes of one register, stretches of
// frames taken stage by stage, steady reads without the read heads' per-frame arithmetic, fast
// glides with their steps worked out ahead, blocks of a frame or two frame by frame). This
// compares them bit for bit with the signal path written out plainly, sample by sample, from the
// building blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "dsp/echoVoice.h"
#include "tests/support/signals.h"

namespace {

class plainVoice {
 public:
  plainVoice()
      : left(echoVoice::baseLineLength, reserve(), rates),
        right(echoVoice::baseLineLength, reserve(), rates),
        leftHighPass(rates),
        rightHighPass(rates),
        leftLowPass(rates),
        rightLowPass(rates) {
    leftHighPass.setCutoff(200.0f);
    rightHighPass.setCutoff(200.0f);
    leftLowPass.setCutoff(2500.0f);
    rightLowPass.setCutoff(2500.0f);
    left.clear();
    right.clear();
    preamp.drive = 1.0f;
    preamp.outputGain = 0.25f;
    setDepth(29.7f);
  }

  void setSampleRate(float rate) {
    if (!dspRates::isUsable(rate)) return;
    rates.set(rate);
    leftLowPass.updateCoefficients();
    rightLowPass.updateCoefficients();
    leftHighPass.updateCoefficients();
    rightHighPass.updateCoefficients();
    left.setLength(echoVoice::lineLengthFor(rates));
    right.setLength(echoVoice::lineLengthFor(rates));
    delayChanged = true;
  }
  void setDepth(float percent) {
    const float t = percent * 0.01f;
    dryGain = 1.0f - t * t;
    wetGain = 1.0f - (t - 1.0f) * (t - 1.0f);
  }
  void setDelayTime(float ms) {
    delayTime = ms;
    delayChanged = true;
  }

  float micLevel = 0.0f, repeat = 0.434f;
  int inputSelect = 0, powerOn = 1;

  void process(float** in, float** out, int frames, int inputs, int outputs) {
    if (delayChanged) {
      delayChanged = false;
      left.setDelay(delayTime);
      right.setDelay(delayTime + 3.0f);
    }
    const float* rightSource = inputs == 2 ? in[1] : in[0];
    for (int i = 0; i < frames; ++i) {
      const float l = in[0][i], r = rightSource[i];
      if (powerOn == 0) {
        out[0][i] = l;
        if (outputs == 2) out[1][i] = r;
        continue;
      }
      float xL = l * 0.8f, xR = r * 0.8f;
      if (inputSelect == 0) {
        xL = xL * (1.0f - micLevel) + micLevel * preamp.process(xL);
        if (outputs == 2) xR = xR * (1.0f - micLevel) + micLevel * preamp.process(xR);
      }
      out[0][i] = dryGain * xL + wetGain * voice(xL, feedbackLeft, left, leftHighPass, leftLowPass);
      if (outputs == 2) {
        out[1][i] =
            dryGain * xR + wetGain * voice(xR, feedbackRight, right, rightHighPass, rightLowPass);
      }
    }
  }

 private:
  static std::uint32_t reserve() {
    dspRates top;
    top.set(echoVoice::highestTrueRate);
    return echoVoice::lineLengthFor(top);
  }
  float voice(float x, float& feedback, delayLine& line, butterworthHighPass& hp,
              butterworthLowPass& lp) {
    const float v = feedback * repeat + x;
    float c = (3.0f - v * v) * (v * 0.5f);
    if (c > 1.0f) {
      c = 1.0f;
    } else if (c < -1.0f) {
      c = -1.0f;
    } else if (std::isnan(c)) {
      c = 0.0f;
    }
    feedback = lp.process(hp.process(line.process(c)));
    return feedback;
  }

  dspRates rates;
  delayLine left, right;
  butterworthHighPass leftHighPass, rightHighPass;
  butterworthLowPass leftLowPass, rightLowPass;
  saturationCurve preamp;
  float feedbackLeft = 0.0f, feedbackRight = 0.0f;
  float delayTime = 77.73f, dryGain = 1.0f, wetGain = 0.0f;
  bool delayChanged = true;
};

TEST(echoVoiceAgainstPlainPath, SessionGivesIdenticalBits) {
  echoVoice tuned;
  plainVoice plain;
  testSignals::noise control(77), signal(78);
  const float rates[] = {44100.0f, 96000.0f, 192000.0f, 48000.0f, 384000.0f, 8000.0f, 44100.0f};
  std::vector<float> in0(1500), in1(1500), a0(1500), a1(1500), b0(1500), b1(1500);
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
    float* ins[2] = {in0.data(), in1.data()};
    float* tunedOuts[2] = {a0.data(), a1.data()};
    float* plainOuts[2] = {b0.data(), b1.data()};
    tuned.process(ins, tunedOuts, n, inputs, outputs);
    plain.process(ins, plainOuts, n, inputs, outputs);
    for (int i = 0; i < n; ++i) {
      ASSERT_EQ(testSignals::bitsOf(a0[i]), testSignals::bitsOf(b0[i])) << "output 0 frame " << i;
      if (outputs == 2) {
        ASSERT_EQ(testSignals::bitsOf(a1[i]), testSignals::bitsOf(b1[i])) << "output 1 frame " << i;
      }
    }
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
    std::vector<float> in0(777), in1(777), a0(777), a1(777), b0(777), b1(777);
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
      float* ins[2] = {in0.data(), in1.data()};
      float* tunedOuts[2] = {a0.data(), a1.data()};
      float* plainOuts[2] = {b0.data(), b1.data()};
      tuned.process(ins, tunedOuts, n, 2, outputs);
      plain.process(ins, plainOuts, n, 2, outputs);
      for (int i = 0; i < n; ++i) {
        ASSERT_EQ(testSignals::bitsOf(a0[i]), testSignals::bitsOf(b0[i]))
            << "block " << blockIndex << " frame " << i;
        if (outputs == 2) {
          ASSERT_EQ(testSignals::bitsOf(a1[i]), testSignals::bitsOf(b1[i]))
              << "block " << blockIndex << " frame " << i;
        }
      }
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
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(testSignals::bitsOf(a[i]), testSignals::bitsOf(b[i])) << "sample " << i;
  }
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
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i)
    ASSERT_EQ(testSignals::bitsOf(a[i]), testSignals::bitsOf(b[i])) << "sample " << i;
}
#endif

}  // namespace
