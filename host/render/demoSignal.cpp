#include "host/render/demoSignal.h"

#include <cmath>
#include <cstdint>

namespace {
constexpr double kSeconds = 8.0;
constexpr double kPi = 3.14159265358979323846;

// A small deterministic noise source, so the demo renders the same on every machine.
struct Noise {
  std::uint32_t state = 0x12345678u;
  float next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
  }
};

// A plucked string: a burst of noise circulating through a damped averaging loop.
void addPluck(std::vector<float>& out, double rate, double start, double hz, float gain, float pan,
              Noise& noise) {
  const auto period = static_cast<std::size_t>(rate / hz);
  if (period < 2) return;
  std::vector<float> loop(period);
  for (float& s : loop) s = noise.next();
  const auto first = static_cast<std::size_t>(start * rate);
  const auto length = static_cast<std::size_t>(1.6 * rate);
  std::size_t pos = 0;
  for (std::size_t i = 0; i < length && first + i < out.size() / 2; ++i) {
    const float s = loop[pos];
    const std::size_t nextPos = (pos + 1) % period;
    loop[pos] = 0.4985f * (s + loop[nextPos]);
    pos = nextPos;
    const std::size_t frame = first + i;
    out[2 * frame] += gain * s * (1.0f - pan);
    out[2 * frame + 1] += gain * s * (1.0f + pan);
  }
}

// A short woodblock-like click: a decaying sine burst.
void addClick(std::vector<float>& out, double rate, double start, float gain) {
  const auto first = static_cast<std::size_t>(start * rate);
  const auto length = static_cast<std::size_t>(0.03 * rate);
  for (std::size_t i = 0; i < length && first + i < out.size() / 2; ++i) {
    const double t = static_cast<double>(i) / rate;
    const auto s = static_cast<float>(gain * std::sin(2 * kPi * 1800.0 * t) * std::exp(-t * 180.0));
    out[2 * (first + i)] += s;
    out[2 * (first + i) + 1] += s;
  }
}
}  // namespace

std::vector<float> makeDemoSignal(double sampleRate) {
  std::vector<float> out(2 * static_cast<std::size_t>(kSeconds * sampleRate), 0.0f);
  Noise noise;
  // A little figure in A minor, then two clicks in the silence so the repeats are easy to hear.
  const double notes[][2] = {{0.0, 220.0},   {0.35, 261.63}, {0.7, 329.63}, {1.05, 440.0},
                             {1.6, 392.0},   {2.0, 329.63},  {2.4, 293.66}, {2.8, 220.0},
                             {3.6, 110.0},   {3.62, 164.81}, {3.64, 220.0}};
  float pan = -0.3f;
  for (const auto& n : notes) {
    addPluck(out, sampleRate, n[0], n[1], 0.35f, pan, noise);
    pan = -pan;
  }
  addClick(out, sampleRate, 5.0, 0.6f);
  addClick(out, sampleRate, 6.2, 0.6f);
  return out;
}
