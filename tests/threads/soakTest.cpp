// The long run behind make soak that has no bounded twin: as long as BH_SOAK_SECONDS says (a short
// default otherwise).
#include <chrono>
#include <cstdio>

#include "tests/support/batteryFixture.h"

using namespace battery;

namespace {
constexpr double kBoundedSeconds = 2.0;
}

using Soak = BatteryTest;

// One thread, everything a host may do in random order, until the time is up: parameters of any
// value, random block sizes, programs, chunks of any content, MIDI, rate changes while suspended.
TEST_F(Soak, RandomHostForAsLongAsAsked) {
  Rng rng = caseRng();
  const double seconds = soakSeconds(kBoundedSeconds);
  const auto end = std::chrono::steady_clock::now() +
                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                       std::chrono::duration<double>(seconds));
  const float rates[] = {22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f};
  StereoBuffers b(4096);
  long rounds = 0;
  while (std::chrono::steady_clock::now() < end) {
    switch (rng.below(8)) {
      case 0: {
        std::vector<std::uint8_t> chunk(rng.coin() ? kRecordBytes : kBankBytes);
        for (auto& byte : chunk) byte = static_cast<std::uint8_t>(rng.next());
        plugin->setChunk(chunk, chunk.size() == kRecordBytes);
        break;
      }
      case 1: plugin->setProgram(static_cast<VstInt32>(rng.below(kProgramCount))); break;
      case 2: plugin->sendControlChange(rng.between(0, 15), rng.between(0, 127), rng.between(0, 127)); break;
      case 3:
        if (rng.below(50) == 0) startAt(*plugin, rates[rng.below(5)], rng.between(1, 4096));
        break;
      default:
        plugin->setParameter(static_cast<VstInt32>(rng.below(kParamCount)),
                             rng.coin() ? rng.unit() : rng.anyFloat());
        break;
    }
    const VstInt32 frames = rng.between(0, 4096);
    fillNoise(b, rng, 1.0f, 0, static_cast<std::size_t>(frames));
    plugin->process(b.inputs, b.outputs, frames);
    ASSERT_EQ(firstNonFinite(b, static_cast<std::size_t>(frames)), -1) << "round " << rounds;
    if ((++rounds & 255) == 0) progress();
  }
  std::printf("[ soak     ] %.0f s: %ld rounds\n", seconds, rounds);
}
