// The editor's drawing costs: opening (first decode of the bitmaps and first paint of the whole
// frame, 500 x 402 at 1x), a slider value change, and an idle with nothing to do, at the display
// scales where they differ. The editor timed is the plug-in's own, linked in and opened offscreen.
#include <benchmark/benchmark.h>

#include <memory>

#include "editor/editorLayout.h"
#include "editor/editorScale.h"
#include "gui/offscreenWindow.h"
#include "gui/toolkit.h"
#include "tests/support/staticEffect.h"

namespace {

using namespace editorLayout;
using editorScale::resourceAt;
using editorScale::scaled;

// The plug-in linked in, asked for its editor at one display scale through its record the way a
// host asks; open() builds the real editor's frame offscreen (no parent window).
struct Panel {
  explicit Panel(float scale = 1.0f) {
    state::dispatch(effect.record(), effVendorSpecific, kVstEditorScaleIndex, kVstEditorScaleValue, nullptr,
                    scale);
    aboutSpot = scaled(kAboutHotSpotRect, scale);
  }
  ~Panel() { close(); }
  void open() { state::dispatch(effect.record(), effEditOpen); }
  void close() { state::dispatch(effect.record(), effEditClose); }
  void idle() { state::dispatch(effect.record(), effEditIdle); }
  // As host automation does: the editor shows it at the next idle.
  void setParameter(VstInt32 index, float value) {
    effect.record()->setParameter(effect.record(), index, value);
  }
  CFrame& frame() { return *static_cast<AEffGUIEditor*>(effect->getEditor())->getFrame(); }
  OffscreenWindow& surface() { return *static_cast<OffscreenWindow*>(frame().getPlatformWindow()); }

  state::staticEffect effect;
  CRect aboutSpot;
};

// The benchmarks that run per display scale take the set's index as their argument.
float scaleOf(const benchmark::State& state) { return editorScale::kScales[state.range(0)]; }
void eachScale(benchmark::internal::Benchmark* b) {
  b->ArgName("set");
  for (int set = 0; set < editorScale::kSetCount; ++set) b->Arg(set);
}

// What an open costs the first time in a process: every bitmap on the panel decoded, then the
// whole frame painted. The about screen is decoded only when it is first shown. Per set: 1x, 1.5x
// and 2x (set/0, set/1, set/2).
void BM_FirstDecodeAndPaint(benchmark::State& state) {
  Panel panel(scaleOf(state));
  for (auto _ : state) {
    state.PauseTiming();
    CBitmap::purgeDecodedCache();
    state.ResumeTiming();
    panel.open();
    panel.idle();
    benchmark::DoNotOptimize(panel.frame().getPixels());
    panel.close();
  }
}
BENCHMARK(BM_FirstDecodeAndPaint)->Apply(eachScale)->Unit(benchmark::kMillisecond);

// The same with all eight bitmaps decoded (the about screen shown once as well).
void BM_FirstDecodeOfAllEightAndPaint(benchmark::State& state) {
  Panel panel(scaleOf(state));
  for (auto _ : state) {
    state.PauseTiming();
    CBitmap::purgeDecodedCache();
    state.ResumeTiming();
    panel.open();
    panel.idle();
    panel.surface().click(panel.aboutSpot.left + 1, panel.aboutSpot.top + 1, kLButton);
    benchmark::DoNotOptimize(panel.frame().getPixels());
    panel.close();
  }
}
BENCHMARK(BM_FirstDecodeOfAllEightAndPaint)->Apply(eachScale)->Unit(benchmark::kMillisecond);

// Every later open in the process: the decoded pixels are shared.
void BM_ReopenAndPaint(benchmark::State& state) {
  Panel panel;
  panel.open();
  panel.idle();
  panel.close();
  for (auto _ : state) {
    panel.open();
    panel.idle();
    benchmark::DoNotOptimize(panel.frame().getPixels());
    panel.close();
  }
}
BENCHMARK(BM_ReopenAndPaint)->Unit(benchmark::kMillisecond);

// One slider moves: the idle repaints and presents that slider's pixels only (87 x 161 at 1x).
void BM_SliderChangeRepaint(benchmark::State& state) {
  Panel panel(scaleOf(state));
  panel.open();
  panel.idle();
  panel.surface().takePresentedPixels();
  float value = 0.0f;
  for (auto _ : state) {
    value = value < 0.5f ? 0.75f : 0.25f;
    panel.setParameter(kSliders[0].tag, value);
    panel.idle();
  }
  state.counters["presentedPixelsPerChange"] =
      static_cast<double>(panel.surface().takePresentedPixels()) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SliderChangeRepaint)->Apply(eachScale)->Unit(benchmark::kMicrosecond);

// Hosts call idle 10 to 60 times a second: with nothing dirty it only looks.
void BM_IdleNothingDirty(benchmark::State& state) {
  Panel panel;
  panel.open();
  panel.idle();
  const int presents = panel.surface().presentCount();
  for (auto _ : state) panel.idle();
  state.counters["presents"] = panel.surface().presentCount() - presents;
}
BENCHMARK(BM_IdleNothingDirty)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
