// The reference renders: which program, rate and output layout each file holds, the input it was
// made from, and how it is rendered. The generator and the test share all of it, so a file can
// only be compared with the render that made it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/testHost.h"
#include "tests/support/signals.h"

namespace golden {

enum class signal {
  impulseNoise,  // an impulse, a noise burst, then silence: the echo's own decay
  program,       // noise and two saw bursts, different on the two channels
};

struct goldenCase {
  const char* file;
  int program;
  float rate;
  bool monoOutput;  // the second output pin is not connected
  signal input;
  std::size_t frames;
};

// Files stay below 200 KB: 44.1 kHz stereo 0.5 s, mono 1 s; 96 kHz stereo 0.25 s.
constexpr std::size_t kFrames44Stereo = 22050;
constexpr std::size_t kFrames44Mono = 44100;
constexpr std::size_t kFrames96Stereo = 24000;

const goldenCase kCases[] = {
    {"impulse_p0_44k_stereo.f32", 0, 44100.0f, false, signal::impulseNoise, kFrames44Stereo},
    {"impulse_p0_44k_mono.f32", 0, 44100.0f, true, signal::impulseNoise, kFrames44Mono},
    {"program0_44k.f32", 0, 44100.0f, false, signal::program, kFrames44Stereo},
    {"program1_44k.f32", 1, 44100.0f, false, signal::program, kFrames44Stereo},
    {"program2_44k.f32", 2, 44100.0f, false, signal::program, kFrames44Stereo},
    {"program3_44k.f32", 3, 44100.0f, false, signal::program, kFrames44Stereo},
    {"program4_44k.f32", 4, 44100.0f, false, signal::program, kFrames44Stereo},
    {"program0_96k.f32", 0, 96000.0f, false, signal::program, kFrames96Stereo},
    {"program1_96k.f32", 1, 96000.0f, false, signal::program, kFrames96Stereo},
    {"program2_96k.f32", 2, 96000.0f, false, signal::program, kFrames96Stereo},
    {"program3_96k.f32", 3, 96000.0f, false, signal::program, kFrames96Stereo},
    {"program4_96k.f32", 4, 96000.0f, false, signal::program, kFrames96Stereo},
};

// Uneven block sizes, so that block starts (where the delay is re-timed) fall everywhere.
constexpr int kBlockSizes[] = {256, 1, 37, 512, 64, 1000, 3, 128};
constexpr int kMaxBlock = 1000;

// The block that holds a frame, for reports.
inline std::size_t blockOfFrame(std::size_t frame) {
  std::size_t start = 0, block = 0;
  for (;; ++block) {
    const std::size_t n = kBlockSizes[block % (sizeof kBlockSizes / sizeof kBlockSizes[0])];
    if (frame < start + n) return block;
    start += n;
  }
}


// Plain IEEE additions and multiplications only, no library functions whose last bit could
// differ between C libraries.
inline void makeInput(signal kind, float rate, std::size_t frames, std::vector<float>& left,
                      std::vector<float>& right) {
  left.assign(frames, 0.0f);
  right.assign(frames, 0.0f);
  testSignals::lcg l(1), r(2);
  const auto at = [rate](float seconds) { return static_cast<std::size_t>(seconds * rate); };
  if (kind == signal::impulseNoise) {
    left[0] = right[0] = 1.0f;
    for (std::size_t i = at(0.05f); i < at(0.15f) && i < frames; ++i) {
      left[i] = 0.5f * l.noise();
      right[i] = 0.5f * r.noise();
    }
    return;
  }
  for (std::size_t i = 0; i < at(0.02f) && i < frames; ++i) {
    left[i] = 0.7f * l.noise();
    right[i] = 0.7f * r.noise();
  }
  float phaseL = 0.0f, phaseR = 0.0f;
  const float stepL = 330.0f / rate, stepR = 550.0f / rate;
  for (std::size_t i = at(0.03f); i < at(0.08f) && i < frames; ++i) {
    left[i] = 0.5f * (2.0f * phaseL - 1.0f);
    right[i] = 0.5f * (2.0f * phaseR - 1.0f);
    phaseL += stepL;
    if (phaseL >= 1.0f) phaseL -= 1.0f;
    phaseR += stepR;
    if (phaseR >= 1.0f) phaseR -= 1.0f;
  }
}

// Renders a case through a fresh instance of the loaded plug-in: the samples as the file holds
// them (left and right interleaved for stereo, the first output only for mono). Empty when the
// instance cannot be created.
inline std::vector<float> render(const goldenCase& c,
                                 const std::shared_ptr<PluginLibrary>& library) {
  Host host;
  if (c.monoOutput) host.setPinConnected(true, 1, false);
  auto plugin = Plugin::create(library, host);
  if (!plugin) return {};
  plugin->suspend();
  plugin->setSampleRate(c.rate);
  plugin->setBlockSize(kMaxBlock);
  plugin->setProgram(c.program);
  plugin->resume();

  std::vector<float> inL, inR;
  makeInput(c.input, c.rate, c.frames, inL, inR);
  std::vector<float> outL(c.frames), outR(c.frames, 0.0f);
  std::size_t start = 0;
  for (std::size_t block = 0; start < c.frames; ++block) {
    const std::size_t size = kBlockSizes[block % (sizeof kBlockSizes / sizeof kBlockSizes[0])];
    const std::size_t n = std::min(size, c.frames - start);
    float* ins[] = {inL.data() + start, inR.data() + start};
    float* outs[] = {outL.data() + start, outR.data() + start};
    plugin->process(ins, outs, static_cast<VstInt32>(n));
    start += n;
  }
  if (c.monoOutput) return outL;
  std::vector<float> interleaved(2 * c.frames);
  for (std::size_t i = 0; i < c.frames; ++i) {
    interleaved[2 * i] = outL[i];
    interleaved[2 * i + 1] = outR[i];
  }
  return interleaved;
}

// A short fixed session through the host interface; the bank chunk it leaves behind is kept as a
// reference too, so every build is held to the same chunk bytes.
constexpr const char* kSessionBankFile = "session_bank.bin";

inline std::vector<std::uint8_t> sessionBank(const std::shared_ptr<PluginLibrary>& library) {
  Host host;
  auto plugin = Plugin::create(library, host);
  if (!plugin) return {};
  plugin->setProgram(2);
  plugin->setParameter(1, 0.3f);
  plugin->setParameter(3, 0.77f);
  char name[] = "Session Two";
  plugin->dispatch(effSetProgramName, 0, 0, name);
  plugin->setProgram(4);
  plugin->setParameter(0, 0.125f);
  std::vector<std::uint8_t> bank = plugin->getChunk(false);
  if (bank.size() != 280) return {};
  bank[4 * 56 + 48 + 2] = 7;  // controller 7 drives Repeat in program 4
  if (!plugin->setChunk(bank, false)) return {};
  plugin->sendControlChange(3, 7, 99);
  plugin->setProgram(1);
  plugin->sendControlChange(0, 7, 5);  // not assigned in program 1
  plugin->setParameter(5, 0.0f);
  return plugin->getChunk(false);
}

inline int channelsOf(const goldenCase& c) { return c.monoOutput ? 1 : 2; }

}  // namespace golden
