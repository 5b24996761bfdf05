// The battery's way of driving instances: all through the host library and the built binary.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/battery.h"
#include "tests/support/pluginFixture.h"

namespace battery {

// Normalised values of the six parameters.
constexpr int kParamCount = 6;
constexpr int kProgramCount = 5;
constexpr int kMicLevel = 0, kDelay = 1, kRepeat = 2, kDepth = 3, kInput = 4, kPower = 5;
constexpr std::size_t kRecordBytes = 56;
constexpr std::size_t kBankBytes = 5 * kRecordBytes;
constexpr std::size_t kRecordValuesOffset = 24;
constexpr std::size_t kRecordControllersOffset = 48;

// What a host does before it starts streaming.
inline void startAt(Plugin& p, float rate, VstInt32 block = 512) {
  p.suspend();
  p.setSampleRate(rate);
  p.setBlockSize(block);
  p.resume();
}

// Frames [from, to) of b through p in blocks of block frames (the last one shorter).
inline void processBlocks(Plugin& p, StereoBuffers& b, std::size_t from, std::size_t to,
                          std::size_t block) {
  for (std::size_t at = from; at < to; at += block) {
    const std::size_t n = std::min(block, to - at);
    p.process(b.inputsAt(at), b.outputsAt(at), static_cast<VstInt32>(n));
  }
}

inline void processAll(Plugin& p, StereoBuffers& b, std::size_t block = 512) {
  processBlocks(p, b, 0, b.frames(), block);
}

inline void setAll(Plugin& p, const float (&values)[kParamCount]) {
  for (int i = 0; i < kParamCount; ++i) p.setParameter(i, values[i]);
}

// The float stored at a record's value field.
inline float recordValue(const std::vector<std::uint8_t>& chunk, std::size_t record, int param) {
  float v;
  std::memcpy(&v, chunk.data() + record * kRecordBytes + kRecordValuesOffset + 4 * param, 4);
  return v;
}
inline void setRecordValue(std::vector<std::uint8_t>& chunk, std::size_t record, int param, float v) {
  std::memcpy(chunk.data() + record * kRecordBytes + kRecordValuesOffset + 4 * param, &v, 4);
}

// The six parameters' current values.
inline std::vector<float> parameters(Plugin& p) {
  std::vector<float> v;
  for (int i = 0; i < kParamCount; ++i) v.push_back(p.getParameter(i));
  return v;
}

// One library and one host per case; instances made on demand.
class BatteryTest : public PluginTest {
 protected:
  std::unique_ptr<Plugin> fresh(Host& h) {
    std::string error;
    auto instance = Plugin::create(library, h, &error);
    EXPECT_TRUE(instance) << error;
    return instance;
  }
  std::unique_ptr<Plugin> fresh() { return fresh(host); }
};

}  // namespace battery
