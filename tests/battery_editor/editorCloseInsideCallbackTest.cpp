// A host that closes the editor from inside its own callback while the editor is in the middle of a
// gesture: at the begin of an edit (the press), at an automated value (the drag), at the end of an
// edit (the release), and at the default-value click, which sends all three from inside one press.
// Windowed, the input arrives inside the host's event loop or the editor's idle, so the close
// lands inside those too. The editor must go away cleanly and open again afterwards.
#include <cstdio>

#include "tests/support/batteryEditorFixture.h"

namespace editorBattery {
namespace {

struct closePoint {
  const char* name;
  VstInt32 opcode;          // the callback that closes the editor
  std::int32_t modifiers;   // held with the left button
};

constexpr closePoint kClosePoints[] = {
    {"BeginEdit", audioMasterBeginEdit, 0},
    {"Automate", audioMasterAutomate, 0},
    {"EndEdit", audioMasterEndEdit, 0},
    {"DefaultValueClick", audioMasterEndEdit, kControlKey},
};

constexpr int kDragSteps = 4;
constexpr int kDragStepPixels = 10;
constexpr float kStartValue = 0.3f;

class EditorClosedInsideCallback : public EditorBatteryTest, public ::testing::WithParamInterface<closePoint> {};

TEST_P(EditorClosedInsideCallback, ClosesCleanlyAndOpensAgain) {
  const closePoint point = GetParam();
  Host closing;
  auto plugin = newInstance(closing);
  ASSERT_TRUE(plugin);
  const controlPlace& slider = kSliders[1];
  plugin->setParameter(slider.tag, kStartValue);
  ASSERT_TRUE(open(0, *plugin));
  ASSERT_TRUE(showsValues(0, *plugin));

  int closedInside = 0;
  closing.setHook([&](const HostCall& call) -> std::optional<VstIntPtr> {
    if (call.effect == plugin->effect() && call.opcode == point.opcode && closedInside == 0) {
      ++closedInside;
      call.effect->dispatcher(call.effect, effEditClose, 0, 0, nullptr, 0);
    }
    return std::nullopt;
  });
  const auto hasClosed = [&] { return closedInside > 0; };
  const int x = slider.area.centerX();
  const int y = slider.area.centerY();
  windows().press(0, *plugin, x, y, point.modifiers);
  idleUntil(*plugin, [&] { return hasClosed() || !closing.callsOf(audioMasterBeginEdit).empty(); });
  for (int i = 1; i <= kDragSteps && !hasClosed() && point.modifiers == 0; ++i) {
    windows().move(0, *plugin, x, y - i * kDragStepPixels);
    idleUntil(*plugin, [&] { return hasClosed() || static_cast<int>(closing.callsOf(audioMasterAutomate).size()) >= i; });
  }
  // Released in any case: a real pointer's button must not stay down for the next case.
  windows().release(0, *plugin, x, y - kDragSteps * kDragStepPixels);
  idleUntil(*plugin, [&] { return hasClosed() && windows().isClosedIn(0, *plugin); });
  closing.setHook(nullptr);
  ASSERT_EQ(closedInside, 1) << "the gesture never reached the callback";
  // Further idles and input find no editor.
  idle(*plugin);
  EXPECT_TRUE(windows().isClosedIn(0, *plugin));
  // The host hears the end of every edit it heard begin, the one it closed inside of included.
  EXPECT_EQ(closing.callsOf(audioMasterBeginEdit).size(), closing.callsOf(audioMasterEndEdit).size());
  const float value = plugin->getParameter(slider.tag);
  EXPECT_TRUE(value >= 0.0f && value <= 1.0f) << value;

  ASSERT_TRUE(open(0, *plugin));
  plugin->setParameter(slider.tag, 0.9f);
  EXPECT_TRUE(showsValues(0, *plugin));
  EXPECT_TRUE(close(0, *plugin));
  std::printf("[ editor   ] %s: closed from inside %s; begin %zu, automate %zu, end %zu\n", windows().name(),
              point.name, closing.callsOf(audioMasterBeginEdit).size(), closing.callsOf(audioMasterAutomate).size(),
              closing.callsOf(audioMasterEndEdit).size());
}

INSTANTIATE_TEST_SUITE_P(During, EditorClosedInsideCallback, ::testing::ValuesIn(kClosePoints),
                         [](const ::testing::TestParamInfo<closePoint>& info) { return info.param.name; });

}  // namespace
}  // namespace editorBattery
