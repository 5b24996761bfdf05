// Loads the built plug-in binary through the host library, the way a DAW does. Every test that
// talks to the plug-in through its AEffect record starts here.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/testHost.h"

#ifndef BH_PLUGIN_PATH
#error "BH_PLUGIN_PATH must name the built plug-in binary"
#endif

inline std::string pluginPath() { return BH_PLUGIN_PATH; }

inline std::shared_ptr<PluginLibrary> loadPluginLibrary() {
  std::string error;
  auto library = PluginLibrary::open(pluginPath(), &error);
  EXPECT_TRUE(library) << error;
  return library;
}

// One library, one host and one fresh instance per test.
class PluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    library = loadPluginLibrary();
    ASSERT_TRUE(library);
    plugin = newInstance();
    ASSERT_TRUE(plugin);
  }
  void TearDown() override {
    plugin.reset();
    library.reset();
  }

  std::unique_ptr<Plugin> newInstance() {
    std::string error;
    auto instance = Plugin::create(library, host, &error);
    EXPECT_TRUE(instance) << error;
    return instance;
  }

  Host host;
  std::shared_ptr<PluginLibrary> library;
  std::unique_ptr<Plugin> plugin;
};
