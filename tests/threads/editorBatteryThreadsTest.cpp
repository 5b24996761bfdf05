// The editor's GUI thread against everything else a busy session runs at once, on one instance:
// an audio thread processing 32-frame blocks at 44.1 kHz with MIDI control changes (which also
// confirm the learning the GUI starts); a GUI thread with the editor open offscreen, dragging the
// sliders through the probe, doing the Ctrl+Shift learn gesture and idling at 60 Hz; a host thread
// setting parameters at 500 Hz and reading displays at 1 kHz; and the host's message thread
// saving and restoring chunks every 50 ms and changing programs every 100 ms. No processing call
// may take longer than 1 ms; under TSan nothing may race.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <time.h>
#endif

#include "editor/offscreenProbe.h"
#include "tests/support/batteryEditorFixture.h"

namespace editorBattery {
namespace {

constexpr double kBoundedSeconds = 5.0;
constexpr double kGuiHz = 60.0;
constexpr double kHostHz = 1000.0;  // displays every tick, a parameter every other one
constexpr int kChunkMs = 50;
constexpr int kProgramEvery = 2;    // chunk rounds per program change: every 100 ms
constexpr int kLearnEveryFrames = 90;
constexpr int kDragFrames = 12;
constexpr int kFirstLearnController = 20;
constexpr int kLearnControllers = 4;
// The longest a processing call may take: 1 ms, on the plain builds. A sanitizer build checks
// every memory access and atomic, which stretches the same call several times over: there the
// budget is stretched by the build's own factor (BH_PROCESS_BUDGET_FACTOR: TSan 3, ASan 2).
#ifndef BH_PROCESS_BUDGET_FACTOR
#define BH_PROCESS_BUDGET_FACTOR 1
#endif
constexpr double kBudgetMicros = 1000.0 * BH_PROCESS_BUDGET_FACTOR;
// A call the machine, not the effect, made slow (make test runs many programs at once on a machine
// shared with builds) is let pass as battery::toleratedOverruns says. Each overrun is printed with
// the thread's own CPU time, which tells a preempted call from a slow one.
constexpr int kOverrunsReported = 8;

// The CPU time of the calling thread (Linux): tells a preempted call from a slow one.
double threadCpuMicros() {
#if defined(_WIN32)
  return 0.0;
#else
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) * 1e-3;
#endif
}

struct overrun {
  long block;
  double wallMicros, cpuMicros;
};

struct threadCounts {
  std::atomic<long> blocks{0}, nonFinite{0}, midiEvents{0};
  std::atomic<long> frames{0}, drags{0}, learnGestures{0}, idles{0};
  std::atomic<long> parameterSets{0}, displayReads{0}, chunkRounds{0}, chunkRejected{0}, programChanges{0};
  std::atomic<long> badDisplays{0};
};

class EditorThreads : public EditorBatteryTest {
 protected:
  void run(double seconds);
};

void EditorThreads::run(double seconds) {
  battery::Rng seedRng = battery::caseRng();
  auto plugin = newInstance();
  ASSERT_TRUE(plugin);
  plugin->suspend();
  plugin->setSampleRate(static_cast<float>(AudioThread::kRate));
  plugin->setBlockSize(AudioThread::kBlock);
  plugin->resume();

  using clock = std::chrono::steady_clock;
  const auto end = secondsFromNow(seconds);
  const auto running = [&] { return clock::now() < end; };
  threadCounts n;
  long overrunCount = 0;
  std::vector<overrun> overruns;
  overruns.reserve(kOverrunsReported);  // no allocation on the audio thread, the host's side included
  double longestWall = 0.0;
  std::atomic<bool> guiFailed{false};
  const std::uint64_t seeds[4] = {seedRng.next(), seedRng.next(), seedRng.next(), seedRng.next()};

  std::thread audio([&] {
    battery::Rng rng(seeds[0]);
    battery::StereoBuffers b(AudioThread::kBlock);
    Ticker pace(AudioThread::kRate / AudioThread::kBlock);
    int lastController = kFirstLearnController;
    while (running()) {
      if (rng.below(2) == 0) {
        // Often the same controller again: that confirms a learning the GUI thread started.
        if (rng.below(3) != 0) lastController = kFirstLearnController + rng.between(0, kLearnControllers - 1);
        plugin->sendControlChange(rng.between(0, 15), lastController, rng.between(0, 127));
        n.midiEvents.fetch_add(1, std::memory_order_relaxed);
      }
      battery::fillNoise(b, rng, 0.5f);
      const double cpuBefore = threadCpuMicros();
      const auto before = clock::now();
      plugin->process(b.inputs, b.outputs, AudioThread::kBlock);
      const double wall = std::chrono::duration<double, std::micro>(clock::now() - before).count();
      const double cpu = threadCpuMicros() - cpuBefore;
      const long block = n.blocks.fetch_add(1, std::memory_order_relaxed);
      if (wall > longestWall) longestWall = wall;
      if (wall > kBudgetMicros && ++overrunCount <= kOverrunsReported) overruns.push_back({block, wall, cpu});
      if (battery::firstNonFinite(b, AudioThread::kBlock) >= 0) n.nonFinite.fetch_add(1, std::memory_order_relaxed);
      if ((block & 255) == 0) battery::progress();
      pace.wait();
    }
  });

  // The editor lives entirely on this thread: opened, driven, idled and closed here.
  std::thread gui([&] {
    battery::Rng rng(seeds[1]);
    if (plugin->dispatch(effEditOpen, 0, 0, nullptr) != 1) {
      guiFailed = true;
      return;
    }
    const BhOffscreenProbe* probe = nullptr;
    if (plugin->dispatch(effVendorSpecific, kBhOffscreenProbeRequest, 0, &probe) != 1 || !probe) {
      guiFailed = true;
      plugin->dispatch(effEditClose);
      return;
    }
    Ticker frame(kGuiHz);
    long f = 0;
    int dragFrame = -1;
    const controlPlace* dragged = &kSliders[0];
    int x = 0, y = 0;
    while (running()) {
      // Between two drags, once every kLearnEveryFrames frames.
      if (dragFrame < 0 && f / kLearnEveryFrames > n.learnGestures.load(std::memory_order_relaxed)) {
        const controlPlace& s = kSliders[rng.below(kSliderCount)];
        probe->mouseDown(probe->context, s.area.centerX(), s.area.centerY(), kLeftButton | kLearnGesture);
        probe->mouseUp(probe->context, s.area.centerX(), s.area.centerY(), kLearnGesture);
        n.learnGestures.fetch_add(1, std::memory_order_relaxed);
      } else if (dragFrame < 0) {
        dragged = &kSliders[rng.below(kSliderCount)];
        x = dragged->area.centerX();
        y = dragged->area.centerY();
        probe->mouseDown(probe->context, x, y, kLeftButton);
        dragFrame = 0;
      } else if (++dragFrame < kDragFrames) {
        y += rng.between(-15, 15);
        probe->mouseMoved(probe->context, x, y, kLeftButton | (rng.below(4) == 0 ? kShiftKey : 0));
      } else {
        probe->mouseUp(probe->context, x, y, 0);
        n.drags.fetch_add(1, std::memory_order_relaxed);
        dragFrame = -1;
      }
      plugin->dispatch(effEditIdle);
      n.idles.fetch_add(1, std::memory_order_relaxed);
      n.frames.store(++f, std::memory_order_relaxed);
      battery::progress();
      frame.wait();
    }
    if (dragFrame >= 0) probe->mouseUp(probe->context, x, y, 0);
    plugin->dispatch(effEditClose);
  });

  std::thread host([&] {
    battery::Rng rng(seeds[2]);
    Ticker tick(kHostHz);
    long t = 0;
    while (running()) {
      for (int i = 0; i < kParamCount; ++i) {
        char text[kVstMaxParamStrLen + 1 + 8] = {};
        plugin->dispatch(effGetParamDisplay, i, 0, text);
        if (!std::memchr(text, 0, kVstMaxParamStrLen + 1)) n.badDisplays.fetch_add(1, std::memory_order_relaxed);
        if (!(plugin->getParameter(i) >= 0.0f)) n.badDisplays.fetch_add(1, std::memory_order_relaxed);
      }
      n.displayReads.fetch_add(kParamCount, std::memory_order_relaxed);
      if ((t++ & 1) == 0) {
        plugin->setParameter(static_cast<VstInt32>(rng.below(kParamCount)), rng.unit());
        n.parameterSets.fetch_add(1, std::memory_order_relaxed);
      }
      tick.wait();
    }
  });

  // The host's message thread: state saves and restores, program changes.
  std::thread messages([&] {
    battery::Rng rng(seeds[3]);
    long round = 0;
    while (running()) {
      const bool preset = rng.coin();
      const std::vector<std::uint8_t> chunk = plugin->getChunk(preset);
      if (!plugin->setChunk(chunk, preset)) n.chunkRejected.fetch_add(1, std::memory_order_relaxed);
      n.chunkRounds.fetch_add(1, std::memory_order_relaxed);
      if (++round % kProgramEvery == 0) {
        plugin->setProgram(static_cast<VstInt32>(rng.below(kProgramCount)));
        char name[kVstMaxProgNameLen + 1];
        plugin->dispatch(effGetProgramName, 0, 0, name);
        n.programChanges.fetch_add(1, std::memory_order_relaxed);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(kChunkMs));
    }
  });

  audio.join();
  gui.join();
  host.join();
  messages.join();

  const long blocks = n.blocks.load();
  std::printf("[ threads  ] %.0f s: %ld blocks (longest %.1f us, %ld over %.0f us), %ld control changes; GUI %ld "
              "frames, %ld drags, %ld learn gestures; %ld parameter sets, %ld display reads; %ld chunk rounds, %ld "
              "program changes\n",
              seconds, blocks, longestWall, overrunCount, kBudgetMicros, n.midiEvents.load(), n.frames.load(), n.drags.load(),
              n.learnGestures.load(), n.parameterSets.load(), n.displayReads.load(), n.chunkRounds.load(),
              n.programChanges.load());
  for (std::size_t i = 0; i < overruns.size(); ++i)
    std::printf("[ overrun  ] block %ld: %.1f us by the clock, %.1f us of the thread's own time\n", overruns[i].block,
                overruns[i].wallMicros, overruns[i].cpuMicros);
  ASSERT_FALSE(guiFailed) << "the editor did not open offscreen";
  EXPECT_EQ(n.nonFinite.load(), 0);
  EXPECT_EQ(n.badDisplays.load(), 0);
  EXPECT_EQ(n.chunkRejected.load(), 0) << "a chunk the effect itself gave was rejected";
  EXPECT_GT(n.drags.load(), 0);
  EXPECT_GT(n.learnGestures.load(), 0);
  EXPECT_GT(n.chunkRounds.load(), 0);
  EXPECT_GT(n.programChanges.load(), 0);
  EXPECT_LE(overrunCount, battery::toleratedOverruns(blocks))
      << "processing calls over " << kBudgetMicros << " us (longest " << longestWall << " us)";

  // A working editor afterwards, showing the values of now.
  ASSERT_TRUE(open(0, *plugin));
  EXPECT_TRUE(showsValues(0, *plugin));
  EXPECT_TRUE(close(0, *plugin));
}

// make soak runs this case for as long as BH_SOAK_SECONDS asks.
TEST_F(EditorThreads, GuiThreadAgainstAudioHostAndStateThreads) {
  if (battery::soakRunWithoutSeconds()) GTEST_SKIP() << "BH_SOAK_SECONDS is not set";
  run(battery::soakSeconds(kBoundedSeconds));
}

}  // namespace
}  // namespace editorBattery
