/*
 * Precomputes a parameter's range as a table, so that reading a value costs one interpolation and
 * no pow or exp. fill picks the curve shape, then adds the guard sample and primes the last value
 * through lookup. Samples are plain floats and only the last value is atomic, so filling must
 * finish before other threads look up.
 */
#include "params/paramCurve.h"

#include <cmath>

paramCurve::paramCurve() : samples(static_cast<size_t>(kDefaultSize) + 1, 0.0f) {}

void paramCurve::fill(int32_t mode, float minimum, float maximum) {
  if (mode == kCurveFillExponential) {
    fillExponential(minimum, maximum);
  } else if (mode == kCurveFillDecibel) {
    fillDecibel(minimum, maximum);
  } else {
    return;
  }
  // At position 1 lookup gets i = 1023 and f = 0 but still reads sample 1024; this copy keeps that
  // read inside the vector.
  samples[static_cast<size_t>(size)] = samples[static_cast<size_t>(size) - 1];
  // Runs after the samples are written, so lastValue reports the new curve's bottom point.
  lookup(0.0f);
}

bool paramCurve::isGeometric(float minimum, float maximum) {
  const double ratio = static_cast<double>(maximum) / minimum;
  // A zero maximum gives ratio 0, a zero minimum gives infinity or NaN, and opposite signs give a
  // negative ratio; each is refused.
  return ratio > 0.0 && std::isfinite(ratio);
}

void paramCurve::fillExponential(float minimum, float maximum) {
  const float lastPoint = static_cast<float>(size - 1);
  if (!isGeometric(minimum, maximum)) {
    // No geometric curve joins ends of two signs (or a zero end): the range is spanned evenly.
    for (int32_t i = 0; i < size; ++i) {
      const float t = static_cast<float>(i) / lastPoint;
      samples[static_cast<size_t>(i)] = minimum + (maximum - minimum) * t;
    }
    return;
  }
  // For 20 to 20000 this is about 9.97 octaves, so the midpoint is near 632. Two negative ends
  // also work, since the ratio is positive and minimum carries the sign.
  const double octaves = std::log(static_cast<double>(maximum) / minimum) / std::log(2.0);
  for (int32_t i = 0; i < size; ++i) {
    const float t = static_cast<float>(i) / lastPoint;
    samples[static_cast<size_t>(i)] =
        static_cast<float>(minimum * std::pow(2.0, static_cast<double>(t) * octaves));
  }
}

void paramCurve::fillDecibel(float minimum, float maximum) {
  const float lo = static_cast<float>(std::pow(10.0, minimum / 20.0));
  const float hi = static_cast<float>(std::pow(10.0, maximum / 20.0));
  // For -60 to 0 dB, lo is 0.001, hi is 1 and k about 6.908; halfway up the gain is about 0.032,
  // or -30 dB.
  const float k = static_cast<float>(std::log(static_cast<double>(hi) / lo));
  const float lastPoint = static_cast<float>(size - 1);
  // The bottom point stays 0: a decibel control turned fully down is silent, not at its minimum.
  samples[0] = 0.0f;
  // Starts at 1 to keep the silent point, so lookup ramps linearly from 0 to just above lo across
  // the first step.
  for (int32_t i = 1; i < size; ++i) {
    const float exponent = static_cast<float>(i) * k / lastPoint;
    samples[static_cast<size_t>(i)] = static_cast<float>(lo * std::exp(static_cast<double>(exponent)));
  }
}

float paramCurve::lookup(float position) {
  // The comparisons are written so that NaN lands on 0.
  float p = position;
  if (!(p > 0.0f)) p = 0.0f;
  if (p > 1.0f) p = 1.0f;
  const float q = static_cast<float>(size - 1) * p;
  // Truncation equals floor here because q is never negative, which keeps f in [0, 1).
  const int32_t i = static_cast<int32_t>(q);
  const float f = q - static_cast<float>(i);
  const double below = (1.0 - f) * samples[static_cast<size_t>(i)];
  const float above = f * samples[static_cast<size_t>(i) + 1];
  const float result = static_cast<float>(below + above);
  last.store(result, std::memory_order_relaxed);
  return result;
}
