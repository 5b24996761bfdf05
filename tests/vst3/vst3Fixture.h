// The built VST 3 bundle loaded through the test host: one module and one fresh instance per test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/vst3/vst3Host.h"

#ifndef BH_VST3_BUNDLE
#error "BH_VST3_BUNDLE must name the built bundle"
#endif

inline std::unique_ptr<vst3test::module> openBundle() {
  std::string error;
  auto library = vst3test::module::open(BH_VST3_BUNDLE, &error);
  EXPECT_TRUE(library) << error;
  return library;
}

class vst3Test : public ::testing::Test {
 protected:
  void SetUp() override {
    library = openBundle();
    ASSERT_TRUE(library);
    plugin = newInstance();
    ASSERT_TRUE(plugin);
  }
  void TearDown() override {
    // The instance goes first: its destructor calls into the plug-in's code, which library.reset()
    // unloads. Both resets do nothing on null, so a SetUp that stopped early is torn down too.
    plugin.reset();
    library.reset();
  }
  // Tests may make further instances from the same module; each must be gone before TearDown.
  std::unique_ptr<vst3test::instance> newInstance() {
    std::string error;
    auto made = vst3test::instance::create(*library, &error);
    EXPECT_TRUE(made) << error;
    return made;
  }

  std::unique_ptr<vst3test::module> library;
  std::unique_ptr<vst3test::instance> plugin;
};
