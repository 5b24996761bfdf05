// The echo voice's signal path written out plainly, sample by sample, from the building blocks
// (the tuned voice's schedules must give its bits), and the bit comparison of two runs' outputs.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dsp/echoVoice.h"
#include "tests/support/signals.h"

namespace plainPath {

// Whether a and b hold the same bits in each of their n samples; else where they first differ.
inline testing::AssertionResult sameBits(const float* a, const float* b, std::size_t n) {
  // Bits are compared rather than values: 0.0 and -0.0 differ, while two NaNs with the same bits
  // agree.
  for (std::size_t i = 0; i < n; ++i) {
    if (testSignals::bitsOf(a[i]) != testSignals::bitsOf(b[i])) {
      return testing::AssertionFailure() << "sample " << i << ": " << a[i] << " against " << b[i]
                                         << " (bits " << testSignals::bitsOf(a[i]) << " against "
                                         << testSignals::bitsOf(b[i]) << ")";
    }
  }
  return testing::AssertionSuccess();
}
inline testing::AssertionResult sameBits(const std::vector<float>& a, const std::vector<float>& b) {
  // The pointer overload takes one count for both sides, so the sizes must agree first.
  if (a.size() != b.size()) {
    return testing::AssertionFailure() << a.size() << " samples against " << b.size();
  }
  return sameBits(a.data(), b.data(), a.size());
}

// Each channel has its own delay line, filters and feedback sample; the preamp curve and the gains
// are shared. Settings take effect in process, which works through one sample at a time.
class voice {
 public:
  voice()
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
    // An unusable rate changes nothing. Otherwise rates is set first, because the filter updates
    // and line lengths after it depend on the new rate.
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
    // Both gains are parabolas over 0 to 1: depth 0 gives dry 1 and wet 0, 50 gives 0.75 for both,
    // and 100 gives dry 0 and wet 1.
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
    // A new delay time or sample rate waits for the next block and is applied before its first
    // sample. The right line runs 3 ms longer than the left, by default 80.73 ms against 77.73 ms.
    if (delayChanged) {
      delayChanged = false;
      left.setDelay(delayTime);
      right.setDelay(delayTime + 3.0f);
    }
    const float* rightSource = inputs == 2 ? in[1] : in[0];
    for (int i = 0; i < frames; ++i) {
      const float l = in[0][i], r = rightSource[i];
      // With the power off the input passes through without the 0.8 gain. Lines, filters and
      // feedback stand still, so the old echo goes on from there when power returns.
      if (powerOn == 0) {
        out[0][i] = l;
        if (outputs == 2) out[1][i] = r;
        continue;
      }
      float xL = l * 0.8f, xR = r * 0.8f;
      if (inputSelect == 0) {
        // micLevel blends from the plain signal to the preamp's: 0.25 takes three quarters plain
        // and one quarter driven. With one output the right channel is skipped here and below, so
        // its state does not advance.
        xL = xL * (1.0f - micLevel) + micLevel * preamp.process(xL);
        if (outputs == 2) xR = xR * (1.0f - micLevel) + micLevel * preamp.process(xR);
      }
      out[0][i] =
          dryGain * xL + wetGain * repeatOf(xL, feedbackLeft, left, leftHighPass, leftLowPass);
      if (outputs == 2) {
        out[1][i] =
            dryGain * xR +
            wetGain * repeatOf(xR, feedbackRight, right, rightHighPass, rightLowPass);
      }
    }
  }

 private:
  // Gives the line length at the highest true rate, which the constructor hands to both delay
  // lines.
  static std::uint32_t reserve() {
    dspRates top;
    top.set(echoVoice::highestTrueRate);
    return echoVoice::lineLengthFor(top);
  }
  // One step of a channel's echo loop: the last filtered echo, scaled by repeat, joins the input,
  // is shaped, delayed and filtered, and is stored as the feedback for the next sample.
  float repeatOf(float x, float& feedback, delayLine& line, butterworthHighPass& hp,
                 butterworthLowPass& lp) {
    const float v = feedback * repeat + x;
    // The cubic gives 0.6875 for v = 0.5 and reaches 1 at v = 1, then turns back: v = 3 gives -9,
    // which is clamped to -1.
    float c = (3.0f - v * v) * (v * 0.5f);
    if (c > 1.0f) {
      c = 1.0f;
    } else if (c < -1.0f) {
      // A NaN fails both comparisons and gets this far; as 0 it cannot enter the line and
      // circulate in the feedback.
      c = -1.0f;
    } else if (std::isnan(c)) {
      c = 0.0f;
    }
    feedback = lp.process(hp.process(line.process(c)));
    return feedback;
  }

  // Declared first because members are built in declaration order and the lines and filters take
  // it in their constructors.
  dspRates rates;
  delayLine left, right;
  butterworthHighPass leftHighPass, rightHighPass;
  butterworthLowPass leftLowPass, rightLowPass;
  saturationCurve preamp;
  float feedbackLeft = 0.0f, feedbackRight = 0.0f;
  float delayTime = 77.73f, dryGain = 1.0f, wetGain = 0.0f;
  // Starts true so that the first block sets both delays.
  bool delayChanged = true;
};

// A block through the tuned and the plain voice from the same inputs: whether every connected
// output has the same bits in both.
inline testing::AssertionResult sameBlock(echoVoice& tuned, voice& plain, float* in0, float* in1,
                                          int n, int inputs, int outputs) {
  std::vector<float> a0(n), a1(n), b0(n), b1(n);
  float* ins[2] = {in0, in1};
  float* tunedOuts[2] = {a0.data(), a1.data()};
  float* plainOuts[2] = {b0.data(), b1.data()};
  // Both voices keep state between blocks, so a match needs the same settings and the same earlier
  // blocks on both sides.
  tuned.process(ins, tunedOuts, n, inputs, outputs);
  plain.process(ins, plainOuts, n, inputs, outputs);
  const auto frames = static_cast<std::size_t>(n);
  if (auto same = sameBits(a0.data(), b0.data(), frames); !same) return same << " of output 0";
  if (outputs == 2) {
    if (auto same = sameBits(a1.data(), b1.data(), frames); !same) return same << " of output 1";
  }
  return testing::AssertionSuccess();
}

}  // namespace plainPath
