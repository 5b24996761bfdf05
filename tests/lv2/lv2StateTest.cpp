// LV2 state: the bank chunk and the current program, saved and restored through the plug-in's state
// interface; a restored instance saves the same bytes and plays the same audio; a state of an
// earlier version loads; damaged states and states of a later or unknown version are refused
// without changing anything.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "shell/programRecord.h"
#include "shell/tinecho.h"
#include "tests/support/caseNames.h"
#include "tests/lv2/lv2Host.h"
#include "tests/lv2/lv2TestSignal.h"
#include "tests/support/vstReference.h"

namespace {
const std::vector<int> kBlocks = {256, 17};

std::vector<std::uint8_t> intBytes(std::int32_t v) {
  std::vector<std::uint8_t> b(sizeof v);
  std::memcpy(b.data(), &v, sizeof v);
  return b;
}

// An instance that is not at its defaults: program 3, a moved slider and a switch.
void moveAway(lv2Instance& lv2) {
  ASSERT_TRUE(lv2.loadPreset(3));
  lv2.setControl(1, 2.25f);
  lv2.setControl(4, 1.0f);
  lv2.process(lv2TestSignal(44100, 0.01), {64});
}
}  // namespace

TEST(lv2State, SavesTheBankTheProgramTheVersionAndThePortValues) {
  lv2World world;
  lv2Instance lv2(world, 44100);
  moveAway(lv2);
  const lv2State saved = lv2.save();
  ASSERT_EQ(saved.size(), 4u);
  EXPECT_EQ(saved.at(lv2Ports::kStateBankUri).type, LV2_ATOM__Chunk);
  EXPECT_EQ(saved.at(lv2Ports::kStateBankUri).bytes.size(), kBankBytes);
  EXPECT_EQ(saved.at(lv2Ports::kStateProgramUri).bytes, intBytes(3));
  EXPECT_EQ(saved.at(lv2Ports::kStateVersionUri).type, LV2_ATOM__Int);
  // The ports as the plug-in last took them: a vector of floats, one per control port.
  const lv2StateProperty& ports = saved.at(lv2Ports::kStatePortsUri);
  EXPECT_EQ(ports.type, LV2_ATOM__Vector);
  ASSERT_EQ(ports.bytes.size(), sizeof(LV2_Atom_Vector_Body) + lv2Ports::kControlCount * sizeof(float));
  LV2_Atom_Vector_Body body;
  std::memcpy(&body, ports.bytes.data(), sizeof body);
  EXPECT_EQ(body.child_size, sizeof(float));
  EXPECT_STREQ(world.urids().unmap(body.child_type), LV2_ATOM__Float);
  for (int i = 0; i < lv2Ports::kControlCount; ++i) {
    float v;
    std::memcpy(&v, &ports.bytes[sizeof body + i * sizeof(float)], sizeof v);
    EXPECT_EQ(v, lv2.control(i)) << param::kTable[i].symbol;
  }
  for (const auto& [key, property] : saved)
    EXPECT_TRUE(property.flags & LV2_STATE_IS_POD) << key;
  // The bank is the VST 2 chunk: program 3's Delay holds the moved slider's value.
  float delay;
  std::memcpy(&delay, &saved.at(lv2Ports::kStateBankUri).bytes[3 * kProgramRecordBytes + kRecordValuesOffset + 4], 4);
  EXPECT_EQ(delay, lv2Ports::portToNormalised(1, 2.25f));
}

TEST(lv2State, ARestoredInstanceSavesTheSameBytesAndPlaysLikeTheVst2Binary) {
  lv2World world;
  lv2Instance first(world, 44100);
  moveAway(first);
  const lv2State saved = first.save();

  // A host restores the state and sets the ports it saved with it.
  lv2Instance second(world, 44100);
  ASSERT_EQ(second.restore(saved), LV2_STATE_SUCCESS);
  for (int i = 0; i < lv2Ports::kControlCount; ++i) second.setControl(i, first.control(i));
  EXPECT_EQ(second.save(), saved);

  const auto input = lv2TestSignal(44100);
  vstSetup setup;
  setup.program = 3;
  setup.bank = saved.at(lv2Ports::kStateBankUri).bytes;
  EXPECT_EQ(differingSamples(second.process(input, kBlocks), vstRender(setup, input, kBlocks)), 0u);
  EXPECT_EQ(second.save(), saved) << "playing changed nothing";
}

// A chunk may hold any float. A switch value below -0.5 acts as on, and its port says so: a host
// that sets the ports the plug-in showed leaves the bank as it was restored.
TEST(lv2State, ASwitchValueOutsideZeroToOneKeepsItsPortAndItsBytes) {
  lv2World world;
  lv2Instance first(world, 44100);
  moveAway(first);
  lv2State saved = first.save();
  const float below = -0.6f;
  std::memcpy(&saved[lv2Ports::kStateBankUri].bytes[3 * kProgramRecordBytes + kRecordValuesOffset +
                                                     4 * param::kPowerSwitch],
              &below, sizeof below);

  lv2Instance second(world, 44100);
  ASSERT_EQ(second.restore(saved), LV2_STATE_SUCCESS);
  for (int i = 0; i < lv2Ports::kControlCount; ++i) second.setControl(i, first.control(i));
  second.setControl(param::kPowerSwitch, 1.0f);
  second.process(lv2TestSignal(44100, 0.01), {64});
  EXPECT_EQ(second.save(), saved);
}

// The way hosts keep it: lilv writes the state and the ports as Turtle, and reads them back.
TEST(lv2State, ASessionSavedAsTurtleComesBackWithTheSameBytesAndAudio) {
  lv2World world;
  lv2Instance first(world, 44100);
  moveAway(first);
  lv2State learned = first.save();
  learned[lv2Ports::kStateBankUri].bytes[3 * kProgramRecordBytes + kRecordControllersOffset + 2] = 7;
  ASSERT_EQ(first.restore(learned), LV2_STATE_SUCCESS);
  const std::string session = first.saveSession();
  ASSERT_NE(session.find(lv2Ports::kStateBankUri), std::string::npos) << session;

  lv2Instance second(world, 44100), third(world, 44100);
  ASSERT_TRUE(second.restoreSession(session));
  ASSERT_TRUE(third.restoreSession(session));
  EXPECT_EQ(second.save(), first.save());
  EXPECT_EQ(second.saveSession(), session);
  const auto input = lv2TestSignal(44100);
  EXPECT_EQ(differingSamples(second.process(input, kBlocks), third.process(input, kBlocks)), 0u);
  vstSetup setup;
  setup.program = 3;
  setup.bank = first.bank();
  lv2Instance fourth(world, 44100);
  ASSERT_TRUE(fourth.restoreSession(session));
  EXPECT_EQ(differingSamples(fourth.process(input, kBlocks), vstRender(setup, input, kBlocks)), 0u);
}

TEST(lv2State, APresetStateMakesItsProgramCurrentAndKeepsTheBank) {
  lv2World world;
  lv2Instance lv2(world, 44100);
  moveAway(lv2);
  const auto bankBefore = lv2.bank();
  lv2State preset;
  preset[lv2Ports::kStateVersionUri] = {LV2_ATOM__Int, intBytes(pluginInfo::kVendorVersion), LV2_STATE_IS_POD};
  preset[lv2Ports::kStateProgramUri] = {LV2_ATOM__Int, intBytes(1), LV2_STATE_IS_POD};
  ASSERT_EQ(lv2.restore(preset), LV2_STATE_SUCCESS);
  EXPECT_EQ(lv2.program(), 1);
  EXPECT_EQ(lv2.bank(), bankBefore);
}

// Every version so far wrote the same layout: a session saved by any of them loads, here or in a
// later build.
TEST(lv2State, AStateOfAnEarlierVersionLoadsLikeOneOfThisVersion) {
  lv2World world;
  lv2Instance source(world, 44100);
  moveAway(source);
  const lv2State current = source.save();
  for (std::int32_t version : {1, 1000, 2000, pluginInfo::kVendorVersion - 1, pluginInfo::kVendorVersion}) {
    SCOPED_TRACE(testing::Message() << "version " << version);
    lv2State earlier = current;
    earlier[lv2Ports::kStateVersionUri].bytes = intBytes(version);
    lv2Instance lv2(world, 44100);
    ASSERT_EQ(lv2.restore(earlier), LV2_STATE_SUCCESS);
    EXPECT_EQ(lv2.save(), current) << "saved again as this version";
  }
}

namespace {
struct damage {
  const char* name;
  std::function<void(lv2State&)> apply;
};

const damage kDamages[] = {
    {"no version", [](lv2State& s) { s.erase(lv2Ports::kStateVersionUri); }},
    {"a newer version", [](lv2State& s) { s[lv2Ports::kStateVersionUri].bytes = intBytes(pluginInfo::kVendorVersion + 1); }},
    {"the largest version", [](lv2State& s) { s[lv2Ports::kStateVersionUri].bytes = intBytes(INT32_MAX); }},
    {"version 0", [](lv2State& s) { s[lv2Ports::kStateVersionUri].bytes = intBytes(0); }},
    {"version -1", [](lv2State& s) { s[lv2Ports::kStateVersionUri].bytes = intBytes(-1); }},
    {"a version of another type", [](lv2State& s) { s[lv2Ports::kStateVersionUri].type = LV2_ATOM__Float; }},
    {"a version of 8 bytes", [](lv2State& s) { s[lv2Ports::kStateVersionUri].bytes.resize(8); }},
    {"no program", [](lv2State& s) { s.erase(lv2Ports::kStateProgramUri); }},
    {"program 5", [](lv2State& s) { s[lv2Ports::kStateProgramUri].bytes = intBytes(5); }},
    {"program -1", [](lv2State& s) { s[lv2Ports::kStateProgramUri].bytes = intBytes(-1); }},
    {"a program of another type", [](lv2State& s) { s[lv2Ports::kStateProgramUri].type = LV2_ATOM__Long; }},
    {"a program of 2 bytes", [](lv2State& s) { s[lv2Ports::kStateProgramUri].bytes.resize(2); }},
    {"a bank one byte short", [](lv2State& s) { s[lv2Ports::kStateBankUri].bytes.pop_back(); }},
    {"a bank one byte long", [](lv2State& s) { s[lv2Ports::kStateBankUri].bytes.push_back(0); }},
    {"a single program record", [](lv2State& s) { s[lv2Ports::kStateBankUri].bytes.resize(kProgramRecordBytes); }},
    {"an empty bank", [](lv2State& s) { s[lv2Ports::kStateBankUri].bytes.clear(); }},
    {"a bank of another type", [](lv2State& s) { s[lv2Ports::kStateBankUri].type = LV2_ATOM__String; }},
    {"port values of another type", [](lv2State& s) { s[lv2Ports::kStatePortsUri].type = LV2_ATOM__Chunk; }},
    {"port values one float short", [](lv2State& s) { s[lv2Ports::kStatePortsUri].bytes.resize(s[lv2Ports::kStatePortsUri].bytes.size() - 4); }},
    {"port values of 8 bytes each", [](lv2State& s) { s[lv2Ports::kStatePortsUri].bytes[0] = 8; }},
};

class lv2DamagedState : public ::testing::TestWithParam<damage> {};

TEST_P(lv2DamagedState, IsRefusedAndChangesNothing) {
  lv2World world;
  lv2Instance source(world, 44100);
  ASSERT_TRUE(source.loadPreset(4));
  lv2State damaged = source.save();
  GetParam().apply(damaged);

  lv2Instance lv2(world, 44100);
  moveAway(lv2);
  const lv2State before = lv2.save();
  EXPECT_NE(lv2.restore(damaged), LV2_STATE_SUCCESS);
  EXPECT_EQ(lv2.save(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, lv2DamagedState, ::testing::ValuesIn(kDamages), byCaseName());
}  // namespace
