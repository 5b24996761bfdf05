#include "dsp/delayLine.h"

#include <algorithm>
#include <new>

namespace {
// The heads' difference lies within (-N, N + 1): this value is never one.
constexpr std::int32_t noDistanceYet = INT32_MIN;
}

delayLine::delayLine(std::uint32_t length, std::uint32_t reserve, const dspRates& rateValues)
    : rates(&rateValues) {
  capacity = std::max(length, reserve);
  storage.reset(new (std::nothrow) float[capacity]());
  if (!storage) {
    capacity = spareLength;
    length = spareLength;
  }
  heads.buffer = storage ? storage.get() : spare;
  length = std::clamp(length, spareLength, capacity);
  heads.length = length;
  heads.lengthAsFloat = static_cast<float>(length);

  maxDelayMs = static_cast<std::uint32_t>(static_cast<float>(length) /
                                          (rates->sampleRate * 0.001f));
  delayMs = static_cast<float>(maxDelayMs / 2);
  heads.delaySamples = heldDelay((delayMs * rates->sampleRate) * 0.001f);
  clearHistory();
}

// The one bound on the delay: 4 to N - 3 samples. The Delay parameter's own 4 to 150 ms (153 on
// the right line) never meets it at rates from 1 kHz to 192 kHz; a Delay outside them, from a
// chunk or a host value outside 0 to 1, or NaN, becomes the nearest distance the line holds, and
// above 192 kHz the longest delays are held at the line's end.
std::uint32_t delayLine::heldDelay(float samples) const {
  const std::uint32_t longest = heads.length - headroomSamples;
  if (!(samples >= static_cast<float>(minDelaySamples))) return minDelaySamples;  // also NaN
  if (samples >= static_cast<float>(longest)) return longest;
  return static_cast<std::uint32_t>(samples);
}

void delayLine::setDelaySamples(std::uint32_t d) {
  if (d != heads.delaySamples) {
    heads.delaySamples = d;
    heads.stepForDifference = noDistanceYet;
  }
}

void delayLine::clear() {
  std::fill(heads.buffer, heads.buffer + heads.length, 0.0f);
  heads.readPos = 0.0f;
  heads.writePos = static_cast<float>(heads.delaySamples - 1);
  heads.stepForDifference = noDistanceYet;
}

void delayLine::clearHistory() {
  clear();
  heads.lastInput = 0.0f;
  heads.output = 0.0f;
  heads.resync = true;
  heads.step = 1.0f;
}

void delayLine::setDelay(float ms) {
  delayMs = ms;
  setDelaySamples(heldDelay(ms * rates->samplesPerMs));
}

void delayLine::setLength(std::uint32_t newLength) {
  newLength = std::clamp(newLength, spareLength, capacity);
  const std::uint32_t oldLength = heads.length;
  if (newLength == oldLength) return;

  // Lay the ring out oldest first, so it can grow or shrink at its old end.
  float* const buffer = heads.buffer;
  const std::uint32_t oldWrite = static_cast<std::uint32_t>(heads.writePos);
  std::rotate(buffer, buffer + oldWrite, buffer + oldLength);
  float read = heads.readPos - heads.writePos;  // read head relative to the oldest sample
  if (read < 0.0f) read += static_cast<float>(oldLength);

  std::uint32_t newWrite;
  if (newLength > oldLength) {
    std::fill(buffer + oldLength, buffer + newLength, 0.0f);
    newWrite = oldLength;
  } else {
    const std::uint32_t dropped = oldLength - newLength;
    std::copy(buffer + dropped, buffer + oldLength, buffer);
    newWrite = 0;
    read -= static_cast<float>(dropped);
  }

  heads.length = newLength;
  heads.lengthAsFloat = static_cast<float>(newLength);
  heads.writePos = static_cast<float>(newWrite);
  heads.stepForDifference = noDistanceYet;
  setDelaySamples(std::min(heads.delaySamples, newLength - headroomSamples));
  // After a shrink the read head may point at samples that are gone, or sit too close behind the
  // write head; then it starts again at the target distance.
  if (read >= static_cast<float>(headroomSamples) || (newLength > oldLength && read >= 0.0f)) {
    heads.readPos = read;
  } else {
    heads.readPos = 0.0f;
    heads.resync = true;
  }
}
