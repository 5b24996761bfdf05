// What every reliability case shares: replayable random numbers, a watchdog that fails a case
// which stops making progress, iteration counts scaled to the build (sanitizers and Wine run
// lighter), soak durations, and audio buffers a host would hand the plug-in.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#ifndef BH_BATTERY_SCALE
#define BH_BATTERY_SCALE 1.0
#endif

namespace battery {

// ---- iteration counts -------------------------------------------------------------------------

// Factor on the heavy loops: the build's own (1 natively, less under sanitizers and Wine), times
// BH_BATTERY_SCALE from the environment when set.
inline double scale() {
  static const double factor = [] {
    double f = BH_BATTERY_SCALE;
    if (const char* env = std::getenv("BH_BATTERY_SCALE")) f *= std::atof(env);
    return f > 0 ? f : 1.0;
  }();
  return factor;
}

// n scaled to this build, at least minimum.
inline long scaled(long n, long minimum = 1) {
  const long s = static_cast<long>(static_cast<double>(n) * scale());
  return s < minimum ? minimum : s;
}

// Seconds a soak case runs: BH_SOAK_SECONDS when set, else the bounded default.
inline double soakSeconds(double bounded) {
  if (const char* env = std::getenv("BH_SOAK_SECONDS")) {
    const double s = std::atof(env);
    if (s > 0) return s;
  }
  return bounded;
}

// How many processing calls over their budget a run of blocks may have before the effect, not the
// machine, is to blame. A thread's own clock still counts what the machine does on its time
// (interrupts, a virtual machine's stolen time: a loop of 200 multiplications here once measured
// 11 ms); on Windows the test reads the wall clock, scheduler and Wine's server round trips
// included. A rare stray call is the machine; a habit is the effect.
inline long toleratedOverruns(long blocks) {
#if defined(_WIN32)
  return 1 + blocks / 1000;
#else
  return 1 + blocks / 10000;
#endif
}

// The soak tests (label soak) run the thread cases again, for BH_SOAK_SECONDS; BH_SOAK_RUN marks
// such a run. Without a duration those cases skip there, so that a run of every test stays short.
inline bool soakRunWithoutSeconds() {
  return std::getenv("BH_SOAK_RUN") != nullptr && std::getenv("BH_SOAK_SECONDS") == nullptr;
}

// ---- watchdog ---------------------------------------------------------------------------------

constexpr int kWatchdogSeconds = 30;

inline std::atomic<std::uint64_t>& progressCounter() {
  static std::atomic<std::uint64_t> counter{0};
  return counter;
}

// Any thread: the case is still moving. Loops call this once per round.
inline void progress() { progressCounter().fetch_add(1, std::memory_order_relaxed); }

// A thread that ends the test program when no case reported progress for kWatchdogSeconds.
class Watchdog : public ::testing::Environment, public ::testing::EmptyTestEventListener {
 public:
  void SetUp() override {
    thread = std::thread([this] { watch(); });
  }
  void TearDown() override {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stopping = true;
    }
    wake.notify_all();
    if (thread.joinable()) thread.join();
  }
  void OnTestStart(const ::testing::TestInfo& info) override {
    std::lock_guard<std::mutex> lock(mutex);
    std::snprintf(current, sizeof current, "%s.%s", info.test_suite_name(), info.name());
    progress();
  }

 private:
  void watch() {
    std::unique_lock<std::mutex> lock(mutex);
    std::uint64_t last = progressCounter().load();
    auto lastChange = std::chrono::steady_clock::now();
    while (!stopping) {
      wake.wait_for(lock, std::chrono::milliseconds(250));
      const std::uint64_t now = progressCounter().load();
      const auto t = std::chrono::steady_clock::now();
      if (now != last) {
        last = now;
        lastChange = t;
      } else if (t - lastChange > std::chrono::seconds(kWatchdogSeconds)) {
        std::fprintf(stderr, "WATCHDOG: %s made no progress for %d s\n", current, kWatchdogSeconds);
        std::fflush(stderr);
        std::_Exit(3);
      }
    }
  }

  std::thread thread;
  std::mutex mutex;
  std::condition_variable wake;
  bool stopping = false;
  char current[256] = "(before the first case)";
};

// Installed once per test program, before main runs the cases.
inline bool installWatchdog() {
  auto* dog = new Watchdog;  // gtest owns the environment; the listener is removed with it
  ::testing::AddGlobalTestEnvironment(dog);
  struct Forward : ::testing::EmptyTestEventListener {
    explicit Forward(Watchdog* d) : dog(d) {}
    void OnTestStart(const ::testing::TestInfo& info) override { dog->OnTestStart(info); }
    Watchdog* dog;
  };
  ::testing::UnitTest::GetInstance()->listeners().Append(new Forward(dog));
  return true;
}
inline const bool watchdogInstalled = installWatchdog();

// ---- replayable random numbers ----------------------------------------------------------------

// The run's seed: BH_SEED when given (to replay a failure), else fresh.
inline std::uint64_t baseSeed() {
  static const std::uint64_t seed = []() -> std::uint64_t {
    if (const char* env = std::getenv("BH_SEED")) return std::strtoull(env, nullptr, 0);
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
  }();
  return seed;
}

// A small generator with the same sequence on every build (the standard distributions are not).
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state(seed ? seed : 0x9E3779B97F4A7C15ull) {}
  std::uint64_t next() {  // splitmix64
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 <= result < n
  std::uint32_t below(std::uint32_t n) { return n ? static_cast<std::uint32_t>(next() % n) : 0; }
  // [lo, hi]
  int between(int lo, int hi) { return lo + static_cast<int>(below(static_cast<std::uint32_t>(hi - lo + 1))); }
  // [0, 1)
  float unit() { return static_cast<float>(next() >> 40) * (1.0f / 16777216.0f); }
  // [-1, 1)
  float noise() { return unit() * 2.0f - 1.0f; }
  // Any 32-bit pattern read as a float: NaNs, infinities, subnormals and huge values included.
  float anyFloat() {
    const std::uint32_t bits = static_cast<std::uint32_t>(next());
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  bool coin() { return (next() & 1) != 0; }

 private:
  std::uint64_t state;
};

// The generator for the running case: derived from the run's seed and the case's name, printed so
// the case can be replayed alone with BH_SEED=<seed> --gtest_filter=<case>.
inline Rng caseRng() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "";
  std::uint64_t h = 1469598103934665603ull;
  for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  const std::uint64_t seed = baseSeed();
  std::printf("[ seed     ] %s: BH_SEED=%llu replays this case\n", name.c_str(),
              static_cast<unsigned long long>(seed));
  std::fflush(stdout);
  if (info) ::testing::Test::RecordProperty("BH_SEED", std::to_string(seed));
  return Rng(seed ^ h);
}

// ---- audio ------------------------------------------------------------------------------------

inline bool isSubnormal(float x) { return x != 0.0f && std::fabs(x) < FLT_MIN; }

// Two input and two output channels as a host lays them out, out of place.
struct StereoBuffers {
  explicit StereoBuffers(std::size_t frames = 0) { resize(frames); }
  void resize(std::size_t frames) {
    for (int c = 0; c < 2; ++c) {
      in[c].assign(frames, 0.0f);
      out[c].assign(frames, 0.0f);
    }
    repoint();
  }
  void repoint() {
    for (int c = 0; c < 2; ++c) {
      inputs[c] = in[c].data();
      outputs[c] = out[c].data();
    }
  }
  std::size_t frames() const { return in[0].size(); }
  // inputs and outputs pointing at offset within the channels (for block-wise processing).
  float** inputsAt(std::size_t offset) {
    for (int c = 0; c < 2; ++c) inAt[c] = in[c].data() + offset;
    return inAt;
  }
  float** outputsAt(std::size_t offset) {
    for (int c = 0; c < 2; ++c) outAt[c] = out[c].data() + offset;
    return outAt;
  }

  std::vector<float> in[2];
  std::vector<float> out[2];
  float* inputs[2] = {};
  float* outputs[2] = {};
  float* inAt[2] = {};
  float* outAt[2] = {};
};

// Fills both input channels with independent noise of the given peak.
inline void fillNoise(StereoBuffers& b, Rng& rng, float peak = 1.0f, std::size_t from = 0,
                      std::size_t to = SIZE_MAX) {
  if (to > b.frames()) to = b.frames();
  for (int c = 0; c < 2; ++c)
    for (std::size_t i = from; i < to; ++i) b.in[c][i] = peak * rng.noise();
}

// Index of the first non-finite sample of either output channel, or -1.
inline long firstNonFinite(const StereoBuffers& b, std::size_t frames) {
  for (std::size_t i = 0; i < frames; ++i)
    for (int c = 0; c < 2; ++c)
      if (!std::isfinite(b.out[c][i])) return static_cast<long>(i);
  return -1;
}

inline bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

}  // namespace battery
