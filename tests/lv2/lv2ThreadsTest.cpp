// LV2 lets a host save the state while run goes on in another thread. The host's thread runs
// blocks and raises the Repeat port before each; the state thread saves over and over. Every
// saved state holds, for Repeat, the port value the effect had taken in and a bank value at least
// as far on: a port value recorded with a bank that does not include it yet would undo the move
// on reload. TSan runs this program (label threads).
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "shell/programRecord.h"
#include "tests/lv2/lv2Host.h"

namespace {
constexpr int kRepeat = 2;
constexpr int kSteps = 20000;

float recordedPort(const lv2State& saved, int param) {
  float v;
  std::memcpy(&v, &saved.at(lv2Ports::kStatePortsUri).bytes[sizeof(LV2_Atom_Vector_Body) + param * sizeof(float)],
              sizeof v);
  return v;
}

float bankValue(const lv2State& saved, int param) {
  float v;
  std::memcpy(&v, &saved.at(lv2Ports::kStateBankUri).bytes[kRecordValuesOffset + param * sizeof(float)], sizeof v);
  return v;
}
}  // namespace

TEST(lv2Threads, AStateSavedDuringRunHoldsEveryPortValueItRecords) {
  lv2World world;
  lv2Instance lv2(world, 44100, 16);
  ASSERT_TRUE(lv2.valid());
  lv2.setControl(kRepeat, 0.0f);
  lv2.runOwnBuffers(16);

  std::atomic<bool> done{false};
  std::thread audio([&] {
    for (int k = 1; k <= kSteps; ++k) {
      lv2.setControl(kRepeat, 10.0f * static_cast<float>(k) / kSteps);
      lv2.runOwnBuffers(16);
    }
    done.store(true);
  });
  int saves = 0, failures = 0;
  while (!done.load()) {
    const lv2State saved = lv2.save();
    const float port = recordedPort(saved, kRepeat);
    if (bankValue(saved, kRepeat) < lv2Ports::portToNormalised(kRepeat, port) && ++failures <= 5)
      ADD_FAILURE() << "port " << port << " recorded with Repeat " << bankValue(saved, kRepeat);
    ++saves;
  }
  audio.join();
  EXPECT_GT(saves, 0);
  const lv2State last = lv2.save();
  EXPECT_EQ(recordedPort(last, kRepeat), 10.0f);
  EXPECT_EQ(bankValue(last, kRepeat), 1.0f);
}
