// The program's own allocation and lock functions, which the plug-in binary binds to
// (tests/support/realtimeWatch.h): nothing to do per binary but to see that it binds to ours.
#include <dlfcn.h>
#include <pthread.h>

#include <mutex>

#include "tests/battery/audioPathCounters.h"
#include "tests/support/realtimeWatch.h"

namespace audioPath {

::testing::AssertionResult watchBinary(const PluginLibrary&) { return watchBinaryHolding(nullptr); }

::testing::AssertionResult watchBinaryHolding(const void*) {
  // Our lock is the one every module binds to, and the counters see a lock taken.
  if (dlsym(RTLD_DEFAULT, "pthread_mutex_lock") != reinterpret_cast<void*>(&pthread_mutex_lock))
    return ::testing::AssertionFailure() << "pthread_mutex_lock binds to someone else's";
  std::mutex m;
  const ::Counts locked = ::watch([&] { std::lock_guard<std::mutex> hold(m); });
  if (locked.locks != 1) return ::testing::AssertionFailure() << "one lock taken, " << locked.locks << " counted";
  return ::testing::AssertionSuccess();
}

Counts watch(const std::function<void()>& f) {
  const ::Counts c = ::watch(f);
  Counts counted;
  counted.allocations = c.allocations;
  counted.frees = c.frees;
  counted.news = c.news;
  counted.locks = c.locks;
  return counted;
}

}  // namespace audioPath
