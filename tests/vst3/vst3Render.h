// The work of the bit tests through the VST 3 bundle: interleaved stereo in, blocks of the given
// sizes (cycled), a program chosen the way a host chooses it, mono on either side by the bus
// arrangement. The VST 2 reference is tests/support/vstReference.h's vstRender with the same setup.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "tests/support/blockRender.h"
#include "tests/vst3/vst3Host.h"
#include "vst3/vst3Facts.h"

struct vst3Setup {
  enum programWay { byParameter, byState };
  double rate = 44100.0;
  int program = 0;
  programWay way = byParameter;
  bool secondInput = true, secondOutput = true;
  std::vector<std::uint8_t> state;  // loaded first when not empty
};

constexpr std::size_t kStateProgramOffset = 8;

inline double programValue(int program) { return program / static_cast<double>(pluginInfo::kProgramCount - 1); }

// Runs input through a new instance of the module; beforeBlock(b, instance) runs before block b
// (queue parameter changes there).
inline std::vector<float> vst3Render(vst3test::module& library, const vst3Setup& setup,
                                     const std::vector<float>& stereoIn, const std::vector<int>& blocks,
                                     const std::function<void(std::size_t, vst3test::instance&)>& beforeBlock = {}) {
  using namespace vst3;
  std::string error;
  auto plugin = vst3test::instance::create(library, &error);
  EXPECT_TRUE(plugin) << error;
  if (!plugin) return {};
  if (!setup.state.empty()) {
    EXPECT_EQ(plugin->loadComponentState(setup.state), kResultOk);
  }
  if (setup.way == vst3Setup::byState) {
    auto bytes = plugin->componentState();
    bytes[kStateProgramOffset] = static_cast<std::uint8_t>(setup.program);
    EXPECT_EQ(plugin->loadComponentState(bytes), kResultOk);
  }
  SpeakerArrangement in = setup.secondInput ? kSpeakerArrStereo : kSpeakerArrMono;
  SpeakerArrangement out = setup.secondOutput ? kSpeakerArrStereo : kSpeakerArrMono;
  EXPECT_EQ(plugin->processor->setBusArrangements(&in, 1, &out, 1), kResultTrue);
  const int largest = *std::max_element(blocks.begin(), blocks.end());
  EXPECT_TRUE(plugin->start(setup.rate, largest));
  // A host's program choice: through the selector parameter in the first block.
  if (setup.way == vst3Setup::byParameter) plugin->changes.add(vst3Facts::kProgramParamId, programValue(setup.program));

  auto result = renderInBlocks(stereoIn, blocks, [&](std::size_t b, float** ins, float** outs, int n) {
    if (beforeBlock) beforeBlock(b, *plugin);
    EXPECT_EQ(plugin->process(ins, setup.secondInput ? 2 : 1, outs, setup.secondOutput ? 2 : 1, n), kResultOk);
  });
  plugin->stop();
  return result;
}
