// Cost per frame of the echo voice, against a floor loop that does only the arithmetic the signal
// path needs per frame (per voice: two filter sections, one interpolated read and one write, the
// soft clip and the mix; no glide divisions, no parameter reads). Run:
//   ninja -C build/<dir> bench_dsp && build/<dir>/bench/bench_dsp
// The counter time/frame is the figure to compare; "floor" rows are the reference.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/echoVoice.h"

namespace {

constexpr int mic = 0;
constexpr int line = 1;
constexpr float loudLevel = 0.5f;
// A steady input just above the subnormal range: intermediate values in the filters and the
// feedback keep crossing into it.
constexpr float tailLevel = 1e-36f;

std::vector<float> noiseBlock(std::size_t n, std::uint32_t seed, float level) {
  std::vector<float> v(n);
  std::uint32_t s = seed;
  for (auto& x : v) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    x = (static_cast<float>(s >> 8) / 8388608.0f - 1.0f) * level;
  }
  return v;
}

// Seconds per frame (shown with an SI prefix: 12.3n is 12.3 ns per frame).
void reportPerFrame(benchmark::State& state, std::int64_t frames) {
  state.counters["time/frame"] = benchmark::Counter(
      static_cast<double>(frames),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

struct voiceSetup {
  int outputs;
  int selector;
  bool gliding;
  float delayMs;
  float level;
};

// Feeds a fixed input (the same 65536 frames over and over) through the voice in blocks.
void runVoice(benchmark::State& state, const voiceSetup& setup) {
  const auto frames = static_cast<std::int32_t>(state.range(0));
  constexpr std::size_t inputLength = 65536;
  const std::vector<float> in0 = noiseBlock(inputLength + 4096, 1, setup.level);
  const std::vector<float> in1 = noiseBlock(inputLength + 4096, 2, setup.level);
  std::vector<float> out0(4096), out1(4096);

  echoVoice voice;
  voice.setMicLevel(0.5f);
  voice.setRepeat(0.434f);
  voice.setDepth(29.7f);
  voice.setInputSelect(setup.selector);
  voice.setDelayTime(setup.delayMs);
  std::size_t offset = 0;
  auto processBlock = [&](std::int32_t n) {
    float* ins[2] = {const_cast<float*>(in0.data() + offset), const_cast<float*>(in1.data() + offset)};
    float* outs[2] = {out0.data(), out1.data()};
    voice.process(ins, outs, n, 2, setup.outputs);
    offset = (offset + static_cast<std::size_t>(n)) % inputLength;
  };
  for (int i = 0; i < 64; ++i) processBlock(4096);  // lines filled, any start glide settled

  // While gliding, the delay swaps between two times long before either is reached.
  constexpr std::int64_t glideSwapFrames = 4096;
  std::int64_t sinceSwap = 0;
  bool longDelay = false;
  for (auto _ : state) {
    if (setup.gliding && sinceSwap >= glideSwapFrames) {
      longDelay = !longDelay;
      voice.setDelayTime(longDelay ? 150.0f : 20.0f);
      sinceSwap = 0;
    }
    processBlock(frames);
    sinceSwap += frames;
    benchmark::DoNotOptimize(out0.data());
    benchmark::DoNotOptimize(out1.data());
  }
  reportPerFrame(state, frames);
}

// A real decaying tail: loud noise, then silence until the echo has fallen to about 1e-33, then
// the frames that carry it down through the subnormal range to exact zeros are timed. Each
// iteration builds its tail afresh (untimed).
void runDecayingTail(benchmark::State& state, int selector) {
  const auto frames = static_cast<std::int32_t>(state.range(0));
  constexpr std::int32_t prepareBlock = 4096;
  constexpr std::int64_t timedFrames = 24 * 4096;
  const std::vector<float> loud0 = noiseBlock(prepareBlock, 1, loudLevel);
  const std::vector<float> loud1 = noiseBlock(prepareBlock, 2, loudLevel);
  const std::vector<float> silence(4096, 0.0f);
  std::vector<float> out0(4096), out1(4096);
  for (auto _ : state) {
    state.PauseTiming();
    auto voice = std::make_unique<echoVoice>();
    voice->setMicLevel(0.0f);
    voice->setRepeat(0.434f);
    voice->setInputSelect(selector);
    float* loudIns[2] = {const_cast<float*>(loud0.data()), const_cast<float*>(loud1.data())};
    float* quietIns[2] = {const_cast<float*>(silence.data()), const_cast<float*>(silence.data())};
    float* outs[2] = {out0.data(), out1.data()};
    for (int i = 0; i < 20; ++i) voice->process(loudIns, outs, prepareBlock, 2, 2);
    float level = 1.0f;
    while (level > 1e-33f) {
      voice->process(quietIns, outs, prepareBlock, 2, 2);
      level = 0.0f;
      for (float y : out0) level = std::fmax(level, std::fabs(y));
    }
    state.ResumeTiming();
    for (std::int64_t done = 0; done < timedFrames; done += frames)
      voice->process(quietIns, outs, frames, 2, 2);
    benchmark::DoNotOptimize(out0.data());
    state.PauseTiming();
    voice.reset();
    state.ResumeTiming();
  }
  reportPerFrame(state, timedFrames);
}

// ---- The floor: the required arithmetic alone --------------------------------------------------

struct floorSection {
  float a0, a1, a2, b1, b2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  float process(float x) {
    float y = ((a1 * x1 + a2 * x2) + a0 * x) - b2 * y2 - b1 * y1;
    y2 = y1;
    x2 = x1;
    x1 = x;
    y = std::fabs(y) < FLT_MIN ? 0.0f : y;
    y1 = y;
    return y;
  }
};

struct floorVoice {
  static constexpr std::uint32_t length = 16384;  // a power of two: the wrap is a mask
  std::vector<float> buffer = std::vector<float>(length, 0.0f);
  std::uint32_t write = 3400, read = 0;
  float fraction = 0.0f, lastInput = 0.0f, feedback = 0.0f;  // fraction: see runFloor
  floorSection highPass{0.980052471f, -1.96010494f, 0.980052471f, -1.95970702f, 0.960502923f};
  floorSection lowPass{0.0251761116f, 0.0503522232f, 0.0251761116f, -1.50369525f, 0.6043998f};

  float process(float x, float repeat) {
    const float v = feedback * repeat + x;
    float c = (3.0f - v * v) * (v * 0.5f);
    c = c > 1.0f ? 1.0f : c;
    c = c < -1.0f ? -1.0f : c;
    const float d = (1.0f - fraction) * buffer[read] + buffer[(read + 1) & (length - 1)] * fraction;
    read = (read + 1) & (length - 1);
    buffer[write] = (c - lastInput) * 0.5f + lastInput;
    write = (write + 1) & (length - 1);
    lastInput = c;
    feedback = lowPass.process(highPass.process(d));
    return feedback;
  }
};

template <bool stereo, bool withPreamp>
void runFloor(benchmark::State& state) {
  const auto frames = static_cast<std::int32_t>(state.range(0));
  const std::vector<float> in0 = noiseBlock(65536 + 4096, 1, loudLevel);
  const std::vector<float> in1 = noiseBlock(65536 + 4096, 2, loudLevel);
  std::vector<float> out0(4096), out1(4096);
  floorVoice left, right;
  // The steady read position is whole, but the interpolation must still be computed: hide the 0.
  static volatile float wholeSample = 0.0f;
  left.fraction = wholeSample;
  right.fraction = wholeSample;
  saturationCurve preamp;
  preamp.drive = 1.0f;
  preamp.outputGain = 0.25f;
  const float repeat = 0.434f, dry = 0.911791f, wet = 0.505791f, level = 0.5f;
  std::size_t offset = 0;
  for (auto _ : state) {
    const float* a = in0.data() + offset;
    const float* b = in1.data() + offset;
    for (std::int32_t i = 0; i < frames; ++i) {
      float xL = a[i] * 0.8f;
      float xR = stereo ? b[i] * 0.8f : 0.0f;
      if (withPreamp) {
        xL = xL * (1.0f - level) + level * preamp.process(xL);
        if (stereo) xR = xR * (1.0f - level) + level * preamp.process(xR);
      }
      out0[i] = dry * xL + wet * left.process(xL, repeat);
      if (stereo) out1[i] = dry * xR + wet * right.process(xR, repeat);
    }
    offset = (offset + static_cast<std::size_t>(frames)) % 65536;
    benchmark::DoNotOptimize(out0.data());
    benchmark::DoNotOptimize(out1.data());
  }
  reportPerFrame(state, frames);
}

void blockSizes(benchmark::internal::Benchmark* b) {
  for (int n : {1, 64, 512, 4096}) b->Arg(n);
}

void BM_floor_stereo_line(benchmark::State& s) { runFloor<true, false>(s); }
void BM_floor_mono_line(benchmark::State& s) { runFloor<false, false>(s); }
void BM_floor_stereo_mic(benchmark::State& s) { runFloor<true, true>(s); }
void BM_floor_mono_mic(benchmark::State& s) { runFloor<false, true>(s); }

void BM_voice_stereo_line_steady(benchmark::State& s) { runVoice(s, {2, line, false, 77.73f, loudLevel}); }
void BM_voice_mono_line_steady(benchmark::State& s) { runVoice(s, {1, line, false, 77.73f, loudLevel}); }
void BM_voice_stereo_mic_steady(benchmark::State& s) { runVoice(s, {2, mic, false, 77.73f, loudLevel}); }
void BM_voice_mono_mic_steady(benchmark::State& s) { runVoice(s, {1, mic, false, 77.73f, loudLevel}); }
void BM_voice_stereo_line_glide(benchmark::State& s) { runVoice(s, {2, line, true, 77.73f, loudLevel}); }
void BM_voice_mono_line_glide(benchmark::State& s) { runVoice(s, {1, line, true, 77.73f, loudLevel}); }
void BM_voice_stereo_mic_glide(benchmark::State& s) { runVoice(s, {2, mic, true, 77.73f, loudLevel}); }
void BM_voice_mono_mic_glide(benchmark::State& s) { runVoice(s, {1, mic, true, 77.73f, loudLevel}); }

// Cost against the delay time, and a quiet tail against a loud signal (stereo, line, 512 frames).
void BM_voice_stereo_line_delay4ms(benchmark::State& s) { runVoice(s, {2, line, false, 4.0f, loudLevel}); }
void BM_voice_stereo_line_delay150ms(benchmark::State& s) { runVoice(s, {2, line, false, 150.0f, loudLevel}); }
void BM_voice_stereo_line_tail(benchmark::State& s) { runVoice(s, {2, line, false, 77.73f, tailLevel}); }
void BM_voice_stereo_mic_tail(benchmark::State& s) { runVoice(s, {2, mic, false, 77.73f, tailLevel}); }
void BM_voice_stereo_line_decayingTail(benchmark::State& s) { runDecayingTail(s, line); }

}  // namespace

BENCHMARK(BM_floor_stereo_line)->Apply(blockSizes);
BENCHMARK(BM_floor_mono_line)->Apply(blockSizes);
BENCHMARK(BM_floor_stereo_mic)->Apply(blockSizes);
BENCHMARK(BM_floor_mono_mic)->Apply(blockSizes);
BENCHMARK(BM_voice_stereo_line_steady)->Apply(blockSizes);
BENCHMARK(BM_voice_mono_line_steady)->Apply(blockSizes);
BENCHMARK(BM_voice_stereo_mic_steady)->Apply(blockSizes);
BENCHMARK(BM_voice_mono_mic_steady)->Apply(blockSizes);
BENCHMARK(BM_voice_stereo_line_glide)->Apply(blockSizes);
BENCHMARK(BM_voice_mono_line_glide)->Apply(blockSizes);
BENCHMARK(BM_voice_stereo_mic_glide)->Apply(blockSizes);
BENCHMARK(BM_voice_mono_mic_glide)->Apply(blockSizes);
BENCHMARK(BM_voice_stereo_line_delay4ms)->Arg(512);
BENCHMARK(BM_voice_stereo_line_delay150ms)->Arg(512);
BENCHMARK(BM_voice_stereo_line_tail)->Arg(512);
BENCHMARK(BM_voice_stereo_mic_tail)->Arg(512);
BENCHMARK(BM_voice_stereo_line_decayingTail)->Arg(512)->Iterations(8)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
