// Deterministic test signals and bit-level comparisons: the same numbers on every compiler, library
// and machine (the standard distributions differ between libraries). Recorded data depend on the
// exact sequences: the golden renders and the state tests on lcg, the cross-build session hash on
// noise. The reliability battery's replayable generator is Rng in battery.h.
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

// A linear congruential generator.
class lcg {
 public:
  explicit lcg(std::uint32_t seed) : state(seed) {}
  std::uint32_t next() {
    state = state * 1664525u + 1013904223u;
    return state;
  }
  // In [-1, 1), from the top 24 bits.
  float noise() {
    return static_cast<float>(static_cast<std::int32_t>(next() >> 8) - (1 << 23)) / 8388608.0f;
  }
  int below(int n) { return static_cast<int>((next() >> 8) % static_cast<std::uint32_t>(n)); }
  std::uint8_t byte() { return static_cast<std::uint8_t>(next() >> 24); }

 private:
  std::uint32_t state;
};

// A xorshift generator of uniform noise.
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
