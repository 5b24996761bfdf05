#include "host/render/dither.h"

Dither::Dither(int bits, bool enabled) {
  if (enabled && bits == 16) step_ = 1.0f / 32768.0f;
}

float Dither::uniform() {
  // xorshift32: plenty for noise, and the same sequence everywhere.
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return static_cast<float>(state_ >> 8) * (1.0f / 16777216.0f);
}

void Dither::apply(float* samples, int count) {
  if (!active()) return;
  // The difference of two uniform values has the triangular distribution over (-1, 1) steps.
  for (int i = 0; i < count; ++i) samples[i] += (uniform() - uniform()) * step_;
}
