// Program changes while audio runs, and program numbers no host should send.
#include <climits>

#include "tests/support/batteryFixture.h"
#include "tests/support/guardedBuffer.h"

using namespace battery;

using Programs = BatteryTest;

TEST_F(Programs, RandomChangesWhileProcessing) {
  Rng rng = caseRng();
  const long changes = 1000;
  StereoBuffers b(512);
  for (long n = 0; n < changes; ++n) {
    const VstInt32 p = static_cast<VstInt32>(rng.below(kProgramCount));
    plugin->setProgram(p);
    // Read back before any audio runs, so a change that only took effect in the next process call
    // would fail here.
    ASSERT_EQ(plugin->program(), p);
    fillNoise(b, rng);
    const VstInt32 frames = rng.between(1, 512);
    plugin->process(b.inputs, b.outputs, frames);
    // Only the first frames samples are checked, since a short block such as 100 of 512 leaves the
    // rest outside the call.
    ASSERT_EQ(firstNonFinite(b, static_cast<std::size_t>(frames)), -1) << "change " << n;
    if ((n & 63) == 0) progress();
  }
}

TEST_F(Programs, NumbersOutsideTheFiveAreIgnored) {
  plugin->setProgram(2);
  plugin->setParameter(kDelay, 0.25f);
  const std::vector<std::uint8_t> bank = plugin->getChunk(false);
  // -1 and 5 sit just outside the valid 0 to 4; every value fits 32 bits, so the index cast below
  // loses nothing.
  const VstIntPtr numbers[] = {-1, 5, 1000000, INT_MIN, INT_MAX, VstIntPtr(-1000000)};
  for (VstIntPtr n : numbers) {
    plugin->dispatch(effSetProgram, 0, n);
    EXPECT_EQ(plugin->program(), 2) << n;
    EXPECT_EQ(plugin->getParameter(kDelay), 0.25f) << n;
    GuardedBuffer text(kVstMaxProgNameLen + 1, 0x5A);
    EXPECT_EQ(plugin->dispatch(effGetProgramNameIndexed, static_cast<VstInt32>(n), -1, text.text()), 0)
        << n;
    // A refused request must leave the fill intact, without even a terminator written.
    for (std::size_t i = 0; i < text.size(); ++i) ASSERT_EQ(text.bytes()[i], 0x5A) << n;
  }
  // The whole bank is compared because the loop looks only at program 2 and its Delay.
  EXPECT_EQ(plugin->getChunk(false), bank);
}
