// Triangular dither for integer outputs too short to hide their rounding (16 bits): noise of up to
// one step either way, added before the rounding, turns the rounding error into a steady hiss that
// no longer follows the signal. A quiet tone stays a tone instead of becoming a square wave.
// The noise comes from a fixed seed, so the same render gives the same file.
#pragma once

#include <cstdint>

class Dither {
 public:
  // bits: the output's sample size; only 16-bit outputs are dithered (the others' steps lie far
  // below anything audible), and `enabled` false turns it off.
  Dither(int bits, bool enabled);

  bool active() const { return step_ > 0; }
  // Interleaved samples in place, in the order they are written.
  void apply(float* samples, int count);

 private:
  float uniform();  // [0, 1)

  float step_ = 0;  // one step of the output, in full-scale units; 0 when off
  std::uint32_t state_ = 0x9E3779B9u;
};
