// The value and text paths run on the audio thread and must not allocate. Counts every
// operator new made while they run.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "shell/tinechoParamManager.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

// GCC pairs the library's inlined new with these frees and warns; they do match here.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using tp = tinechoParamManager;

TEST(ParamNoAlloc, ValueAndTextPathsAllocateNothing) {
  tp r;
  r.addParam(6, "Cutoff", "Cutoff", "Hz", 20, 20000, 1000, tp::kParamExponential);
  r.addParam(7, "Gain", "Gain", "dB", -60, 0, -6, tp::kParamDecibel);
  r.addParam(8, "Time", "Time", "", 0, 1000, 250, tp::kParamSyncTime);
  char text[64];
  float sink = 0.0f;
  const long before = allocations.load();
  for (int32_t i = 0; i <= 9; ++i) {
    r.setNormalized(i, 0.3f);
    r.setReal(i, r.getReal(i));
    sink += r.getNormalized(i) + r.getProcessValue(i) + r.getProcessValueOffset(i, 0.1f);
    sink += r.realToNormalized(i, 5.0f) + r.normalizedToReal(i, 0.5f) + r.realToProcessValue(i, 5.0f);
    r.getName(i, text, 8);
    r.getLabel(i, text, 8);
    r.getDisplay(i, text, 8);
    r.formatValue(i, text, 1e38f, 8);
    r.getNormalizedText(i, text);
    float out = 0.0f;
    r.convertForHost(tp::kRequestRealToNormalized, i, 50.0f, &out);
    r.stepUp(i);
    r.stepDown(i);
    r.randomize(i);
  }
  r.setTempoSync(8, true);
  r.formatTime(text, 1500.0f, 8);
  int32_t division = 0;
  r.parseTempoDivision("1/4", division);
  EXPECT_EQ(allocations.load() - before, 0);
  EXPECT_EQ(sink, sink);  // keeps the calls
}

}  // namespace
