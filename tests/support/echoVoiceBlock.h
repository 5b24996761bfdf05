// A stereo block of noise through an echo voice, with separate input and output buffers (the
// outputs start at a value no voice writes, so untouched samples show).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dsp/echoVoice.h"
#include "tests/support/signals.h"

namespace voiceTest {

struct block {
  std::vector<float> in0, in1, out0, out1;
  explicit block(std::size_t n, std::uint32_t seed = 1, float gain = 0.5f) {
    testSignals::noise noise(seed);
    in0 = noise.block(n, gain);
    in1 = noise.block(n, gain);
    out0.assign(n, -77.0f);
    out1.assign(n, -77.0f);
  }
  void run(echoVoice& v, int connectedInputs = 2, int connectedOutputs = 2) {
    float* ins[2] = {in0.data(), in1.data()};
    float* outs[2] = {out0.data(), out1.data()};
    v.process(ins, outs, static_cast<std::int32_t>(in0.size()), connectedInputs,
              connectedOutputs);
  }
};

}  // namespace voiceTest
