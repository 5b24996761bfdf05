// The echo voice's setters against its processing: the parameter side may write from any thread
// while a block runs.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "dsp/echoVoice.h"
#include "tests/support/echoVoiceBlock.h"

using voiceTest::block;

namespace {

// Under ThreadSanitizer this checks the hand-over.
TEST(echoVoice, SettersFromAnotherThreadWhileProcessing) {
  echoVoice v;
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int k = 0; !done.load(); ++k) {
      v.setMicLevel(static_cast<float>(k % 11) * 0.1f);
      v.setDelayTime(4.0f + static_cast<float>(k % 146));
      v.setRepeat(static_cast<float>(k % 8) * 0.1f);
      v.setDepth(static_cast<float>(k % 61));
      v.setInputSelect(k % 2);
      v.setPowerOn(k % 13 != 0);
    }
  });
  for (int blockIndex = 0; blockIndex < 300; ++blockIndex) {
    block b(512, 30 + blockIndex);
    b.run(v, 2, 1 + blockIndex % 2);
    for (float y : b.out0) ASSERT_TRUE(std::isfinite(y));
  }
  done = true;
  writer.join();
}

}  // namespace
