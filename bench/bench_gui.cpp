// The editor's drawing costs: opening (first decode of the bitmaps and first paint of the whole
// 500 x 402 frame), a slider value change, and an idle with nothing to do.
#include <benchmark/benchmark.h>

#include <memory>

#include "gui/offscreenWindow.h"
#include "gui/toolkit.h"

namespace {

constexpr int kWidth = 500;
constexpr int kHeight = 402;

struct SliderPlace {
  CRect rect;
  int bitmap;
};
constexpr SliderPlace kSliders[] = {{CRect(55, 130, 142, 291), 10001},
                                    {CRect(162, 133, 249, 294), 10002},
                                    {CRect(264, 134, 351, 295), 10003},
                                    {CRect(369, 135, 456, 296), 10004}};

// The plug-in's panel as the editor lays it out, in an offscreen frame.
struct Panel {
  Panel() {
    CBitmap* background = new CBitmap(10000);
    frame = std::make_unique<CFrame>(CRect(0, 0, background->getWidth(), background->getHeight()), nullptr,
                                     nullptr);
    frame->setBackground(background);
    background->forget();
    for (const SliderPlace& place : kSliders) {
      CBitmap* strip = new CBitmap(place.bitmap);
      auto* slider = new CAnimKnob(place.rect, nullptr, 0, 36, 161, strip);
      strip->forget();
      slider->setValue(0.5f);
      frame->addView(slider);
      if (!firstSlider) firstSlider = slider;
    }
    add(new CMovieButton(CRect(315, 97, 421, 127), nullptr, 5, 30, new CBitmap(10006)));
    add(new CMovieButton(CRect(120, 0, 363, 64), nullptr, 4, 64, new CBitmap(10005)));
    CBitmap* about = new CBitmap(10007);
    frame->addView(new CSplashScreen(CRect(461, 383, 495, 397), nullptr, 7, about, CRect(0, 0, kWidth, kHeight)));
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
};

// What an open costs the first time in a process: every bitmap on the panel decoded, then the
// whole frame painted. The about screen is decoded only when it is first shown.
void BM_FirstDecodeAndPaint(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    CBitmap::purgeDecodedCache();
    state.ResumeTiming();
    Panel panel;
    panel.frame->idle();
    benchmark::DoNotOptimize(panel.frame->getPixels());
  }
}
BENCHMARK(BM_FirstDecodeAndPaint)->Unit(benchmark::kMillisecond);

// The same with all eight bitmaps decoded (the about screen shown once as well).
void BM_FirstDecodeOfAllEightAndPaint(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    CBitmap::purgeDecodedCache();
    state.ResumeTiming();
    Panel panel;
    panel.frame->idle();
    panel.surface().click(470, 390, kLButton);
    benchmark::DoNotOptimize(panel.frame->getPixels());
  }
}
BENCHMARK(BM_FirstDecodeOfAllEightAndPaint)->Unit(benchmark::kMillisecond);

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

// One slider moves: the idle repaints and presents that slider's 87 x 161 pixels only.
void BM_SliderChangeRepaint(benchmark::State& state) {
  Panel panel;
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
BENCHMARK(BM_SliderChangeRepaint)->Unit(benchmark::kMicrosecond);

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
