// The same work through the VST 2 binary, loaded by the host library: the reference every other
// format's result (LV2, VST3, CLAP) is compared with, bit for bit.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/support/blockRender.h"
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
  auto result = renderInBlocks(stereoIn, blocks, [&](std::size_t b, float** ins, float** outs, int n) {
    if (beforeBlock) beforeBlock(b, *plugin);
    plugin->process(ins, outs, n);
  });
  plugin->suspend();
  return result;
}
