// A sampled curve that maps a position in [0, 1] onto a parameter's real or processing value by
// linear interpolation between 1024 points.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

// Fill modes understood by paramCurve::fill.
inline constexpr int32_t kCurveFillExponential = 800;
inline constexpr int32_t kCurveFillDecibel = 812;

class paramCurve {
 public:
  static constexpr int32_t kDefaultSize = 1024;

  // Zero-filled curve. Construction thread only (allocates).
  paramCurve();
  ~paramCurve() = default;
  paramCurve(const paramCurve&) = delete;
  paramCurve& operator=(const paramCurve&) = delete;

  // Fills the curve between the range ends by mode (kCurveFillExponential: min to max
  // geometrically, or linearly when isGeometric says no geometric curve joins them;
  // kCurveFillDecibel: min to max decibels as gains, with silence at the bottom). Unknown modes
  // leave the curve alone. Registration time only: not concurrently with lookup.
  void fill(int32_t mode, float minimum, float maximum);

  // Whether an exponential curve can join the ends: both of one sign and neither zero (max / min
  // positive and finite). Any thread.
  static bool isGeometric(float minimum, float maximum);

  // Interpolated value at position p; p outside [0, 1] (or NaN) is taken as the nearest end.
  // Stores the result as the last value. Any thread, allocation-free.
  float lookup(float position);

  // Result of the most recent lookup (0 before any). Any thread.
  float lastValue() const { return last.load(std::memory_order_relaxed); }

  // Sample i (0..size, the last one the guard copy). For inspection; fill time writes them.
  float sample(int32_t i) const { return samples[static_cast<size_t>(i)]; }

  const int32_t size = kDefaultSize;

 private:
  void fillExponential(float minimum, float maximum);
  void fillDecibel(float minimum, float maximum);

  std::vector<float> samples;  // size + 1 entries: the last repeats the one before it
  std::atomic<float> last{0.0f};
};
