// Two delay lines' heads stepped together in the lanes of one register, a stretch of frames at a
// time, for the echo voice's block loop (see delayLine.h for one line and its per-sample step).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "dsp/alwaysInline.h"
#include "dsp/delayHeadStep.h"
#include "dsp/scheduleCounts.h"
#include "dsp/stereo.h"

// A left and a right line stepped together, left in lane 0 and right in lane 1: in each lane the
// arithmetic of delayHeads::process (delayHeadStep on stereo values), bit for bit. The lines step
// a stretch of frames at a time: first every read of the stretch, then every write. That order
// gives the same samples as reading and writing frame by frame because a stretch ends before its
// reads would reach a sample it writes.
struct stereoDelayHeads {
  using headStep = delayHeadStep<stereo>;

  float* leftBuffer;
  float* rightBuffer;
  stereoIndex length;      // N, whole
  stereo lengthAsFloat;    // N
  stereo delaySamples;     // D
  stereo readPos;          // R
  stereo writePos;         // W
  stereo lastInput;
  stereo output;
  stereoIndex stepForDifference;
  stereo step;
  std::uint32_t leftWrite, rightWrite;  // W of each lane as an index, for the stretch's writes
  stereo distance;  // the whole-sample distance between the heads as the stretch begins

  // The lines' first call places their read heads at distance D at once. The read speed that
  // follows is then exactly 1, as the first call's would be: the distance is D, D / D is 1.
  BH_ALWAYS_INLINE void placeReadHeads(bool left, bool right) {
    const stereo placed = headStep::placedAtDelay(writePos, delaySamples, lengthAsFloat);
    readPos = select(stereoLanes(left, right), placed, readPos);
  }

  // A stretch of at most wanted frames (at least one) begins: as many as the write heads can take
  // before they wrap, so that each line's writes are one run of samples, and as many as the read
  // heads take before they can reach the line's last sample, so that most stretches read without
  // a wrap. A stretch that begins at the end is the few frames that cross it.
  //
  // While the heads glide, their distance moves toward D and never past it, so no read head
  // moves faster than at the first frame or at one sample per frame (give or take the sample the
  // distance gains while a head has wrapped and the other has not).
  BH_ALWAYS_INLINE std::int32_t beginStretch(std::int32_t wanted) {
    leftWrite = static_cast<std::uint32_t>(truncated(writePos).left());
    rightWrite = static_cast<std::uint32_t>(truncated(writePos).right());
    const stereoIndex room = length + stereoIndex(-static_cast<std::int32_t>(leftWrite),
                                                  -static_cast<std::int32_t>(rightWrite));
    std::int32_t n = std::min(wanted, std::min(room.left(), room.right()));
    distance = toFloat(wrapped(differenceBetween(writePos, readPos)));
    // Samples to the end, with a few to spare, against the fastest travel (no division).
    const stereo clear = (lengthAsFloat - 1.0f) - readPos - 3.0f;
    if (!(fastestTimesDelay() * static_cast<float>(n) < clear * delaySamples).allSet()) {
      // A frame less than it takes, so that the rounding of these figures does not matter.
      const stereo frames = clear * delaySamples / fastestTimesDelay() - 1.0f;
      const float fewest = std::fmin(frames.left(), frames.right());
      if (fewest >= 1.0f) {
        n = std::min(n, static_cast<std::int32_t>(fewest));
      } else {
        counted(echoSchedule::crossing);
        n = std::min(n, crossingFrames);
      }
    }
    return n;
  }
  // The frames of a stretch that crosses the line's end.
  static constexpr std::int32_t crossingFrames = 16;
  // D times the most samples a read head moves by in a frame of the stretch.
  BH_ALWAYS_INLINE stereo fastestTimesDelay() const {
    return select(distance < delaySamples, delaySamples, distance) + 2.0f;
  }

  class glide;

  // The delayed samples of the stretch's first frames into out (left and right of each frame),
  // for n frames or fewer: answers how many, never more than the read heads can take before they
  // reach a sample the stretch writes, never fewer than one.
  BH_ALWAYS_INLINE std::int32_t read(std::int32_t n, float* out);

  // Whether the stretch's n frames glide through many whole-sample distances, far enough behind
  // the writes to be read while they are written and short of the line's end (see glide). Judged
  // before reading, from how fast the heads can move.
  BH_ALWAYS_INLINE bool glidesFastFor(std::int32_t n) const {
    const stereo moved = (distance - delaySamples) / delaySamples * static_cast<float>(n);
    if (((moved < stereo(fastGlide)) & (stereo(-fastGlide) < moved)).allSet()) return false;
    // The read heads' travel, and the upper sample the last frame reads, with a sample to spare.
    const stereo fastest = fastestTimesDelay() / delaySamples;
    const stereo travel = fastest * static_cast<float>(n) + 3.0f;
    return ((travel < toFloat(ahead(written(), truncated(readPos)))) &
            (readPos + travel < lengthAsFloat - 1.0f))
        .allSet();
  }
  // The distance moves by this many samples or more in a stretch of a fast glide.
  static constexpr float fastGlide = 4.0f;

  class writes;

  // The write heads move past the stretch's n frames.
  BH_ALWAYS_INLINE void endStretch(std::int32_t n) {
    writePos = writePos + static_cast<float>(n);
    writePos = writePos - (lengthAsFloat & (writePos >= lengthAsFloat));
  }

 private:
  // A whole-sample difference between the heads brought into [0, N).
  BH_ALWAYS_INLINE stereoIndex wrapped(stereoIndex difference) const {
    return wrappedIntoLine(difference, length);
  }
  // A position's forward distance from another, both whole, brought into [0, N).
  BH_ALWAYS_INLINE stereoIndex ahead(stereoIndex to, stereoIndex from) const {
    return wrapped(to - from);
  }
  // The first sample the stretch writes.
  BH_ALWAYS_INLINE stereoIndex written() const {
    return {static_cast<std::int32_t>(leftWrite), static_cast<std::int32_t>(rightWrite)};
  }
  // Whether the reads from a read head at whole position first up to the sample at last stay
  // short of the first sample the stretch writes.
  BH_ALWAYS_INLINE bool readsStayBehind(stereoIndex first, stereoIndex last) const {
    return (ahead(last, first) < ahead(written(), first)).allSet();
  }

  // Steady: both heads a whole-sample distance D apart and moving at exactly one sample per
  // frame. Then R + 1, R + 2 ... are exact and keep R's fraction as long as R stays in its binade
  // (a head below 1 never does) and wraps nowhere, and the distance (W - R) + 1 stays the same at
  // every frame, so its step is not recomputed: each frame reads the two samples after the last
  // frame's at the same fraction.
  BH_ALWAYS_INLINE bool isSteadyFor(std::int32_t n) const {
    const stereo frames(static_cast<float>(n));
    const stereo last = readPos + frames;
    return (step == stereo(1.0f)).allSet() &&
           differenceBetween(writePos, readPos).sameAs(stepForDifference) &&
           sameBinade(readPos, last) &&
           (last < lengthAsFloat - 1.0f).allSet() &&
           readsStayBehind(truncated(readPos), truncated(last) + 1);
  }

  BH_ALWAYS_INLINE void readSteady(std::int32_t n, float* out) {
    const headStep::place first = headStep::placeOf(readPos + 1.0f);
    for (std::int32_t k = 0; k < n; ++k) {
      stereo lower, upper;
      neighbours(leftBuffer + k, rightBuffer + k, first.whole, lower, upper);
      storeFrames(out + 2 * k, headStep::interpolated(lower, upper, first.fraction));
    }
    readPos = readPos + static_cast<float>(n);
    output = framesAt<stereo>(out + 2 * (n - 1));
  }

  // Frame by frame. Answers false, with nothing moved, when the reads would reach a sample the
  // stretch writes.
  BH_ALWAYS_INLINE bool readGliding(std::int32_t n, float* out);
};

// The read heads of a stretch of gliding frames, localized and read one frame at a time, as
// delayHeads::process reads. The heads' chain from one frame to the next is what limits a glide:
// the next position depends on the step, the step on the whole-sample distance, the distance on
// the position. Two divisions on that chain would make it three times as long. But over a few
// frames the distance moves by the same whole number of samples, or by one more, nearly all
// through a stretch. So each frame works out the steps of the two distances it is most likely to
// have a few frames on, while the frames between are read, and the frame there only chooses
// between the two once its distance is known. A frame whose distance is neither takes its step
// the long way.
class stereoDelayHeads::glide {
 public:
  // Two whole-sample differences between the heads, one above the other, and their steps: in
  // lanes left and right of the lower, then of the upper.
  struct candidates {
    alignas(16) std::int32_t differences[4];
    alignas(16) float steps[4];
  };
  // The frames ahead whose candidates each frame works out: a stretch of n frames takes room for
  // n + framesAhead candidates.
  static constexpr std::int32_t framesAhead = 4;

  BH_ALWAYS_INLINE glide(const stereoDelayHeads& from, candidates* room)
      : perFrame(room),
        leftBuffer(from.leftBuffer),
        rightBuffer(from.rightBuffer),
        length(from.length),
        bothLengths(twice(from.length)),
        delaySamples(from.delaySamples),
        bothDelays(_mm_movelh_ps(from.delaySamples.v, from.delaySamples.v)),
        r(from.readPos),
        w(from.writePos),
        y(from.output) {
    previous = differenceBetween(w, r);  // the first frame's
    step = stepOf(previous);
    // The distance moves by one sample less the step at each frame: by the first frame's pace
    // over the first frames.
    const stereoIndex first = previous;
    const stereo pace = 1.0f - step;
    for (std::int32_t k = 0; k < framesAhead; ++k) {
      workOut(perFrame[k], twice(first + roundedDown(pace * static_cast<float>(k))) + oneAbove);
    }
    movesAhead = aheadAt(pace);
  }

  // Frame k's delayed samples, for k = 0, 1, 2 ... in turn.
  BH_ALWAYS_INLINE stereo next(std::int32_t k) {
    // Speed of the read heads: the step of the whole-sample distance, one of the two worked out
    // for this frame where it is either.
    const stereoIndex difference = differenceBetween(w, r);
    const candidates& c = perFrame[k];
    const stereoIndex isUpper = difference == framesAt<stereoIndex>(c.differences + 2);
    step = select(stereo(_mm_castsi128_ps(isUpper.v)), framesAt<stereo>(c.steps + 2),
                  framesAt<stereo>(c.steps));
    const stereoIndex isLower = difference == framesAt<stereoIndex>(c.differences);
    if (__builtin_expect(!(isLower | isUpper).allSet(), 0)) {
      // The distance moves at another pace now: the frames ahead look for it at that pace.
      step = stepOf(difference);
      movesAhead = aheadAt(1.0f - step);
    }
    previous = difference;
    workOut(perFrame[k + framesAhead], twice(difference) + movesAhead);

    // The heads stay short of the line's end: no wrap.
    r = r + step;
    const headStep::place head = headStep::placeOf(r);
    stereo lower, upper;
    neighbours(leftBuffer, rightBuffer, head.whole, lower, upper);
    y = headStep::interpolated(lower, upper, head.fraction);
    w = w + 1.0f;  // no wrap: the stretch ends before the write heads do
    return y;
  }

  // Copy the heads back, after at least one frame: the step remembered is the last frame's.
  BH_ALWAYS_INLINE void keep(stereoDelayHeads& to) const {
    to.readPos = r;
    to.step = step;
    to.stepForDifference = previous;
    to.output = y;
  }

 private:
  // The candidates of the differences given, with the steps of their distances.
  BH_ALWAYS_INLINE void workOut(candidates& c, quadIndex differences) const {
    storeFrames(c.differences, differences);
    storeFrames(c.steps, delayHeadStep<quad>::stepOf(differences, bothDelays, bothLengths));
  }
  // What a frame adds to its difference for the candidates framesAhead on, at a pace.
  BH_ALWAYS_INLINE quadIndex aheadAt(stereo pace) const {
    return twice(roundedDown(pace * static_cast<float>(framesAhead))) + oneAbove;
  }
  // A distance's step the long way: both divisions, once for both lanes.
  BH_ALWAYS_INLINE stereo stepOf(stereoIndex difference) const {
    return headStep::stepOf(difference, delaySamples, length);
  }
  static BH_ALWAYS_INLINE quadIndex twice(stereoIndex x) {
    return quadIndex(_mm_unpacklo_epi64(x.v, x.v));
  }
  static BH_ALWAYS_INLINE stereoIndex roundedDown(stereo x) {
    const stereoIndex toward = truncated(x);
    return toward + stereoIndex(_mm_castps_si128((x < toFloat(toward)).v));
  }

  candidates* perFrame;  // each frame's candidates, from the first frame's
  const float* leftBuffer;
  const float* rightBuffer;
  stereoIndex length;
  quadIndex bothLengths;  // N of each lane, twice, as in the candidates
  stereo delaySamples;
  quad bothDelays;        // and D
  const quadIndex oneAbove = quadIndex(_mm_setr_epi32(0, 0, 1, 1));  // from a lower to its pair
  stereo r;
  stereo w;
  stereo y;
  stereo step;
  stereoIndex previous;   // the last frame's difference
  // The whole samples the difference moves by in framesAhead frames nearly always, or one more.
  quadIndex movesAhead;
};

// The writes of a stretch's frames, localized. The line stores the mean of successive inputs, a
// two-point smoothing of all it carries.
class stereoDelayHeads::writes {
 public:
  BH_ALWAYS_INLINE explicit writes(const stereoDelayHeads& lines)
      : left(lines.leftBuffer + lines.leftWrite),
        right(lines.rightBuffer + lines.rightWrite),
        lastInput(lines.lastInput) {}

  // The stretch's frame k in.
  BH_ALWAYS_INLINE void write(std::int32_t k, stereo x) {
    const stereo mean = headStep::smoothed(x, lastInput);
    left[k] = mean.left();
    right[k] = mean.right();
    lastInput = x;
  }
  // The stretch's frames k and k + 1 in (left, right, left, right).
  BH_ALWAYS_INLINE void write(std::int32_t k, framePair x) {
    const framePair previous(_mm_shuffle_ps(lastInput.v, x.v, _MM_SHUFFLE(1, 0, 1, 0)));
    const framePair mean = delayHeadStep<framePair>::smoothed(x, previous);
    const __m128 byVoice = _mm_shuffle_ps(mean.v, mean.v, _MM_SHUFFLE(3, 1, 2, 0));
    _mm_storel_pi(reinterpret_cast<__m64*>(left + k), byVoice);
    _mm_storeh_pi(reinterpret_cast<__m64*>(right + k), byVoice);
    lastInput = stereo(_mm_movehl_ps(x.v, x.v));
  }

  BH_ALWAYS_INLINE void keep(stereoDelayHeads& to) const { to.lastInput = lastInput; }

 private:
  float* left;
  float* right;
  stereo lastInput;
};

BH_ALWAYS_INLINE std::int32_t stereoDelayHeads::read(std::int32_t n, float* out) {
  if (n > 1 && isSteadyFor(n)) {  // one frame costs less read the general way than checked
    counted(echoSchedule::steadyRead);
    readSteady(n, out);
    return n;
  }
  counted(echoSchedule::generalRead);
  while (!readGliding(n, out)) {
    counted(echoSchedule::retriedRead);
    n /= 2;
  }
  return n;
}

BH_ALWAYS_INLINE bool stereoDelayHeads::readGliding(std::int32_t n, float* out) {
  // Localize the heads.
  stereo r = readPos;
  stereo w = writePos;
  stereo speed = step;
  stereoIndex speedFor = stepForDifference;
  stereoIndex next;
  stereo y = output;
  const stereoIndex first = truncated(r);
  for (std::int32_t k = 0; k < n; ++k) {
    const stereo by = headStep::speed(w, r, delaySamples, length, speedFor, speed);
    r = headStep::advanced(r, by, lengthAsFloat);
    const headStep::place head = headStep::placeOf(r);
    next = headStep::following(head.whole, length);
    y = headStep::interpolated(gathered(leftBuffer, rightBuffer, head.whole),
                               gathered(leftBuffer, rightBuffer, next), head.fraction);
    storeFrames(out + 2 * k, y);
    w = w + 1.0f;  // no wrap: the stretch ends before the write heads do
  }
  if (n > 1 && !readsStayBehind(first, next)) return false;
  // Copy the heads back.
  readPos = r;
  step = speed;
  stepForDifference = speedFor;
  output = y;
  return true;
}
