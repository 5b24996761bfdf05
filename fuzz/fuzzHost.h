// What every fuzz target shares: one effect built in-process with a host callback that answers
// the version and 0 to the rest, a fixed block of noise, and the checks that end a run on a fault.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "shell/tinecho.h"

namespace fuzzing {

constexpr int kBlock = 256;
constexpr int kParams = 6;

inline VstIntPtr VSTCALLBACK hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

// A fresh effect, as the entry point makes it.
inline std::unique_ptr<tinecho> newEffect() { return std::make_unique<tinecho>(hostCallback); }

inline AEffect* record(tinecho& effect) { return effect.getAeffect(); }

// Stops the run with a message; libFuzzer records the input as a crash.
[[noreturn]] inline void fault(const char* what) {
  std::fprintf(stderr, "fault: %s\n", what);
  std::abort();
}

// The fixed block of audio-level noise every run feeds in, the same each time.
inline void fillNoise(float (&in)[2][kBlock]) {
  std::uint32_t s = 12345;
  for (auto& channel : in)
    for (float& x : channel) {
      s = s * 1664525u + 1013904223u;
      x = static_cast<float>(static_cast<std::int32_t>(s)) * (1.0f / 2147483648.0f);
    }
}

// Finite input must give finite output: any non-finite sample among the first frames is a fault.
inline void checkFinite(const float (&out)[2][kBlock], int frames) {
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < frames; ++i)
      if (!std::isfinite(out[c][i])) fault("finite input gave non-finite output");
}

// One block of the noise through the record; any non-finite output is a fault.
inline void processAndCheck(AEffect* e, int frames = kBlock) {
  static float in[2][kBlock], out[2][kBlock];
  static bool filled = false;
  if (!filled) {
    fillNoise(in);
    filled = true;
  }
  float* ins[2] = {in[0], in[1]};
  float* outs[2] = {out[0], out[1]};
  if (frames > kBlock) frames = kBlock;
  e->processReplacing(e, ins, outs, frames);
  checkFinite(out, frames);
}

// Reads the fuzz input piece by piece; past the end everything reads as zero.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}
  bool done() const { return at >= size; }
  std::size_t left() const { return at < size ? size - at : 0; }
  std::uint8_t byte() { return at < size ? data[at++] : 0; }
  std::uint32_t u32() {
    std::uint32_t v = 0;
    for (int b = 0; b < 4; ++b) v |= static_cast<std::uint32_t>(byte()) << (8 * b);
    return v;
  }
  float f32() {
    const std::uint32_t bits = u32();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  const std::uint8_t* take(std::size_t n) {
    if (n > left()) n = left();
    const std::uint8_t* p = data + at;
    at += n;
    return p;
  }

 private:
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
};

}  // namespace fuzzing
