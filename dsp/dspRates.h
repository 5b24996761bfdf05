// The rate values one effect instance's DSP objects read: each instance owns its own set, so two
// instances running at different rates in one process never see each other's values.
#pragma once

#include <cmath>

struct dspRates {
  // Rates the signal path accepts; anything else leaves the previous rate in place.
  static constexpr float maxSampleRate = 768000.0f;

  float sampleRate = 44100.0f;            // Hz
  float samplesPerMs = 44.1f;             // sampleRate × 0.001
  float invSampleRate = 1.0f / 44100.0f;  // 1 / sampleRate

  static bool isUsable(float rate) {
    return std::isfinite(rate) && rate > 0.0f && rate <= maxSampleRate;
  }

  // Host thread, while processing is suspended (the owner's setSampleRate).
  void set(float rate) {
    sampleRate = rate;
    samplesPerMs = rate * 0.001f;
    invSampleRate = 1.0f / rate;
  }
};
