#include "dsp/echoVoice.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace {
constexpr auto relaxed = std::memory_order_relaxed;
constexpr float factoryDepthPercent = 29.7f;
// Stretches shorter than this run on the full position arithmetic (not worth the set-up).
constexpr std::int32_t minSteadyStretch = 8;
// Frames run on the full position arithmetic before the lines are checked for steadiness again.
constexpr std::int32_t gliding = 32;
// A chain whose values all lie below this (and not all at zero) is a quiet tail heading into the
// subnormal range: it runs on the double-precision route to the same bits (floatArithmetic.h).
constexpr float quietTailBelow = 0x1p-100f;  // about 8e-31

// The signal path is defined on IEEE defaults: round to nearest, subnormal numbers neither
// flushed nor read as zero. Hosts often set flush-to-zero on their audio threads, which would
// change the bits; the block runs with the defaults and hands the host's setting back.
#if defined(__SSE2__)
class ieeeArithmetic {
 public:
  // Only the modes are compared (not the status flags), and only a change is written: the
  // register write is slow enough to matter for very short blocks.
  ieeeArithmetic() : host(_mm_getcsr()), changed((host & ~statusFlags) != ieeeDefaults) {
    if (changed) _mm_setcsr(ieeeDefaults);
  }
  ~ieeeArithmetic() {
    if (changed) _mm_setcsr(host);
  }
  ieeeArithmetic(const ieeeArithmetic&) = delete;
  ieeeArithmetic& operator=(const ieeeArithmetic&) = delete;

 private:
  static constexpr unsigned ieeeDefaults = 0x1f80u;  // all exceptions masked, nearest, no FTZ/DAZ
  static constexpr unsigned statusFlags = 0x3fu;
  unsigned host;
  bool changed;
};
#else
struct ieeeArithmetic {};
#endif

constexpr float squareNegligibleBelow = 0x1p-12f;
// Blocks shorter than this run sample by sample on the voice's own state.
constexpr std::int32_t shortBlock = 16;

// The repeats are soft-clipped before every write, so the lines only ever carry values in
// [-1, 1]; a NaN (from a NaN input sample) is written as silence so the echo survives it.
template <class ops>
BH_ALWAYS_INLINE float softClip(float v) {
  // Below 2^-12, v * v is less than half a unit in the last place of 3, so 3 - v * v rounds to 3
  // exactly: squaring 0 instead gives the same bits, and a quiet signal (below about 2^-63) does
  // not square into the subnormal range, where the multiplication would be slow.
  const float squared = std::fabs(v) < squareNegligibleBelow ? 0.0f : v;
  const float c = ops::mul(ops::sub(3.0f, ops::mul(squared, squared)), ops::mul(v, 0.5f));
  return clampToUnitRange(c);
}

// Huge settings (a chunk may hold any float) would make the gains overflow and the output
// non-finite; values in any reasonable range pass unchanged. Not-a-number reads as 0.
float heldWithinLimit(float v) {
  if (!(v == v)) return 0.0f;
  return std::fmin(std::fmax(v, -echoVoice::settingLimit), echoVoice::settingLimit);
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

  // delay: the line's heads, or a steady stretch of them; ops: see floatArithmetic.h.
  template <class ops, class delaySteps>
  BH_ALWAYS_INLINE float process(float x, float repeat, delaySteps& delay) {
    const float c = softClip<ops>(ops::add(ops::mul(feedback, repeat), x));
    const float d = delay.template processWith<ops>(c);
    const float y = lowPass.template processWith<ops>(highPass.template processWith<ops>(d));
    feedback = y;
    return y;
  }

  // The largest magnitude the chain carries right now.
  float largestValue() const {
    const float ends = larger(std::fabs(line.lastInput), std::fabs(line.output));
    const float sections = larger(highPass.largestHistory(), lowPass.largestHistory());
    return larger(larger(ends, sections), std::fabs(feedback));
  }
};
// One frame of one channel's loop on the voice's own objects.
BH_ALWAYS_INLINE float chainStep(float x, float repeat, float& feedback, delayLine& line,
                                 butterworthHighPass& highPass, butterworthLowPass& lowPass) {
  const float c = softClip<plainFloatOps>(feedback * repeat + x);
  feedback = lowPass.process(highPass.process(line.process(c)));
  return feedback;
}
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

void echoVoice::setMicLevel(float level) {
  micLevel.store(heldWithinLimit(level), relaxed);
  settingsChanged();
}

void echoVoice::setDelayTime(float ms) {
  delayTime.store(ms, relaxed);
  delayChanged.store(true, std::memory_order_release);
}

void echoVoice::setRepeat(float amount) {
  repeat.store(amount, relaxed);
  settingsChanged();
}

void echoVoice::setDepth(float percent) {
  const float t = heldWithinLimit(percent * 0.01f);
  dryGain.store(1.0f - t * t, relaxed);
  wetGain.store(1.0f - (t - 1.0f) * (t - 1.0f), relaxed);
  settingsChanged();
}

void echoVoice::setInputSelect(std::int32_t selector) {
  inputSelect.store(selector, relaxed);
  settingsChanged();
}

void echoVoice::setPowerOn(std::int32_t on) {
  powerOn.store(on, relaxed);
  settingsChanged();
}

void echoVoice::process(float** inputs, float** outputs, std::int32_t sampleFrames,
                        int connectedInputs, int connectedOutputs) {
  if (delayChanged.exchange(false, std::memory_order_acquire)) {
    const float ms = delayTime.load(relaxed);
    leftLine.setDelay(ms);
    rightLine.setDelay(ms + rightDelayOffsetMs);
  }
  if (sampleFrames <= 0 || !inputs || !outputs || !inputs[0] || !outputs[0]) return;
  const ieeeArithmetic defaults;

  const float* leftIn = inputs[0];
  const float* rightIn = connectedInputs == 2 && inputs[1] ? inputs[1] : inputs[0];
  const bool stereo = connectedOutputs == 2 && outputs[1];
  if (sampleFrames < shortBlock) {
    if (stereo) {
      runShort<true>(leftIn, rightIn, outputs[0], outputs[1], sampleFrames);
    } else {
      runShort<false>(leftIn, rightIn, outputs[0], nullptr, sampleFrames);
    }
  } else if (stereo) {
    run<true>(leftIn, rightIn, outputs[0], outputs[1], sampleFrames);
  } else {
    run<false>(leftIn, rightIn, outputs[0], nullptr, sampleFrames);
  }
}

echoVoice::settings echoVoice::loadSettings(std::uint32_t& generation) const {
  // The generation first: a change that lands after this read is picked up at the next check.
  generation = settingsGeneration.load(std::memory_order_acquire);
  return {powerOn.load(relaxed),   inputSelect.load(relaxed), micLevel.load(relaxed),
          repeat.load(relaxed),    dryGain.load(relaxed),     wetGain.load(relaxed)};
}

void echoVoice::settingsChanged() { settingsGeneration.fetch_add(1, std::memory_order_release); }

// Blocks of a few frames: copying the chains into registers and back would cost more than the
// frames themselves, so they run sample by sample on the voice's own state, plain arithmetic.
template <bool stereo>
void echoVoice::runShort(const float* leftIn, const float* rightIn, float* leftOut,
                         float* rightOut, std::int32_t frames) {
  std::uint32_t seen = 0;
  settings now = loadSettings(seen);
  for (std::int32_t i = 0; i < frames; ++i) {
    if (settingsGeneration.load(std::memory_order_acquire) != seen) now = loadSettings(seen);
    const float leftSource = leftIn[i];
    const float rightSource = stereo ? rightIn[i] : 0.0f;
    if (now.powerOn == 0) {
      leftOut[i] = leftSource;
      if (stereo) rightOut[i] = rightSource;
      continue;
    }
    float xL = leftSource * inputGain;
    float xR = rightSource * inputGain;
    if (now.inputSelect == 0) {
      xL = xL * (1.0f - now.micLevel) + now.micLevel * preamp.process(xL);
      if (stereo) xR = xR * (1.0f - now.micLevel) + now.micLevel * preamp.process(xR);
    }
    leftOut[i] = now.dryGain * xL + now.wetGain * chainStep(xL, now.repeat, feedbackLeft,
                                                            leftLine, leftHighPass, leftLowPass);
    if (stereo) {
      rightOut[i] = now.dryGain * xR + now.wetGain * chainStep(xR, now.repeat, feedbackRight,
                                                               rightLine, rightHighPass,
                                                               rightLowPass);
    }
  }
}

template <bool stereo>
void echoVoice::run(const float* leftIn, const float* rightIn, float* leftOut, float* rightOut,
                    std::int32_t frames) {
  echoChain left{leftLine.getHeads(), leftHighPass, leftLowPass, feedbackLeft};
  echoChain right{rightLine.getHeads(), rightHighPass, rightLowPass, feedbackRight};
  saturationCurve shaper = preamp;

  // Every sample checks whether any setting changed since the last read, and if so the settings
  // are read again before that sample: a change acts from the next sample, as if each value were
  // read at every sample. Each combination of power and input selector has its own loop: a
  // per-sample branch between them inside one loop costs the compiler its registers and nearly
  // doubles the price of a frame.
  std::uint32_t seen = 0;
  settings now = loadSettings(seen);
  auto unchanged = [&]() __attribute__((always_inline)) {
    return settingsGeneration.load(std::memory_order_acquire) == seen;
  };

  // Bypass: the input is copied through and the echo stands still until power returns.
  auto bypass = [&](std::int32_t i) __attribute__((always_inline)) {
    do {
      const float leftSource = leftIn[i];
      const float rightSource = stereo ? rightIn[i] : 0.0f;
      leftOut[i] = leftSource;
      if (stereo) rightOut[i] = rightSource;
      ++i;
    } while (i < frames && unchanged());
    return i;
  };

  // One frame of the echo, with the delay lines stepped by leftDelay and rightDelay.
  auto frame = [&](auto withPreamp, auto arithmetic, std::int32_t i, const settings& with,
                   auto& leftDelay, auto& rightDelay) __attribute__((always_inline)) {
    constexpr bool mic = decltype(withPreamp)::value;
    using ops = decltype(arithmetic);
    const float clean = 1.0f - with.micLevel;
    float xL = ops::mul(leftIn[i], inputGain);
    float xR = stereo ? ops::mul(rightIn[i], inputGain) : 0.0f;
    if (mic) {
      xL = ops::add(ops::mul(xL, clean),
                    ops::mul(with.micLevel, shaper.template processWith<ops>(xL)));
      if (stereo) {
        xR = ops::add(ops::mul(xR, clean),
                      ops::mul(with.micLevel, shaper.template processWith<ops>(xR)));
      }
    }
    const float yL = left.template process<ops>(xL, with.repeat, leftDelay);
    leftOut[i] = ops::add(ops::mul(with.dryGain, xL), ops::mul(with.wetGain, yL));
    if (stereo) {
      const float yR = right.template process<ops>(xR, with.repeat, rightDelay);
      rightOut[i] = ops::add(ops::mul(with.dryGain, xR), ops::mul(with.wetGain, yR));
    }
  };

  // After the chain has fallen to zeros the lines may still hold subnormal samples ahead of the
  // read heads; the quiet route stays on until they have passed (one line length).
  const std::int64_t lineFlushFrames = static_cast<std::int64_t>(left.line.length) + 2;
  auto quietTail = [&](std::int32_t framesSinceLastCheck) __attribute__((always_inline)) {
    float largest = left.largestValue();
    if (stereo) largest = larger(largest, right.largestValue());
    if (largest > 0.0f && largest < quietTailBelow) {
      quietFramesLeft = lineFlushFrames;
    } else if (largest == 0.0f && quietFramesLeft > 0) {
      quietFramesLeft -= framesSinceLastCheck;
    } else {
      quietFramesLeft = 0;
    }
    return quietFramesLeft > 0;
  };

  // Runs the echo until the block ends or a setting changes. While both lines are steady the
  // frames run on steady stretches of the lines; otherwise (gliding, or at a wrap) a few frames
  // at a time run on the full position arithmetic.
  auto echo = [&](auto withPreamp, auto arithmetic, std::int32_t i) __attribute__((always_inline)) {
    constexpr bool quiet = std::is_same<decltype(arithmetic), viaDoubleOps>::value;
    const settings with = now;
    for (;;) {
      const std::int32_t first = i;
      const std::int32_t remaining = frames - i;
      std::int32_t stretch = 0;
      if (remaining >= minSteadyStretch) {
        stretch = left.line.steadyCalls();
        if (stereo && stretch > 0) stretch = std::min(stretch, right.line.steadyCalls());
        stretch = std::min(stretch, remaining);
      }
      std::int32_t end;
      if (stretch > 0) {
        steadyDelayStretch leftSteady = left.line.beginSteady();
        steadyDelayStretch rightSteady = stereo ? right.line.beginSteady() : leftSteady;
        end = i + stretch;
        const std::int32_t start = i;
        do {
          frame(withPreamp, arithmetic, i, with, leftSteady, rightSteady);
          ++i;
        } while (i < end && unchanged());
        left.line.endSteady(leftSteady, i - start);
        if (stereo) right.line.endSteady(rightSteady, i - start);
      } else {
        end = i + std::min(remaining, gliding);
        do {
          frame(withPreamp, arithmetic, i, with, left.line, right.line);
          ++i;
        } while (i < end && unchanged());
      }
      // A setting changed, the block is done, or the tail began or ended.
      if (i < end || i >= frames || quietTail(i - first) != quiet) return i;
    }
  };

  std::int32_t i = 0;
  for (;;) {
    if (now.powerOn == 0) {
      i = bypass(i);
    } else if (quietTail(0)) {
      i = now.inputSelect == 0 ? echo(std::true_type{}, viaDoubleOps{}, i)
                               : echo(std::false_type{}, viaDoubleOps{}, i);
    } else {
      i = now.inputSelect == 0 ? echo(std::true_type{}, plainFloatOps{}, i)
                               : echo(std::false_type{}, plainFloatOps{}, i);
    }
    if (i >= frames) break;
    now = loadSettings(seen);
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
