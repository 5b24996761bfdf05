// The host's, the editor's and the audio thread all at once, as a real session has them: the
// host automates and switches programs and saves chunks, the editor toggles learning, the audio
// thread takes control changes and renders. Run under ThreadSanitizer this must stay silent.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/support/staticEffect.h"

using namespace state;

namespace {
constexpr auto kRunTime = std::chrono::seconds(2);
}

TEST(ThreadTest, HostGuiAndAudioThreadsTogether) {
  staticEffect fx;
  AEffect* e = fx.record();
  std::atomic<bool> stop{false};
  std::atomic<long> blocks{0};
  std::atomic<bool> opened{false};

  std::thread host([&] {
    Lcg random(1);
    while (!stop.load()) {
      e->setParameter(e, random.below(kParams), static_cast<float>(random.below(1000)) / 999.0f);
      switch (random.below(8)) {
        case 0:
          dispatch(e, effSetProgram, 0, random.below(kPrograms));
          break;
        case 1: {
          const Bytes bank = chunkOf(e, false);
          putChunk(e, bank, false);
          break;
        }
        case 2: {
          const Bytes record = chunkOf(e, true);
          putChunk(e, record, true);
          break;
        }
        case 3: {
          char name[] = "Session";
          dispatch(e, effSetProgramName, 0, 0, name);
          char text[32];
          dispatch(e, effGetProgramName, 0, 0, text);
          dispatch(e, effGetProgramNameIndexed, random.below(kPrograms), 0, text);
          break;
        }
        default: {
          char text[32];
          dispatch(e, effGetParamDisplay, random.below(kParams), 0, text);
          e->getParameter(e, random.below(kParams));
          break;
        }
      }
    }
  });

  // The editor open (offscreen) on the GUI thread, idling as a host's GUI loop does.
  std::thread gui([&] {
    Lcg random(2);
    opened.store(dispatch(e, effEditOpen, 0, 0, nullptr) != 0);
    while (!stop.load()) {
      fx->toggleLearn(random.below(kParams));
      fx->learnForTests().isLearning();
      dispatch(e, effEditIdle);
      std::this_thread::yield();
    }
    dispatch(e, effEditClose);
  });

  std::thread audio([&] {
    Lcg random(3);
    const Stereo input = noiseSignal(128, 4);
    while (!stop.load()) {
      std::vector<VstMidiEvent> events;
      const int n = random.below(8);
      for (int i = 0; i < n; ++i)
        events.push_back(controlChange(random.below(8), random.below(128), random.below(16)));
      sendEvents(e, events);
      render(e, input, 128);
      blocks.fetch_add(1);
    }
  });

  std::this_thread::sleep_for(kRunTime);
  stop.store(true);
  host.join();
  gui.join();
  audio.join();
  EXPECT_GT(blocks.load(), 0);
  EXPECT_TRUE(opened.load());
  const Bytes bank = chunkOf(e, false);
  EXPECT_EQ(bank.size(), kBankSize);
}
