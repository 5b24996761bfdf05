// The editor's lifecycle as hosts drive it, in whichever window system the program links: open,
// idle and close storms while the audio thread processes and automates, idling at the rates hosts
// use (never, 15 Hz, 60 Hz, 1 kHz), eight editors of eight instances open at once and closed in
// another order, and the requests a host sends with no editor open.
#include <algorithm>
#include <cstdio>
#include <numeric>

#include "tests/support/batteryEditorFixture.h"

namespace editorBattery {
namespace {

constexpr long kCycles = 500;
constexpr int kIdlesPerCycle = 10;
constexpr int kCheckEvery = 50;     // cycles between checks of what the editor shows
constexpr int kCloseMidDragEvery = 7;
constexpr double kSecondsPerRate = 1.0;
constexpr int kEightEditorRounds = 5;
constexpr int kEightEditorIdles = 4;

void report(const char* what, const AudioThread& audio) {
  std::printf("[ editor   ] %s: %ld audio blocks alongside, longest %.1f us, %ld over 1 ms\n", what,
              audio.blocks(), audio.longestMicros(), audio.overBudget());
}

using EditorLifecycle = EditorBatteryTest;

TEST_F(EditorLifecycle, OpenTenIdlesCloseCyclesWhileProcessing) {
  battery::Rng rng = battery::caseRng();
  auto plugin = newInstance();
  ASSERT_TRUE(plugin);
  const long cycles = battery::scaled(kCycles, 20);
  AudioThread audio(*plugin, {true, true, rng.next()});
  long midDrag = 0;
  // Counted after a first open and close: the first open loads what every later one shares.
  ASSERT_TRUE(open(0, *plugin));
  ASSERT_TRUE(close(0, *plugin));
  const long resourcesBefore = windows().resourceCount();
  for (long cycle = 0; cycle < cycles; ++cycle) {
    ASSERT_TRUE(open(0, *plugin)) << "cycle " << cycle;
    for (int i = 0; i < kIdlesPerCycle; ++i) idle(*plugin);
    // Input arrives at once only offscreen: there a press and a drag are left unfinished by the close.
    if (!windows().inputIsQueued() && cycle % kCloseMidDragEvery == 3) {
      const controlPlace& s = kSliders[rng.below(kSliderCount)];
      windows().press(0, *plugin, s.area.centerX(), s.area.centerY());
      windows().move(0, *plugin, s.area.centerX(), s.area.centerY() - rng.between(1, 80));
      ++midDrag;
    }
    ASSERT_TRUE(close(0, *plugin)) << "cycle " << cycle;
    battery::progress();
  }
  audio.stop();
  EXPECT_EQ(audio.nonFinite(), 0);
  EXPECT_EQ(windows().resourceCount(), resourcesBefore) << "the closed editors kept window-system resources";
  // A close in mid-drag ends the edit the press began.
  EXPECT_EQ(host.callsOf(audioMasterBeginEdit).size(), host.callsOf(audioMasterEndEdit).size());
  ASSERT_TRUE(open(0, *plugin));
  EXPECT_TRUE(showsValues(0, *plugin));
  EXPECT_TRUE(close(0, *plugin));
  std::printf("[ editor   ] %s: %ld open / %d idles / close cycles, %ld closed in mid-drag\n", windows().name(), cycles,
              kIdlesPerCycle, midDrag);
  report("cycles", audio);
}

class EditorIdleRate : public EditorBatteryTest, public ::testing::WithParamInterface<double> {};

// The audio thread automates every parameter while the editor is idled at the host's rate for a
// while; afterwards it shows the values the effect holds.
TEST_P(EditorIdleRate, ShowsTheEffectsValuesAfterIdlingAtTheHostsRate) {
  const double hz = GetParam();
  battery::Rng rng = battery::caseRng();
  auto plugin = newInstance();
  ASSERT_TRUE(plugin);
  const double seconds = std::max(0.25, kSecondsPerRate * battery::scale());
  AudioThread audio(*plugin, {true, true, rng.next()});
  ASSERT_TRUE(open(0, *plugin));
  Ticker tick(hz > 0 ? hz : 100.0);
  long idles = 0;
  const auto end = secondsFromNow(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (hz > 0) {
      idle(*plugin);
      ++idles;
    } else {
      windows().pump();  // the host's loop runs; it never idles the editor
    }
    battery::progress();
    tick.wait();
  }
  audio.stop();
  EXPECT_EQ(audio.nonFinite(), 0);
  if (hz > 0) {
    EXPECT_TRUE(showsValues(0, *plugin)) << hz << " Hz";
  }
  ASSERT_TRUE(close(0, *plugin));
  // Never idled, or idled: a reopened editor shows the values of now.
  ASSERT_TRUE(open(0, *plugin));
  EXPECT_TRUE(showsValues(0, *plugin));
  EXPECT_TRUE(close(0, *plugin));
  std::printf("[ editor   ] %s at %.0f Hz: %ld idles in %.2f s\n", windows().name(), hz, idles, seconds);
  report("idle rate", audio);
}

INSTANTIATE_TEST_SUITE_P(Rates, EditorIdleRate, ::testing::Values(0.0, 15.0, 60.0, 1000.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                           return std::to_string(static_cast<int>(info.param)) + "Hz";
                         });

// Eight instances, each with its own values and its own parent window; closed in a shuffled order
// that is never the order of opening, each survivor still showing its own values.
TEST_F(EditorLifecycle, EightEditorsOfEightInstancesOpenAtOnce) {
  battery::Rng rng = battery::caseRng();
  std::unique_ptr<Plugin> plugins[kSlots];
  std::unique_ptr<AudioThread> audio[kSlots];
  for (int s = 0; s < kSlots; ++s) {
    plugins[s] = newInstance();
    ASSERT_TRUE(plugins[s]);
    audio[s] = std::make_unique<AudioThread>(*plugins[s], AudioThread::options{true, false, rng.next()});
  }
  const long rounds = battery::scaled(kEightEditorRounds, 2);
  for (long round = 0; round < rounds; ++round) {
    for (int s = 0; s < kSlots; ++s) {
      for (const controlPlace& slider : kSliders) plugins[s]->setParameter(slider.tag, rng.unit());
      ASSERT_TRUE(open(s, *plugins[s])) << "slot " << s;
    }
    for (int i = 0; i < kEightEditorIdles; ++i)
      for (int s = 0; s < kSlots; ++s) idle(*plugins[s]);
    for (int s = 0; s < kSlots; ++s) {
      // A value changed while open reaches only its own editor.
      plugins[s]->setParameter(kSliders[s % kSliderCount].tag, static_cast<float>(s) / (kSlots - 1));
      EXPECT_TRUE(showsValues(s, *plugins[s]));
    }
    int order[kSlots];
    std::iota(order, order + kSlots, 0);
    do {
      for (int i = kSlots - 1; i > 0; --i) std::swap(order[i], order[rng.below(static_cast<std::uint32_t>(i + 1))]);
    } while (std::is_sorted(order, order + kSlots));
    for (int i = 0; i < kSlots; ++i) {
      ASSERT_TRUE(close(order[i], *plugins[order[i]])) << "slot " << order[i];
      if (i + 1 < kSlots) {
        const int survivor = order[i + 1];
        idle(*plugins[survivor]);
        EXPECT_TRUE(showsValues(survivor, *plugins[survivor])) << "after closing slot " << order[i];
      }
    }
    battery::progress();
  }
  for (int s = 0; s < kSlots; ++s) {
    audio[s]->stop();
    EXPECT_EQ(audio[s]->nonFinite(), 0);
  }
  std::printf("[ editor   ] %s: %ld rounds of %d editors open at once\n", windows().name(), rounds, kSlots);
}

// What hosts send with no editor open: close (never opened, or closed already), idle, the size,
// and keys, alone or while the audio thread runs.
TEST_F(EditorLifecycle, RequestsWithNoEditorOpen) {
  auto plugin = newInstance();
  ASSERT_TRUE(plugin);
  ERect* size = nullptr;
  VstKeyCode up{0, VKEY_UP, 0};
  for (int i = 0; i < 3; ++i) {
    plugin->dispatch(effEditClose);
    plugin->dispatch(effEditIdle);
    EXPECT_EQ(plugin->dispatch(effEditKeyDown, up.character, up.virt, nullptr, up.modifier), 0);
    EXPECT_TRUE(windows().isClosedIn(0, *plugin));
  }
  {
    AudioThread audio(*plugin);
    for (int i = 0; i < 1000; ++i) {
      plugin->dispatch(i % 2 ? effEditIdle : effEditClose);
      if (i % 100 == 0) windows().pump();
    }
  }
  ASSERT_EQ(plugin->dispatch(effEditGetRect, 0, 0, &size), 1);
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(size->right - size->left, kEditorWidth);
  EXPECT_EQ(size->bottom - size->top, kEditorHeight);

  // Closed twice, idled after the close, then a working editor again.
  ASSERT_TRUE(open(0, *plugin));
  idle(*plugin);
  ASSERT_TRUE(close(0, *plugin));
  ASSERT_TRUE(close(0, *plugin));
  plugin->dispatch(effEditIdle);
  plugin->setParameter(kSliders[1].tag, 0.75f);
  ASSERT_TRUE(open(0, *plugin));
  EXPECT_TRUE(showsValues(0, *plugin));
  // An open over an open editor replaces it.
  ASSERT_TRUE(open(0, *plugin));
  EXPECT_TRUE(showsValues(0, *plugin));
  EXPECT_TRUE(close(0, *plugin));
  // A closed instance with the editor never opened.
  auto never = newInstance();
  ASSERT_TRUE(never);
  never->dispatch(effEditClose);
  never->dispatch(effEditIdle);
  EXPECT_EQ(never->close(), 1);
}

}  // namespace
}  // namespace editorBattery
