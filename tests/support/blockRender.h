// The block loop every bit test shares, whatever format runs the blocks: interleaved stereo in,
// cut into blocks of the given sizes (cycled), each handed over as two planar inputs and outputs,
// and the outputs interleaved again. The second output is cleared before each block, so a
// channel the plug-in leaves alone (mono out) reads as silence.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

// runBlock(b, ins, outs, n) processes block b of n frames from ins[0..1] into outs[0..1].
template <class RunBlock>
std::vector<float> renderInBlocks(const std::vector<float>& stereoIn, const std::vector<int>& blocks,
                                  RunBlock&& runBlock) {
  const std::size_t frames = stereoIn.size() / 2;
  std::vector<float> result(stereoIn.size(), 0.0f);
  const int largest = *std::max_element(blocks.begin(), blocks.end());
  std::vector<float> in0(largest), in1(largest), out0(largest), out1(largest);
  float* ins[] = {in0.data(), in1.data()};
  float* outs[] = {out0.data(), out1.data()};
  for (std::size_t pos = 0, b = 0; pos < frames; ++b) {
    const int n = static_cast<int>(std::min<std::size_t>(blocks[b % blocks.size()], frames - pos));
    for (int i = 0; i < n; ++i) {
      in0[i] = stereoIn[2 * (pos + i)];
      in1[i] = stereoIn[2 * (pos + i) + 1];
    }
    std::fill(out1.begin(), out1.end(), 0.0f);
    runBlock(b, ins, outs, n);
    for (int i = 0; i < n; ++i) {
      result[2 * (pos + i)] = out0[i];
      result[2 * (pos + i) + 1] = out1[i];
    }
    pos += static_cast<std::size_t>(n);
  }
  return result;
}

// Samples whose bits differ.
inline std::size_t differingSamples(const std::vector<float>& a, const std::vector<float>& b) {
  if (a.size() != b.size()) return std::max(a.size(), b.size());
  std::size_t n = 0;
  for (std::size_t i = 0; i < a.size(); ++i) n += std::memcmp(&a[i], &b[i], sizeof(float)) != 0;
  return n;
}
