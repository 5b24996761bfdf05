// Preset files (.fxp, .fxb) against their published layout, and the reader against damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/presets/presetFile.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

const presetfile::Identity kProgramIdentity{0x43577276, 3, 6};  // 'CWrv', version 3, 6 parameters
const presetfile::Identity kBankIdentity{0x43577276, 3, 5};     // 5 programs

// Seven is odd, so 256 consecutive bytes all differ and a chunk shifted by a few bytes does not
// compare equal. Past that the pattern repeats, which the 280-byte bank chunk reaches.
Bytes chunkOf(std::size_t size) {
  Bytes chunk(size);
  for (std::size_t i = 0; i < size; ++i) chunk[i] = static_cast<std::uint8_t>(i * 7 + 1);
  return chunk;
}

// Big-endian fields as the layout gives them, written out by hand.
void append(Bytes& b, const char* fourCC) { b.insert(b.end(), fourCC, fourCC + 4); }
// The most significant byte goes first: 56 becomes 00 00 00 38. A literal 0 would be ambiguous
// between this and the const char* overload, so it would have to be passed as std::uint32_t.
void append(Bytes& b, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}

// The fields both kinds begin with, for the plug-in 'CWrv' version 3.
Bytes sharedHeader(const char* kind, std::uint32_t version, std::uint32_t count, std::uint32_t fileSize) {
  Bytes b;
  append(b, "CcnK");
  // The size field leaves out the magic and itself: a 116-byte program file records 108.
  append(b, fileSize - 8);
  append(b, kind);
  append(b, version);
  append(b, "CWrv");
  append(b, 3);
  append(b, count);
  return b;
}

TEST(PresetFile, ProgramFileLaysOutEveryField) {
  const Bytes chunk = chunkOf(56);
  // 60 is the 28-byte shared header, the 28-byte name and the 4-byte chunk size.
  Bytes expected = sharedHeader("FPCh", 1, 6, 60 + 56);
  // The initialiser fills the rest of the array with zeros, so the comparison also requires the
  // writer to pad the name with zeros.
  const char name[28] = "On The Edge";
  expected.insert(expected.end(), name, name + 28);
  append(expected, 56);
  expected.insert(expected.end(), chunk.begin(), chunk.end());
  EXPECT_EQ(presetfile::writeProgram(kProgramIdentity, "On The Edge", chunk), expected);
}

TEST(PresetFile, BankFileRecordsTheCurrentProgram) {
  const Bytes chunk = chunkOf(280);
  // 160 is the shared header's 28 bytes, 4 for the current program, 124 zeros and 4 for the chunk
  // size.
  Bytes expected = sharedHeader("FBCh", 2, 5, 160 + 280);
  append(expected, 3);  // current program
  expected.insert(expected.end(), 124, 0);
  append(expected, 280);
  expected.insert(expected.end(), chunk.begin(), chunk.end());
  EXPECT_EQ(presetfile::writeBank(kBankIdentity, 3, chunk), expected);
}

TEST(PresetFile, ProgramNameIsCutToFitItsTerminator) {
  const Bytes file = presetfile::writeProgram(kProgramIdentity, std::string(40, 'x'), chunkOf(56));
  // The name field covers bytes 28 to 55, which leaves 27 characters and a zero at 55.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[28]), 27), std::string(27, 'x'));
  EXPECT_EQ(file[55], 0);
  const auto r = presetfile::read(file.data(), file.size());
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.preset.programName, std::string(27, 'x'));
}

TEST(PresetFile, BothKindsReadBackAsWritten) {
  const Bytes program = presetfile::writeProgram(kProgramIdentity, "Dimed", chunkOf(56));
  auto r = presetfile::read(program.data(), program.size());
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_FALSE(r.preset.bank);
  EXPECT_EQ(r.preset.programName, "Dimed");
  EXPECT_EQ(r.preset.identity.fxID, kProgramIdentity.fxID);
  EXPECT_EQ(r.preset.identity.fxVersion, 3);
  EXPECT_EQ(r.preset.identity.count, 6);
  EXPECT_EQ(r.preset.chunk, chunkOf(56));

  const Bytes bank = presetfile::writeBank(kBankIdentity, 4, chunkOf(280));
  r = presetfile::read(bank.data(), bank.size());
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(r.preset.bank);
  EXPECT_EQ(r.preset.currentProgram, 4);
  EXPECT_EQ(r.preset.identity.count, 5);
  EXPECT_EQ(r.preset.chunk, chunkOf(280));
}

TEST(PresetFile, VersionOneBankSaysNoCurrentProgram) {
  Bytes bank = presetfile::writeBank(kBankIdentity, 2, chunkOf(280));
  // Byte 15 is the low byte of the big-endian version at 12 to 15, so this turns 2 into 1. The
  // current-program field still holds 2, so an answer of -1 shows that it was disregarded.
  bank[15] = 1;  // version 1: the current-program field is reserved
  const auto r = presetfile::read(bank.data(), bank.size());
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.preset.currentProgram, -1);
}

// Overwrites four bytes in place, so b must already reach that far. The offsets used below are 12
// for the version, 24 for the count, 28 for the current program, and 56 (program) or 156 (bank)
// for the chunk size.
void setU32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

struct Damage {
  const char* what;
  bool bank;
  std::function<void(Bytes&)> apply;
  const char* reason;  // the start of the refusal
};

TEST(PresetFile, DamagedFilesAreRefusedWithTheirReason) {
  // Each case starts from a valid file, 116 bytes for a program and 440 for a bank. With a chunk
  // size of 57 the announced file size still matches, so the chunk check has to refuse it.
  // 0xFFFFFFFF reads as the signed -1 for the current program but as 4294967295 for the chunk
  // size.
  const Damage cases[] = {
      {"no bytes", false, [](Bytes& b) { b.clear(); }, "not a preset file"},
      {"another magic", false, [](Bytes& b) { b[0] = 'X'; }, "not a preset file"},
      {"program in parameter form", false, [](Bytes& b) { std::memcpy(&b[8], "FxCk", 4); }, "a preset in the parameter form"},
      {"bank in parameter form", true, [](Bytes& b) { std::memcpy(&b[8], "FxBk", 4); }, "a preset in the parameter form"},
      {"unknown kind", false, [](Bytes& b) { std::memcpy(&b[8], "ABCD", 4); }, "not a program or bank file (kind 'ABCD')"},
      {"header cut short", true, [](Bytes& b) { b.resize(100); }, "truncated: 100 bytes, shorter than the 160-byte header"},
      {"chunk cut short", true, [](Bytes& b) { b.resize(300); }, "truncated: the header announces 440 bytes, the file has 300"},
      {"bytes after the end", false, [](Bytes& b) { b.push_back(0); }, "damaged: the header announces 116 bytes, the file has 117"},
      {"program version 2", false, [](Bytes& b) { setU32(b, 12, 2); }, "damaged: unknown format version 2"},
      {"bank version 3", true, [](Bytes& b) { setU32(b, 12, 3); }, "damaged: unknown format version 3"},
      {"chunk size too large", false, [](Bytes& b) { setU32(b, 56, 57); }, "damaged: the chunk announces 57 bytes, the file holds 56"},
      {"chunk size huge", true, [](Bytes& b) { setU32(b, 156, 0xFFFFFFFFu); }, "damaged: the chunk announces 4294967295 bytes"},
      {"bank of no programs", true, [](Bytes& b) { setU32(b, 24, 0); }, "damaged: a bank of 0 programs"},
      {"current program negative", true, [](Bytes& b) { setU32(b, 28, 0xFFFFFFFFu); }, "damaged: current program -1 of a bank of 5"},
      {"current program past the bank", true, [](Bytes& b) { setU32(b, 28, 5); }, "damaged: current program 5 of a bank of 5"},
  };
  for (const Damage& c : cases) {
    Bytes file = c.bank ? presetfile::writeBank(kBankIdentity, 1, chunkOf(280))
                        : presetfile::writeProgram(kProgramIdentity, "Dimed", chunkOf(56));
    c.apply(file);
    const auto r = presetfile::read(file.data(), file.size());
    EXPECT_FALSE(r.ok) << c.what;
    // Searching backwards from position 0 can match only at the start, so the wording after the
    // given reason is free to differ.
    EXPECT_EQ(r.error.rfind(c.reason, 0), 0u) << c.what << ": " << r.error;
  }
}

TEST(PresetFile, EveryShortenedFileIsRefused) {
  for (const Bytes& file : {presetfile::writeProgram(kProgramIdentity, "Dimed", chunkOf(56)),
                            presetfile::writeBank(kBankIdentity, 1, chunkOf(280))}) {
    for (std::size_t size = 0; size < file.size(); ++size) {
      // The cut gets a vector of its own so that the bytes past it are really gone; a smaller size
      // over the full file would hide a read beyond the end from a memory checker.
      const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
      EXPECT_FALSE(presetfile::read(cut.data(), cut.size()).ok) << size << " of " << file.size();
    }
  }
}

TEST(PresetFile, FourCharacterIdsPrintAsTextOrNumber) {
  EXPECT_EQ(presetfile::fourCCText(0x43577276), "'CWrv'");
  // The bytes of 7 are 00 00 00 07, which are not printable characters, so the number is shown
  // instead.
  EXPECT_EQ(presetfile::fourCCText(7), "7");
}

}  // namespace
