// The editor's drawing costs: opening (first decode of the bitmaps and first paint of the whole
// frame, 500 x 402 at 1x), a slider value change, and an idle with nothing to do, at the display
// scales where they differ.
#include <benchmark/benchmark.h>

#include <memory>

#include "editor/editorLayout.h"
#include "editor/editorScale.h"
#include "gui/offscreenWindow.h"
#include "gui/toolkit.h"

namespace {

using namespace editorLayout;
using editorScale::resourceAt;
using editorScale::scaled;

// The plug-in's panel as the editor lays it out at one display scale, in an offscreen frame.
struct Panel {
  explicit Panel(float scale = 1.0f) {
    CBitmap* background = new CBitmap(resourceAt(kPanelBitmap, scale));
    frame = std::make_unique<CFrame>(CRect(0, 0, background->getWidth(), background->getHeight()), nullptr,
                                     nullptr);
    frame->setBackground(background);
    background->forget();
    for (const sliderPlace& place : kSliders) {
      CBitmap* strip = new CBitmap(resourceAt(place.bitmap, scale));
      auto* slider = new CAnimKnob(scaled(place.rect, scale), nullptr, place.tag, kSliderFrames,
                                   scaled(kSliderFrameHeight, scale), strip);
      strip->forget();
      slider->setValue(0.5f);
      frame->addView(slider);
      if (!firstSlider) firstSlider = slider;
    }
    add(new CMovieButton(scaled(kPowerSwitchRect, scale), nullptr, param::kPowerSwitch, scaled(kPowerFrameHeight, scale),
                         new CBitmap(resourceAt(kPowerBitmap, scale))));
    add(new CMovieButton(scaled(kInputSelectorRect, scale), nullptr, param::kInputSelector,
                         scaled(kCablesFrameHeight, scale), new CBitmap(resourceAt(kCablesBitmap, scale))));
    CBitmap* about = new CBitmap(resourceAt(kAboutBitmap, scale));
    aboutSpot = scaled(kAboutHotSpotRect, scale);
    frame->addView(new CSplashScreen(aboutSpot, nullptr, kAboutTag, about, scaled(kAboutDisplayRect, scale)));
    about->forget();
  }
  // Takes the bitmap reference that was made for the control.
  void add(CMovieButton* button) {
    frame->addView(button);
    button->getBackground()->forget();
  }
  OffscreenWindow& surface() { return *static_cast<OffscreenWindow*>(frame->getPlatformWindow()); }

  std::unique_ptr<CFrame> frame;
  CAnimKnob* firstSlider = nullptr;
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
  for (auto _ : state) {
    state.PauseTiming();
    CBitmap::purgeDecodedCache();
    state.ResumeTiming();
    Panel panel(scaleOf(state));
    panel.frame->idle();
    benchmark::DoNotOptimize(panel.frame->getPixels());
  }
}
BENCHMARK(BM_FirstDecodeAndPaint)->Apply(eachScale)->Unit(benchmark::kMillisecond);

// The same with all eight bitmaps decoded (the about screen shown once as well).
void BM_FirstDecodeOfAllEightAndPaint(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    CBitmap::purgeDecodedCache();
    state.ResumeTiming();
    Panel panel(scaleOf(state));
    panel.frame->idle();
    panel.surface().click(panel.aboutSpot.left + 1, panel.aboutSpot.top + 1, kLButton);
    benchmark::DoNotOptimize(panel.frame->getPixels());
  }
}
BENCHMARK(BM_FirstDecodeOfAllEightAndPaint)->Apply(eachScale)->Unit(benchmark::kMillisecond);

// Every later open in the process: the decoded pixels are shared.
void BM_ReopenAndPaint(benchmark::State& state) {
  { Panel warm; warm.frame->idle(); }
  for (auto _ : state) {
    Panel panel;
    panel.frame->idle();
    benchmark::DoNotOptimize(panel.frame->getPixels());
  }
}
BENCHMARK(BM_ReopenAndPaint)->Unit(benchmark::kMillisecond);

// One slider moves: the idle repaints and presents that slider's pixels only (87 x 161 at 1x).
void BM_SliderChangeRepaint(benchmark::State& state) {
  Panel panel(scaleOf(state));
  panel.frame->idle();
  panel.surface().takePresentedPixels();
  float value = 0.0f;
  for (auto _ : state) {
    value = value < 0.5f ? 0.75f : 0.25f;
    panel.firstSlider->setValue(value);
    panel.frame->idle();
  }
  state.counters["presentedPixelsPerChange"] =
      static_cast<double>(panel.surface().takePresentedPixels()) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SliderChangeRepaint)->Apply(eachScale)->Unit(benchmark::kMicrosecond);

// Hosts call idle 10 to 60 times a second: with nothing dirty it only looks.
void BM_IdleNothingDirty(benchmark::State& state) {
  Panel panel;
  panel.frame->idle();
  const int presents = panel.surface().presentCount();
  for (auto _ : state) panel.frame->idle();
  state.counters["presents"] = panel.surface().presentCount() - presents;
}
BENCHMARK(BM_IdleNothingDirty)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
