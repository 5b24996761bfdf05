// Small helpers the registry's source files share; not part of the registry's interface.
#pragma once

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>

namespace paramDetail {

// Attribute of an index, or zero when the index was never registered. Never inserts.
template <typename T>
T readOr0(const std::map<int32_t, T>& map, int32_t index) {
  auto it = map.find(index);
  return it == map.end() ? T{} : it->second;
}

template <typename T>
T loadOr0(const std::map<int32_t, std::atomic<T>>& map, int32_t index) {
  auto it = map.find(index);
  return it == map.end() ? T{} : it->second.load(std::memory_order_relaxed);
}

// Stores into an existing entry only: the maps never change shape after registration.
template <typename T>
void storeIfPresent(std::map<int32_t, std::atomic<T>>& map, int32_t index, T value) {
  auto it = map.find(index);
  if (it != map.end()) it->second.store(value, std::memory_order_relaxed);
}

// Float to int, truncated toward zero, saturating at the int32 range (NaN gives 0), so an
// out-of-range real value never makes an undefined conversion.
inline int32_t truncateToInt(float value) {
  if (!(value == value)) return 0;
  if (value >= 2147483648.0f) return INT32_MAX;  // 2^31 and above do not fit
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// Value clamped to [minimum, maximum]: above max gives max, else below min gives min.
inline float clampToRange(float value, float minimum, float maximum) {
  if (value > maximum) return maximum;
  if (value < minimum) return minimum;
  return value;
}

// Clamped to [0, 1]; NaN gives 0.
inline float clampUnit(float value) {
  if (value > 1.0f) return 1.0f;
  if (!(value >= 0.0f)) return 0.0f;
  return value;
}

// Division numbers 0..15 across the unit range of the tempo-synced types.
constexpr float kDivisionSteps = 15.0f;
// The division that the position r of a tempo-synced normalised kind names: rising with r for a
// time, falling for a rate. Both its text and its processing value read it here. A NaN is the
// lowest setting, division 0, as for the kinds that hold the division number itself.
inline int32_t divisionOfPosition(float r, bool rate) {
  if (std::isnan(r)) return 0;
  return truncateToInt(std::floor(kDivisionSteps * (rate ? 1.0f - r : r)));
}

// The switch type is on above this normalised value.
constexpr float kSwitchThreshold = 0.5f;
// Every text is formed in a scratch buffer this large first and copied afterwards: room for any
// double in any of the formats used ("%f" of DBL_MAX has 309 digits).
constexpr std::size_t kScratchSize = 512;

}  // namespace paramDetail
