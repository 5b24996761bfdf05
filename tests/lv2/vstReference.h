// The same work through the VST 2 binary, loaded by the host library: the reference every LV2
// result is compared with, bit for bit.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "tests/support/pluginFixture.h"

struct vstSetup {
  float rate = 44100.0f;
  int program = 0;
  bool secondInput = true, secondOutput = true;
  std::vector<std::uint8_t> bank;  // loaded before the program when not empty
};

// Runs interleaved stereo input in blocks of the given sizes, cycled; beforeBlock(b, plugin) runs
// before block b (MIDI, parameter changes).
inline std::vector<float> vstRender(const vstSetup& setup, const std::vector<float>& stereoIn,
                                    const std::vector<int>& blocks,
                                    const std::function<void(std::size_t, Plugin&)>& beforeBlock = {}) {
  Host host;
  host.setPinConnected(false, 1, setup.secondInput);
  host.setPinConnected(true, 1, setup.secondOutput);
  auto library = loadPluginLibrary();
  auto plugin = Plugin::create(library, host);
  EXPECT_TRUE(plugin);
  if (!plugin) return {};
  plugin->setSampleRate(setup.rate);
  if (!setup.bank.empty()) {
    EXPECT_TRUE(plugin->setChunk(setup.bank, false));
  }
  plugin->setProgram(setup.program);
  plugin->resume();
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
    if (beforeBlock) beforeBlock(b, *plugin);
    plugin->process(ins, outs, n);
    for (int i = 0; i < n; ++i) {
      result[2 * (pos + i)] = out0[i];
      result[2 * (pos + i) + 1] = out1[i];
    }
    pos += static_cast<std::size_t>(n);
  }
  plugin->suspend();
  return result;
}

// Samples whose bits differ.
inline std::size_t differingSamples(const std::vector<float>& a, const std::vector<float>& b) {
  if (a.size() != b.size()) return std::max(a.size(), b.size());
  std::size_t n = 0;
  for (std::size_t i = 0; i < a.size(); ++i) n += std::memcmp(&a[i], &b[i], sizeof(float)) != 0;
  return n;
}
