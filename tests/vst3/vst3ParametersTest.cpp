// The parameters as a VST 3 host lists them: the six with stable ids, titles, short titles, step
// counts and defaults, their texts equal to the VST 2 display and read back; the program selector
// with the program list; the hidden controller proxies and the MIDI mapping onto them.
#include "tests/support/pluginFixture.h"
#include "tests/vst3/vst3Fixture.h"
#include "tests/vst3/vst3Render.h"

using namespace vst3test;

namespace {
// The row's place in kSix is both the index in the VST 3 list and the VST 2 parameter index, while
// id is what values and texts are asked by. The loops below use the row number for both formats,
// so the order of the rows matters. A stepCount of 0 means continuous and 1 means a two-state
// switch.
struct expectedParameter {
  ParamID id;
  const char* title;
  const char* shortTitle;
  int32 stepCount;
};
// What hosts store in projects and show: never changes.
const expectedParameter kSix[] = {
    {0, "Mic Level", "Mic Lvl", 0}, {1, "Delay", "Delay", 0},          {2, "Repeat", "Repeat", 0},
    {3, "Depth", "Depth", 0},       {4, "Input Selector", "Input", 1}, {5, "Power Switch", "Power", 1},
};
// Both ends of the range, plus close neighbours of the middle (0.4999, 0.5, 0.5001), where a
// two-state parameter may flip. They are floats because VST 2 takes a float, and widening one to
// double loses nothing.
const float kValues[] = {0.0f, 0.001f, 0.05f, 0.1f, 0.123f, 0.25f, 0.3f, 0.4999f, 0.5f, 0.5001f, 0.66f, 0.75f, 0.881f,
                         0.9f, 0.99f, 0.999f, 1.0f};

// Uses EXPECT because a gtest ASSERT can't stand in a function that returns a value. After a
// failed call the test goes on with the zeroed record.
ParameterInfo infoAt(instance& plugin, int32 index) {
  ParameterInfo info{};
  EXPECT_EQ(plugin.controller->getParameterInfo(index, &info), kResultOk);
  return info;
}
}  // namespace

TEST_F(vst3Test, TheSixAreListedFirstWithTheirIdentity) {
  // 135 entries in a fixed order: indices 0 to 5 are the six, 6 is the program selector and 7 to
  // 134 are the controller proxies. The tests below index the list by these places.
  ASSERT_EQ(plugin->controller->getParameterCount(), 6 + 1 + 128);
  auto vst2Library = loadPluginLibrary();
  Host host;
  auto vst2 = Plugin::create(vst2Library, host);
  ASSERT_TRUE(vst2);
  for (int32 i = 0; i < 6; ++i) {
    SCOPED_TRACE(kSix[i].title);
    const ParameterInfo info = infoAt(*plugin, i);
    EXPECT_EQ(info.id, kSix[i].id);
    EXPECT_EQ(utf8(info.title), kSix[i].title);
    EXPECT_EQ(utf8(info.shortTitle), kSix[i].shortTitle);
    EXPECT_EQ(utf8(info.shortTitle), vst2->paramName(i)) << "the short title is the VST 2 name";
    EXPECT_EQ(utf8(info.units), vst2->paramLabel(i));
    EXPECT_EQ(info.stepCount, kSix[i].stepCount);
    // Masking first lets other flag bits be set without failing the test.
    EXPECT_EQ(info.flags & kCanAutomate, kCanAutomate);
    EXPECT_EQ(info.flags & (kIsHidden | kIsReadOnly | kIsProgramChange | kIsBypass), 0);
    EXPECT_EQ(info.unitId, kRootUnitId);
    // A tolerance is needed because VST 2 answers in float and VST 3 in double, so a value such as
    // 0.1 differs slightly between them.
    EXPECT_NEAR(info.defaultNormalizedValue, vst2->getParameter(i), 1e-6) << "the default is program 0's value";
    EXPECT_NEAR(plugin->value(info.id), vst2->getParameter(i), 1e-6);
  }
  ParameterInfo info{};
  // The nearest indices outside the list: the last valid one is 134.
  EXPECT_EQ(plugin->controller->getParameterInfo(-1, &info), kInvalidArgument);
  EXPECT_EQ(plugin->controller->getParameterInfo(6 + 1 + 128, &info), kInvalidArgument);
}

// Every text is the VST 2 display of the same value, and reads back to a value that shows the same.
TEST_F(vst3Test, TextsAreTheVst2DisplayAndReadBack) {
  auto vst2Library = loadPluginLibrary();
  Host host;
  auto vst2 = Plugin::create(vst2Library, host);
  ASSERT_TRUE(vst2);
  for (int32 i = 0; i < 6; ++i) {
    for (float v : kValues) {
      SCOPED_TRACE(testing::Message() << kSix[i].title << " at " << v);
      vst2->setParameter(i, v);
      // The text is asked for an explicit value, without moving the VST 3 parameter, while the VST
      // 2 side has to be set first because paramDisplay shows its current value.
      const std::string shown = plugin->text(kSix[i].id, v);
      EXPECT_EQ(shown, vst2->paramDisplay(i));
      String128 text{};
      toString128(shown, text);
      ParamValue back = -1.0;
      ASSERT_EQ(plugin->controller->getParamValueByString(kSix[i].id, text, &back), kResultOk);
      // Compares texts and not values: a display with few digits gives the same text for several
      // values, so the number read back may differ from v.
      EXPECT_EQ(plugin->text(kSix[i].id, back), shown);
    }
  }
  String128 text{};
  toString128("not a number", text);
  // An unreadable text must be refused and must also leave the caller's variable alone, so it
  // starts at a recognisable 0.25.
  ParamValue back = 0.25;
  EXPECT_NE(plugin->controller->getParamValueByString(1, text, &back), kResultOk);
  EXPECT_EQ(back, 0.25);
  // 77 lies outside the ids in use, which are 0 to 5, 0x1000 and 0x2000 to 0x207F.
  EXPECT_NE(plugin->controller->getParamStringByValue(77, 0.5, text), kResultOk);
}

TEST_F(vst3Test, PlainValuesAreTheFormatScale) {
  struct plainCase {
    ParamID id;
    ParamValue normalised, plain;
  };
  // Sliders run from 0 to 10, so 0.5 becomes 5.0. Switches stay at 0 or 1. The selector counts
  // programs from 0 to 4, so 0.5 becomes 2.0. Each row is checked in both directions.
  for (const plainCase& c : {plainCase{0, 0.5, 5.0}, plainCase{1, 1.0, 10.0}, plainCase{3, 0.0, 0.0},
                             plainCase{4, 1.0, 1.0}, plainCase{5, 0.0, 0.0}, plainCase{0x1000, 0.5, 2.0},
                             plainCase{0x1000, 1.0, 4.0}}) {
    EXPECT_DOUBLE_EQ(plugin->controller->normalizedParamToPlain(c.id, c.normalised), c.plain);
    EXPECT_DOUBLE_EQ(plugin->controller->plainParamToNormalized(c.id, c.plain), c.normalised);
  }
}

// A host's value moves what the controller answers once the processor has it.
TEST_F(vst3Test, HostChangesReachTheValues) {
  ASSERT_TRUE(plugin->start(44100.0, 32));
  float in[32] = {}, out0[32], out1[32];
  // Both input channels share one silent buffer. The outputs are left unset because the test never
  // reads them.
  float* ins[] = {in, in};
  float* outs[] = {out0, out1};
  // Parameter 2 is changed on both sides, as a host does it. Parameter 5 below goes to the
  // processor alone, so its new value in the controller can only have come through process.
  plugin->controller->setParamNormalized(2, 0.75);
  plugin->changes.add(2, 0.75);
  plugin->changes.add(5, 0.0);
  ASSERT_EQ(plugin->process(ins, 2, outs, 2, 32), kResultOk);
  EXPECT_NEAR(plugin->value(2), 0.75, 1e-6);
  EXPECT_EQ(plugin->value(5), 0.0);
  // No parameter has id 99, so the controller must refuse it.
  EXPECT_EQ(plugin->controller->setParamNormalized(99, 0.5), kInvalidArgument);
  EXPECT_TRUE(plugin->handler.calls.empty()) << "a host's change is never echoed to it";
}

TEST_F(vst3Test, TheProgramListNamesTheFiveProgramsAndTheSelectorChoosesThem) {
  auto vst2Library = loadPluginLibrary();
  Host host;
  auto vst2 = Plugin::create(vst2Library, host);
  ASSERT_TRUE(vst2);
  ASSERT_TRUE(plugin->units);
  ASSERT_EQ(plugin->units->getUnitCount(), 1);
  UnitInfo unit{};
  ASSERT_EQ(plugin->units->getUnitInfo(0, &unit), kResultOk);
  EXPECT_EQ(unit.id, kRootUnitId);
  EXPECT_EQ(unit.parentUnitId, kNoParentUnitId);
  ASSERT_EQ(plugin->units->getProgramListCount(), 1);
  ProgramListInfo list{};
  ASSERT_EQ(plugin->units->getProgramListInfo(0, &list), kResultOk);
  // The unit refers to its program list by id, and a host follows that link to find the names, so
  // the two ids must agree.
  EXPECT_EQ(list.id, unit.programListId);
  EXPECT_NE(list.id, kNoProgramListId);
  EXPECT_EQ(list.programCount, 5);

  const ParameterInfo selector = infoAt(*plugin, 6);
  EXPECT_EQ(selector.id, 0x1000u);
  // The step count is one less than the number of programs. programValue(p) is therefore p / 4,
  // and program 3 is chosen with 0.75.
  EXPECT_EQ(selector.stepCount, 4);
  EXPECT_EQ(selector.unitId, unit.id);
  EXPECT_EQ(selector.flags & (kIsProgramChange | kIsList), kIsProgramChange | kIsList);
  EXPECT_EQ(selector.flags & kIsHidden, 0);

  for (int p = 0; p < 5; ++p) {
    SCOPED_TRACE(testing::Message() << "program " << p);
    String128 name{};
    ASSERT_EQ(plugin->units->getProgramName(list.id, p, name), kResultOk);
    // A missing VST 2 name turns into a text that shows up as a mismatch, in place of reading an
    // empty optional.
    EXPECT_EQ(utf8(name), vst2->programNameIndexed(p).value_or("<none>"));
    EXPECT_EQ(plugin->text(selector.id, programValue(p)), utf8(name));

    // Drops the calls of earlier rounds, so the check for an empty list below covers this
    // program's change alone.
    plugin->handler.calls.clear();
    ASSERT_EQ(plugin->controller->setParamNormalized(selector.id, programValue(p)), kResultOk);
    EXPECT_DOUBLE_EQ(plugin->value(selector.id), programValue(p));
    // The VST 2 instance follows to the same program, then all six values must agree: choosing a
    // program moves the parameters too, not just the selector.
    vst2->setProgram(p);
    for (int32 i = 0; i < 6; ++i) EXPECT_NEAR(plugin->value(i), vst2->getParameter(i), 1e-6) << kSix[i].title;
    EXPECT_TRUE(plugin->handler.calls.empty()) << "nothing goes back to the handler from setParamNormalized";
    String128 text{};
    toString128(utf8(name), text);
    ParamValue back = -1;
    ASSERT_EQ(plugin->controller->getParamValueByString(selector.id, text, &back), kResultOk);
    EXPECT_DOUBLE_EQ(back, programValue(p));
  }
  String128 name{};
  // Valid program indices are 0 to 4, so 5 is the first one past the end. The next line asks for a
  // list id that does not exist.
  EXPECT_NE(plugin->units->getProgramName(list.id, 5, name), kResultOk);
  EXPECT_NE(plugin->units->getProgramName(list.id + 1, 0, name), kResultOk);
}

// A program the host chooses, through the processor or the controller (Ardour does both), is
// reported back in the next process with every value it set, so the host's values follow.
TEST_F(vst3Test, AProgramChangeIsReportedWithTheNewValues) {
  ASSERT_TRUE(plugin->start(44100.0, 32));
  float in[32] = {}, out0[32], out1[32];
  float* ins[] = {in, in};
  float* outs[] = {out0, out1};
  plugin->controller->setParamNormalized(0x1000, programValue(3));
  plugin->changes.add(0x1000, programValue(3));
  ASSERT_EQ(plugin->process(ins, 2, outs, 2, 32), kResultOk);
  for (int32 i = 0; i < 6; ++i) {
    // Starts outside the 0 to 1 range, so a value that was never written can't pass for a reported
    // one.
    ParamValue reported = -1;
    ASSERT_TRUE(plugin->outputChanges.lastValue(i, &reported)) << kSix[i].title;
    EXPECT_DOUBLE_EQ(reported, plugin->value(i));
  }
  // No change is queued between the two calls, so anything reported here would be a repeat of the
  // first block.
  ASSERT_EQ(plugin->process(ins, 2, outs, 2, 32), kResultOk);
  EXPECT_EQ(plugin->outputChanges.getParameterCount(), 0) << "reported once";
}

TEST_F(vst3Test, OneHiddenProxyPerControllerTakesEveryChannel) {
  for (int cc = 0; cc < 128; ++cc) {
    // The proxies follow the six parameters and the selector, so controller 0 is at index 7 and
    // controller 127 at index 134.
    const ParameterInfo info = infoAt(*plugin, 7 + cc);
    EXPECT_EQ(info.id, 0x2000u + cc);
    EXPECT_EQ(utf8(info.title), "MIDI CC " + std::to_string(cc)) << "hosts hide these titles";
    EXPECT_EQ(info.flags & kIsHidden, kIsHidden);
    EXPECT_EQ(info.flags & kCanAutomate, 0);
    // 127 steps give 128 positions, one for each value of a 7-bit controller.
    EXPECT_EQ(info.stepCount, 127);
  }
  ASSERT_TRUE(plugin->mapping);
  for (int16 channel = 0; channel < 16; ++channel) {
    // The expected id depends on the controller alone: controller 7 gives 0x2007 on all 16
    // channels.
    for (int16 cc = 0; cc < 128; ++cc) {
      ParamID id = 0;
      ASSERT_EQ(plugin->mapping->getMidiControllerAssignment(0, channel, cc, &id), kResultTrue);
      EXPECT_EQ(id, 0x2000u + cc);
    }
  }
  struct noMapping {
    int32 bus;
    int16 channel, controller;
  };
  // Each row has one field out of range: a second bus, a channel on either side of 0 to 15, or a
  // controller outside 0 to 127. VST 3 numbers aftertouch 128 and pitch bend 129, and these have
  // no proxy.
  for (const noMapping& n : {noMapping{1, 0, 7}, noMapping{0, 16, 7}, noMapping{0, -1, 7}, noMapping{0, 0, 128},
                             noMapping{0, 0, 129}, noMapping{0, 0, -1}}) {
    // A marker that is no parameter's id, to show that a refused request leaves the caller's id as
    // it was.
    ParamID id = 12345;
    EXPECT_EQ(plugin->mapping->getMidiControllerAssignment(n.bus, n.channel, n.controller, &id), kResultFalse);
    EXPECT_EQ(id, 12345u);
  }
}
