// The plug-in's six parameters: their indices (the editor's control tags are the same numbers),
// their names, the index check, their ranges and defaults in real units, and the one table of how
// every format names and scales them. Factory program 0 and the echo voice's state before the first
// parameter change are these defaults. Header-only and dependency-free, so every layer can read it.
#pragma once

#include <cstdint>

namespace param {

// ---- Identity -----------------------------------------------------------------------------
enum index : std::int32_t {
  kMicLevel = 0,
  kDelay = 1,
  kRepeat = 2,
  kDepth = 3,
  kInputSelector = 4,
  kPowerSwitch = 5,
};
constexpr std::int32_t kCount = 6;

// The full names, in index order: what the host lists and what a setting may be called by.
constexpr const char* kNames[kCount] = {"Mic Level",      "Delay",       "Repeat", "Depth",
                                        "Input Selector", "Power Switch"};

// Any integer type a host or a chunk hands us (VST passes indices as 32- and pointer-size ints).
constexpr bool isIndex(std::int64_t i) { return i >= 0 && i < kCount; }

// ---- Ranges and defaults, in real units (single-precision constants) -----------------------
constexpr float kMicLevelMin = 0.0f;
constexpr float kMicLevelMax = 1.0f;
constexpr float kMicLevelDefault = 0.0f;
constexpr float kDelayMinMs = 4.0f;
constexpr float kDelayMaxMs = 150.0f;
constexpr float kDelayDefaultMs = 77.73f;
constexpr float kRepeatMin = 0.0f;
constexpr float kRepeatMax = 0.7f;
constexpr float kRepeatDefault = 0.434f;
constexpr float kDepthMinPercent = 0.0f;
constexpr float kDepthMaxPercent = 60.0f;
constexpr float kDepthDefaultPercent = 29.7f;
constexpr float kInputMic = 0.0f;
constexpr float kInputLine = 1.0f;
constexpr float kInputDefault = kInputMic;
constexpr float kPowerOff = 0.0f;
constexpr float kPowerOn = 1.0f;
constexpr float kPowerDefault = kPowerOn;

// ---- How they show ---------------------------------------------------------------------------
// The parameters 0..3 are sliders shown on the box's 0 to 10 scale (the scale times the normalised
// value); 4 and 5 are switches.
constexpr std::int32_t kSliderCount = 4;
constexpr float kSliderScale = 10.0f;
constexpr bool isSlider(std::int64_t i) { return i >= 0 && i < kSliderCount; }

// ---- Every format's identity of each parameter ------------------------------------------------
// One row per parameter, in index order. The ids that hosts store in their projects (LV2 symbol,
// CLAP param id, VST3 ParamID) never change once shipped: CLAP's and VST3's id is the index.
//
// Formats other than VST 2 show a parameter on its format scale: a slider as the box's 0 to 10
// knob scale (the VST 2 display's number), a switch as its position 0 or 1, stepped (stepCount 1,
// positions named by positionNames, the texts the VST 2 display shows).
struct identity {
  std::int32_t index;
  const char* name;       // full name: LV2 port name, CLAP name, VST3 title
  const char* shortName;  // VST 2 name (at most 8 characters), VST3 short title, LV2 shortName
  const char* symbol;     // LV2 port symbol
  std::uint32_t clapId;
  std::uint32_t vst3Id;
  const char* unit;  // VST 2 label: none of the six has one
  float realMin, realMax, realDefault;
  float formatMin, formatMax;
  std::int32_t stepCount;            // 0: continuous
  const char* positionNames[2];      // a switch's two positions; null for a slider
};

constexpr identity kTable[kCount] = {
    {kMicLevel, kNames[kMicLevel], "Mic Lvl", "mic_level", 0, 0, "", kMicLevelMin, kMicLevelMax,
     kMicLevelDefault, 0.0f, kSliderScale, 0, {nullptr, nullptr}},
    {kDelay, kNames[kDelay], "Delay", "delay", 1, 1, "", kDelayMinMs, kDelayMaxMs, kDelayDefaultMs,
     0.0f, kSliderScale, 0, {nullptr, nullptr}},
    {kRepeat, kNames[kRepeat], "Repeat", "repeat", 2, 2, "", kRepeatMin, kRepeatMax, kRepeatDefault,
     0.0f, kSliderScale, 0, {nullptr, nullptr}},
    {kDepth, kNames[kDepth], "Depth", "depth", 3, 3, "", kDepthMinPercent, kDepthMaxPercent,
     kDepthDefaultPercent, 0.0f, kSliderScale, 0, {nullptr, nullptr}},
    {kInputSelector, kNames[kInputSelector], "Input", "input_selector", 4, 4, "", kInputMic, kInputLine,
     kInputDefault, 0.0f, 1.0f, 1, {"Mic", "Line"}},
    {kPowerSwitch, kNames[kPowerSwitch], "Power", "power_switch", 5, 5, "", kPowerOff, kPowerOn,
     kPowerDefault, 0.0f, 1.0f, 1, {"Off", "On"}},
};

constexpr bool rowsInIndexOrder() {
  for (std::int32_t i = 0; i < kCount; ++i)
    if (kTable[i].index != i) return false;
  return true;
}
static_assert(rowsInIndexOrder(), "the table's rows are in index order");

// The row of a CLAP or VST3 id, or null for an id that names no parameter.
constexpr const identity* byClapId(std::uint32_t id) {
  for (const identity& row : kTable)
    if (row.clapId == id) return &row;
  return nullptr;
}
constexpr const identity* byVst3Id(std::uint32_t id) {
  for (const identity& row : kTable)
    if (row.vst3Id == id) return &row;
  return nullptr;
}

}  // namespace param
