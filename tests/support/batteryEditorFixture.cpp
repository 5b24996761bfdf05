/*
 * Opens plug-in editors in the program's window system and checks what they show against their
 * instances. The window system is prepared before a suite's cases run, and each case then loads
 * the library and opens, idles and closes editors by slot. Waiting goes through idleUntil, which
 * repeats a host loop turn and an editor idle.
 */
#include "tests/support/batteryEditorFixture.h"

#include <chrono>
#include <thread>

#include "tests/support/editorFrames.h"

namespace editorBattery {

namespace {
constexpr int kWindowedWaitMs = 5000;
}

bool EditorBatteryTest::prepared = false;
std::string EditorBatteryTest::unprepared;

void EditorBatteryTest::SetUpTestSuite() {
  // A success is kept for later suites; after a failure the next suite tries again, and SetUp
  // reports the stored reason.
  if (!prepared) prepared = editorWindows().prepare(unprepared);
}

void EditorBatteryTest::SetUp() {
  ASSERT_TRUE(prepared) << windows().name() << ": " << unprepared;
  library = loadPluginLibrary();
  ASSERT_TRUE(library);
}

void EditorBatteryTest::TearDown() {
  // Pumped before the fixture gives up its library reference, so events still pending are handled
  // first.
  windows().pump();
  library.reset();
}

std::unique_ptr<Plugin> EditorBatteryTest::newInstance(Host& h) {
  std::string error;
  auto instance = Plugin::create(library, h, &error);
  EXPECT_TRUE(instance) << error;
  return instance;
}

::testing::AssertionResult EditorBatteryTest::open(int slot, Plugin& plugin) {
  const VstIntPtr answer = plugin.dispatch(effEditOpen, 0, 0, windows().parentFor(slot));
  if (answer != 1) return ::testing::AssertionFailure() << "effEditOpen answered " << answer;
  return windows().isOpenIn(slot, plugin);
}

::testing::AssertionResult EditorBatteryTest::close(int slot, Plugin& plugin) {
  plugin.dispatch(effEditClose);
  windows().pump();
  return windows().isClosedIn(slot, plugin);
}

bool EditorBatteryTest::idleUntil(Plugin& plugin, const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWindowedWaitMs);
  for (;;) {
    idle(plugin);
    if (condition()) return true;
    // Checked after the condition, so at least one turn runs; where input is not queued, that
    // single turn decides.
    if (!windows().inputIsQueued() || std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

::testing::AssertionResult EditorBatteryTest::showsValues(int slot, Plugin& plugin) {
  for (const controlPlace& slider : kSliders) {
    const float value = plugin.getParameter(slider.tag);
    const int expected = expectedSliderFrame(value);
    int shown = -1;
    // The lambda leaves the last frame read in shown, for the comparison and the failure message.
    idleUntil(plugin, [&] { return (shown = hostWindows::frameShownIn(windows(), slot, plugin, slider)) == expected; });
    if (shown != expected)
      return ::testing::AssertionFailure() << "slot " << slot << ": slider " << slider.tag << " shows frame " << shown
                                           << ", its value " << value << " is frame " << expected;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace editorBattery
