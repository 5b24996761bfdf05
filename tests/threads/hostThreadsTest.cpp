// The host's threads against one instance at once (ThreadSanitizer runs these cases): no race, no
// non-finite output, no processing call over 1 ms. make soak runs the same cases for as long as
// BH_SOAK_SECONDS says.
#include "tests/threads/threadScenario.h"

#ifndef BH_THREADS_SECONDS
#define BH_THREADS_SECONDS 5
#endif

using namespace battery;

namespace {
double scenarioSeconds() { return soakSeconds(BH_THREADS_SECONDS); }
}  // namespace

class Threads : public BatteryTest {
 protected:
  void SetUp() override {
    if (soakRunWithoutSeconds()) GTEST_SKIP() << "BH_SOAK_SECONDS is not set";
    BatteryTest::SetUp();
  }
};

TEST_F(Threads, AudioHostChunkAndProgramThreadsAtOnce) {
  Rng rng = caseRng();
  const double seconds = scenarioSeconds();
  expectScenarioClean(runThreadScenario(*plugin, seconds, rng.next()), seconds);
}

// Two instances on their own threads at once: nothing of one may reach the other.
TEST_F(Threads, TwoInstancesEachWithItsOwnThreads) {
  Rng rng = caseRng();
  auto other = fresh();
  const double seconds = scenarioSeconds() / 2.0;
  ThreadReport a, b;
  const std::uint64_t seedA = rng.next(), seedB = rng.next();
  std::thread first([&] { a = runThreadScenario(*plugin, seconds, seedA); });
  std::thread second([&] { b = runThreadScenario(*other, seconds, seedB); });
  first.join();
  second.join();
  expectScenarioClean(a, seconds);
  expectScenarioClean(b, seconds);
}
