// The arithmetic of a delay line's heads at one frame, written once: for one line (value float)
// or for two lines in the lanes of one register (value stereo; framePair where the writes of
// two frames go together). delayHeads::process and every schedule of stereoDelayHeads step their
// heads through these, so the schedules give the same samples by their shape, not only by test.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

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

// The whole-sample difference between the heads, (W - R) + 1 truncated toward zero, whose step the
// read heads take: one sample (float) or samples in lanes. Negative while the write head has
// wrapped and the read head not yet.
template <class value>
BH_ALWAYS_INLINE auto differenceBetween(value writePos, value readPos) {
  return truncated((writePos - readPos) + 1.0f);
}

// A whole-sample difference between the heads brought into [0, N): one sample or each lane.
template <class index>
BH_ALWAYS_INLINE index wrappedIntoLine(index difference, index length) {
  if constexpr (std::is_same_v<index, std::int32_t>) {
    return difference < 0 ? difference + length : difference;
  } else {
    return difference + (length & (difference < index(0)));
  }
}

template <class value>
struct delayHeadStep {
  using index = decltype(truncated(std::declval<value>()));

  // Where a read head stands between two samples: the whole sample below it and the fraction
  // past it.
  struct place {
    index whole;
    value fraction;
  };

  // The read heads' speed: the step of their whole-sample distance. The step is remembered with
  // the difference it was worked out for (the divisions are the costly part of a frame), and
  // worked out again only when the difference has moved. The delay D is converted to a value
  // only then (a line keeps it whole).
  template <class delayValue>
  static BH_ALWAYS_INLINE value speed(value writePos, value readPos, delayValue delay,
                                      index length, index& stepForDifference, value& step) {
    const index difference = differenceBetween(writePos, readPos);
    if (!sameIn(difference, stepForDifference)) {
      stepForDifference = difference;
      step = stepOf(difference, static_cast<value>(delay), length);
    }
    return step;
  }
  // The step of a whole-sample difference between the heads, the long way: both divisions.
  static BH_ALWAYS_INLINE value stepOf(index difference, value delay, index length) {
    return stepAtDistance(delay, toFloat(wrappedIntoLine(difference, length)));
  }

  // A read head placed at distance D behind the write head at once, as a line's first frame does.
  static BH_ALWAYS_INLINE value placedAtDelay(value writePos, value delay, value length) {
    const value placed = (writePos - delay) + 1.0f;
    if constexpr (std::is_same_v<value, float>) {
      return placed < 0.0f ? placed + length : placed;
    } else {
      return placed + (length & (placed < 0.0f));
    }
  }

  // A head's position moved on by a step, back at the line's start where it reaches the end (no
  // head moves by a whole line in one frame).
  static BH_ALWAYS_INLINE value advanced(value position, value by, value length) {
    return wrappedBack(position + by, length);
  }
  static BH_ALWAYS_INLINE value wrappedBack(value position, value length) {
    if constexpr (std::is_same_v<value, float>) {
      return position >= length ? position - length : position;
    } else {
      return position - (length & (position >= length));
    }
  }

  static BH_ALWAYS_INLINE place placeOf(value position) {
    const index whole = truncated(position);
    return {whole, position - toFloat(whole)};
  }
  // The sample after the one at whole, the line's first after its last.
  static BH_ALWAYS_INLINE index following(index whole, index length) {
    const index next = whole + 1;
    if constexpr (std::is_same_v<value, float>) {
      return next == length ? 0 : next;
    } else {
      return next & ~(next == length);
    }
  }

  // The delayed sample: the line read between the samples at and after the read head, linearly.
  static BH_ALWAYS_INLINE value interpolated(value lower, value upper, value fraction) {
    return (1.0f - fraction) * lower + upper * fraction;
  }

  // What the line stores for an input after the previous one: the mean of successive inputs, a
  // two-point smoothing of all the line carries.
  static BH_ALWAYS_INLINE value smoothed(value input, value previous) {
    return (input - previous) * 0.5f + previous;
  }

 private:
  static BH_ALWAYS_INLINE bool sameIn(index a, index b) {
    if constexpr (std::is_same_v<value, float>) {
      return a == b;
    } else {
      return a.sameAs(b);
    }
  }
};
