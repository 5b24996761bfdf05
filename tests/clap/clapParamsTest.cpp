// The six parameters as a CLAP host sees them: stable ids, the full names, the box's scale (the
// sliders 0 to 10, the switches stepped), the VST 2 display texts at every value, texts read back,
// and refusals for ids and texts that name nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/clap/clapFixture.h"
#include "tests/support/pluginFixture.h"

namespace {
struct expectedParam {
  clap_id id;
  const char* name;
  double min, max;
  bool stepped;
};
const expectedParam kExpected[] = {
    {0, "Mic Level", 0, 10, false}, {1, "Delay", 0, 10, false},         {2, "Repeat", 0, 10, false},
    {3, "Depth", 0, 10, false},     {4, "Input Selector", 0, 1, true}, {5, "Power Switch", 0, 1, true},
};

// The box-scale value a host sees for normalised value n: ten times n for a slider, the switch's
// position otherwise (as the VST 2 display shows it).
double boxValue(int index, float n, Plugin& vst) {
  if (!kExpected[index].stepped) return static_cast<double>(n * 10.0f);
  vst.setParameter(index, n);
  return vst.paramDisplay(index) == std::string(param::kTable[index].positionNames[1]) ? 1.0 : 0.0;
}
}  // namespace

using clapParams = ClapTest;

TEST_F(clapParams, SixWithStableIdsNamesRangesAndDefaults) {
  ASSERT_EQ(plugin->paramCount(), 6u);
  for (std::uint32_t i = 0; i < 6; ++i) {
    clap_param_info info;
    std::memset(&info, 0x5a, sizeof info);
    ASSERT_TRUE(plugin->paramInfo(i, &info));
    const expectedParam& e = kExpected[i];
    EXPECT_EQ(info.id, e.id);
    EXPECT_STREQ(info.name, e.name);
    EXPECT_STREQ(info.module, "");
    EXPECT_EQ(info.cookie, nullptr);
    EXPECT_EQ(info.min_value, e.min);
    EXPECT_EQ(info.max_value, e.max);
    EXPECT_GE(info.default_value, e.min);
    EXPECT_LE(info.default_value, e.max);
    EXPECT_EQ(info.flags & CLAP_PARAM_IS_AUTOMATABLE, CLAP_PARAM_IS_AUTOMATABLE);
    EXPECT_EQ((info.flags & CLAP_PARAM_IS_STEPPED) != 0, e.stepped);
    EXPECT_EQ(info.flags & (CLAP_PARAM_IS_HIDDEN | CLAP_PARAM_IS_READONLY | CLAP_PARAM_IS_BYPASS |
                            CLAP_PARAM_IS_MODULATABLE | CLAP_PARAM_REQUIRES_PROCESS),
              0u);
    // Right after init every value is its default.
    EXPECT_EQ(plugin->value(info.id), info.default_value) << e.name;
  }
  clap_param_info info;
  EXPECT_FALSE(plugin->paramInfo(6, &info));
  double v = 0;
  EXPECT_FALSE(plugin->params()->get_value(plugin->plugin(), 6, &v));
  EXPECT_FALSE(plugin->params()->get_value(plugin->plugin(), CLAP_INVALID_ID, &v));
}

// Texts equal VST 2's display at every value a host can reach: a sweep, the defaults, and each
// factory program's values.
TEST_F(clapParams, TextsAreTheVst2DisplayTexts) {
  Host vstHost;
  auto library = loadPluginLibrary();
  ASSERT_TRUE(library);
  auto vst = Plugin::create(library, vstHost);
  ASSERT_TRUE(vst);
  for (int i = 0; i < param::kCount; ++i)
    EXPECT_EQ(plugin->text(clapIdOf(i), plugin->value(clapIdOf(i))), vst->paramDisplay(i)) << "default of " << i;
  for (int i = 0; i < param::kCount; ++i) {
    for (int k = 0; k <= 1000; ++k) {
      const float n = static_cast<float>(k) / 1000.0f;
      const double v = boxValue(i, n, *vst);
      vst->setParameter(i, n);
      ASSERT_EQ(plugin->text(clapIdOf(i), v), vst->paramDisplay(i)) << param::kNames[i] << " at " << n;
    }
  }
  // The sweep wrote into VST 2's current program: the programs from an instance of their own.
  vst = Plugin::create(library, vstHost);
  ASSERT_TRUE(vst);
  for (int p = 0; p < pluginInfo::kProgramCount; ++p) {
    ASSERT_TRUE(loadFactoryPreset(*plugin, p));
    vst->setProgram(p);
    for (int i = 0; i < param::kCount; ++i)
      EXPECT_EQ(plugin->text(clapIdOf(i), plugin->value(clapIdOf(i))), vst->paramDisplay(i))
          << "program " << p << " " << param::kNames[i];
  }
}

// A text the plug-in wrote reads back to a value that shows the same text; switches read their
// position names in any case.
TEST_F(clapParams, TextsReadBack) {
  for (int i = 0; i < param::kCount; ++i) {
    const clap_id id = clapIdOf(i);
    for (double v : {0.0, 0.5, 1.0, 2.34, 5.0, 7.77, 10.0}) {
      if (kExpected[i].stepped && v != 0.0 && v != 1.0) continue;
      const std::string shown = plugin->text(id, v);
      double back = -1;
      ASSERT_TRUE(plugin->parse(id, shown, &back)) << param::kNames[i] << " '" << shown << "'";
      EXPECT_EQ(plugin->text(id, back), shown) << param::kNames[i];
      if (kExpected[i].stepped) {
        EXPECT_EQ(back, v);
      }
    }
  }
  struct reading {
    int param;
    const char* text;
    bool ok;
    double value;
  };
  const reading kReadings[] = {
      {param::kInputSelector, "Mic", true, 0},  {param::kInputSelector, "line", true, 1},
      {param::kPowerSwitch, " ON ", true, 1},   {param::kPowerSwitch, "off", true, 0},
      {param::kPowerSwitch, "1", true, 1},      {param::kDelay, "2.5", true, 2.5},
      {param::kDelay, "", false, 0},            {param::kDelay, "abc", false, 0},
      {param::kDelay, "10.5", false, 0},        {param::kDelay, "-1", false, 0},
      {param::kPowerSwitch, "Maybe", false, 0}, {param::kInputSelector, "0.5", false, 0},
  };
  for (const reading& r : kReadings) {
    double v = -7;
    EXPECT_EQ(plugin->parse(clapIdOf(r.param), r.text, &v), r.ok) << r.text;
    EXPECT_EQ(v, r.ok ? r.value : -7) << r.text;
  }
  double v = 0;
  EXPECT_FALSE(plugin->parse(CLAP_INVALID_ID, "1", &v));
  EXPECT_FALSE(plugin->params()->text_to_value(plugin->plugin(), 0, nullptr, &v));
}

TEST_F(clapParams, TextsRefuseUnknownIdsAndBuffersTooSmall) {
  EXPECT_EQ(plugin->text(6, 1.0), "(refused)");
  EXPECT_EQ(plugin->text(CLAP_INVALID_ID, 1.0), "(refused)");
  const std::string full = plugin->text(clapIdOf(param::kDelay), 7.7);
  ASSERT_FALSE(full.empty());
  EXPECT_EQ(plugin->text(clapIdOf(param::kDelay), 7.7, static_cast<std::uint32_t>(full.size() + 1)), full);
  EXPECT_EQ(plugin->text(clapIdOf(param::kDelay), 7.7, static_cast<std::uint32_t>(full.size())), "(refused)");
  EXPECT_EQ(plugin->text(clapIdOf(param::kDelay), 7.7, 0), "(refused)");
}

// Host changes through flush (while not processing) land as through process.
TEST_F(clapParams, FlushAppliesValuesWhileNotProcessing) {
  clapEventList in, out;
  in.paramValue(0, clapIdOf(param::kRepeat), 6.5);
  in.paramValue(0, clapIdOf(param::kInputSelector), 1.0);
  plugin->flush(in, &out);
  EXPECT_DOUBLE_EQ(plugin->value(clapIdOf(param::kRepeat)), 6.5);
  EXPECT_EQ(plugin->value(clapIdOf(param::kInputSelector)), 1.0);
  EXPECT_EQ(out.size(), 0u) << "nothing to report";
  ASSERT_TRUE(plugin->activate(44100, 1, 512));
  in.clear();
  in.paramValue(0, clapIdOf(param::kRepeat), 1.5);
  plugin->flush(in, &out);
  EXPECT_DOUBLE_EQ(plugin->value(clapIdOf(param::kRepeat)), 1.5) << "active, not processing";
}
