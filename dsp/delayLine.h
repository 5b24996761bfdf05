// A circular delay line with one write head and one fractional read head. The read head's speed
// pulls the distance between the heads toward the target delay, so a new delay time glides in
// pitch instead of jumping.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>

#include "dsp/alwaysInline.h"
#include "dsp/delayHeadStep.h"
#include "dsp/dspRates.h"
#include "dsp/stereoDelayHeads.h"

// The part of a line that moves at every sample.
struct delayHeads {
  float* buffer;
  std::uint32_t length;        // N
  float lengthAsFloat;         // N, as the position arithmetic uses it
  std::uint32_t delaySamples;  // D, the target distance between the heads
  float readPos;               // R, 0 <= R < N
  float writePos;              // W, a whole number, 0 <= W < N
  float lastInput;
  float output;
  bool resync;                 // the next call places the read head at distance D at once
  // The read speed depends only on D and the whole-sample distance, which stays put for long
  // stretches even while gliding; the last pair is remembered to save two divisions. The
  // distance is remembered as the heads' whole-sample difference before it is brought into
  // [0, N): a difference that wraps to the same distance only recomputes the same step, and the
  // common case (the difference unchanged) skips the wrap as well.
  std::int32_t stepForDifference;
  float step;

  // One sample in, one delayed sample out. Audio thread (whoever owns the heads).
  BH_ALWAYS_INLINE float process(float x) {
    using headStep = delayHeadStep<float>;
    const auto lineLength = static_cast<std::int32_t>(length);
    float speed;
    if (resync) {
      readPos = headStep::placedAtDelay(writePos, static_cast<float>(delaySamples), lengthAsFloat);
      resync = false;
      speed = 1.0f;
    } else {
      speed = headStep::speed(writePos, readPos, delaySamples, lineLength, stepForDifference, step);
    }

    readPos = headStep::advanced(readPos, speed, lengthAsFloat);
    const headStep::place head = headStep::placeOf(readPos);
    const auto lower = static_cast<std::uint32_t>(head.whole);
    const auto upper = static_cast<std::uint32_t>(headStep::following(head.whole, lineLength));
    const float y = headStep::interpolated(buffer[lower], buffer[upper], head.fraction);

    buffer[static_cast<std::uint32_t>(writePos)] = headStep::smoothed(x, lastInput);
    writePos = headStep::advanced(writePos, 1.0f, lengthAsFloat);

    lastInput = x;
    output = y;
    return y;
  }

  // What a run of calls in lanes moved (see stereoDelayHeads); the read head has been placed.
  BH_ALWAYS_INLINE void keep(float read, float write, float input, float out,
                             std::int32_t difference, float speed) {
    readPos = read;
    writePos = write;
    lastInput = input;
    output = out;
    stepForDifference = difference;
    step = speed;
    resync = false;
  }
};

class delayLine {
 public:
  // The target distance always stays within [minDelaySamples, N - headroomSamples], 4 to N - 3
  // samples, which keeps the read head behind the write head through any glide, whatever delay is
  // asked for (heldDelay applies it; a README departure).
  static constexpr std::uint32_t minDelaySamples = 4;
  static constexpr std::uint32_t headroomSamples = 3;

  // Host thread, at construction. Takes memory for capacity samples (at least length), so that
  // setLength can later grow the line up to capacity without allocating; the line starts at
  // length samples, all zero, with the initial delay at half of what it holds.
  delayLine(std::uint32_t length, std::uint32_t capacity, const dspRates& rates);
  delayLine(const delayLine&) = delete;
  delayLine& operator=(const delayLine&) = delete;

  // Host thread, at the owner's construction: silence, heads back to their starting places.
  void clear();
  // Host thread, while processing is stopped: the line as new, with nothing of what it carried:
  // cleared, the last input and output zero, and the next call places the read head at the target
  // distance at once, as a new line's first call does. The target distance and the length stay.
  void clearHistory();
  // Audio thread, at a block start (the owner re-times its lines there). Milliseconds; anything,
  // including NaN, becomes a target distance the line can hold.
  void setDelay(float ms);
  // Host thread, while processing is suspended: a new logical length (held to what was reserved).
  // The stored samples are kept, newest last, and the distance between the heads is kept when it
  // fits.
  void setLength(std::uint32_t newLength);

  // Audio thread, once per sample.
  float process(float x) { return heads.process(x); }

  // The audio loop steps two lines together in lanes (audio thread): a left and a right line,
  // or one line in both lanes. keepLane hands a lane back after at least one call.
  static BH_ALWAYS_INLINE stereoDelayHeads lanesOf(delayLine& left, delayLine& right) {
    const delayHeads& l = left.heads;
    const delayHeads& r = right.heads;
    return {l.buffer,
            r.buffer,
            {static_cast<std::int32_t>(l.length), static_cast<std::int32_t>(r.length)},
            {l.lengthAsFloat, r.lengthAsFloat},
            {static_cast<float>(l.delaySamples), static_cast<float>(r.delaySamples)},
            {l.readPos, r.readPos},
            {l.writePos, r.writePos},
            {l.lastInput, r.lastInput},
            {l.output, r.output},
            {l.stepForDifference, r.stepForDifference},
            {l.step, r.step},
            0,
            0,
            {}};
  }
  static BH_ALWAYS_INLINE void keepLane(const stereoDelayHeads& lanes, bool right,
                                        delayLine& line) {
    const auto inLane = [right](auto both) { return right ? both.right() : both.left(); };
    line.heads.keep(inLane(lanes.readPos), inLane(lanes.writePos), inLane(lanes.lastInput),
                    inLane(lanes.output), inLane(lanes.stepForDifference), inLane(lanes.step));
  }
  bool needsReadHeadPlaced() const { return heads.resync; }
  const delayHeads& getHeads() const { return heads; }

  float getDelayMs() const { return delayMs; }
  std::uint32_t getMaxDelayMs() const { return maxDelayMs; }
  std::uint32_t getDelaySamples() const { return heads.delaySamples; }
  std::uint32_t getLength() const { return heads.length; }
  std::uint32_t getCapacity() const { return capacity; }
  float getReadPos() const { return heads.readPos; }
  float getWritePos() const { return heads.writePos; }
  float getOutput() const { return heads.output; }
  float sampleAt(std::uint32_t index) const { return heads.buffer[index]; }

 private:
  // What a buffer that could not be allocated falls back to: a line this short still runs.
  static constexpr std::uint32_t spareLength = minDelaySamples + headroomSamples + 1;

  std::uint32_t heldDelay(float samples) const;
  void setDelaySamples(std::uint32_t d);

  float delayMs = 0.0f;
  std::uint32_t maxDelayMs = 0;
  std::uint32_t capacity = 0;
  std::unique_ptr<float[]> storage;
  float spare[spareLength] = {};
  delayHeads heads{};
  const dspRates* rates;
};
