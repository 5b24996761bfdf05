// Instances of the built plug-in whose editors open in the program's window system (one slot, and
// so one parent window, per instance), with the host's idle and event loop pumped as a DAW would.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "tests/support/pluginFixture.h"
#include "tests/support/editorBattery.h"

namespace editorBattery {

class EditorBatteryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  std::unique_ptr<Plugin> newInstance(Host& h);
  std::unique_ptr<Plugin> newInstance() { return newInstance(host); }

  EditorWindows& windows() { return editorWindows(); }
  // effEditOpen in slot's parent; fails the case unless it answers 1 and a window (or probe) exists.
  ::testing::AssertionResult open(int slot, Plugin& plugin);
  // effEditClose; fails unless nothing of the editor is left.
  ::testing::AssertionResult close(int slot, Plugin& plugin);
  // One turn of the host's loop and one editor idle.
  void idle(Plugin& plugin) {
    windows().pump();
    plugin.dispatch(effEditIdle);
  }
  // Pumps and idles until condition holds (at once offscreen; windowed, up to a few seconds).
  bool idleUntil(Plugin& plugin, const std::function<bool()>& condition);
  // Every slider of the editor in slot shows the instance's current value (idling until it does).
  ::testing::AssertionResult showsValues(int slot, Plugin& plugin);

  Host host;
  std::shared_ptr<PluginLibrary> library;

 private:
  static bool prepared;
  static std::string unprepared;
};

}  // namespace editorBattery
