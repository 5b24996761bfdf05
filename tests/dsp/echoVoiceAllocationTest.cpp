// Counts every allocation made while the echo voice processes: the audio path must make none.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "dsp/echoVoice.h"

namespace {
// Both atomics are constant-initialized, so they are ready even if another static initializer
// allocates before main().
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void noteAllocation() {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
}

void* allocateOrThrow(std::size_t size) {
  noteAllocation();
  // malloc(0) may return null, which would look like a failure here, while operator new must
  // return a non-null pointer even for size zero.
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  return p;
}
}  // namespace

void* operator new(std::size_t size) { return allocateOrThrow(size); }
void* operator new[](std::size_t size) { return allocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  noteAllocation();
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  noteAllocation();
  return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

// The C allocator too, where the C library lets a program replace it (glibc, without ASan).
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
extern "C" {
// The replacements below forward to glibc's own entry points, because calling malloc from inside
// malloc would recurse without end.
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* malloc(std::size_t size) {
  noteAllocation();
  return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
  noteAllocation();
  return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
  noteAllocation();
  return __libc_realloc(p, size);
}
}
#define BH_COUNTS_MALLOC 1
#endif

namespace {

// Proves that the counter works, since a zero in the next test would otherwise mean nothing. The
// vector object and its buffer make two allocations. Where malloc is replaced too, each new is
// counted twice, hence the lower bound.
TEST(echoVoiceAllocation, CountingSeesOrdinaryAllocations) {
  allocations = 0;
  counting = true;
  auto* v = new std::vector<int>(10);
#ifdef BH_COUNTS_MALLOC
  void* raw = std::malloc(16);
#endif
  // Counting stops before the check, because the test framework may allocate.
  counting = false;
  EXPECT_GE(allocations.load(), 2);
  delete v;
#ifdef BH_COUNTS_MALLOC
  std::free(raw);
#endif
}

TEST(echoVoiceAllocation, ProcessingAllocatesNothing) {
  echoVoice voice;
  voice.setSampleRate(96000.0f);
  std::vector<float> in0(4096, 0.3f), in1(4096, -0.2f), out0(4096), out1(4096);
  float* ins[2] = {in0.data(), in1.data()};
  float* outs[2] = {out0.data(), out1.data()};

  allocations = 0;
  counting = true;
  for (int round = 0; round < 200; ++round) {
    voice.setInputSelect(round % 2);
    voice.setMicLevel(0.5f);
    voice.setPowerOn(round % 17 != 5);
    voice.setDepth(static_cast<float>(round % 61));
    if (round % 10 == 0) voice.setDelayTime(4.0f + static_cast<float>(round % 147));
    // Every fifth round is an empty block, and the others stay within 1 to 4096 frames, the size
    // of the buffers.
    const std::int32_t frames = (round % 5 == 0) ? 0 : 1 + (round * 37) % 4096;
    // Four successive rounds go through the four pairings of one or two inputs with one or two
    // outputs.
    voice.process(ins, outs, frames, 1 + round % 2, 1 + (round / 2) % 2);
    voice.process(ins, ins, frames, 2, 2);  // in place
  }
  counting = false;
  EXPECT_EQ(allocations.load(), 0);
}

}  // namespace
