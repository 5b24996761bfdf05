// Every text the plug-in writes goes into a buffer that ends at an inaccessible page: 9 bytes for
// parameter texts, 25 (and the strict 24) for program names, 33 for the effect name, 65 for vendor
// and product. One byte too many crashes the case. Names the host hands in sit at a page end too.
#include <cfloat>
#include <cmath>

#include "tests/support/batteryFixture.h"
#include "tests/support/guardedBuffer.h"

using namespace battery;

namespace {
constexpr std::size_t kParamText = kVstMaxParamStrLen + 1;
constexpr std::size_t kProgramName = kVstMaxProgNameLen + 1;
constexpr std::size_t kEffectName = kVstMaxEffectNameLen + 1;
constexpr std::size_t kVendorText = kVstMaxVendorStrLen + 1;
constexpr std::size_t kNameChars = 23;  // what a 24-byte name field holds

std::string written(Plugin& p, VstInt32 opcode, VstInt32 index, std::size_t size, VstIntPtr value = 0) {
  GuardedBuffer text(size);
  p.dispatch(opcode, index, value, text.text());
  EXPECT_TRUE(text.terminated()) << "opcode " << opcode << " index " << index << " size " << size;
  return std::string(text.text(), text.textLength());
}
}  // namespace

using StringBuffers = BatteryTest;

TEST_F(StringBuffers, ParameterTextsForEveryIndexAndExtremeValue) {
  const VstInt32 indices[] = {INT32_MIN, -1, 0, 1, 2, 3, 4, 5, 6, 1000, INT32_MAX};
  const float values[] = {0.0f, 1.0f, 0.5f, -1.0f, 1e30f, -1e30f, NAN, INFINITY, -INFINITY,
                          FLT_MAX, -FLT_MAX, 99999.9f, -9999.9f, 1e-45f};
  for (float v : values) {
    for (int i = 0; i < kParamCount; ++i) plugin->setParameter(i, v);
    for (VstInt32 index : indices)
      for (VstInt32 opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay})
        EXPECT_LE(written(*plugin, opcode, index, kParamText).size(), kParamText - 1);
  }
}

// Slider displays use the host's 8 characters and the terminator; a longer text keeps its
// magnitude (fewer decimals, then exponent form), never a cut that reads as another number.
TEST_F(StringBuffers, SliderDisplaysAroundTheLimitKeepTheirMagnitude) {
  struct Case {
    float value;  // normalised; the display shows ten times it
    const char* display;
  };
  const Case cases[] = {
      {0.5f, "5.0"},
      {9999.99f, "99999.9"},
      {99999.5f, "999995.0"},       // eight characters, the last digit kept
      {-9999.5f, "-99995.0"},
      {999999.5f, "9999995"},       // one decimal too many: rounded away
      {1e6f, "10000000"},
      {-1e5f, "-1000000"},
      {1e7f, "1.0000e8"},           // nine digits: exponent form
      {-1e6f, "-1.000e7"},
      {1e30f, "1.000e31"},
      {-1e30f, "-1.00e31"},
      {FLT_MAX, "3.403e39"},        // ten times it is beyond the float range, not infinite
      {-FLT_MAX, "-3.40e39"},
      {1e-45f, "0.0"},
  };
  for (const Case& c : cases) {
    for (int param = 0; param < 4; ++param) {
      plugin->setParameter(param, c.value);
      EXPECT_EQ(written(*plugin, effGetParamDisplay, param, kParamText), c.display)
          << "param " << param << " at " << c.value;
    }
  }
}

TEST_F(StringBuffers, IdentityTextsFitTheirFields) {
  EXPECT_EQ(written(*plugin, effGetEffectName, 0, kEffectName), "Brickhut Reverb");
  EXPECT_EQ(written(*plugin, effGetProductString, 0, kVendorText), "Brickhut Reverb");
  EXPECT_EQ(written(*plugin, effGetVendorString, 0, kVendorText), "Coldwire Labs, Inc.");
}

TEST_F(StringBuffers, ProgramNamesFitTwentyFourBytes) {
  for (std::size_t size : {kProgramName, kProgramName - 1}) {
    for (int p = 0; p < kProgramCount; ++p) {
      plugin->setProgram(p);
      EXPECT_FALSE(written(*plugin, effGetProgramName, 0, size).empty());
      EXPECT_FALSE(written(*plugin, effGetProgramNameIndexed, p, size, -1).empty());
    }
    // The numbered default: "Init 5" and friends.
    plugin->setProgram(4);
    GuardedBuffer init(5);
    std::memcpy(init.text(), "Init", 5);
    plugin->dispatch(effSetProgramName, 0, 0, init.text());
    EXPECT_EQ(written(*plugin, effGetProgramName, 0, size), "Init 5");
  }
}

class ProgramNameLength : public BatteryTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(ProgramNameLength, KeepsAtMostTwentyThreeCharacters) {
  const std::size_t length = GetParam();
  // The host's text ends exactly at the guard page: reading past its terminator faults.
  GuardedBuffer name(length + 1);
  for (std::size_t i = 0; i < length; ++i) name.text()[i] = static_cast<char>('a' + i % 26);
  name.text()[length] = 0;
  plugin->setProgram(2);
  plugin->dispatch(effSetProgramName, 0, 0, name.text());
  const std::string want(name.text(), std::min(length, kNameChars));
  EXPECT_EQ(written(*plugin, effGetProgramName, 0, kProgramName), want);
  EXPECT_EQ(written(*plugin, effGetProgramNameIndexed, 2, kProgramName, -1), want);
  // The chunk's name field holds the text and its terminator within 24 bytes.
  const std::vector<std::uint8_t> bank = plugin->getChunk(false);
  ASSERT_EQ(bank.size(), kBankBytes);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bank.data() + 2 * kRecordBytes)), want);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ProgramNameLength, ::testing::Values(0, 1, 23, 24, 25, 1000));

TEST_F(StringBuffers, ChunkNameWithoutTerminatorReadsAsTwentyThreeCharacters) {
  std::vector<std::uint8_t> bank = plugin->getChunk(false);
  for (std::size_t r = 0; r < kProgramCount; ++r)
    std::memset(bank.data() + r * kRecordBytes, 'X', 24);
  ASSERT_TRUE(plugin->setChunk(bank, false));
  const std::string want(kNameChars, 'X');
  for (int p = 0; p < kProgramCount; ++p) {
    EXPECT_EQ(written(*plugin, effGetProgramNameIndexed, p, kProgramName, -1), want);
    plugin->setProgram(p);
    EXPECT_EQ(written(*plugin, effGetProgramName, 0, kProgramName - 1), want);
  }
}

TEST_F(StringBuffers, ConversionRequestsWriteOneFloat) {
  for (VstIntPtr param = 0; param < kParamCount; ++param)
    for (VstInt32 request : {12345, 23456}) {
      GuardedBuffer out(sizeof(float));
      EXPECT_EQ(plugin->dispatch(effVendorSpecific, request, param, out.bytes(), 0.5f), 1);
    }
  // Requests it does not know, and parameters it does not have, write nothing.
  for (VstIntPtr param : {VstIntPtr(-1), VstIntPtr(6), VstIntPtr(1) << 20})
    for (VstInt32 request : {12345, 23456, 1, 0, -1}) {
      GuardedBuffer out(sizeof(float), 0x5A);
      plugin->dispatch(effVendorSpecific, request, param, out.bytes(), 0.5f);
      for (std::size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out.bytes()[i], 0x5A);
    }
}
