/*
 * Computes the slider frame a value should show, and runs an instance's audio processing on its
 * own paced thread. That thread publishes its timings and counts through atomics, to be read after
 * stop.
 */
#include "tests/support/editorBattery.h"

#include <cmath>

namespace editorBattery {

int expectedSliderFrame(float value) {
  // Negated so that NaN gives frame 0 too.
  if (!(value >= 0.0f)) return 0;
  constexpr int lastTop = kSliderFrameHeight * (kSliderFrames - 1);
  if (value >= 1.0f) return kSliderFrames - 1;
  // With 5 frames of 10 pixels, lastTop would be 40, and 0.5 gives y 20, frame 2.
  const int y = static_cast<int>(value * static_cast<float>(lastTop));
  return y >= lastTop ? kSliderFrames - 1 : y / kSliderFrameHeight;
}

AudioThread::AudioThread(Plugin& plugin, options how) : plugin(plugin) {
  plugin.suspend();
  plugin.setSampleRate(static_cast<float>(kRate));
  plugin.setBlockSize(kBlock);
  plugin.resume();
  // Started last, once the instance is resumed.
  thread = std::thread([this, how] { run(how); });
}

void AudioThread::stop() {
  stopping.store(true);
  // The joinable test lets the destructor call stop again after an explicit stop.
  if (thread.joinable()) thread.join();
}

void AudioThread::run(options how) {
  battery::Rng rng(how.seed);
  battery::StereoBuffers b(kBlock);
  // 44100 / 32 is about 1378 blocks a second, one every 726 microseconds.
  Ticker pace(kRate / kBlock);
  long block = 0;
  while (!stopping.load(std::memory_order_relaxed)) {
    if (how.midi && rng.below(4) == 0)
      plugin.sendControlChange(rng.between(0, 15), rng.between(0, 127), rng.between(0, 127));
    if (how.automate && rng.below(8) == 0)
      plugin.setParameter(static_cast<VstInt32>(rng.below(kParamCount)), rng.unit());
    battery::fillNoise(b, rng, 0.5f);
    const auto before = std::chrono::steady_clock::now();
    plugin.process(b.inputs, b.outputs, kBlock);
    const double took = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - before).count();
    // Only this thread writes longest, so a separate load and store lose no update.
    if (took > longest.load(std::memory_order_relaxed)) longest.store(took, std::memory_order_relaxed);
    if (took > kBudgetMicros) overruns.fetch_add(1, std::memory_order_relaxed);
    if (battery::firstNonFinite(b, kBlock) >= 0) nonFiniteBlocks.fetch_add(1, std::memory_order_relaxed);
    blockCount.store(++block, std::memory_order_relaxed);
    if ((block & 255) == 0) battery::progress();
    pace.wait();
  }
}

}  // namespace editorBattery
