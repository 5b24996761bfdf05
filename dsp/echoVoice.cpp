// The echo voice. What one frame computes is written once (frameFormulas); the schedules below
// take a block's frames through those formulas in different orders, and each gives the bits of
// the plain one, echoFrameByFrame. The tuned schedules run both voices at once in the lanes of
// the same registers (dsp/stereo.h; in mono the left voice in both lanes), each lane doing the
// scalar arithmetic of the signal path in its order.
//
// The schedules, when each runs, and what it buys: taken away, the case named costs the first
// figure per frame instead of the second (48 kHz, stereo, 512-frame blocks; instructions counted
// by callgrind, times the best of repeated runs on a shared machine):
//
//   echoFrameByFrame          the last 1 or 2 frames of a    1-frame blocks: 906 instructions
//                             block                          against 507
//   echo, a stretch of up to  3 frames or more               both voices in lanes: the build
//   128 frames stage by stage                                before them took about 2x as long
//   - steady read             the heads a whole distance D   Line: 10.5 ns against 7.5
//     (stereoDelayHeads)      apart, one sample a frame      (103 instructions against 75)
//   - general read            slow glides, a stretch that    the read every other one matches
//                             crosses the line's end, and
//                             the retry at half the frames
//                             when reads would reach writes
//   - fast glide, each frame  the distance moves by 4        gliding, Line: 22.1 ns against
//     filtered as it is read  samples or more in a stretch   10.7; Mic: 24.3 against 14.7 (it
//                                                            runs 2 more instructions: the
//                                                            heads' chain beside the filters')
//   - preamp in two passes    Mic                            steady Mic: 13.0 ns against 11.4
//     (places, then entries)                                 in one pass (it runs 4 more
//                                                            instructions, off the chain)
//   - filterStretch           every stretch (a fast glide    the two sections of both voices
//                             feeds it as it reads)          in the lanes of one register
#include "dsp/echoVoice.h"

#include <algorithm>
#include <cmath>

#include "dsp/scheduleCounts.h"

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

// Huge settings (a chunk may hold any float, and a host may send one outside 0 to 1) would make
// the gains overflow and the output non-finite; values in any reasonable range pass unchanged.
// Not-a-number reads as 0. The bound is one of the README's departures: Mic Level is held to
// ±1e6, and Depth's fraction (Depth / 100) to ±1e6, that is Depth to ±1e8 %.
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

// ---- What one frame computes ----------------------------------------------------------------

// The frame's formulas, for one voice's samples (float) or both voices' in lanes (stereo, or
// framePair for two frames): every schedule below evaluates these.
struct echoVoice::frameFormulas {
  saturationCurve preamp;
  float micLevel;
  float clean;  // 1 - Mic Level
  float repeat;
  float dryGain;
  float wetGain;

  frameFormulas(const settings& current, const saturationCurve& curve)
      : preamp(curve),
        micLevel(current.micLevel),
        clean(1.0f - current.micLevel),
        repeat(current.repeat),
        dryGain(current.dryGain),
        wetGain(current.wetGain) {}

  template <class value>
  BH_ALWAYS_INLINE value input(value in) const {
    return in * inputGain;
  }
  // With Mic: the input and the curve's shape of it, weighted by Mic Level.
  template <class value>
  BH_ALWAYS_INLINE value micMix(value x, value shaped) const {
    return x * clean + micLevel * shaped;
  }
  // What goes into the delay line: the feedback and the input, soft-clipped.
  template <class value>
  BH_ALWAYS_INLINE value lineInput(value feedback, value x) const {
    return softClip(feedback * repeat + x);
  }
  // The output: the input and the filtered repeats, mixed.
  template <class value>
  BH_ALWAYS_INLINE value output(value x, value y) const {
    return dryGain * x + wetGain * y;
  }
};

// The channel pointers of one block.
struct echoVoice::blockIo {
  const float* leftIn;
  const float* rightIn;  // the right voice's source: input 1, or input 0 again
  float* leftOut;
  float* rightOut;       // null in mono
  std::int32_t frames;

  // Frame i (a stereo) or frames i and i + 1 (a framePair).
  template <class value>
  BH_ALWAYS_INLINE value read(std::int32_t i) const {
    if constexpr (std::is_same_v<value, framePair>) {
      return framePair(_mm_unpacklo_ps(pairAt(leftIn + i), pairAt(rightIn + i)));
    } else {
      return loaded(leftIn + i, rightIn + i);
    }
  }
  template <bool twoOutputs>
  BH_ALWAYS_INLINE void write(std::int32_t i, stereo y) const {
    leftOut[i] = y.left();
    if (twoOutputs) rightOut[i] = y.right();
  }
  template <bool twoOutputs>
  BH_ALWAYS_INLINE void write(std::int32_t i, framePair y) const {
    const __m128 byVoice = _mm_shuffle_ps(y.v, y.v, _MM_SHUFFLE(3, 1, 2, 0));
    _mm_storel_pi(reinterpret_cast<__m64*>(leftOut + i), byVoice);
    if (twoOutputs) _mm_storeh_pi(reinterpret_cast<__m64*>(rightOut + i), byVoice);
  }

 private:
  static BH_ALWAYS_INLINE __m128 pairAt(const float* p) {
    return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
  }
};

// ---- The plain schedule: frame by frame ------------------------------------------------------

// The frames one at a time, through the formulas in their order: the stateless ones for both
// voices in lanes, each voice's own line and sections stepped on their own (gathering them into
// lanes costs more than a few frames save). The schedule for the last frame or two of a block;
// the others give its bits. In mono the right lane is worked and dropped.
template <bool mic, bool twoOutputs>
BH_ALWAYS_INLINE std::int32_t echoVoice::echoFrameByFrame(const blockIo& io, std::int32_t i,
                                                          const frameFormulas& f) {
  counted(echoSchedule::frameByFrame);
  for (; i < io.frames; ++i) {
    stereo x = f.input(io.read<stereo>(i));
    if (mic) x = f.micMix(x, f.preamp.shape(x));
    const stereo written = f.lineInput(stereo(feedbackLeft, feedbackRight), x);
    const float leftRepeat = leftLine.process(written.left());
    const float rightRepeat = twoOutputs ? rightLine.process(written.right()) : 0.0f;
    const float leftHigh = leftHighPass.process(leftRepeat);
    const float rightHigh = twoOutputs ? rightHighPass.process(rightRepeat) : 0.0f;
    feedbackLeft = leftLowPass.process(leftHigh);
    if (twoOutputs) feedbackRight = rightLowPass.process(rightHigh);
    io.write<twoOutputs>(i, f.output(x, stereo(feedbackLeft, feedbackRight)));
  }
  return i;
}

// ---- The tuned schedules: stretches of frames, stage by stage, in lanes ----------------------

// The moving state of the voices, in lanes: left and right, or in mono the left voice in both
// lanes (the right lane a twin of the left that is never handed back, so the right voice stands
// still).
struct echoVoice::voices {
  stereoDelayHeads lines;
  butterworthStep<quad> sections;  // lanes: high-pass left, right, low-pass left, right
  stereo feedback;
};

// Copied out of the voice for a stretch of frames: a copy that nothing else can reach stays in
// registers while the delay lines and the outputs (floats, which could alias any float in memory)
// are written.
BH_ALWAYS_INLINE echoVoice::voices echoVoice::take(bool twoOutputs) {
  delayLine& right = twoOutputs ? rightLine : leftLine;
  voices v{delayLine::lanesOf(leftLine, right), sectionCoefficients,
           {feedbackLeft, twoOutputs ? feedbackRight : feedbackLeft}};
  butterworthSection::takeHistories(
      v.sections, {&leftHighPass, twoOutputs ? &rightHighPass : &leftHighPass, &leftLowPass,
                   twoOutputs ? &rightLowPass : &leftLowPass});
  if (leftLine.needsReadHeadPlaced() || right.needsReadHeadPlaced()) {
    v.lines.placeReadHeads(leftLine.needsReadHeadPlaced(), right.needsReadHeadPlaced());
  }
  return v;
}

BH_ALWAYS_INLINE void echoVoice::keep(const voices& v, bool twoOutputs) {
  delayLine::keepLane(v.lines, false, leftLine);
  if (twoOutputs) delayLine::keepLane(v.lines, true, rightLine);
  butterworthSection::keepHistory<0>(v.sections, leftHighPass);
  butterworthSection::keepHistory<2>(v.sections, leftLowPass);
  feedbackLeft = v.feedback.left();
  if (!twoOutputs) return;
  butterworthSection::keepHistory<1>(v.sections, rightHighPass);
  butterworthSection::keepHistory<3>(v.sections, rightLowPass);
  feedbackRight = v.feedback.right();
}

namespace {
// The high-pass and the low-pass section of both voices in one register. The low-pass lanes run
// two frames behind the high-pass lanes: the high-pass output a low-pass step takes in was made
// two steps earlier, so the chain from one step to the next stays one multiply, one subtraction
// and the flush. repeats(j) gives frame j's delayed samples (left, right) as the step that takes
// it in begins; out receives the n filtered frames.
template <class source>
BH_ALWAYS_INLINE void filterStretch(butterworthStep<quad>& lanes, std::int32_t n,
                                    const source& repeats, float* out) {
  butterworthStep<quad> sections = lanes;
  const quad highPassLanes(_mm_castsi128_ps(_mm_setr_epi32(-1, -1, 0, 0)));
  const quad lowPassLanes(_mm_castsi128_ps(_mm_setr_epi32(0, 0, -1, -1)));
  const __m128 none = _mm_setzero_ps();
  __m128 older = none;  // the high-pass outputs of two steps ago (low lanes), and of the last step
  __m128 old = none;
  const auto step = [&](__m128 in) BH_ALWAYS_INLINE_LAMBDA {
    const quad y = sections.process(quad(_mm_movelh_ps(in, older)));
    older = old;
    old = y.v;
    return y.v;
  };
  // Step j gives the low-pass output of frame j - 2.
  const auto stepOut = [&](std::int32_t j, __m128 in) BH_ALWAYS_INLINE_LAMBDA {
    _mm_storeh_pi(reinterpret_cast<__m64*>(out + 2 * (j - 2)), step(in));
  };
  // Filling: the low-pass lanes step on nothing and are put back.
  const butterworthStep<quad> beforeFilling = sections;
  std::int32_t j = 0;
  for (; j < 2 && j < n; ++j) step(repeats(j).v);
  sections.putBack(lowPassLanes, beforeFilling);
  for (; j < n; ++j) stepOut(j, repeats(j).v);
  // Draining: the high-pass lanes step on nothing and are put back.
  const butterworthStep<quad> afterHighPass = sections;
  if (j < 2) {  // a single frame: its high-pass output waits one step more
    older = old;
    ++j;
  }
  for (; j < n + 2; ++j) stepOut(j, none);
  sections.putBack(highPassLanes, afterHighPass);
  lanes = sections;
}

// The reads of a stretch that glides fast, each frame filtered as soon as it is read; candidates
// has room for n + framesAhead of them.
BH_ALWAYS_INLINE void glideThroughFilters(stereoDelayHeads& lines, butterworthStep<quad>& sections,
                                          std::int32_t n,
                                          stereoDelayHeads::glide::candidates* candidates,
                                          float* out) {
  counted(echoSchedule::fastGlide);
  stereoDelayHeads::glide heads(lines, candidates);
  filterStretch(sections, n, [&](std::int32_t k) BH_ALWAYS_INLINE_LAMBDA { return heads.next(k); },
                out);
  heads.keep(lines);
}

// stage(lanes, k) for frames 0 to n - 1: two frames at a time in a framePair, the last one alone
// in a stereo when n is odd.
template <class stage>
BH_ALWAYS_INLINE void forFrames(std::int32_t n, const stage& s) {
  std::int32_t k = 0;
  for (; k + 2 <= n; k += 2) s(framePair(), k);
  if (k < n) s(stereo(), k);
}

}  // namespace

// The echo for a run of frames, a stretch at a time. A stretch is shorter than the delay, so none
// of its reads reaches a sample it writes: its frames go through the signal path stage by stage,
// first every read of the delay lines and the filters (while the heads glide fast, each frame
// filtered as soon as it is read), then the input, the soft clip, the writes and the mix, and
// each frame gets the samples it would get frame by frame.
template <bool mic, bool twoOutputs>
std::int32_t echoVoice::echo(const blockIo& io, std::int32_t i, const frameFormulas& formulas,
                             std::uint32_t generation) {
  // Localize the state and the settings.
  const frameFormulas f = formulas;
  voices v = take(twoOutputs);
  const blockIo block = io;
  alignas(16) float input[2 * stretchFrames];
  alignas(16) std::int32_t entries[2 * stretchFrames];  // where the input falls in the table
  alignas(16) float fractions[2 * stretchFrames];
  alignas(16) float delayed[2 * stretchFrames];
  alignas(16) float filtered[2 * (stretchFrames + 1)];  // the feedback first, then the stretch
  stereoDelayHeads::glide::candidates candidates[stretchFrames +
                                                 stereoDelayHeads::glide::framesAhead];
  do {
    std::int32_t n = v.lines.beginStretch(std::min(stretchFrames, block.frames - i));
    // The delayed repeats, filtered.
    storeFrames(filtered, v.feedback);
    if (v.lines.glidesFastFor(n)) {
      // The read heads' chain is then the longest in the path: each frame goes through the
      // filters as soon as it is read, beside the reads of the frames after it.
      glideThroughFilters(v.lines, v.sections, n, candidates, filtered + 2);
    } else {
      n = v.lines.read(n, delayed);
      const auto repeats = [&](std::int32_t j) BH_ALWAYS_INLINE_LAMBDA {
        return framesAt<stereo>(delayed + 2 * j);
      };
      filterStretch(v.sections, n, repeats, filtered + 2);
    }
    // The frames' stages after the delay lines' reads, on the frames in lanes (a stereo holds
    // frame k, a framePair frames k and k + 1): first the input, then what goes into the lines
    // and to the outputs.
    const auto inputStage = [&](auto lanes, std::int32_t k) BH_ALWAYS_INLINE_LAMBDA {
      using value = decltype(lanes);
      storeFrames(input + 2 * k, f.input(block.read<value>(i + k)));
    };
    // With Mic, the preamplifier's curve in two passes, each with a short chain of latencies:
    // where each sample falls in the table, then the entries there, weighted by Mic Level.
    const auto findPlaces = [&](auto lanes, std::int32_t k) BH_ALWAYS_INLINE_LAMBDA {
      using value = decltype(lanes);
      const auto place = f.preamp.placeOf(framesAt<value>(input + 2 * k));
      storeFrames(entries + 2 * k, place.k);
      storeFrames(fractions + 2 * k, place.f);
    };
    const auto preampStage = [&](auto lanes, std::int32_t k) BH_ALWAYS_INLINE_LAMBDA {
      using value = decltype(lanes);
      using place = saturationCurve::place<value>;
      const value x = framesAt<value>(input + 2 * k);
      const value shaped = f.preamp.shapeAt<value>(
          {framesAt<decltype(place::k)>(entries + 2 * k), framesAt<value>(fractions + 2 * k)});
      storeFrames(input + 2 * k, f.micMix(x, shaped));
    };
    stereoDelayHeads::writes lineWrites(v.lines);
    const auto outputStage = [&](auto lanes, std::int32_t k) BH_ALWAYS_INLINE_LAMBDA {
      using value = decltype(lanes);
      const value x = framesAt<value>(input + 2 * k);
      const value feedback = framesAt<value>(filtered + 2 * k);
      const value y = framesAt<value>(filtered + 2 * k + 2);
      lineWrites.write(k, f.lineInput(feedback, x));
      block.write<twoOutputs>(i + k, f.output(x, y));
    };
    forFrames(n, inputStage);
    if (mic) {
      forFrames(n, findPlaces);
      forFrames(n, preampStage);
    }
    forFrames(n, outputStage);
    lineWrites.keep(v.lines);
    v.lines.endStretch(n);
    v.feedback = framesAt<stereo>(filtered + 2 * n);
    i += n;
  } while (i < block.frames && unchangedSince(generation));
  // Copy the state back.
  keep(v, twoOutputs);
  return i;
}

// ---- A block ---------------------------------------------------------------------------------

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
    run<true>({leftIn, rightIn, outputs[0], outputs[1], sampleFrames});
  } else {
    run<false>({leftIn, leftIn, outputs[0], nullptr, sampleFrames});
  }
}

// One block, as runs of frames with the same settings. The settings are read again after each
// stretch of frames: a change made on another thread during the block acts at most a stretch
// later.
template <bool twoOutputs>
BH_ALWAYS_INLINE void echoVoice::run(const blockIo& io) {
  std::int32_t i = 0;
  while (i < io.frames) {
    std::uint32_t generation = 0;
    const settings current = loadSettings(generation);
    const frameFormulas f(current, preamp);
    const bool few = io.frames - i < fewFrames;
    if (current.powerOn == 0) {
      i = bypass<twoOutputs>(io, i, generation);
    } else if (current.inputSelect == 0) {
      i = few ? echoFrameByFrame<true, twoOutputs>(io, i, f)
              : echo<true, twoOutputs>(io, i, f, generation);
    } else {
      i = few ? echoFrameByFrame<false, twoOutputs>(io, i, f)
              : echo<false, twoOutputs>(io, i, f, generation);
    }
  }
}

// Power off: the input is copied through and the echo stands still until power returns.
template <bool twoOutputs>
std::int32_t echoVoice::bypass(const blockIo& io, std::int32_t i, std::uint32_t generation) const {
  do {
    io.write<twoOutputs>(i, io.read<stereo>(i));
  } while (++i < io.frames && unchangedSince(generation));
  return i;
}

// ---- The settings a run of frames reads ------------------------------------------------------

BH_ALWAYS_INLINE echoVoice::settings echoVoice::loadSettings(std::uint32_t& generation) const {
  // The generation first: a change that lands after this read is picked up at the next check.
  generation = settingsGeneration.load(std::memory_order_acquire);
  return {powerOn.load(relaxed),   inputSelect.load(relaxed), micLevel.load(relaxed),
          repeat.load(relaxed),    dryGain.load(relaxed),     wetGain.load(relaxed)};
}

BH_ALWAYS_INLINE bool echoVoice::unchangedSince(std::uint32_t generation) const {
  return settingsGeneration.load(std::memory_order_acquire) == generation;
}

void echoVoice::settingsChanged() { settingsGeneration.fetch_add(1, std::memory_order_release); }

// ---- Construction and settings (host and parameter threads) -----------------------------------

std::uint32_t echoVoice::lineLengthFor(const dspRates& rateValues) {
  const float longestRightMs = longestDelayMs + rightDelayOffsetMs;
  const float cap = ratesAt(highestTrueRate).samplesPerMs * longestRightMs;
  const float wanted = std::fmin(rateValues.samplesPerMs * longestRightMs, cap);
  const std::uint32_t needed =
      static_cast<std::uint32_t>(wanted) + delayLine::headroomSamples;
  return needed > baseLineLength ? needed : baseLineLength;
}

// The four sections' coefficients at the current rate values, and the lanes the audio loop steps
// them in (the right sections' coefficients are the left ones', so mono takes the same lanes).
void echoVoice::designFilters() {
  leftHighPass.setCutoff(highPassCutoff);
  rightHighPass.setCutoff(highPassCutoff);
  leftLowPass.setCutoff(lowPassCutoff);
  rightLowPass.setCutoff(lowPassCutoff);
  sectionCoefficients = butterworthSection::coefficientLanesOf(
      {&leftHighPass, &rightHighPass, &leftLowPass, &rightLowPass});
}

echoVoice::echoVoice()
    : leftLine(baseLineLength, lineLengthFor(ratesAt(highestTrueRate)), rates),
      rightLine(baseLineLength, lineLengthFor(ratesAt(highestTrueRate)), rates),
      leftHighPass(rates),
      rightHighPass(rates),
      leftLowPass(rates),
      rightLowPass(rates) {
  designFilters();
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
  designFilters();
  const std::uint32_t length = lineLengthFor(rates);
  leftLine.setLength(length);
  rightLine.setLength(length);
  delayChanged.store(true, std::memory_order_release);
}

void echoVoice::clearHistory() {
  leftLine.clearHistory();
  rightLine.clearHistory();
  leftHighPass.clearHistory();
  rightHighPass.clearHistory();
  leftLowPass.clearHistory();
  rightLowPass.clearHistory();
  feedbackLeft = 0.0f;
  feedbackRight = 0.0f;
}

void echoVoice::setMicLevel(float level) {
  micLevel.store(heldWithinLimit(level), relaxed);  // ±1e6: only a value far outside 0 to 1 meets it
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
  const float t = heldWithinLimit(percent * 0.01f);  // ±1e6, Depth ±1e8 %: far outside 0 to 60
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
