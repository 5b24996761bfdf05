// The host's threads against one instance, as a busy session runs them: an audio thread with
// 32-frame blocks at 44.1 kHz and MIDI control changes, a host thread setting parameters at 500 Hz
// and reading displays at 1 kHz, chunks saved and restored every 50 ms, programs changed every
// 100 ms. Shared by the thread cases, bounded or soaking.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#if !defined(_WIN32)
#include <time.h>
#endif

#include "tests/support/batteryFixture.h"

namespace battery {

struct ThreadReport {
  long blocks = 0;
  long nonFinite = 0;
  long overBudget = 0;         // processing calls above kBlockBudget
  double longestMicros = 0.0;  // the longest processing call
  long longestBlock = -1;      // and which one it was
  long parameterCalls = 0, displayCalls = 0, chunkRounds = 0, programChanges = 0;
};

constexpr int kAudioBlock = 32;
constexpr double kAudioRate = 44100.0;
constexpr double kBlockBudgetMicros = 1000.0;

// The time one processing call costs its thread: its CPU time on Linux (so that preemption by the
// other threads on a small machine does not count), the wall clock on Windows, whose thread
// clocks tick too coarsely.
inline double threadMicros() {
#if defined(_WIN32)
  using namespace std::chrono;
  return duration<double, std::micro>(steady_clock::now().time_since_epoch()).count();
#else
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) * 1e-3;
#endif
}

inline ThreadReport runThreadScenario(Plugin& plugin, double seconds, std::uint64_t seed) {
  using clock = std::chrono::steady_clock;
  const auto end = clock::now() + std::chrono::duration_cast<clock::duration>(
                                      std::chrono::duration<double>(seconds));
  std::atomic<bool> stop{false};
  ThreadReport report;
  std::atomic<long> parameterCalls{0}, displayCalls{0}, chunkRounds{0}, programChanges{0};

  // Give MIDI something to drive in every program.
  std::vector<std::uint8_t> bank = plugin.getChunk(false);
  for (std::size_t r = 0; r < kProgramCount; ++r)
    for (int i = 0; i < kParamCount; ++i)
      bank[r * kRecordBytes + kRecordControllersOffset + i] = static_cast<std::uint8_t>(20 + i);
  plugin.setChunk(bank, false);
  startAt(plugin, static_cast<float>(kAudioRate), kAudioBlock);

  std::thread audio([&] {
    Rng rng(seed);
    StereoBuffers b(kAudioBlock);
    const auto period = std::chrono::duration<double>(kAudioBlock / kAudioRate);
    auto next = clock::now();
    while (clock::now() < end) {
      if (rng.below(4) == 0)
        plugin.sendControlChange(rng.between(0, 15), 20 + rng.between(0, 7), rng.between(0, 127));
      fillNoise(b, rng);
      const double before = threadMicros();
      plugin.process(b.inputs, b.outputs, kAudioBlock);
      const double took = threadMicros() - before;
      if (took > report.longestMicros) {
        report.longestMicros = took;
        report.longestBlock = report.blocks;
      }
      if (took > kBlockBudgetMicros) ++report.overBudget;
      if (firstNonFinite(b, kAudioBlock) >= 0) ++report.nonFinite;
      ++report.blocks;
      if ((report.blocks & 255) == 0) progress();
      next += std::chrono::duration_cast<clock::duration>(period);
      std::this_thread::sleep_until(next);
    }
    stop = true;
  });

  std::thread host([&] {
    Rng rng(seed + 1);
    auto next = clock::now();
    long tick = 0;
    while (!stop) {
      char text[kVstMaxParamStrLen + 1];
      for (int i = 0; i < kParamCount; ++i) {
        plugin.dispatch(effGetParamDisplay, i, 0, text);
        plugin.getParameter(i);
      }
      displayCalls.fetch_add(kParamCount, std::memory_order_relaxed);
      if ((tick++ & 1) == 0) {
        plugin.setParameter(static_cast<VstInt32>(rng.below(kParamCount)), rng.unit());
        parameterCalls.fetch_add(1, std::memory_order_relaxed);
      }
      next += std::chrono::milliseconds(1);
      std::this_thread::sleep_until(next);
    }
  });

  std::thread chunks([&] {
    Rng rng(seed + 2);
    while (!stop) {
      const bool preset = rng.coin();
      std::vector<std::uint8_t> chunk = plugin.getChunk(preset);
      plugin.setChunk(chunk, preset);
      chunkRounds.fetch_add(1, std::memory_order_relaxed);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });

  std::thread programs([&] {
    Rng rng(seed + 3);
    while (!stop) {
      plugin.setProgram(static_cast<VstInt32>(rng.below(kProgramCount)));
      char name[kVstMaxProgNameLen + 1];
      plugin.dispatch(effGetProgramName, 0, 0, name);
      programChanges.fetch_add(1, std::memory_order_relaxed);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });

  audio.join();
  host.join();
  chunks.join();
  programs.join();
  report.parameterCalls = parameterCalls;
  report.displayCalls = displayCalls;
  report.chunkRounds = chunkRounds;
  report.programChanges = programChanges;
  return report;
}

inline void expectScenarioClean(const ThreadReport& r, double seconds) {
  std::printf("[ threads  ] %.0f s: %ld blocks, longest %.1f us (block %ld), %ld over 1 ms; %ld "
              "parameter changes, %ld display reads, %ld chunk rounds, %ld program changes\n",
              seconds, r.blocks, r.longestMicros, r.longestBlock, r.overBudget, r.parameterCalls,
              r.displayCalls, r.chunkRounds, r.programChanges);
  EXPECT_GT(r.blocks, 0);
  EXPECT_EQ(r.nonFinite, 0);
  const long allowed = toleratedOverruns(r.blocks);
  EXPECT_LE(r.overBudget, allowed) << "longest " << r.longestMicros << " us";
}

}  // namespace battery
