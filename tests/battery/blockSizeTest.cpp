// Hosts cut the stream into blocks of any size, zero included, and change the size from call to
// call. Without parameter changes the echo does not depend on where the cuts fall: every cut gives
// the bits of one long block.
#include "tests/support/batteryFixture.h"

using namespace battery;

namespace {
constexpr std::size_t kSignalFrames = 3 * 16384 + 17;

// A signal with clicks, bursts and silence, so every part of the echo is exercised.
StereoBuffers testSignal(std::size_t frames) {
  StereoBuffers b(frames);
  Rng rng(0x5EED);
  fillNoise(b, rng, 0.7f, 0, frames / 5);
  for (std::size_t i = frames / 3; i < frames; i += 4001) b.in[0][i] = b.in[1][i] = 0.9f;
  return b;
}

// The whole signal through a fresh instance in one call.
StereoBuffers oneBlock(Plugin& p, std::size_t frames) {
  StereoBuffers b = testSignal(frames);
  p.process(b.inputs, b.outputs, static_cast<VstInt32>(frames));
  return b;
}

// A few settings so the mono path and the preamp are cut as well.
struct Setting {
  const char* name;
  bool mono;
  float input;  // 0 mic, 1 line
  float micLevel;
};
const Setting kSettings[] = {
    {"stereo line", false, 1.0f, 0.0f},
    {"stereo mic", false, 0.0f, 0.7f},
    {"mono mic", true, 0.0f, 0.3f},
};

void apply(Plugin& p, const Setting& s) {
  p.setParameter(kInput, s.input);
  p.setParameter(kMicLevel, s.micLevel);
  p.setParameter(kRepeat, 0.9f);
  p.resume();
}
}  // namespace

using BlockSize = BatteryTest;

TEST_F(BlockSize, FixedSizesGiveTheBitsOfOneLongBlock) {
  const std::size_t sizes[] = {1, 2, 3, 7, 17, 63, 65, 127, 511, 1000, 1536, 2027, 4096, 16384};
  for (const Setting& s : kSettings) {
    Host h;
    h.setPinConnected(true, 1, !s.mono);
    auto reference = fresh(h);
    apply(*reference, s);
    const StereoBuffers want = oneBlock(*reference, kSignalFrames);
    for (std::size_t size : sizes) {
      auto p = fresh(h);
      apply(*p, s);
      StereoBuffers got = testSignal(kSignalFrames);
      processBlocks(*p, got, 0, kSignalFrames, size);
      EXPECT_TRUE(sameBits(got.out[0], want.out[0])) << s.name << ", block " << size;
      EXPECT_TRUE(sameBits(got.out[1], want.out[1])) << s.name << ", block " << size;
      progress();
    }
  }
}

TEST_F(BlockSize, ZeroFrameCallsWriteNothingAndChangeNothing) {
  auto reference = fresh();
  const StereoBuffers want = oneBlock(*reference, kSignalFrames);
  StereoBuffers got = testSignal(kSignalFrames);
  const float untouched = 12345.0f;
  for (int c = 0; c < 2; ++c) std::fill(got.out[c].begin(), got.out[c].end(), untouched);
  for (std::size_t at = 0; at < kSignalFrames; at += 500) {
    // An empty block (and a negative count, which a broken host may send) between real ones.
    plugin->process(got.inputsAt(at), got.outputsAt(at), 0);
    plugin->process(got.inputsAt(at), got.outputsAt(at), -1);
    ASSERT_EQ(got.out[0][at], untouched);
    ASSERT_EQ(got.out[1][at], untouched);
    processBlocks(*plugin, got, at, std::min(at + 500, kSignalFrames), 500);
  }
  EXPECT_TRUE(sameBits(got.out[0], want.out[0]));
  EXPECT_TRUE(sameBits(got.out[1], want.out[1]));
}

TEST_F(BlockSize, RandomSizesCallAfterCall) {
  Rng rng = caseRng();
  const long calls = scaled(100000, 2000);
  // Mostly small blocks as busy hosts send them, now and then a zero or a long one.
  std::vector<std::size_t> sizes;
  std::size_t total = 0;
  for (long i = 0; i < calls; ++i) {
    const std::uint32_t kind = rng.below(100);
    std::size_t n = kind < 5 ? 0 : kind < 95 ? rng.between(1, 64) : rng.between(65, 4096);
    sizes.push_back(n);
    total += n;
  }
  auto reference = fresh();
  const StereoBuffers want = oneBlock(*reference, total);
  StereoBuffers got = testSignal(total);
  std::size_t at = 0;
  for (std::size_t n : sizes) {
    plugin->process(got.inputsAt(at), got.outputsAt(at), static_cast<VstInt32>(n));
    at += n;
    if ((at & 0xFFFF) < n) progress();
  }
  EXPECT_TRUE(sameBits(got.out[0], want.out[0])) << calls << " calls, " << total << " frames";
  EXPECT_TRUE(sameBits(got.out[1], want.out[1]));
}
