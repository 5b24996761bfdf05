// Concurrent value traffic, as from the audio, GUI and host threads at once. Meant to be run
// under ThreadSanitizer too; here it also checks that no torn or stray values appear.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "params/cw_paramManager.h"
#include "shell/tinechoParamManager.h"

namespace {

using pm = cw_paramManager;

constexpr int kIterations = 20000;
constexpr int32_t kCurveIndex = 6;
constexpr int32_t kDecibelIndex = 7;

TEST(ParamThreads, ConcurrentWritesAndReadsStayConsistent) {
  tinechoParamManager r;
  // Both parameters are added before any thread exists, so the threads only ever exercise value
  // access, not registration.
  r.addParam(kCurveIndex, "Cutoff", "Cutoff", "Hz", 20, 20000, 1000, pm::kParamExponential);
  r.addParam(kDecibelIndex, "Gain", "Gain", "dB", -60, 0, -6, pm::kParamDecibel);
  std::atomic<bool> go{false};
  std::atomic<int> bad{0};

  auto writer = [&](int seed) {
    while (!go.load()) std::this_thread::yield();
    for (int i = 0; i < kIterations; ++i) {
      // Seeds 1 and 2 have opposite parity: on odd i one writer calls setNormalized on even
      // indices, the other on odd ones, so each index gets both kinds of write.
      const int32_t index = (i + seed) % 8;
      // Steps of 0.01 from 0 to 1 inclusive; i = 0 with seed 1 gives 0.01.
      const float x = static_cast<float>((i * 7 + seed) % 101) / 100.0f;
      if ((i & 1) != 0) {
        r.setNormalized(index, x);
      } else {
        r.setReal(index, r.normalizedToReal(index, x));
      }
      if (i % 97 == 0) r.randomize(index);
    }
  };
  auto reader = [&]() {
    while (!go.load()) std::this_thread::yield();
    char text[16];
    for (int i = 0; i < kIterations; ++i) {
      const int32_t index = i % 8;
      const float x = r.getNormalized(index);
      // Written as a negation so that NaN counts as bad too.
      if (!(x >= 0.0f && x <= 1.0f)) bad.fetch_add(1);
      r.getReal(index);
      r.getProcessValue(index);
      r.getDisplay(index, text, 8);
      // The buffer has 16 bytes but getDisplay is told 8, so the terminator must lie within the
      // first 8.
      if (std::memchr(text, 0, 8) == nullptr) bad.fetch_add(1);
      float converted = 0.0f;
      r.convertForHost(tinechoParamManager::kRequestRealToNormalized, index % 6, 50.0f, &converted);
      r.getProcessValueOffset(kCurveIndex, 0.1f);
    }
  };

  std::vector<std::thread> threads;
  threads.emplace_back(writer, 1);
  threads.emplace_back(writer, 2);
  threads.emplace_back(reader);
  threads.emplace_back(reader);
  // Released only once all four threads are created, so their loops overlap.
  go.store(true);
  for (auto& t : threads) t.join();
  EXPECT_EQ(bad.load(), 0);
}

}  // namespace
