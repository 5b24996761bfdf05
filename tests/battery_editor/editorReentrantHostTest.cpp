// Hosts that are not polite while the user works the editor. One answers audioMasterAutomate,
// audioMasterBeginEdit and audioMasterEndEdit by calling straight back in: it reads the parameter
// and its display and sets parameters from inside the callback, while the audio thread processes.
// The other answers 0 to everything after the version. Neither may deadlock or crash the editor,
// the values read inside the callback are the ones being edited, and afterwards the editor shows
// what the effect holds.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "tests/support/batteryEditorFixture.h"

namespace editorBattery {
namespace {

constexpr int kGestureRounds = 20;
constexpr int kDisplayBytes = kVstMaxParamStrLen + 1;
constexpr int kGuardBytes = 16;
constexpr char kGuard = '\x5A';

// What the host does to the parameter it was told about, from inside the callback.
enum class answer { echo, snap, moveAnother };
struct hostKind {
  const char* name;
  answer what;
};
constexpr hostKind kHostKinds[] = {
    {"EchoesTheValue", answer::echo},
    {"SnapsToTenths", answer::snap},
    {"MovesAnotherParameter", answer::moveAnother},
};

struct readings {
  long automates = 0, begins = 0, ends = 0;
  long wrongValue = 0;     // getParameter inside automate differed from the automated value
  long outOfRange = 0;     // a value read inside the callback outside [0, 1] or not a number
  long badDisplay = 0;     // a display that is empty, unterminated or wrote past its buffer
  long badIndex = 0;
};

bool displayIsSane(AEffect* e, VstInt32 index) {
  char text[kDisplayBytes + kGuardBytes];
  std::memset(text, kGuard, sizeof text);
  e->dispatcher(e, effGetParamDisplay, index, 0, text, 0);
  const void* end = std::memchr(text, 0, kDisplayBytes);
  if (!end || end == text) return false;
  for (int i = kDisplayBytes; i < kDisplayBytes + kGuardBytes; ++i)
    if (text[i] != kGuard) return false;
  return true;
}

// Drags, a wheel-free default click, and a switch press: every editor path that reaches the host.
void workTheEditor(EditorWindows& windows, Plugin& plugin, battery::Rng& rng) {
  for (const controlPlace& s : kSliders) {
    const int x = s.area.centerX();
    const int y = s.area.centerY();
    windows.press(0, plugin, x, y);
    for (int i = 1; i <= 6; ++i) windows.move(0, plugin, x, y - i * rng.between(-12, 12));
    windows.release(0, plugin, x, y);
    plugin.dispatch(effEditIdle);
  }
  const controlPlace& s = kSliders[rng.below(kSliderCount)];
  windows.press(0, plugin, s.area.centerX(), s.area.centerY(), kControlKey);  // back to the default
  windows.release(0, plugin, s.area.centerX(), s.area.centerY());
  windows.press(0, plugin, kPowerSwitch.area.centerX(), kPowerSwitch.area.centerY());
  windows.release(0, plugin, kPowerSwitch.area.centerX(), kPowerSwitch.area.centerY());
  plugin.dispatch(effEditIdle);
}

class ReentrantHost : public EditorBatteryTest, public ::testing::WithParamInterface<hostKind> {};

TEST_P(ReentrantHost, CallsBackInFromInsideAutomationAndEdits) {
  const hostKind kind = GetParam();
  battery::Rng rng = battery::caseRng();
  Host reentrant;
  readings seen;
  reentrant.setHook([&](const HostCall& call) -> std::optional<VstIntPtr> {
    const bool automate = call.opcode == audioMasterAutomate;
    if (!call.effect || !(automate || call.opcode == audioMasterBeginEdit || call.opcode == audioMasterEndEdit))
      return std::nullopt;
    AEffect* e = call.effect;
    if (call.index < 0 || call.index >= kParamCount) {
      ++seen.badIndex;
      return std::nullopt;
    }
    ++(automate ? seen.automates : call.opcode == audioMasterBeginEdit ? seen.begins : seen.ends);
    const float value = e->getParameter(e, call.index);
    if (!(value >= 0.0f && value <= 1.0f)) ++seen.outOfRange;
    if (automate && std::fabs(value - call.opt) > 1e-6f) ++seen.wrongValue;
    if (!displayIsSane(e, call.index)) ++seen.badDisplay;
    switch (kind.what) {
      case answer::echo:
        e->setParameter(e, call.index, value);
        break;
      case answer::snap:
        if (automate) e->setParameter(e, call.index, std::round(value * 10.0f) / 10.0f);
        break;
      case answer::moveAnother:
        e->setParameter(e, (call.index + 1) % kSliderCount, rng.unit());
        break;
    }
    if (!displayIsSane(e, call.index)) ++seen.badDisplay;
    if (!(e->getParameter(e, call.index) >= 0.0f)) ++seen.outOfRange;
    return std::nullopt;
  });
  auto plugin = newInstance(reentrant);
  ASSERT_TRUE(plugin);
  AudioThread audio(*plugin, {true, false, rng.next()});
  ASSERT_TRUE(open(0, *plugin));
  const long rounds = battery::scaled(kGestureRounds, 4);
  for (long round = 0; round < rounds; ++round) {
    workTheEditor(windows(), *plugin, rng);
    ASSERT_TRUE(showsValues(0, *plugin)) << "round " << round;
    battery::progress();
  }
  ASSERT_TRUE(close(0, *plugin));
  audio.stop();
  EXPECT_EQ(audio.nonFinite(), 0);
  EXPECT_GT(seen.automates, 0) << "no gesture reached the host";
  EXPECT_GT(seen.begins, 0);
  EXPECT_EQ(seen.begins, seen.ends);
  EXPECT_EQ(seen.wrongValue, 0);
  EXPECT_EQ(seen.outOfRange, 0);
  EXPECT_EQ(seen.badDisplay, 0);
  EXPECT_EQ(seen.badIndex, 0);
  std::printf("[ re-enter ] %s: %ld automate, %ld begin, %ld end callbacks answered from inside\n", kind.name,
              seen.automates, seen.begins, seen.ends);
}

INSTANTIATE_TEST_SUITE_P(Hosts, ReentrantHost, ::testing::ValuesIn(kHostKinds),
                         [](const ::testing::TestParamInfo<hostKind>& info) { return info.param.name; });

using SilentHost = EditorBatteryTest;

// "0" to every request after the version: the gestures still change the effect's values.
TEST_F(SilentHost, EditorOpenAndDraggedUnderAHostThatAnswersZero) {
  battery::Rng rng = battery::caseRng();
  Host silent;
  silent.setSilent(true);
  auto plugin = newInstance(silent);
  ASSERT_TRUE(plugin);
  AudioThread audio(*plugin, {true, false, rng.next()});
  const long rounds = battery::scaled(kGestureRounds, 4);
  for (long round = 0; round < rounds; ++round) {
    const controlPlace& s = kSliders[round % kSliderCount];
    plugin->setParameter(s.tag, 0.25f);
    ASSERT_TRUE(open(0, *plugin));
    idle(*plugin);
    constexpr int kUp = 50;
    windows().press(0, *plugin, s.area.centerX(), s.area.centerY());
    windows().move(0, *plugin, s.area.centerX(), s.area.centerY() - kUp);
    windows().release(0, *plugin, s.area.centerX(), s.area.centerY() - kUp);
    EXPECT_NEAR(plugin->getParameter(s.tag), 0.25f + static_cast<float>(kUp) / kDragRangePixels, 1e-5f);
    workTheEditor(windows(), *plugin, rng);
    EXPECT_TRUE(showsValues(0, *plugin));
    ASSERT_TRUE(close(0, *plugin));
    battery::progress();
  }
  audio.stop();
  EXPECT_EQ(audio.nonFinite(), 0);
  EXPECT_FALSE(silent.callsOf(audioMasterAutomate).empty());
}

}  // namespace
}  // namespace editorBattery
