// Stepping, randomising, snapshots, and that the registry's own paths go through the object so
// a subclass can replace any step.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "params/cw_paramManager.h"
#include "tests/params/paramTestSupport.h"

namespace {

using pm = cw_paramManager;

TEST(ParamSteps, StepUpAndDownByType) {
  struct stepCase {
    const char* what;
    int32_t type;
    float minimum, maximum;
    float start;
    float up;
    float down;
  };
  // Three behaviours at the ends are pinned. A switch toggles in both directions; linear, percent
  // and unknown codes move by 1 and stop, so 9.5 goes to 10 and not 10.5; integers and divisions
  // wrap both ways. Notes mix the two: 127 steps up to 0, but 0 stays put when stepped down.
  const stepCase cases[] = {
      {"switch off toggles", pm::kParamSwitch, 0, 1, 0, 1, 1},
      {"switch on toggles", pm::kParamSwitch, 0, 1, 1, 0, 0},
      {"linear inside", pm::kParamLinear, 0, 10, 5, 6, 4},
      {"linear stops at max", pm::kParamLinear, 0, 10, 10, 10, 9},
      {"linear stops at min", pm::kParamLinear, 0, 10, 0, 1, 0},
      {"linear stops short of a fractional max", pm::kParamLinear, 0, 10, 9.5f, 10, 8.5f},
      {"percent stops at max", pm::kParamPercent, 0, 60, 60, 60, 59},
      {"integer wraps at max", pm::kParamInteger, 0, 3, 3, 0, 2},
      {"integer wraps below min", pm::kParamInteger, 0, 3, 0, 1, 3},
      {"division wraps at max", pm::kParamTempoDivision, 0, 14, 14, 0, 13},
      {"division wraps below min", pm::kParamTempoDivision, 0, 14, 0, 1, 14},
      {"note wraps at max", pm::kParamNote, 0, 127, 127, 0, 126},
      {"note stops at min", pm::kParamNote, 0, 127, 0, 1, 0},
      {"unknown code stops at max", 13, 0, 10, 10, 10, 9},
      {"unknown code stops at min", -5, 0, 10, 0, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    singleParam up(c.type, c.minimum, c.maximum);
    up.registry.setReal(kTestIndex, c.start);
    up.registry.stepUp(kTestIndex);
    EXPECT_EQ(up.registry.getReal(kTestIndex), c.up);
    // A step must leave the stored position and the real value in agreement, so the position is
    // compared with the conversion of the expected value.
    EXPECT_EQ(up.registry.getNormalized(kTestIndex), up.registry.realToNormalized(kTestIndex, c.up));

    // Stepping down starts from a fresh registry, so it begins at the start value and not at the
    // result of the step up.
    singleParam down(c.type, c.minimum, c.maximum);
    down.registry.setReal(kTestIndex, c.start);
    down.registry.stepDown(kTestIndex);
    EXPECT_EQ(down.registry.getReal(kTestIndex), c.down);
  }
}

TEST(ParamSteps, RandomizeRespectsAClearedFlag) {
  singleParam p(pm::kParamLinear, 0, 100);
  p.registry.setNormalized(kTestIndex, 0.3f);
  p.registry.setRandomizable(kTestIndex, false);
  EXPECT_FALSE(p.registry.isRandomizable(kTestIndex));
  // Twenty draws, so that a flag that was ignored would show as a moved position.
  for (int i = 0; i < 20; ++i) p.registry.randomize(kTestIndex);
  EXPECT_EQ(p.registry.getNormalized(kTestIndex), 0.3f);
  p.registry.setRandomizable(kTestIndex, true);
  p.registry.randomize(kTestIndex);
  EXPECT_NE(p.registry.getNormalized(kTestIndex), 0.3f);
}

TEST(ParamSteps, RandomizeTwoWayParametersGetBothEnds) {
  struct twoWayCase {
    const char* what;
    int32_t type;
    float minimum, maximum;
  };
  // With a range of exactly 0 to 1, these types draw one of the two ends instead of a position
  // between them.
  const twoWayCase cases[] = {
      {"switch", pm::kParamSwitch, 0, 1},
      {"integer 0 to 1", pm::kParamInteger, 0, 1},
      {"note 0 to 1", pm::kParamNote, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    singleParam p(c.type, c.minimum, c.maximum);
    std::set<float> seen;
    for (int i = 0; i < 64; ++i) {
      p.registry.randomize(kTestIndex);
      seen.insert(p.registry.getNormalized(kTestIndex));
    }
    // Comparing whole sets checks two things at once: both ends turn up within 64 draws, and
    // nothing in between does.
    EXPECT_EQ(seen, (std::set<float>{0.0f, 1.0f}));
  }
}

TEST(ParamSteps, RandomizeSpreadsOverTheUnitRange) {
  singleParam p(pm::kParamInteger, 0, 3);  // not a 0..1 switch: any position
  std::set<float> seen;
  for (int i = 0; i < 200; ++i) {
    p.registry.randomize(kTestIndex);
    const float x = p.registry.getNormalized(kTestIndex);
    ASSERT_GE(x, 0.0f);
    ASSERT_LE(x, 1.0f);
    // The positions may lie anywhere from 0 to 1, but the set collects real values, which an
    // integer parameter gives as whole numbers. Four entries, 0 to 3, are therefore all that may
    // appear.
    seen.insert(p.registry.getReal(kTestIndex));
  }
  EXPECT_EQ(seen, (std::set<float>{0.0f, 1.0f, 2.0f, 3.0f}));
}

TEST(ParamSteps, RandomizeLeavesTheCLibraryGeneratorAlone) {
  singleParam p(pm::kParamLinear, 0, 1);
  std::srand(1234);
  std::rand();
  // The second number after seeding is the reference. The same seed is then replayed with the
  // randomize calls placed between the first and second draw; had they called rand or srand, the
  // next number would no longer match.
  const int second = std::rand();
  std::srand(1234);
  std::rand();
  for (int i = 0; i < 10; ++i) p.registry.randomize(kTestIndex);
  EXPECT_EQ(std::rand(), second);
}

// Records the order in which the registry's own paths reach setNormalized.
class recordingRegistry : public cw_paramManager {
 public:
  // The index is recorded before the base class runs, so each write that reaches this override
  // leaves an entry, including those the test makes itself.
  void setNormalized(int32_t index, float value) override {
    order.push_back(index);
    cw_paramManager::setNormalized(index, value);
  }
  std::vector<int32_t> order;
};

TEST(ParamSteps, SnapshotsInAscendingIndexOrder) {
  recordingRegistry r;
  r.addParam(1, "One", "One", "", 0, 1, 0.1f, pm::kParamLinear);
  r.addParam(3, "Three", "Three", "", 0, 1, 0.3f, pm::kParamLinear);
  // Snapshots are numbered from 0 in the order taken. The indexes are passed as 3, 1 on purpose,
  // since the recall below must still write 1 before 3.
  EXPECT_EQ(r.takeSnapshot({3, 1}), 0);
  EXPECT_EQ(r.takeSnapshot({1}), 1);

  r.setNormalized(1, 0.9f);
  r.setNormalized(3, 0.8f);
  // Drops the entries from the test's own writes, leaving only what the recall does.
  r.order.clear();
  r.recallSnapshot(0);
  EXPECT_EQ(r.order, (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(r.getNormalized(1), 0.1f);
  EXPECT_EQ(r.getNormalized(3), 0.3f);

  r.setNormalized(1, 0.6f);
  // Refreshing captures the current values again under the same number. The value is then moved to
  // 0, so that reading 0.6 proves the recall wrote the refreshed value and not the first 0.1.
  r.refreshSnapshot(0);
  r.setNormalized(1, 0.0f);
  r.recallSnapshot(0);
  EXPECT_EQ(r.getNormalized(1), 0.6f);

  r.order.clear();
  r.recallSnapshot(2);  // never taken: ignored
  r.recallSnapshot(-1);
  r.refreshSnapshot(7);
  EXPECT_TRUE(r.order.empty());
}

TEST(ParamSteps, MementoHoldsItsOwnSnapshots) {
  cw_paramManager::paramMemento memento;
  // A snapshot is a list of pairs of parameter index and position, so [0][1].second is the
  // position stored for parameter 2.
  memento.snapshots.push_back({{1, 0.5f}, {2, 0.25f}});
  EXPECT_EQ(memento.snapshots.size(), 1u);
  EXPECT_EQ(memento.snapshots[0][1].second, 0.25f);
}

// A subclass that replaces single steps; the registry's own paths must pick them up.
class replacingRegistry : public cw_paramManager {
 public:
  float normalizedToReal(int32_t, float value) override { return value * 1000.0f; }
  // Parameter 5 is registered as linear from 0 to 10 and only reports itself as a switch here, so
  // a path that read the stored type directly would behave differently.
  int32_t getType(int32_t index) override {
    return index == 5 ? kParamSwitch : cw_paramManager::getType(index);
  }
  // Ignores the length and writes four bytes, so the caller's buffer must hold at least that many.
  // The inner blank gives getDisplayNoSpaces something to remove.
  void getDisplay(int32_t, char* text, int32_t) override {
    text[0] = 'a';
    text[1] = ' ';
    text[2] = 'b';
    text[3] = 0;
  }
};

TEST(ParamSteps, RegistryCallsItsOwnOperationsThroughTheObject) {
  replacingRegistry r;
  r.addParam(1, "One", "One", "", 0, 1, 0, pm::kParamLinear);
  r.addParam(5, "Five", "Five", "", 0, 10, 0, pm::kParamLinear);
  r.setNormalized(1, 0.5f);
  // 500 can only come from the replaced conversion, since the registered range ends at 1.
  EXPECT_EQ(r.getReal(1), 500.0f);

  char text[16] = {};
  r.getDisplayNoSpaces(1, text, 8);
  EXPECT_EQ(std::string(text), "ab");

  r.setReal(5, 0.0f);
  r.stepUp(5);  // steps as the replaced type, a switch
  // Had the step set position 1 and converted it with the replaced normalizedToReal, this would
  // read 1000.
  EXPECT_EQ(r.getReal(5), 1.0f);
  r.formatValue(5, text, 1.0f, 8);
  // As the registered linear type the text would be a padded number; the word shows that
  // formatting also asks the replaced getType.
  EXPECT_EQ(std::string(text), "On");
}

}  // namespace
