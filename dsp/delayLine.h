// A circular delay line with one write head and one fractional read head. The read head's speed
// pulls the distance between the heads toward the target delay, so a new delay time glides in
// pitch instead of jumping.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>

#include "dsp/alwaysInline.h"
#include "dsp/floatArithmetic.h"
#include "dsp/dspRates.h"

// The part of a line that moves at every sample. Kept apart from the line so the audio loop can
// hold a copy in registers for a whole block and store it back at the end.
// A stretch of calls over which the line is known to stay in its steady state (read speed exactly
// 1, neither head wrapping, every position step exact): the same reads and writes as
// delayHeads::process, on whole-number indices, without the position arithmetic.
struct steadyDelayStretch {
  float* buffer;
  std::uint32_t read;   // index of the first interpolated sample; the second is read + 1
  std::uint32_t write;
  float keep;           // 1 - f, weight of buffer[read]
  float fraction;       // f, weight of buffer[read + 1]
  float lastInput;
  float output;

  BH_ALWAYS_INLINE float process(float x) { return processWith<plainFloatOps>(x); }

  template <class ops>
  BH_ALWAYS_INLINE float processWith(float x) {
    const float y = ops::add(ops::mul(keep, buffer[read]), ops::mul(buffer[read + 1], fraction));
    buffer[write] = ops::add(ops::mul(ops::sub(x, lastInput), 0.5f), lastInput);
    ++read;
    ++write;
    lastInput = x;
    output = y;
    return y;
  }
};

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
  // stretches even while gliding; the last pair is remembered to save two divisions.
  std::int32_t stepForDistance;
  float step;

  // One sample in, one delayed sample out. Audio thread (whoever owns the heads).
  BH_ALWAYS_INLINE float process(float x) { return processWith<plainFloatOps>(x); }

  // The same step with the sample arithmetic of ops (positions are never subnormal).
  template <class ops>
  BH_ALWAYS_INLINE float processWith(float x) {
    float speed;
    if (resync) {
      float r = (writePos - static_cast<float>(delaySamples)) + 1.0f;
      if (r < 0.0f) r += lengthAsFloat;
      readPos = r;
      resync = false;
      speed = 1.0f;
    } else {
      std::int32_t distance = static_cast<std::int32_t>((writePos - readPos) + 1.0f);
      if (distance < 0) distance += static_cast<std::int32_t>(length);
      if (distance != stepForDistance) {
        stepForDistance = distance;
        const float ratio = static_cast<float>(delaySamples) / static_cast<float>(distance);
        step = 1.0f / ratio;  // a distance of 0 gives an infinite ratio and a standstill
      }
      speed = step;
    }

    float r = readPos + speed;
    if (r >= lengthAsFloat) r -= lengthAsFloat;
    readPos = r;
    const std::uint32_t i = static_cast<std::uint32_t>(r);
    const float f = r - static_cast<float>(i);
    const std::uint32_t next = i + 1 == length ? 0 : i + 1;
    const float y = ops::add(ops::mul(1.0f - f, buffer[i]), ops::mul(buffer[next], f));

    // The line stores the mean of successive inputs: a two-point smoothing of all it carries.
    const std::uint32_t w = static_cast<std::uint32_t>(writePos);
    buffer[w] = ops::add(ops::mul(ops::sub(x, lastInput), 0.5f), lastInput);
    float nextWrite = writePos + 1.0f;
    if (nextWrite >= lengthAsFloat) nextWrite -= lengthAsFloat;
    writePos = nextWrite;

    lastInput = x;
    output = y;
    return y;
  }

  // How many of the next calls may run as a steadyDelayStretch (0: the next call does not).
  // The distance of the heads stays the same over such a stretch because both advance by exactly
  // one, so the remembered speed of 1 holds throughout.
  std::int32_t steadyCalls() const {
    if (resync || step != 1.0f || readPos < 1.0f) return 0;
    std::int32_t distance = static_cast<std::int32_t>((writePos - readPos) + 1.0f);
    if (distance < 0) distance += static_cast<std::int32_t>(length);
    if (distance != stepForDistance) return 0;
    const std::int64_t wholeRead = static_cast<std::int64_t>(readPos);
    const std::int64_t whole = static_cast<std::int64_t>(length);
    // Reads must not wrap, nor their second sample; writes must not reach the end.
    std::int64_t calls = whole - 2 - wholeRead;
    const std::int64_t writes = whole - 1 - static_cast<std::int64_t>(writePos);
    if (writes < calls) calls = writes;
    if (readPos != static_cast<float>(wholeRead)) {
      // A fractional position stays exact only inside its binade [2^(e-1), 2^e).
      int exponent;
      std::frexp(readPos, &exponent);
      const std::int64_t binadeEnd = std::int64_t{1} << exponent;
      if (binadeEnd - 1 - wholeRead < calls) calls = binadeEnd - 1 - wholeRead;
    }
    return calls > 0 ? static_cast<std::int32_t>(calls) : 0;
  }

  steadyDelayStretch beginSteady() const {
    const std::uint32_t wholeRead = static_cast<std::uint32_t>(readPos);
    const float fraction = readPos - static_cast<float>(wholeRead);
    return {buffer,           wholeRead + 1, static_cast<std::uint32_t>(writePos),
            1.0f - fraction,  fraction,      lastInput, output};
  }

  void endSteady(const steadyDelayStretch& stretch, std::int32_t calls) {
    readPos += static_cast<float>(calls);  // exact: the stretch never leaves the binade
    writePos += static_cast<float>(calls);
    lastInput = stretch.lastInput;
    output = stretch.output;
  }
};

class delayLine {
 public:
  // The target distance always stays within [minDelaySamples, N - headroomSamples], which keeps
  // the read head behind the write head through any glide, whatever delay is asked for.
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
  // Audio thread, at a block start (the owner re-times its lines there). Milliseconds; anything,
  // including NaN, becomes a target distance the line can hold.
  void setDelay(float ms);
  // Host thread, while processing is suspended: a new logical length (held to what was reserved).
  // The stored samples are kept, newest last, and the distance between the heads is kept when it
  // fits.
  void setLength(std::uint32_t newLength);

  // Audio thread, once per sample.
  float process(float x) { return heads.process(x); }

  // The hot state, for a loop that keeps it in registers over a block (audio thread).
  const delayHeads& getHeads() const { return heads; }
  void setHeads(const delayHeads& moved) { heads = moved; }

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
