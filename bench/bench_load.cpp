// Loading the plug-in and running its entry point must stay cheap: hosts scan every plug-in at
// start-up. Nothing heavy (no bitmap decoding) happens before the editor opens.
#include <benchmark/benchmark.h>

#include "host/testHost.h"

namespace {
void BM_LoadEntryClose(benchmark::State& state) {
  for (auto _ : state) {
    auto library = PluginLibrary::open(BH_PLUGIN_PATH);
    if (!library) {
      state.SkipWithError("cannot load the plug-in");
      return;
    }
    Host host;
    auto plugin = Plugin::create(library, host);
    benchmark::DoNotOptimize(plugin->effect());
    plugin.reset();
  }
}
BENCHMARK(BM_LoadEntryClose)->Unit(benchmark::kMicrosecond);

void BM_EntryClose(benchmark::State& state) {
  auto library = PluginLibrary::open(BH_PLUGIN_PATH);
  if (!library) {
    state.SkipWithError("cannot load the plug-in");
    return;
  }
  Host host;
  for (auto _ : state) {
    auto plugin = Plugin::create(library, host);
    benchmark::DoNotOptimize(plugin->effect());
  }
}
BENCHMARK(BM_EntryClose)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
