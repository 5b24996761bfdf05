// Deterministic test signals and bit-level comparisons shared by the signal-path tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace testSignals {

inline std::uint32_t bitsOf(float x) {
  std::uint32_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

inline float floatFromBits(std::uint32_t b) {
  float x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

// Distance in units of the last place between two finite floats of the same sign.
inline std::int64_t ulpDistance(float a, float b) {
  const auto key = [](float x) {
    const std::int64_t b = bitsOf(x);
    return (b & 0x80000000) ? -(b & 0x7fffffff) : b;
  };
  const std::int64_t d = key(a) - key(b);
  return d < 0 ? -d : d;
}

// A small portable generator (the standard distributions differ between libraries).
class noise {
 public:
  explicit noise(std::uint32_t seed) : state(seed ? seed : 1u) {}
  // Uniform in [-1, 1), never -0.
  float next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(static_cast<std::int32_t>(state >> 8) - (1 << 23)) /
           static_cast<float>(1 << 23) + 0.0f;
  }
  std::vector<float> block(std::size_t n, float gain = 1.0f) {
    std::vector<float> v(n);
    for (auto& x : v) x = next() * gain + 0.0f;
    return v;
  }

 private:
  std::uint32_t state;
};

}  // namespace testSignals
