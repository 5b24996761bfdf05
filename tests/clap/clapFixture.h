// Loads the built .clap file through the project's CLAP host, the way a DAW does, and drives
// instances only through the interface's tables. Every CLAP test starts here.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/clap/clapHost.h"
#include "plugin/parameters.h"
#include "plugin/pluginInfo.h"
#include "tests/support/blockRender.h"

#ifndef BH_CLAP_PATH
#error "BH_CLAP_PATH must name the built .clap file"
#endif

inline std::string clapPath() { return BH_CLAP_PATH; }

inline std::shared_ptr<clapModule> loadClapModule() {
  std::string error;
  auto module = clapModule::open(clapPath(), &error);
  EXPECT_TRUE(module) << error;
  return module;
}

inline std::unique_ptr<clapInstance> newClapInstance(const std::shared_ptr<clapModule>& module, clapTestHost& host) {
  std::string error;
  auto instance = clapInstance::create(module, host, &error);
  EXPECT_TRUE(instance) << error;
  return instance;
}

// Factory program p made current the way a host loads a preset it discovered.
inline bool loadFactoryPreset(clapInstance& plugin, int program) {
  const auto* load = plugin.extension<clap_plugin_preset_load>(CLAP_EXT_PRESET_LOAD);
  const std::string key = std::to_string(program);
  return load && load->from_location(plugin.plugin(), CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, key.c_str());
}

// One module, one host and one fresh instance per test.
class ClapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module = loadClapModule();
    ASSERT_TRUE(module);
    plugin = fresh();
    ASSERT_TRUE(plugin);
  }
  void TearDown() override {
    plugin.reset();
    module.reset();
  }
  std::unique_ptr<clapInstance> fresh() { return newClapInstance(module, host); }

  clapTestHost host;
  std::shared_ptr<clapModule> module;
  std::unique_ptr<clapInstance> plugin;
};

// How a render drives an instance: the channels it hands the plug-in on each side.
struct clapRenderSetup {
  double rate = 44100.0;
  std::uint32_t inputChannels = 2, outputChannels = 2;
  std::uint32_t maxBlock = 4096;
};

// Runs interleaved stereo input in blocks of the given sizes, cycled; beforeBlock(b, events) fills
// block b's input events. Answers interleaved stereo output (the right channel 0 when the plug-in
// has only one output channel). Activates first when the instance is not active.
inline std::vector<float> clapRender(clapInstance& plugin, const clapRenderSetup& setup,
                                     const std::vector<float>& stereoIn, const std::vector<int>& blocks,
                                     const std::function<void(std::size_t, clapEventList&)>& beforeBlock = {},
                                     clapEventList* outEvents = nullptr) {
  if (!plugin.isActive()) {
    EXPECT_TRUE(plugin.activate(setup.rate, 1, setup.maxBlock));
  }
  clapEventList events;
  return renderInBlocks(stereoIn, blocks, [&](std::size_t b, float** ins, float** outs, int n) {
    events.clear();
    if (beforeBlock) beforeBlock(b, events);
    EXPECT_EQ(plugin.process(ins, setup.inputChannels, outs, setup.outputChannels, static_cast<std::uint32_t>(n),
                             &events, outEvents),
              CLAP_PROCESS_CONTINUE);
  });
}

// The CLAP id of parameter index i.
inline clap_id clapIdOf(int index) { return param::kTable[index].clapId; }
