// What a host sees of a freshly created instance: program 0 in force, the bank it would save, the
// parameter texts and the two value-conversion requests.
#include <cmath>
#include <cstring>

#include "tests/support/stateSupport.h"
#include "tests/support/pluginFixture.h"

using namespace state;

namespace {
// In parameter index order. Delay 0.505 stands for 4 + 0.505 × 146 = 77.73 ms, and Depth 0.495 for
// 0.495 × 60 = 29.7.
constexpr float kProgram0[kParams] = {0.0f, 0.505f, 0.62f, 0.495f, 0.0f, 1.0f};
constexpr int kVendorToNormalized = 12345;
constexpr int kVendorToReal = 23456;
// Lies outside every result the conversions are expected to write, so an output that still holds
// it was not written.
constexpr float kUntouched = -1234.5f;

// The request number travels in the dispatcher's index argument and the parameter number in its
// value argument; swapping them would still compile.
VstIntPtr vendor(Plugin& p, VstInt32 request, VstIntPtr param, float* out, float opt) {
  return p.dispatch(effVendorSpecific, request, param, out, opt);
}
}  // namespace

using ConstructionTest = PluginTest;

TEST_F(ConstructionTest, ProgramZeroIsCurrentWithItsNameAndDelay) {
  EXPECT_EQ(plugin->program(), 0);
  EXPECT_EQ(plugin->programName(), "Brickhut Reverb");
  EXPECT_EQ(plugin->getParameter(1), 0.505f);
}

TEST_F(ConstructionTest, EveryParameterHoldsProgramZerosValue) {
  for (int i = 0; i < kParams; ++i) EXPECT_FLOAT_EQ(plugin->getParameter(i), kProgram0[i]) << i;
}

TEST_F(ConstructionTest, BankChunkStartsWithProgramZerosRecord) {
  const Bytes bank = plugin->getChunk(false);
  // The size must hold before the reads below, which index the bank at fixed offsets.
  ASSERT_EQ(bank.size(), kBankSize);
  const char kName[] = "Brickhut Reverb";
  // sizeof counts the terminating zero, so the comparison covers 15 characters. The loop below
  // then wants zeros from byte 15 to the end of the name field, so that no leftover memory gets
  // into a saved bank.
  EXPECT_EQ(std::memcmp(bank.data(), kName, sizeof kName - 1), 0);
  for (std::size_t i = sizeof kName - 1; i < kNameSize; ++i)
    EXPECT_EQ(bank[i], 0) << "name byte " << i;
  // Comparing bits also tells 0.0 from -0.0, which a float comparison would treat as equal.
  EXPECT_EQ(bitsOf(floatAt(bank, 24)), bitsOf(0.0f));
  // 0xFF is above 127, the highest MIDI controller number, so no control change can match these
  // bytes.
  for (int i = 0; i < kParams; ++i) EXPECT_EQ(bank[48 + i], 0xFF) << "controller byte " << i;
}

TEST_F(ConstructionTest, ParameterTexts) {
  struct Case {
    int index;
    const char* name;
    const char* display;
  };
  // The numeric texts are ten times the value to one decimal. Delay and Depth sit on a rounding
  // edge: in single precision 0.505 × 10 lands just above 5.05 and gives 5.1, while 0.495 × 10
  // lands just below 4.95 and gives 4.9.
  const Case cases[] = {
      {0, "Mic Lvl", "0.0"}, {1, "Delay", "5.1"}, {2, "Repeat", "6.2"},
      {3, "Depth", "4.9"},   {4, "Input", "Mic"}, {5, "Power", "On"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plugin->paramName(c.index), c.name) << c.index;
    EXPECT_EQ(plugin->paramLabel(c.index), "") << c.index;
    EXPECT_EQ(plugin->paramDisplay(c.index), c.display) << c.index;
  }
}

TEST_F(ConstructionTest, VendorSpecificConversions) {
  struct Case {
    VstInt32 request;
    VstIntPtr param;
    float opt;
    VstIntPtr answer;
    float written;  // kUntouched: nothing written
  };
  // Delay spans 4 to 150 ms, so 77.73 ms becomes (77.73 − 4) / 146 = 0.505, and 0.5 becomes 4 +
  // 0.5 × 146 = 77 ms. The other rows must answer 0 and write nothing: unknown requests, and
  // parameter numbers just outside 0 to 5 or far beyond.
  const Case cases[] = {
      {kVendorToNormalized, 1, 77.73f, 1, 0.505f},
      {kVendorToReal, 1, 0.5f, 1, 77.0f},
      {1, 1, 0.5f, 0, kUntouched},
      {0, 1, 0.5f, 0, kUntouched},
      {kVendorToNormalized, -1, 0.5f, 0, kUntouched},
      {kVendorToNormalized, 6, 0.5f, 0, kUntouched},
      {kVendorToReal, -1, 0.5f, 0, kUntouched},
      {kVendorToReal, 6, 0.5f, 0, kUntouched},
      {kVendorToReal, 1000000, 0.5f, 0, kUntouched},
  };
  for (const Case& c : cases) {
    float out = kUntouched;
    EXPECT_EQ(vendor(*plugin, c.request, c.param, &out, c.opt), c.answer)
        << c.request << "/" << c.param;
    EXPECT_FLOAT_EQ(out, c.written) << c.request << "/" << c.param;
    // Without a place for the result even the valid requests answer 0.
    EXPECT_EQ(vendor(*plugin, c.request, c.param, nullptr, c.opt), 0) << "null ptr";
  }
  EXPECT_EQ(plugin->getParameter(1), 0.505f);  // conversions never move the parameter
}

TEST_F(ConstructionTest, DisplaysFollowSetParameter) {
  struct Case {
    int index;
    float value;
    const char* display;
  };
  // The switches flip at exactly 0.5, which already counts as the upper position. A value of 1.2
  // is shown as 12.0 and read back unchanged, so setParameter must not clamp what it stores.
  const Case cases[] = {
      {4, 0.5f, "Line"}, {4, 0.4999f, "Mic"}, {1, 1.2f, "12.0"},
      {3, 1.0f, "10.0"}, {5, 0.4999f, "Off"}, {5, 0.5f, "On"},
  };
  for (const Case& c : cases) {
    plugin->setParameter(c.index, c.value);
    EXPECT_EQ(plugin->paramDisplay(c.index), c.display) << c.index << " at " << c.value;
    EXPECT_EQ(plugin->getParameter(c.index), c.value);
  }
}
