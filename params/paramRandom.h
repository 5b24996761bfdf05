// Pseudo-random numbers for parameter randomising. The C library's rand() keeps one global state
// that the host and every other plug-in in the process share (and is not thread-safe), so the
// registry carries its own generator.
#pragma once

#include <atomic>
#include <cstdint>

class paramRandom {
 public:
  static constexpr int32_t kMax = 32767;
  static constexpr uint32_t kDefaultSeed = 0x2545F491u;

  explicit paramRandom(uint32_t seed = kDefaultSeed) : state(seed) {}

  // Restarts the sequence. Any thread.
  void seed(uint32_t value) { state.store(value, std::memory_order_relaxed); }

  // Next number in 0..kMax. Any thread, lock-free: a Weyl counter advanced atomically and a
  // bit mixer, so concurrent callers each get their own step of the sequence.
  int32_t next() {
    uint32_t x = state.fetch_add(kWeylStep, std::memory_order_relaxed) + kWeylStep;
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return static_cast<int32_t>(x >> 17);  // top 15 bits: 0..32767
  }

 private:
  static constexpr uint32_t kWeylStep = 0x9E3779B9u;
  std::atomic<uint32_t> state;
};
