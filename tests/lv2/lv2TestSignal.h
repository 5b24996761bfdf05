// The interleaved stereo input the LV2 tests feed: a noise burst on the left, a tone on the right,
// then silence, so echoes, feedback and the tail all show.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/support/signals.h"

inline std::vector<float> lv2TestSignal(double rate, double seconds = 0.4) {
  const auto frames = static_cast<std::size_t>(rate * seconds);
  std::vector<float> s(2 * frames, 0.0f);
  testSignals::lcg noise(12345);
  for (std::size_t i = 0; i < frames; ++i) {
    const std::uint32_t bits = noise.next();
    const bool burst = i < frames / 4;
    s[2 * i] = burst ? (static_cast<float>(bits >> 8) / 16777216.0f - 0.5f) : 0.0f;
    s[2 * i + 1] = burst ? 0.4f * static_cast<float>(std::sin(0.031 * static_cast<double>(i))) : 0.0f;
  }
  return s;
}
