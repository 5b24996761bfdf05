// Programs and state chunks as a host uses them: the factory bank, switching, names, and which
// chunks are taken.
#include <string>

#include "tests/support/stateSupport.h"
#include "tests/support/pluginFixture.h"

using namespace state;

namespace {
// Values are normalised to 0..1 and stand in parameter index order, so values[1] is Delay.
struct Factory {
  const char* name;
  float values[kParams];
};
// The shipped programs as the registry normalises them.
const Factory kFactory[kPrograms] = {
    {"Brickhut Reverb", {0.0f, 0.505f, 0.62f, 0.495f, 0.0f, 1.0f}},
    {"On The Edge", {0.881f, 0.5f, 0.9f, 1.0f, 0.0f, 1.0f}},
    {"Thicker Loop", {0.295f, 0.195f, 0.0f, 0.4952666f, 0.0f, 1.0f}},
    {"Dimed", {1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f}},
    {"Smooth Operator", {0.0f, 0.545f, 0.86f, 0.54f, 1.0f, 1.0f}},
};

// A record with a given name and values, no controllers.
Bytes record(const std::string& name, const float (&values)[kParams]) {
  // Starting from zeros terminates short names and clears the padding. The 56 bytes are 24 of
  // name, six 4-byte floats, six controller bytes and two of padding.
  Bytes r(kRecordSize, 0);
  // A name of 24 or more characters fills the whole field and leaves no terminator.
  for (std::size_t i = 0; i < name.size() && i < kNameSize; ++i)
    r[i] = static_cast<std::uint8_t>(name[i]);
  // Offsets for program 0 serve here because a single record is laid out like the first one of a
  // bank.
  for (int i = 0; i < kParams; ++i) putFloat(r, valueOffset(0, i), values[i]);
  for (int i = 0; i < kParams; ++i) r[controllerOffset(0, i)] = 0xFF;
  return r;
}

// The same programs in real units: the registry's conversion of these gives the values above.
const float kFactoryReal[kPrograms][kParams] = {
    {0.0f, 77.73f, 0.434f, 29.7f, 0.0f, 1.0f},   {0.881f, 77.0f, 0.63f, 60.0f, 0.0f, 1.0f},
    {0.295f, 32.47f, 0.0f, 29.716f, 0.0f, 1.0f}, {1.0f, 150.0f, 0.7f, 60.0f, 0.0f, 1.0f},
    {0.0f, 83.57f, 0.602f, 32.4f, 1.0f, 1.0f},
};

// There is no range check: bank must hold all the programs and program must lie in 0..kPrograms-1.
Bytes slice(const Bytes& bank, int program) {
  return Bytes(bank.begin() + program * kRecordSize, bank.begin() + (program + 1) * kRecordSize);
}
}  // namespace

using ProgramTest = PluginTest;

TEST_F(ProgramTest, FactoryProgramsThroughParametersAndBankBytes) {
  const Bytes bank = plugin->getChunk(false);
  ASSERT_EQ(bank.size(), kBankSize);
  for (int p = 0; p < kPrograms; ++p) {
    const Factory& f = kFactory[p];
    plugin->setProgram(p);
    EXPECT_EQ(plugin->program(), p);
    EXPECT_EQ(plugin->programName(), f.name);
    EXPECT_EQ(plugin->programNameIndexed(p), std::string(f.name));
    EXPECT_EQ(nameField(bank, p), f.name);
    // The rest of the name field must be zero, not merely the byte that ends the name.
    for (std::size_t i = std::string(f.name).size(); i < kNameSize; ++i)
      EXPECT_EQ(bank[p * kRecordSize + i], 0) << "program " << p << " name byte " << i;
    for (int i = 0; i < kParams; ++i) {
      EXPECT_FLOAT_EQ(plugin->getParameter(i), f.values[i]) << "program " << p << " param " << i;
      float converted = -1.0f;
      // Converts a real value to its normalised form through the pointer: 77.73 for Delay gives
      // 0.505. Starting from -1 makes an unanswered call fail the comparison that follows.
      plugin->dispatch(effVendorSpecific, 12345, i, &converted, kFactoryReal[p][i]);
      EXPECT_EQ(plugin->getParameter(i), converted) << "program " << p << " param " << i;
      // Comparing bit patterns is stricter than comparing floats, for which 0.0 and -0.0 are
      // equal.
      EXPECT_EQ(bitsOf(floatAt(bank, valueOffset(p, i))), bitsOf(plugin->getParameter(i)))
          << "program " << p << " param " << i;
      EXPECT_EQ(bank[controllerOffset(p, i)], 0xFF) << "program " << p << " param " << i;
    }
  }
  // Switching programs writes the same values back: the bank is unchanged.
  EXPECT_EQ(plugin->getChunk(false), bank);
}

TEST_F(ProgramTest, ChunkBytesAreLittleEndian) {
  const Bytes bank = plugin->getChunk(false);
  // Power Switch of program 0 is 1.0f = 0x3F800000; Delay is 0.505f.
  const Bytes power(bank.begin() + valueOffset(0, 5), bank.begin() + valueOffset(0, 5) + 4);
  EXPECT_EQ(power, (Bytes{0x00, 0x00, 0x80, 0x3F}));
  const std::uint32_t delay = bitsOf(0.505f);
  // Shifting by 8 * b picks the bytes from least to most significant, so the lowest byte of the
  // float must come first in the chunk.
  for (int b = 0; b < 4; ++b)
    EXPECT_EQ(bank[valueOffset(0, 1) + b], (delay >> (8 * b)) & 0xFF) << b;

  // And a chunk written byte by byte the same way is read back as those values.
  Bytes edited = bank;
  const Bytes quarter = {0x00, 0x00, 0x80, 0x3E};  // 0.25f
  std::copy(quarter.begin(), quarter.end(), edited.begin() + valueOffset(0, 2));
  ASSERT_TRUE(plugin->setChunk(edited, false));
  EXPECT_EQ(plugin->getParameter(2), 0.25f);
}

TEST_F(ProgramTest, ProgramSwitchesKeepMovedValues) {
  plugin->setProgram(1);
  plugin->setParameter(1, 0.25f);
  plugin->setProgram(2);
  // Program 2 shows its own Delay, 0.195, and not the 0.25 just set in program 1.
  EXPECT_FLOAT_EQ(plugin->getParameter(1), kFactory[2].values[1]);
  plugin->setProgram(1);
  EXPECT_EQ(plugin->getParameter(1), 0.25f);
  EXPECT_EQ(floatAt(plugin->getChunk(false), valueOffset(1, 1)), 0.25f);
}

TEST_F(ProgramTest, OutOfRangeProgramNumbersAreIgnored) {
  plugin->setProgram(1);
  plugin->setParameter(2, 0.125f);
  // With five programs, 5 is the first number past the end. None of these may wrap or be clamped:
  // the current program stays 1 and its moved value stays 0.125.
  for (VstIntPtr p : {VstIntPtr{-1}, VstIntPtr{5}, VstIntPtr{1000000}}) {
    plugin->dispatch(effSetProgram, 0, p);
    EXPECT_EQ(plugin->program(), 1) << p;
    EXPECT_EQ(plugin->getParameter(2), 0.125f) << p;
  }
}

TEST_F(ProgramTest, SetChunkTakesOnlyExactSizes) {
  struct Case {
    bool preset;
    std::size_t size;
    bool taken;
  };
  // A program chunk is one record of 56 bytes and a bank is five of them, 280. Each size is
  // refused for the other kind, and so are the sizes one byte off.
  const Case cases[] = {
      {true, 0, false},    {true, 1, false},   {true, 55, false},   {true, 56, true},
      {true, 57, false},   {true, 280, false}, {false, 0, false},   {false, 1, false},
      {false, 55, false},  {false, 56, false}, {false, 279, false}, {false, 280, true},
      {false, 281, false},
  };
  // A current program other than 0 makes an unwanted reset to the first program visible.
  plugin->setProgram(3);
  const Bytes before = plugin->getChunk(false);
  for (const Case& c : cases) {
    // Big enough for any size, filled so that a wrongly taken chunk shows.
    Bytes data(std::max<std::size_t>(c.size, 1), 0);
    // Lays down whole records and cuts the last one to fit: for size 57 the second pass starts at
    // 56 and copies min(56, 57 - 56) = 1 byte.
    for (std::size_t i = 0; i < c.size; i += kRecordSize) {
      const Bytes r = record("Taken", {0.75f, 0.75f, 0.75f, 0.75f, 0.75f, 0.75f});
      std::copy(r.begin(), r.begin() + std::min(kRecordSize, c.size - i), data.begin() + i);
    }
    // Goes through dispatch directly so that the stated size and the effect's own answer are what
    // is tested.
    const VstIntPtr answer = plugin->dispatch(effSetChunk, c.preset ? 1 : 0,
                                              static_cast<VstIntPtr>(c.size), data.data());
    EXPECT_EQ(answer, c.taken ? 1 : 0) << (c.preset ? "program " : "bank ") << c.size;
    if (!c.taken) {
      EXPECT_EQ(plugin->getChunk(false), before) << (c.preset ? "program " : "bank ") << c.size;
      EXPECT_EQ(plugin->program(), 3);
    }
    // Undoes the accepted cases, so every case starts from the same bank.
    ASSERT_TRUE(plugin->setChunk(before, false));
  }
  for (bool preset : {true, false}) {
    // Both sizes are right for their kind, so the null pointer alone must cause the refusal.
    EXPECT_EQ(plugin->dispatch(effSetChunk, preset, preset ? 56 : 280, nullptr), 0);
    EXPECT_EQ(plugin->getChunk(false), before);
  }
}

TEST_F(ProgramTest, ProgramChunkReplacesOnlyTheCurrentProgram) {
  // A slot other than the first shows that the record lands in the current program rather than at
  // the start of the bank.
  plugin->setProgram(2);
  const Bytes before = plugin->getChunk(false);
  const float values[kParams] = {0.1f, 0.2f, 0.3f, 0.4f, 1.0f, 1.0f};
  Bytes r = record("Fresh", values);
  r[54] = 0xAB;  // padding travels as it came
  ASSERT_TRUE(plugin->setChunk(r, true));
  const Bytes after = plugin->getChunk(false);
  for (int p = 0; p < kPrograms; ++p)
    EXPECT_EQ(slice(after, p), p == 2 ? r : slice(before, p)) << "program " << p;
  EXPECT_EQ(plugin->getChunk(true), r);
  EXPECT_EQ(plugin->programName(), "Fresh");
  // Exact equality holds because the floats travel as raw bytes, with no conversion on the way.
  for (int i = 0; i < kParams; ++i) EXPECT_EQ(plugin->getParameter(i), values[i]) << i;
}

TEST_F(ProgramTest, BankChunkControllerByteDrivesItsParameter) {
  Bytes bank = plugin->getChunk(false);
  // Assigns controller 7 to Repeat through the stored byte alone, without any learning.
  bank[controllerOffset(0, 2)] = 7;
  ASSERT_TRUE(plugin->setChunk(bank, false));
  plugin->sendControlChange(0, 8, 127);  // not assigned
  EXPECT_FLOAT_EQ(plugin->getParameter(2), 0.62f);
  plugin->sendControlChange(0, 7, 127);
  EXPECT_EQ(plugin->getParameter(2), 1.0f);
  plugin->sendControlChange(0, 7, 0);
  EXPECT_EQ(plugin->getParameter(2), 0.0f);
  for (int i : {0, 1, 3, 4, 5})
    EXPECT_FLOAT_EQ(plugin->getParameter(i), kFactory[0].values[i]) << i;
  // The assignment belongs to program 0 only.
  plugin->setProgram(1);
  plugin->sendControlChange(0, 7, 127);
  EXPECT_FLOAT_EQ(plugin->getParameter(2), kFactory[1].values[2]);
}

TEST_F(ProgramTest, InitNamesCarryTheirNumber) {
  struct Case {
    int program;
    const char* name;
    const char* shown;
  };
  // The number is the program index plus one, so program 4 shows "Init 5". It is added for exactly
  // "Init": another case or a trailing space leaves the name as it is.
  const Case cases[] = {
      {4, "Init", "Init 5"}, {0, "Init", "Init 1"}, {2, "init", "init"},
      {3, "Init ", "Init "}, {1, "INIT", "INIT"},
  };
  for (const Case& c : cases) {
    plugin->setProgram(c.program);
    char name[64] = {};
    // Copying at most size - 1 characters into a zeroed buffer keeps the last byte as terminator.
    std::strncpy(name, c.name, sizeof name - 1);
    plugin->dispatch(effSetProgramName, 0, 0, name);
    EXPECT_EQ(plugin->programName(), c.shown) << c.name;
    // The indexed query returns the stored name, without the number that the current program's
    // name shows.
    EXPECT_EQ(plugin->programNameIndexed(c.program), std::string(c.name)) << c.name;
  }
}

TEST_F(ProgramTest, IndexedNamesOutsideTheBankAreRefusedUnwritten) {
  for (VstInt32 index : {5, -1, 6, 1000000}) {
    char text[32];
    // The fill exposes even a lone terminator written by a refused call.
    std::memset(text, 'q', sizeof text);
    EXPECT_EQ(plugin->dispatch(effGetProgramNameIndexed, index, -1, text), 0) << index;
    for (char c : text) ASSERT_EQ(c, 'q') << index;
  }
  EXPECT_EQ(plugin->programNameIndexed(4), std::string("Smooth Operator"));
}

TEST_F(ProgramTest, ProgramNamesKeepAtMost23Characters) {
  // The name field first holds 24 non-zero bytes, so bytes behind a new terminator show.
  Bytes full = plugin->getChunk(true);
  for (std::size_t i = 0; i < kNameSize; ++i) full[i] = 'x';
  for (std::size_t length : {0u, 1u, 22u, 23u, 24u, 1000u}) {
    // Reloading the record each time removes the previous name and puts the 'x' bytes back behind
    // it.
    ASSERT_TRUE(plugin->setChunk(full, true));
    std::string text(length, 'a');
    plugin->dispatch(effSetProgramName, 0, 0, text.data());
    const std::size_t kept = std::min<std::size_t>(length, 23);
    EXPECT_EQ(plugin->programName(), std::string(kept, 'a')) << length;
    const Bytes r = plugin->getChunk(true);
    for (std::size_t i = 0; i < kNameSize; ++i) {
      // Expects the kept letters, one terminator, then the old bytes. Length 22 gives 22 'a', a
      // zero and one 'x'; length 1000 gives 23 'a' and a zero in the last byte.
      const int expected = i < kept ? 'a' : i == kept ? 0 : 'x';
      EXPECT_EQ(r[i], expected) << "length " << length << " byte " << i;
    }
  }
}

TEST_F(ProgramTest, NameFieldWithoutTerminatorReadsAsItsFirst23Characters) {
  Bytes bank = plugin->getChunk(false);
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWX";  // 24, no room for a zero
  for (int p = 0; p < kPrograms; ++p)
    for (std::size_t i = 0; i < kNameSize; ++i)
      bank[p * kRecordSize + i] = static_cast<std::uint8_t>(letters[i]);
  bank[controllerOffset(0, 0)] = 'Y';  // the bytes behind the name are not part of it either
  ASSERT_TRUE(plugin->setChunk(bank, false));
  for (int p = 0; p < kPrograms; ++p) {
    plugin->setProgram(p);
    EXPECT_EQ(plugin->programName(), letters.substr(0, 23)) << p;
    EXPECT_EQ(plugin->programNameIndexed(p), letters.substr(0, 23)) << p;
  }
  // A host buffer of exactly 24 bytes is never written past.
  char guarded[kNameSize + 8];
  // The eight bytes past the 24 act as a fence: any change to a '#' there means a name was written
  // too far.
  std::memset(guarded, '#', sizeof guarded);
  plugin->dispatch(effGetProgramName, 0, 0, guarded);
  plugin->dispatch(effGetProgramNameIndexed, 1, 0, guarded);
  for (std::size_t i = kNameSize; i < sizeof guarded; ++i) EXPECT_EQ(guarded[i], '#') << i;
  // The terminator takes the last of the 24 bytes, which is why 23 letters are shown.
  EXPECT_EQ(guarded[23], 0);
}

TEST_F(ProgramTest, ControllerBytesFrom128OnNameNoController) {
  struct Case {
    std::uint8_t byte;
    int controller;  // the controller that drives Delay, or -1
  };
  const Case cases[] = {{0, 0}, {1, 1}, {127, 127}, {0x80, -1}, {0xC0, -1}, {0xFE, -1}, {0xFF, -1}};
  for (const Case& c : cases) {
    Bytes bank = plugin->getChunk(false);
    bank[controllerOffset(0, 1)] = c.byte;
    ASSERT_TRUE(plugin->setChunk(bank, false));
    EXPECT_EQ(plugin->getChunk(false)[controllerOffset(0, 1)], c.byte);  // kept as it came
    // The last entry is the number left if the top bit were simply masked off: 0x80 would become 0
    // and 0xFF would become 127. Neither may drive Delay.
    for (int controller : {0, 1, 127, c.byte & 0x7F}) {
      // Resets Delay before each message, so a move caused by the previous controller cannot pass
      // for this one's.
      plugin->setParameter(1, 0.25f);
      plugin->sendControlChange(0, controller, 127);
      EXPECT_EQ(plugin->getParameter(1), controller == c.controller ? 1.0f : 0.25f)
          << "byte " << int(c.byte) << ", controller " << controller;
    }
  }
}
