// A tail cut short (at --tail, or at the cap for an echo that never dies away) fades to silence
// over its last 10 ms, so the file does not stop on a click.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

class TailFade {
 public:
  static constexpr double kSeconds = 0.01;

  // tailFrames: the length the tail is cut to.
  TailFade(double rate, std::int64_t tailFrames)
      : end_(tailFrames), length_(std::min<std::int64_t>(std::llround(kSeconds * rate), tailFrames)) {}

  // `frames` frames of the tail in place, the first of them the tail's frame `first`; the tail's
  // last frame is silent. `right` may be null (mono).
  void apply(float* left, float* right, int frames, std::int64_t first) const {
    for (int i = 0; i < frames; ++i) {
      const std::int64_t left_to_go = end_ - 1 - (first + i);
      if (left_to_go >= length_) continue;
      const float gain = static_cast<float>(std::max<std::int64_t>(left_to_go, 0)) / static_cast<float>(length_);
      left[i] *= gain;
      if (right) right[i] *= gain;
    }
  }

 private:
  std::int64_t end_, length_;
};
