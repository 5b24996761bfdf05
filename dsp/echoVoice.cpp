// The echo voice. One frame body serves both paths: in stereo its values are stereo, both voices
// at once in the two lanes of the same registers (dsp/stereo.h); in mono they are plain floats of
// the left voice. Each lane does the scalar arithmetic of the signal path in its order, so the
// bits are those of one voice after the other.
#include "dsp/echoVoice.h"

#include <cmath>
#include <type_traits>

namespace {
constexpr auto relaxed = std::memory_order_relaxed;

// The signal path is defined on IEEE defaults: round to nearest, subnormal numbers neither
// flushed nor read as zero. Hosts often set flush-to-zero on their audio threads, which would
// change the bits; the block runs with the defaults and hands the host's setting back.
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

// Below 2^-12, v * v is less than half a unit in the last place of 3, so 3 - v * v rounds to 3
// exactly: squaring 0 instead gives the same bits, and a quiet signal does not square into the
// subnormal range.
constexpr float squareNegligibleBelow = 0x1p-12f;

// The repeats are soft-clipped before every write, so the lines only ever carry values in
// [-1, 1]; a NaN (from a NaN input sample) is written as silence so the echo survives it.
template <class value>
BH_ALWAYS_INLINE value softClip(value v) {
  const value squared = zeroBelow(v, squareNegligibleBelow);
  return clampToUnitRange((3.0f - squared * squared) * (v * 0.5f));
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
}  // namespace

struct echoVoice::blockIo {
  const float* leftIn;
  const float* rightIn;  // the right voice's source: input 1, or input 0 again
  float* leftOut;
  float* rightOut;       // null in mono
  std::int32_t frames;

  BH_ALWAYS_INLINE void read(std::int32_t i, stereo& x) const { x = loaded(leftIn + i, rightIn + i); }
  BH_ALWAYS_INLINE void read(std::int32_t i, float& x) const { x = leftIn[i]; }
  BH_ALWAYS_INLINE void write(std::int32_t i, stereo y) const {
    leftOut[i] = y.left();
    rightOut[i] = y.right();
  }
  BH_ALWAYS_INLINE void write(std::int32_t i, float y) const { leftOut[i] = y; }
};

// The moving state of the voices a frame body runs: both in lanes, or the left one alone.
template <class value>
struct echoVoice::voices {
  std::conditional_t<std::is_same_v<value, stereo>, stereoDelayHeads, delayHeads> lines;
  butterworthStep<value> highPass;
  butterworthStep<value> lowPass;
  value feedback;
};

// Copied out of the voice for a stretch of frames: a copy that nothing else can reach stays in
// registers while the delay lines and the outputs (floats, which could alias any float in memory)
// are written.
template <>
BH_ALWAYS_INLINE echoVoice::voices<stereo> echoVoice::take<stereo>() {
  voices<stereo> v{delayLine::lanesOf(leftLine, rightLine),
                   butterworthSection::lanesOf(leftHighPass, rightHighPass),
                   butterworthSection::lanesOf(leftLowPass, rightLowPass),
                   {feedbackLeft, feedbackRight}};
  if (leftLine.needsReadHeadPlaced() || rightLine.needsReadHeadPlaced()) {
    v.lines.placeReadHeads(leftLine.needsReadHeadPlaced(), rightLine.needsReadHeadPlaced());
  }
  return v;
}

template <>
BH_ALWAYS_INLINE echoVoice::voices<float> echoVoice::take<float>() {
  return {leftLine.getHeads(), butterworthSection::stepOf(leftHighPass),
          butterworthSection::stepOf(leftLowPass), feedbackLeft};
}

BH_ALWAYS_INLINE void echoVoice::keep(const voices<stereo>& v) {
  delayLine::keepLanes(v.lines, leftLine, rightLine);
  butterworthSection::keepLanes(v.highPass, leftHighPass, rightHighPass);
  butterworthSection::keepLanes(v.lowPass, leftLowPass, rightLowPass);
  feedbackLeft = v.feedback.left();
  feedbackRight = v.feedback.right();
}

// Mono: the right line, sections and feedback keep their state.
BH_ALWAYS_INLINE void echoVoice::keep(const voices<float>& v) {
  leftLine.setHeads(v.lines);
  butterworthSection::keepStep(v.highPass, leftHighPass);
  butterworthSection::keepStep(v.lowPass, leftLowPass);
  feedbackLeft = v.feedback;
}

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
  // The parameters' defaults (the first factory program) until the parameter side sets its own.
  setDepth(param::kDepthDefaultPercent);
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
  // A plain load first: the exchange is a locked instruction, which costs a 1-frame block dearly,
  // and it is needed only when a change is pending.
  if (delayChanged.load(std::memory_order_acquire) &&
      delayChanged.exchange(false, std::memory_order_acquire)) {
    const float ms = delayTime.load(relaxed);
    leftLine.setDelay(ms);
    rightLine.setDelay(ms + rightDelayOffsetMs);
  }
  if (sampleFrames <= 0 || !inputs || !outputs || !inputs[0] || !outputs[0]) return;
  const ieeeArithmetic defaults;

  const float* leftIn = inputs[0];
  if (connectedOutputs == 2 && outputs[1]) {
    const float* rightIn = connectedInputs == 2 && inputs[1] ? inputs[1] : leftIn;
    run<stereo>({leftIn, rightIn, outputs[0], outputs[1], sampleFrames});
  } else {
    run<float>({leftIn, leftIn, outputs[0], nullptr, sampleFrames});
  }
}

echoVoice::settings echoVoice::loadSettings(std::uint32_t& generation) const {
  // The generation first: a change that lands after this read is picked up at the next check.
  generation = settingsGeneration.load(std::memory_order_acquire);
  return {powerOn.load(relaxed),   inputSelect.load(relaxed), micLevel.load(relaxed),
          repeat.load(relaxed),    dryGain.load(relaxed),     wetGain.load(relaxed)};
}

bool echoVoice::unchangedSince(std::uint32_t generation) const {
  return settingsGeneration.load(std::memory_order_acquire) == generation;
}

void echoVoice::settingsChanged() { settingsGeneration.fetch_add(1, std::memory_order_release); }

// One block, as stretches of frames with the same settings: a change acts from the next sample,
// as if each value were read at every sample.
template <class value>
BH_ALWAYS_INLINE void echoVoice::run(const blockIo& io) {
  std::int32_t i = 0;
  while (i < io.frames) {
    std::uint32_t seen = 0;
    const settings now = loadSettings(seen);
    if (now.powerOn == 0) {
      i = bypass<value>(io, i, seen);
    } else if (now.inputSelect == 0) {
      i = echo<value, true>(io, i, now, seen);
    } else {
      i = echo<value, false>(io, i, now, seen);
    }
  }
}

// Power off: the input is copied through and the echo stands still until power returns.
template <class value>
std::int32_t echoVoice::bypass(const blockIo& io, std::int32_t i, std::uint32_t seen) const {
  do {
    value x;
    io.read(i, x);
    io.write(i, x);
  } while (++i < io.frames && unchangedSince(seen));
  return i;
}

// The echo for a stretch of frames: the frame body, from the input samples to the output samples.
template <class value, bool mic>
std::int32_t echoVoice::echo(const blockIo& io, std::int32_t i, const settings& with,
                             std::uint32_t seen) {
  voices<value> v = take<value>();
  const blockIo at = io;
  const saturationCurve shaper = preamp;
  const value micLevel = with.micLevel;
  const value clean = 1.0f - with.micLevel;
  const value repeat = with.repeat;
  const value dryGain = with.dryGain;
  const value wetGain = with.wetGain;
  do {
    value x;
    at.read(i, x);
    x = x * inputGain;
    if (mic) x = x * clean + micLevel * shaper.shape(x);
    const value c = softClip(v.feedback * repeat + x);
    const value d = v.lines.process(c);
    const value y = v.lowPass.process(v.highPass.process(d));
    v.feedback = y;
    at.write(i, dryGain * x + wetGain * y);
  } while (++i < at.frames && unchangedSince(seen));
  keep(v);
  return i;
}
