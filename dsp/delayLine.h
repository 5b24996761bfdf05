// A circular delay line with one write head and one fractional read head. The read head's speed
// pulls the distance between the heads toward the target delay, so a new delay time glides in
// pitch instead of jumping.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>

#include "dsp/alwaysInline.h"
#include "dsp/dspRates.h"
#include "dsp/stereo.h"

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
    float speed;
    if (resync) {
      float r = (writePos - static_cast<float>(delaySamples)) + 1.0f;
      if (r < 0.0f) r += lengthAsFloat;
      readPos = r;
      resync = false;
      speed = 1.0f;
    } else {
      const std::int32_t difference = static_cast<std::int32_t>((writePos - readPos) + 1.0f);
      if (difference != stepForDifference) {
        stepForDifference = difference;
        std::int32_t distance = difference;
        if (distance < 0) distance += static_cast<std::int32_t>(length);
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
    const float y = (1.0f - f) * buffer[i] + buffer[next] * f;

    // The line stores the mean of successive inputs: a two-point smoothing of all it carries.
    const std::uint32_t w = static_cast<std::uint32_t>(writePos);
    buffer[w] = (x - lastInput) * 0.5f + lastInput;
    float nextWrite = writePos + 1.0f;
    if (nextWrite >= lengthAsFloat) nextWrite -= lengthAsFloat;
    writePos = nextWrite;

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

  // The delayed samples of the stretch's first frames into out (left and right of each frame),
  // for n frames or fewer: answers how many, never more than the read heads can take before they
  // reach a sample the stretch writes, never fewer than one.
  BH_ALWAYS_INLINE std::int32_t read(std::int32_t n, float* out) {
    if (n > 1 && isSteadyFor(n)) {  // one frame costs less read the general way than checked
      readSteady(n, out);
      return n;
    }
    while (!readGliding(n, out)) n /= 2;
    return n;
  }

  // The stretch's frame k in: the line stores the mean of successive inputs, a two-point
  // smoothing of all it carries.
  BH_ALWAYS_INLINE void write(std::int32_t k, stereo x) {
    const stereo mean = (x - lastInput) * 0.5f + lastInput;
    leftBuffer[leftWrite + static_cast<std::uint32_t>(k)] = mean.left();
    rightBuffer[rightWrite + static_cast<std::uint32_t>(k)] = mean.right();
    lastInput = x;
  }

  // The stretch's frames k and k + 1 in (left, right, left, right).
  BH_ALWAYS_INLINE void write(std::int32_t k, quad x) {
    const quad previous(_mm_shuffle_ps(lastInput.v, x.v, _MM_SHUFFLE(1, 0, 1, 0)));
    const quad mean = (x - previous) * 0.5f + previous;
    const __m128 byVoice = _mm_shuffle_ps(mean.v, mean.v, _MM_SHUFFLE(3, 1, 2, 0));
    _mm_storel_pi(reinterpret_cast<__m64*>(leftBuffer + leftWrite + k), byVoice);
    _mm_storeh_pi(reinterpret_cast<__m64*>(rightBuffer + rightWrite + k), byVoice);
    lastInput = stereo(_mm_movehl_ps(x.v, x.v));
  }

  // The write heads move past the stretch's n frames.
  BH_ALWAYS_INLINE void endStretch(std::int32_t n) {
    writePos = writePos + static_cast<float>(n);
    writePos = writePos - (lengthAsFloat & (writePos >= lengthAsFloat));
  }

 private:
  // A position's forward distance from another, both whole, brought into [0, N).
  BH_ALWAYS_INLINE stereoIndex ahead(stereoIndex to, stereoIndex from) const {
    const stereoIndex d = to - from;
    return d + (length & (d < 0));
  }
  // Whether the reads from a read head at whole position first up to the sample at last stay
  // short of the first sample the stretch writes.
  BH_ALWAYS_INLINE bool readsStayBehind(stereoIndex first, stereoIndex last) const {
    const stereoIndex written(static_cast<std::int32_t>(leftWrite),
                              static_cast<std::int32_t>(rightWrite));
    return (ahead(last, first) < ahead(written, first)).allSet();
  }

  // Steady: both heads a whole-sample distance D apart and moving at exactly one sample per
  // frame. Then R + 1, R + 2 ... are exact and keep R's fraction as long as R stays in its binade
  // (a head below 1 never does) and wraps nowhere, and the distance (W - R) + 1 stays the same at every frame, so its step
  // is not recomputed: each frame reads the two samples after the last frame's at the same
  // fraction.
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

  // Frame by frame, as delayHeads::process reads. Answers false, with nothing moved, when the
  // reads would reach a sample the stretch writes.
  BH_ALWAYS_INLINE bool readGliding(std::int32_t n, float* out) {
    // Localize the heads.
    stereo r = readPos;
    stereo w = writePos;
    stereo speed = step;
    stereoIndex speedFor = stepForDifference;
    stereoIndex next;
    stereo y = output;
    const stereoIndex first = truncated(r);
    for (std::int32_t k = 0; k < n; ++k) {
      // Speed of the read heads: both divisions once for both lanes, and only when a lane's
      // whole-sample distance has changed since the last call.
      const stereoIndex difference = truncated((w - r) + 1.0f);
      if (!difference.sameAs(speedFor)) {
        speedFor = difference;
        const stereoIndex distance = difference + (length & (difference < 0));
        const stereo ratio = delaySamples / toFloat(distance);
        speed = stereo(1.0f) / ratio;  // a distance of 0 gives an infinite ratio and a standstill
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
            0};
  }
  static BH_ALWAYS_INLINE void keepLane(const stereoDelayHeads& lanes, bool right,
                                        delayLine& line) {
    const auto at = [right](auto lane) { return right ? lane.right() : lane.left(); };
    line.heads.keep(at(lanes.readPos), at(lanes.writePos), at(lanes.lastInput),
                    at(lanes.output), at(lanes.stepForDifference), at(lanes.step));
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
