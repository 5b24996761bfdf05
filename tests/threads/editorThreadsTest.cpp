// The editor opened and closed again and again on the GUI thread while the audio thread processes
// and delivers MIDI (which confirms learning and so asks for the outline to go) and a host thread
// automates every parameter: nothing may crash, leak or race (run under ASan and TSan).
#include <atomic>
#include <thread>
#include <vector>

#include "tests/support/offscreenEditorFixture.h"

namespace {

constexpr int kCycles = 100;
constexpr int kIdlesPerCycle = 3;
constexpr int kBlock = 64;

TEST_F(EditorTest, OpenAndCloseWhileAudioMidiAndAutomationRun) {
  plugin->setSampleRate(44100.0f);
  plugin->setBlockSize(kBlock);
  plugin->resume();
  std::atomic<bool> stop{false};

  std::thread audio([&] {
    std::vector<float> in(kBlock, 0.1f), out(kBlock * 2);
    float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {out.data(), out.data() + kBlock};
    int controller = 0;
    while (!stop.load(std::memory_order_relaxed)) {
      // The same controller twice confirms any learning the GUI thread started.
      plugin->sendControlChange(0, 20 + controller % 4, 64);
      plugin->sendControlChange(0, 20 + controller % 4, 64);
      ++controller;
      plugin->process(inputs, outputs, kBlock);
    }
  });
  std::thread automation([&] {
    int step = 0;
    while (!stop.load(std::memory_order_relaxed)) {
      const int index = step % 6;
      plugin->setParameter(index, static_cast<float>(step % 11) / 10.0f);
      ++step;
      if (step % 64 == 0) std::this_thread::yield();
    }
  });

  for (int cycle = 0; cycle < kCycles; ++cycle) {
    openEditor();
    const controlPlace& slider = kSliders[cycle % kSliderCount];
    // A learn gesture, a drag and a switch press: outline requests, echoes and edits meet the other
    // threads' changes.
    clickOn(slider, kLButton | kControl | kShift);
    idle();
    press(slider.area.centerX(), slider.area.centerY(), kLButton);
    move(slider.area.centerX(), slider.area.centerY() - 30, kLButton);
    release(slider.area.centerX(), slider.area.centerY() - 30, 0);
    clickOn(kPowerSwitch, kLButton);
    for (int i = 0; i < kIdlesPerCycle; ++i) idle();
    if (cycle % 2 == 0) clickOn(slider, kLButton | kControl | kShift);  // sometimes close while learning
    closeEditor();
  }
  stop.store(true);
  audio.join();
  automation.join();

  // Still a working editor afterwards.
  openEditor();
  plugin->setParameter(kDelay.tag, 1.0f);
  idle();
  EXPECT_EQ(shownFrame(kDelay), 35);
}

}  // namespace
