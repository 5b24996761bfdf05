// What the editor battery's cases share: the film-strip frame a slider must show for a value, and
// an audio thread that keeps an instance processing 32-frame blocks (with MIDI and automation)
// while the GUI thread works the editor. The panel's places are in panelPlaces.h.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "tests/support/battery.h"
#include "tests/support/pluginFixture.h"
#include "tests/support/editorWindows.h"
#include "tests/support/panelPlaces.h"

namespace editorBattery {

using hostWindows::EditorWindows;
using hostWindows::editorWindows;
using hostWindows::kSlots;

constexpr int kParamCount = 6;
constexpr int kProgramCount = 5;
constexpr std::int32_t kLeftButton = 1 << 1;  // MouseFlags kLButton
constexpr std::int32_t kShiftKey = 1 << 4;
constexpr std::int32_t kControlKey = 1 << 5;
constexpr std::int32_t kLearnGesture = kControlKey | kShiftKey;

// The film-strip frame a slider shows for a normalised value: the frame whose band holds
// value * (strip height - one frame), the last one from 1 up, the first for anything below 0.
int expectedSliderFrame(float value);

// The host's audio thread for one instance: 32-frame blocks at 44.1 kHz, paced to real time, with
// a control change now and then and (if asked) automation of every parameter. The processing call
// is timed with the steady clock.
class AudioThread {
 public:
  static constexpr int kBlock = 32;
  static constexpr double kRate = 44100.0;
  static constexpr double kBudgetMicros = 1000.0;

  struct options {
    bool midi = true;
    bool automate = false;  // setParameter from the audio thread every few blocks
    std::uint64_t seed = 1;
  };

  // Host thread: prepares the instance (rate, block size, resume) and starts the thread.
  AudioThread(Plugin& plugin, options how);
  AudioThread(Plugin& plugin) : AudioThread(plugin, options{}) {}
  // Stops and joins.
  ~AudioThread() { stop(); }
  void stop();

  // After stop.
  long blocks() const { return blockCount.load(); }
  long overBudget() const { return overruns.load(); }
  double longestMicros() const { return longest.load(); }
  long nonFinite() const { return nonFiniteBlocks.load(); }

 private:
  void run(options how);

  Plugin& plugin;
  std::atomic<bool> stopping{false};
  std::atomic<long> blockCount{0};
  std::atomic<long> overruns{0};
  std::atomic<long> nonFiniteBlocks{0};
  std::atomic<double> longest{0.0};
  std::thread thread;
};

// Sleeps until the next tick of a loop that runs at hz (none for 0).
class Ticker {
 public:
  explicit Ticker(double hz) : period(hz > 0 ? 1.0 / hz : 0.0), next(std::chrono::steady_clock::now()) {}
  void wait() {
    if (period <= 0) return;
    next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(period));
    std::this_thread::sleep_until(next);
  }

 private:
  double period;
  std::chrono::steady_clock::time_point next;
};

inline std::chrono::steady_clock::time_point secondsFromNow(double s) {
  return std::chrono::steady_clock::now() +
         std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(s));
}

}  // namespace editorBattery
