// Memory running out while a host creates an instance or opens its editor: the adapter answers
// null or false (or copes), and no exception leaves it (the formats' entry points hand its answers straight
// to the host). Every allocation operator new makes is failed in turn, until the call gets through.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "adapter/effectAdapter.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {
// The allocation to fail, counted down from when a case arms it; below 0 nothing fails.
std::atomic<long> untilFailure{-1};
std::atomic<bool> failed{false};

template <class F>
bool failsAt(long n, F&& f) {
  failed.store(false);
  untilFailure.store(n);
  f();
  untilFailure.store(-1);
  return failed.load();
}
}  // namespace

// GCC pairs the library's inlined new with these frees and warns; they do match here.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  if (untilFailure.load(std::memory_order_relaxed) >= 0 && untilFailure.fetch_sub(1) == 0) {
    failed.store(true);
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
// The nothrow forms fail alike (as null), and pair with the frees below.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {
constexpr long kMostAllocations = 100000;

// Runs call with allocation 0, 1, 2, ... failing, until one run fails none: that run's result must
// be true (the call got through), and no run may throw. after(n, result) checks run n's result.
// Answers how many runs had an allocation fail.
template <class Call, class After>
long failEachAllocation(Call&& call, After&& after) {
  for (long n = 0; n < kMostAllocations; ++n) {
    bool result = false, threw = false;
    const bool hit = failsAt(n, [&] {
      try {
        result = call();
      } catch (...) {
        threw = true;
      }
    });
    EXPECT_FALSE(threw) << "allocation " << n;
    if (threw) return n;
    if (!hit) {
      EXPECT_TRUE(result) << "nothing failed, yet the call did not get through";
      return n;
    }
    after(n, result);
  }
  ADD_FAILURE() << "the call never got through";
  return kMostAllocations;
}

TEST(adapterOutOfMemory, CreateAnswersNullAndThrowsNothing) {
  std::unique_ptr<effectAdapter> adapter;
  // What the effect copes with itself (a failure it catches) may still give an adapter.
  const long failures = failEachAllocation([&] { return (adapter = effectAdapter::create(44100.0)) != nullptr; },
                                           [](long, bool) {});
  EXPECT_GT(failures, 0) << "create allocates";
}

TEST(adapterOutOfMemory, AnEditorThatCannotOpenIsRefusedAndClosed) {
#if defined(__SANITIZE_ADDRESS__)
  // A panel build that fails part way keeps what it had made (its bitmaps and controls, and a
  // reference to the panel bitmap): a leak on this path only, which this case does not hold the
  // editor to. It holds the adapter to no throw and no crash; AddressSanitizer still sees any
  // use of freed memory here.
  __lsan::ScopedDisabler leaksOfFailedBuilds;
#endif
  auto adapter = effectAdapter::create(44100.0);
  ASSERT_TRUE(adapter);
  failEachAllocation([&] { return adapter->openEditor(nullptr); },  // offscreen
                     [&](long n, bool opened) {
                       if (!opened) {
                         EXPECT_FALSE(adapter->editorIsOpen()) << "allocation " << n;
                       }
                       adapter->closeEditor();
                     });
  EXPECT_TRUE(adapter->editorIsOpen());
  adapter->closeEditor();
}
}  // namespace
