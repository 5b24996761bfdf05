// State chunks as hosts really handle them: saved and restored into new instances over and over,
// and the memory getChunk hands out. Chunks no instance wrote are in hostileChunksTest.cpp.
#include <cmath>

#include "tests/support/batteryFixture.h"

using namespace battery;

namespace {
constexpr std::size_t kRenderFrames = 2048;
constexpr int kRoundTrips = 1000;

// Renders the same noise through an instance that has never processed.
StereoBuffers render(Plugin& p) {
  StereoBuffers b(kRenderFrames);
  Rng rng(42);
  fillNoise(b, rng);
  processAll(p, b, 256);
  return b;
}

std::string randomName(Rng& rng) {
  std::string s(rng.below(30), ' ');
  for (char& c : s) c = static_cast<char>(rng.between(32, 126));
  return s;
}

// The host's own sequence of edits: programs, values (now and then outside the range), names, and
// MIDI moving assigned controllers.
void randomEdits(Plugin& p, Rng& rng) {
  const int edits = rng.between(0, 40);
  for (int e = 0; e < edits; ++e) {
    switch (rng.below(5)) {
      case 0: p.setProgram(static_cast<VstInt32>(rng.below(kProgramCount))); break;
      case 1: {
        std::string name = randomName(rng);
        p.dispatch(effSetProgramName, 0, 0, name.data());
        break;
      }
      case 2: p.sendControlChange(rng.between(0, 15), rng.between(0, 127), rng.between(0, 127)); break;
      default: {
        const float v = rng.below(10) == 0 ? rng.noise() * 5.0f : rng.unit();
        p.setParameter(static_cast<VstInt32>(rng.below(kParamCount)), v);
        break;
      }
    }
  }
}

// A bank with random values, names and controller assignments, as another session left it.
std::vector<std::uint8_t> randomBank(Plugin& p, Rng& rng) {
  std::vector<std::uint8_t> bank = p.getChunk(false);
  for (std::size_t r = 0; r < kProgramCount; ++r) {
    for (int i = 0; i < kParamCount; ++i) {
      setRecordValue(bank, r, i, rng.unit());
      const bool assigned = rng.below(3) == 0;
      bank[r * kRecordBytes + kRecordControllersOffset + i] =
          assigned ? static_cast<std::uint8_t>(rng.below(128)) : 0xFF;
    }
  }
  return bank;
}
}  // namespace

using Chunks = BatteryTest;

TEST_F(Chunks, RoundTripsIntoNewInstancesAreByteAndAudioIdentical) {
  Rng rng = caseRng();
  for (int trip = 0; trip < kRoundTrips; ++trip) {
    auto saved = fresh();
    if (rng.coin()) {
      ASSERT_TRUE(saved->setChunk(randomBank(*saved, rng), false));
    }
    randomEdits(*saved, rng);
    const VstInt32 program = saved->program();
    const std::vector<std::uint8_t> bank = saved->getChunk(false);
    const std::vector<std::uint8_t> preset = saved->getChunk(true);
    ASSERT_EQ(bank.size(), kBankBytes);
    ASSERT_EQ(preset.size(), kRecordBytes);

    // A host restores the program number and the chunk, in either order.
    auto fromBank = fresh();
    auto fromPreset = fresh();
    const bool programFirst = rng.coin();
    if (programFirst) fromBank->setProgram(program);
    ASSERT_TRUE(fromBank->setChunk(bank, false));
    if (!programFirst) fromBank->setProgram(program);
    fromPreset->setProgram(program);
    ASSERT_TRUE(fromPreset->setChunk(preset, true));

    EXPECT_EQ(fromBank->getChunk(false), bank) << "trip " << trip;
    EXPECT_EQ(fromBank->getChunk(true), preset) << "trip " << trip;
    EXPECT_EQ(fromPreset->getChunk(true), preset) << "trip " << trip;
    EXPECT_EQ(parameters(*fromBank), parameters(*saved)) << "trip " << trip;

    const StereoBuffers want = render(*saved);
    for (Plugin* restored : {fromBank.get(), fromPreset.get()}) {
      const StereoBuffers got = render(*restored);
      ASSERT_TRUE(sameBits(got.out[0], want.out[0]) && sameBits(got.out[1], want.out[1]))
          << "trip " << trip << (restored == fromBank.get() ? " (bank)" : " (program)");
    }
    progress();
  }
}

TEST_F(Chunks, TheHandedOutPointerStaysValidAndStill) {
  void* data = nullptr;
  const VstIntPtr size = plugin->dispatch(effGetChunk, 0, 0, &data);
  ASSERT_EQ(size, static_cast<VstIntPtr>(kBankBytes));
  ASSERT_NE(data, nullptr);
  const std::vector<std::uint8_t> copy(static_cast<std::uint8_t*>(data),
                                       static_cast<std::uint8_t*>(data) + size);
  // Everything else a host does meanwhile leaves the handed-out bytes alone.
  Rng rng(9);
  StereoBuffers b(512);
  fillNoise(b, rng);
  plugin->setParameter(kDelay, 0.9f);
  plugin->setProgram(4);
  char name[] = "Changed";
  plugin->dispatch(effSetProgramName, 0, 0, name);
  plugin->process(b.inputs, b.outputs, 512);
  plugin->sendControlChange(0, 1, 2);
  std::vector<std::uint8_t> other = copy;
  other[0] = 'Z';
  ASSERT_TRUE(plugin->setChunk(other, false));
  EXPECT_EQ(std::memcmp(data, copy.data(), copy.size()), 0);
  // The program getChunk answers from its own memory until the next getChunk.
  void* again = nullptr;
  EXPECT_EQ(plugin->dispatch(effGetChunk, 0, 0, &again), size);
  EXPECT_EQ(static_cast<std::uint8_t*>(again)[0], 'Z');
}

// A host may ask for the bank and then for a program (or the other way round) before it copies
// either: each kind has its own copy, valid until the next getChunk of the same kind.
TEST_F(Chunks, BankAndProgramCopiesNeverOverwriteEachOther) {
  struct Sequence {
    const char* what;
    std::vector<bool> presets;  // the kinds asked for in order: true is a program chunk
  };
  const Sequence sequences[] = {
      {"bank, program, bank", {false, true, false}},
      {"program, bank", {true, false}},
      {"program, bank, program", {true, false, true}},
      {"bank, bank, program, program, bank", {false, false, true, true, false}},
  };
  for (const Sequence& s : sequences) {
    SCOPED_TRACE(s.what);
    auto fresh = newInstance();
    ASSERT_TRUE(fresh);
    // Not program 0, so a program chunk written over the bank's first record would show.
    fresh->setProgram(2);
    struct Handout {
      bool preset;
      const std::uint8_t* data;
      std::vector<std::uint8_t> bytes;  // as they were when handed out
    };
    std::vector<Handout> handouts;
    for (std::size_t call = 0; call < s.presets.size(); ++call) {
      // Every call sees a different state, so a stale or overwritten copy cannot pass.
      fresh->setParameter(kDelay, 0.1f * static_cast<float>(call + 1));
      void* data = nullptr;
      const VstIntPtr size = fresh->dispatch(effGetChunk, s.presets[call] ? 1 : 0, 0, &data);
      ASSERT_EQ(size, static_cast<VstIntPtr>(s.presets[call] ? kRecordBytes : kBankBytes));
      ASSERT_NE(data, nullptr);
      const auto* bytes = static_cast<const std::uint8_t*>(data);
      for (Handout& h : handouts)
        if (h.preset == s.presets[call]) h.data = nullptr;  // superseded: may now change
      handouts.push_back({s.presets[call], bytes, {bytes, bytes + size}});
      for (std::size_t j = 0; j < handouts.size(); ++j) {
        const Handout& h = handouts[j];
        if (h.data) {
          EXPECT_EQ(std::vector<std::uint8_t>(h.data, h.data + h.bytes.size()), h.bytes)
              << "pointer of call " << j << " after call " << call;
        }
      }
    }
  }
}
