#include "dsp/echoVoice.h"

#include <cmath>

namespace {
constexpr auto relaxed = std::memory_order_relaxed;
constexpr float factoryDepthPercent = 29.7f;

// The repeats are soft-clipped before every write, so the lines only ever carry values in
// [-1, 1]; a NaN (from a NaN input sample) is written as silence so the echo survives it.
inline float softClip(float v) {
  float c = (3.0f - v * v) * (v * 0.5f);
  if (c > 1.0f) {
    c = 1.0f;
  } else if (c < -1.0f) {
    c = -1.0f;
  } else if (c != c) {
    c = 0.0f;
  }
  return c;
}

dspRates ratesAt(float rate) {
  dspRates r;
  r.set(rate);
  return r;
}

// One channel's echo chain, copied out of the voice for a block so it lives in registers.
struct echoChain {
  delayHeads line;
  butterworthHighPass highPass;
  butterworthLowPass lowPass;
  float feedback;

  float process(float x, float repeat) {
    const float c = softClip(feedback * repeat + x);
    const float d = line.process(c);
    const float y = lowPass.process(highPass.process(d));
    feedback = y;
    return y;
  }
};
}  // namespace

std::uint32_t echoVoice::lineLengthFor(const dspRates& at) {
  const float longestRightMs = longestDelayMs + rightDelayOffsetMs;
  const float cap = ratesAt(highestTrueRate).samplesPerMs * longestRightMs;
  const float wanted = std::fmin(at.samplesPerMs * longestRightMs, cap);
  const std::uint32_t needed =
      static_cast<std::uint32_t>(wanted) + delayLine::headroomSamples;
  return needed > baseLineLength ? needed : baseLineLength;
}

echoVoice::echoVoice()
    : leftLine(baseLineLength, lineLengthFor(ratesAt(highestTrueRate)), rates),
      rightLine(baseLineLength, lineLengthFor(ratesAt(highestTrueRate)), rates),
      leftHighPass(rates),
      rightHighPass(rates),
      leftLowPass(rates),
      rightLowPass(rates) {
  leftHighPass.setCutoff(highPassCutoff);
  rightHighPass.setCutoff(highPassCutoff);
  leftLowPass.setCutoff(lowPassCutoff);
  rightLowPass.setCutoff(lowPassCutoff);
  leftLine.clear();
  rightLine.clear();
  preamp.drive = 1.0f;
  preamp.outputGain = 0.25f;
  // The first factory program, until the parameter side sets its own values.
  setDepth(factoryDepthPercent);
}

void echoVoice::setSampleRate(float rate) {
  if (!dspRates::isUsable(rate)) return;
  rates.set(rate);
  leftLowPass.updateCoefficients();
  rightLowPass.updateCoefficients();
  leftHighPass.updateCoefficients();
  rightHighPass.updateCoefficients();
  const std::uint32_t length = lineLengthFor(rates);
  leftLine.setLength(length);
  rightLine.setLength(length);
  delayChanged.store(true, std::memory_order_release);
}

void echoVoice::setMicLevel(float level) { micLevel.store(level, relaxed); }

void echoVoice::setDelayTime(float ms) {
  delayTime.store(ms, relaxed);
  delayChanged.store(true, std::memory_order_release);
}

void echoVoice::setRepeat(float amount) { repeat.store(amount, relaxed); }

void echoVoice::setDepth(float percent) {
  const float t = percent * 0.01f;
  dryGain.store(1.0f - t * t, relaxed);
  wetGain.store(1.0f - (t - 1.0f) * (t - 1.0f), relaxed);
}

void echoVoice::setInputSelect(std::int32_t selector) { inputSelect.store(selector, relaxed); }

void echoVoice::setPowerOn(std::int32_t on) { powerOn.store(on, relaxed); }

void echoVoice::process(float** inputs, float** outputs, std::int32_t sampleFrames,
                        int connectedInputs, int connectedOutputs) {
  if (delayChanged.exchange(false, std::memory_order_acquire)) {
    const float ms = delayTime.load(relaxed);
    leftLine.setDelay(ms);
    rightLine.setDelay(ms + rightDelayOffsetMs);
  }
  if (sampleFrames <= 0 || !inputs || !outputs || !inputs[0] || !outputs[0]) return;

  const float* leftIn = inputs[0];
  const float* rightIn = connectedInputs == 2 && inputs[1] ? inputs[1] : inputs[0];
  if (connectedOutputs == 2 && outputs[1]) {
    run<true>(leftIn, rightIn, outputs[0], outputs[1], sampleFrames);
  } else {
    run<false>(leftIn, rightIn, outputs[0], nullptr, sampleFrames);
  }
}

template <bool stereo>
void echoVoice::run(const float* leftIn, const float* rightIn, float* leftOut, float* rightOut,
                    std::int32_t frames) {
  echoChain left{leftLine.getHeads(), leftHighPass, leftLowPass, feedbackLeft};
  echoChain right{rightLine.getHeads(), rightHighPass, rightLowPass, feedbackRight};
  saturationCurve shaper = preamp;

  for (std::int32_t i = 0; i < frames; ++i) {
    const float leftSource = leftIn[i];
    const float rightSource = stereo ? rightIn[i] : 0.0f;
    if (powerOn.load(relaxed) == 0) {
      // Bypass: the echo stands still until power returns.
      leftOut[i] = leftSource;
      if (stereo) rightOut[i] = rightSource;
      continue;
    }
    float xL = leftSource * inputGain;
    float xR = rightSource * inputGain;
    if (inputSelect.load(relaxed) == 0) {
      const float level = micLevel.load(relaxed);
      xL = xL * (1.0f - level) + level * shaper.process(xL);
      if (stereo) xR = xR * (1.0f - level) + level * shaper.process(xR);
    }
    const float feedbackGain = repeat.load(relaxed);
    const float dry = dryGain.load(relaxed);
    const float wet = wetGain.load(relaxed);
    const float yL = left.process(xL, feedbackGain);
    leftOut[i] = dry * xL + wet * yL;
    if (stereo) {
      const float yR = right.process(xR, feedbackGain);
      rightOut[i] = dry * xR + wet * yR;
    }
  }

  leftLine.setHeads(left.line);
  leftHighPass = left.highPass;
  leftLowPass = left.lowPass;
  feedbackLeft = left.feedback;
  if (stereo) {
    rightLine.setHeads(right.line);
    rightHighPass = right.highPass;
    rightLowPass = right.lowPass;
    feedbackRight = right.feedback;
  }
  preamp.lastOutput = shaper.lastOutput;
}
