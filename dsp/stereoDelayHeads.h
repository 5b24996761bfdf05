// Two delay lines' heads stepped together in the lanes of one register, a stretch of frames at a
// time, for the echo voice's block loop (see delayLine.h for one line and its per-sample step).
#pragma once

#include <cmath>
#include <cstdint>

#include "dsp/alwaysInline.h"
#include "dsp/stereo.h"

// The read heads' step at a whole-sample distance between the heads: D over the distance, then
// one over that, the two divisions in this order (a distance of 0 gives an infinite ratio and a
// standstill). One sample (float) or samples in lanes.
template <class value>
BH_ALWAYS_INLINE value stepAtDistance(value delay, value distance) {
  const value ratio = delay / distance;
  return value(1.0f) / ratio;
}

// A whole-sample difference between the heads brought into [0, N), in each lane.
template <class index>
BH_ALWAYS_INLINE index wrappedIntoLine(index difference, index length) {
  return difference + (length & (difference < index(0)));
}

// A left and a right line stepped together, left in lane 0 and right in lane 1: in each lane the
// arithmetic of delayHeads::process, bit for bit. The lines step a stretch of frames at a time:
// first every read of the stretch, then every write. That order gives the same samples as reading
// and writing frame by frame because a stretch ends before its reads would reach a sample it
// writes.
struct stereoDelayHeads {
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

  // The lines' first call places their read heads at distance D at once. The read speed that
  // follows is then exactly 1, as the first call's would be: the distance is D, D / D is 1.
  BH_ALWAYS_INLINE void placeReadHeads(bool left, bool right) {
    stereo placed = (writePos - delaySamples) + 1.0f;
    placed = placed + (lengthAsFloat & (placed < 0.0f));
    readPos = select(stereoLanes(left, right), placed, readPos);
  }

  // A stretch of at most wanted frames (at least one) begins: as many as the write heads can take
  // before they wrap, so that each line's writes are one run of samples.
  BH_ALWAYS_INLINE std::int32_t beginStretch(std::int32_t wanted) {
    leftWrite = static_cast<std::uint32_t>(truncated(writePos).left());
    rightWrite = static_cast<std::uint32_t>(truncated(writePos).right());
    const stereoIndex room = length + stereoIndex(-static_cast<std::int32_t>(leftWrite),
                                                  -static_cast<std::int32_t>(rightWrite));
    const std::int32_t least = room.left() < room.right() ? room.left() : room.right();
    return wanted < least ? wanted : least;
  }

  class stepsAhead;
  class glide;

  // The delayed samples of the stretch's first frames into out (left and right of each frame),
  // for n frames or fewer: answers how many, never more than the read heads can take before they
  // reach a sample the stretch writes, never fewer than one.
  BH_ALWAYS_INLINE std::int32_t read(std::int32_t n, float* out);

  // Whether the stretch's n frames glide through many whole-sample distances, far enough behind
  // the writes to be read while they are written and short of the line's end (see glide). Judged
  // before reading: while the heads glide, their distance moves toward D and never past it, so no
  // read head moves faster than at the first frame or at one sample per frame (give or take the
  // sample the distance gains while a head has wrapped and the other has not).
  BH_ALWAYS_INLINE bool glidesFastFor(std::int32_t n) const {
    const stereo distance = toFloat(wrapped(truncated((writePos - readPos) + 1.0f)));
    const stereo moved = (distance - delaySamples) / delaySamples * static_cast<float>(n);
    if (((moved < stereo(fastGlide)) & (stereo(-fastGlide) < moved)).allSet()) return false;
    const stereo fastest = (select(distance < delaySamples, delaySamples, distance) + 2.0f) /
                           delaySamples;
    // The read heads' travel, and the upper sample the last frame reads, with a sample to spare.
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
           truncated((writePos - readPos) + 1.0f).sameAs(stepForDifference) &&
           sameBinade(readPos, last) &&
           (last < lengthAsFloat - 1.0f).allSet() &&
           readsStayBehind(truncated(readPos), truncated(last) + 1);
  }

  BH_ALWAYS_INLINE void readSteady(std::int32_t n, float* out) {
    const stereo r = readPos + 1.0f;
    const stereoIndex i = truncated(r);
    const stereo f = r - toFloat(i);
    const stereo g = 1.0f - f;
    stereo y = output;
    for (std::int32_t k = 0; k < n; ++k) {
      stereo lower, upper;
      neighbours(leftBuffer + k, rightBuffer + k, i, lower, upper);
      y = g * lower + upper * f;
      storeFrames(out + 2 * k, y);
    }
    readPos = readPos + static_cast<float>(n);
    output = y;
  }

  // Frame by frame. Answers false, with nothing moved, when the reads would reach a sample the
  // stretch writes.
  BH_ALWAYS_INLINE bool readGliding(std::int32_t n, float* out);
};

// The step of each whole-sample difference between the heads that a stretch of gliding frames
// can reach, worked out before the stretch, four at a time (see glide).
class stereoDelayHeads::stepsAhead {
 public:
  BH_ALWAYS_INLINE stepsAhead(const stereoDelayHeads& heads, std::int32_t n)
      : firstDifference(truncated((heads.writePos - heads.readPos) + 1.0f)) {
    // The distance moves toward D by one sample less the step at each frame, by less and less:
    // the differences a stretch reaches lie between the first frame's and where that pace would
    // take it, give or take a sample or two.
    const stereo pace = 1.0f - toFloat(heads.wrapped(firstDifference)) / heads.delaySamples;
    const stereo reach = pace * static_cast<float>(n);
    laneFrom(0, firstDifference.left(), reach.left(), heads.length.left(),
             heads.delaySamples.left());
    laneFrom(1, firstDifference.right(), reach.right(), heads.length.right(),
             heads.delaySamples.right());
  }

 private:
  friend class glide;
  static constexpr std::int32_t capacity = 256;

  BH_ALWAYS_INLINE void laneFrom(int lane, std::int32_t difference, float reach,
                                 std::int32_t length, float delay) {
    // Too far to reach: no step is worked out ahead, and none is read from the first entries.
    first[lane] = difference;
    entries[lane] = 0;
    _mm_store_ps(steps[lane], _mm_setzero_ps());
    if (!(std::fabs(reach) < static_cast<float>(capacity - 8))) return;
    const std::int32_t moved = static_cast<std::int32_t>(reach);
    const std::int32_t low = (moved < 0 ? difference + moved : difference) - 2;
    const std::int32_t high = (moved < 0 ? difference : difference + moved) + 3;
    // The differences are all negative (the write head has wrapped and the read head not yet)
    // or none is: a distance near 0 or N is never reached in a glide, so a table that would
    // span one is not worked out.
    if (low < 0 && high >= 0) return;
    // Whole distances below 2^24 count up by 4 exactly in floats.
    quad distances = toFloat(wrappedIntoLine(quadIndex(low) + quadIndex(_mm_setr_epi32(0, 1, 2, 3)),
                                             quadIndex(length)));
    std::int32_t j = 0;
    for (; j <= high - low; j += 4) {
      _mm_store_ps(steps[lane] + j, stepAtDistance(quad(delay), distances).v);
      distances = distances + 4.0f;
    }
    first[lane] = low;
    entries[lane] = static_cast<std::uint32_t>(j);
  }

  const stereoIndex firstDifference;  // the first frame's
  std::int32_t first[2];              // each lane's lowest difference in the table
  std::uint32_t entries[2];           // and how many follow
  alignas(16) float steps[2][capacity + 4];  // room for the pair at the last index
};

// The read heads of a stretch of gliding frames, localized and read one frame at a time, as
// delayHeads::process reads. The heads' chain from one frame to the next is what limits a glide:
// the next position depends on the step, the step on the whole-sample distance, the distance on
// the position. Two divisions on that chain would make it three times as long, so the steps are
// read from those worked out ahead; and since the distance moves by the same whole number of
// samples, or by one more, at nearly every frame of a stretch, the steps of those two distances
// are read before the position they depend on is known, and the position then only chooses
// between them. A frame whose distance moves otherwise takes its step the long way.
class stereoDelayHeads::glide {
 public:
  BH_ALWAYS_INLINE glide(const stereoDelayHeads& from, const stepsAhead& ahead)
      : leftBuffer(from.leftBuffer),
        rightBuffer(from.rightBuffer),
        leftSteps(ahead.steps[0]),
        rightSteps(ahead.steps[1]),
        stepsFirst(ahead.first[0], ahead.first[1]),
        leftEntries(ahead.entries[0]),
        rightEntries(ahead.entries[1]),
        length(from.length),
        delaySamples(from.delaySamples),
        r(from.readPos),
        w(from.writePos),
        y(from.output) {
    // The whole samples the distance moves by at each frame: one less the first frame's step,
    // rounded down. That step is in the table, or the table is empty and reads as 0.
    const stereoIndex at = ahead.firstDifference - stepsFirst;
    const stereo firstStep = gathered(leftSteps, rightSteps, at);
    const stereo pace = 1.0f - firstStep;
    const stereoIndex toward = truncated(pace);
    move = toward + (stereoIndex(_mm_castps_si128((pace < toFloat(toward)).v)));
    previous = ahead.firstDifference - move;
  }

  // The next frame's delayed samples.
  BH_ALWAYS_INLINE stereo next() {
    // The steps of the distances most likely at this frame: the last frame's moved as the pace
    // says, and one more (where they were not worked out, the table's first two stand in).
    const stereoIndex likely = previous + move;
    const stereoIndex at = likely - stepsFirst;
    const auto leftAt = static_cast<std::uint32_t>(at.left());
    const auto rightAt = static_cast<std::uint32_t>(at.right());
    const bool worked = leftAt + 1 < leftEntries && rightAt + 1 < rightEntries;
    stereo lower, upper;
    neighbours(leftSteps + (worked ? leftAt : 0), rightSteps + (worked ? rightAt : 0), lower,
               upper);

    // Speed of the read heads: the step of the whole-sample distance.
    const stereoIndex difference = truncated((w - r) + 1.0f);
    const stereoIndex higher = difference == likely + 1;
    const stereo chosen = select(stereo(_mm_castsi128_ps(higher.v)), upper, lower);
    const bool eitherOne = worked && ((difference == likely) | higher).allSet();
    const stereo step = __builtin_expect(eitherOne, 1) ? chosen : stepOf(difference);
    previous = difference;

    // The heads stay short of the line's end: no wrap.
    r = r + step;
    const stereoIndex i = truncated(r);
    const stereo f = r - toFloat(i);
    stereo below, above;
    neighbours(leftBuffer, rightBuffer, i, below, above);
    y = (1.0f - f) * below + above * f;
    w = w + 1.0f;  // no wrap: the stretch ends before the write heads do
    return y;
  }

  // Copy the heads back, after at least one frame: the step remembered is the last frame's.
  BH_ALWAYS_INLINE void keep(stereoDelayHeads& to) const {
    to.readPos = r;
    to.step = stepOf(previous);
    to.stepForDifference = previous;
    to.output = y;
  }

 private:
  // A distance's step the long way: from the steps worked out ahead where both lanes' are, else
  // both divisions once for both lanes.
  BH_ALWAYS_INLINE stereo stepOf(stereoIndex difference) const {
    const stereoIndex at = difference - stepsFirst;
    const auto leftAt = static_cast<std::uint32_t>(at.left());
    const auto rightAt = static_cast<std::uint32_t>(at.right());
    if (leftAt < leftEntries && rightAt < rightEntries) {
      return loaded(leftSteps + leftAt, rightSteps + rightAt);
    }
    return stepAtDistance(delaySamples, toFloat(wrappedIntoLine(difference, length)));
  }

  const float* leftBuffer;
  const float* rightBuffer;
  const float* leftSteps;
  const float* rightSteps;
  stereoIndex stepsFirst;
  std::uint32_t leftEntries;
  std::uint32_t rightEntries;
  stereoIndex length;
  stereo delaySamples;
  stereo r;
  stereo w;
  stereo y;
  stereoIndex move;      // the whole samples the distance moves by at nearly every frame
  stereoIndex previous;  // the last frame's difference
};

// The writes of a stretch's frames, localized. The line stores the mean of successive inputs, a
// two-point smoothing of all it carries.
class stereoDelayHeads::writes {
 public:
  BH_ALWAYS_INLINE explicit writes(const stereoDelayHeads& into)
      : left(into.leftBuffer + into.leftWrite),
        right(into.rightBuffer + into.rightWrite),
        lastInput(into.lastInput) {}

  // The stretch's frame k in.
  BH_ALWAYS_INLINE void write(std::int32_t k, stereo x) {
    const stereo mean = (x - lastInput) * 0.5f + lastInput;
    left[k] = mean.left();
    right[k] = mean.right();
    lastInput = x;
  }
  // The stretch's frames k and k + 1 in (left, right, left, right).
  BH_ALWAYS_INLINE void write(std::int32_t k, quad x) {
    const quad previous(_mm_shuffle_ps(lastInput.v, x.v, _MM_SHUFFLE(1, 0, 1, 0)));
    const quad mean = (x - previous) * 0.5f + previous;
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
    readSteady(n, out);
    return n;
  }
  while (!readGliding(n, out)) n /= 2;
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
    const stereoIndex difference = truncated((w - r) + 1.0f);
    if (!difference.sameAs(speedFor)) {
      speedFor = difference;
      speed = stepAtDistance(delaySamples, toFloat(wrapped(difference)));
    }

    r = r + speed;
    r = r - (lengthAsFloat & (r >= lengthAsFloat));
    const stereoIndex i = truncated(r);
    const stereo f = r - toFloat(i);
    next = i + 1;
    next = next & ~(next == length);
    y = (1.0f - f) * gathered(leftBuffer, rightBuffer, i) +
        gathered(leftBuffer, rightBuffer, next) * f;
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
