// Save and restore as a host does it, through the plug-in binary: a random session of automation,
// program switches, renames and MIDI control through controllers that a loaded chunk assigned;
// then the chunk into a new instance of the same binary.
#include <cstdlib>
#include <iostream>
#include <string>

#include "tests/support/stateSupport.h"
#include "tests/support/pluginFixture.h"

using namespace state;

namespace {
constexpr std::uint32_t kDefaultSeed = 77;
constexpr int kSessions = 10;
constexpr int kSteps = 150;

std::uint32_t baseSeed() {
  const char* text = std::getenv("BH_STATE_SEED");
  return text ? static_cast<std::uint32_t>(std::strtoul(text, nullptr, 0)) : kDefaultSeed;
}

void randomSession(Plugin& p, Lcg& random) {
  for (int step = 0; step < kSteps; ++step) {
    switch (random.below(6)) {
      case 0:
      case 1:
        p.setParameter(random.below(kParams), static_cast<float>(random.below(1001)) / 1000.0f);
        break;
      case 2:
        p.setProgram(random.below(kPrograms));
        break;
      case 3: {  // a bank with one more controller assigned in the current program
        Bytes bank = p.getChunk(false);
        bank.at(controllerOffset(p.program(), random.below(kParams))) =
            static_cast<std::uint8_t>(random.below(128));
        p.setChunk(bank, false);
        break;
      }
      case 4:
        p.sendControlChange(random.below(16), random.below(128), random.below(128));
        break;
      default: {
        std::string name = "Host " + std::to_string(random.below(100000));
        p.dispatch(effSetProgramName, 0, 0, name.data());
        break;
      }
    }
  }
}
}  // namespace

using HostRoundTripTest = PluginTest;

TEST_F(HostRoundTripTest, BankAndProgramChunksRestoreBytesAndSound) {
  const std::uint32_t seed = baseSeed();
  std::cout << "[ seed ] BH_STATE_SEED=" << seed << "\n";
  const Stereo input = noiseSignal(5000, 8);
  for (int session = 0; session < kSessions; ++session) {
    SCOPED_TRACE(testing::Message() << "seed " << seed << " session " << session);
    Lcg random(seed * 1000u + static_cast<std::uint32_t>(session));
    auto saved = newInstance();
    ASSERT_TRUE(saved);
    randomSession(*saved, random);
    const Bytes bank = saved->getChunk(false);
    const Bytes record = saved->getChunk(true);
    auto fromBank = newInstance();
    auto fromRecord = newInstance();
    ASSERT_TRUE(fromBank && fromRecord);
    fromBank->setProgram(saved->program());
    fromRecord->setProgram(saved->program());
    ASSERT_TRUE(fromBank->setChunk(bank, false));
    ASSERT_TRUE(fromRecord->setChunk(record, true));
    EXPECT_EQ(fromBank->getChunk(false), bank);
    EXPECT_EQ(fromRecord->getChunk(true), record);
    EXPECT_EQ(fromBank->programName(), saved->programName());

    const Stereo heard = render(saved->effect(), input);
    EXPECT_EQ(firstDifference(render(fromBank->effect(), input), heard), -1);
    EXPECT_EQ(firstDifference(render(fromRecord->effect(), input), heard), -1);
    // The same control change moves the same parameters in both.
    for (int c = 0; c < 128; c += 5) {
      saved->sendControlChange(0, c, c);
      fromBank->sendControlChange(0, c, c);
    }
    for (int i = 0; i < kParams; ++i)
      EXPECT_EQ(bitsOf(fromBank->getParameter(i)), bitsOf(saved->getParameter(i))) << i;
  }
}
