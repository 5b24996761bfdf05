// unwind_probe MODULE: loads the probe module as a host loads a plug-in and has it throw and catch
// from several threads at once (the unwinder sets itself up on the first throw of any thread).
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    std::fprintf(stderr, "FAILED: %s\n", dlerror());
    return 1;
  }
  auto probe = reinterpret_cast<int (*)(int)>(dlsym(module, "probeThrowAndCatch"));
  if (!probe) return 1;
  constexpr int kThreads = 8, kThrows = 2000;
  std::atomic<long> sum{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kThrows; ++i) sum += probe(t + 1);
    });
  for (auto& thread : threads) thread.join();
  const long expected = static_cast<long>(kThrows) * kThreads * (kThreads + 1) / 2;
  dlclose(module);
  if (sum != expected) {
    std::fprintf(stderr, "FAILED: caught %ld, expected %ld\n", sum.load(), expected);
    return 1;
  }
  std::printf("%d throws caught in %d threads\n", kThreads * kThrows, kThreads);
  return 0;
}
