// Sixteen instances in one process at different rates and settings, processed interleaved: each
// gives the bits it gives when it runs alone. Nothing of one instance (rates, tables, learning)
// may leak into another.
#include "tests/support/batteryFixture.h"

using namespace battery;

namespace {
constexpr int kInstances = 16;
constexpr std::size_t kFrames = 24000;

struct InstanceSetup {
  float rate;
  float values[kParamCount];
  VstInt32 program;
  bool mono;
  std::vector<std::size_t> blocks;  // the block sizes it is called with, in order
  std::uint64_t signalSeed;
};

InstanceSetup randomSetup(Rng& rng, int n) {
  const float rates[] = {8000.0f,  22050.0f, 44100.0f,  48000.0f,  88200.0f,  96000.0f,
                         176400.0f, 192000.0f, 384000.0f, 1234.5678f, 44100.5f, 11025.0f};
  InstanceSetup s;
  s.rate = rates[n % 12];
  s.program = static_cast<VstInt32>(rng.below(kProgramCount));
  for (float& v : s.values) v = rng.unit();
  s.mono = rng.below(4) == 0;
  std::size_t total = 0;
  while (total < kFrames) {
    const std::size_t b = std::min<std::size_t>(rng.between(0, 700), kFrames - total);
    s.blocks.push_back(b);
    total += b;
  }
  s.signalSeed = rng.next();
  return s;
}

std::unique_ptr<Plugin> build(std::shared_ptr<PluginLibrary> library, Host& host, const InstanceSetup& s) {
  auto p = Plugin::create(library, host);
  p->setProgram(s.program);
  startAt(*p, s.rate);
  setAll(*p, s.values);
  return p;
}

StereoBuffers signalFor(const InstanceSetup& s) {
  StereoBuffers b(kFrames);
  Rng rng(s.signalSeed);
  fillNoise(b, rng, 0.8f, 0, kFrames / 3);
  return b;
}
}  // namespace

using Isolation = BatteryTest;

TEST_F(Isolation, InterleavedInstancesMatchTheirSoloRuns) {
  Rng rng = caseRng();
  std::vector<InstanceSetup> setups;
  for (int n = 0; n < kInstances; ++n) setups.push_back(randomSetup(rng, n));

  // All sixteen alive at once, called in turn, each with its own block sizes.
  Host stereoHost, monoHost;
  monoHost.setPinConnected(true, 1, false);
  std::vector<std::unique_ptr<Plugin>> together;
  std::vector<StereoBuffers> outputs;
  std::vector<std::size_t> at(kInstances, 0), next(kInstances, 0);
  for (const InstanceSetup& s : setups) {
    together.push_back(build(library, s.mono ? monoHost : stereoHost, s));
    outputs.push_back(signalFor(s));
  }
  for (bool busy = true; busy;) {
    busy = false;
    for (int n = 0; n < kInstances; ++n) {
      if (next[n] == setups[n].blocks.size()) continue;
      busy = true;
      const std::size_t size = setups[n].blocks[next[n]++];
      together[n]->process(outputs[n].inputsAt(at[n]), outputs[n].outputsAt(at[n]),
                           static_cast<VstInt32>(size));
      at[n] += size;
    }
    progress();
  }

  // Then each alone, in a process where it is the only live instance.
  together.clear();
  for (int n = 0; n < kInstances; ++n) {
    const InstanceSetup& s = setups[n];
    Host h;
    h.setPinConnected(true, 1, !s.mono);
    auto alone = build(library, h, s);
    StereoBuffers solo = signalFor(s);
    std::size_t pos = 0;
    for (std::size_t size : s.blocks) {
      alone->process(solo.inputsAt(pos), solo.outputsAt(pos), static_cast<VstInt32>(size));
      pos += size;
    }
    EXPECT_TRUE(sameBits(solo.out[0], outputs[n].out[0])) << "instance " << n << " at " << s.rate << " Hz";
    EXPECT_TRUE(sameBits(solo.out[1], outputs[n].out[1])) << "instance " << n << " at " << s.rate << " Hz";
  }
}
