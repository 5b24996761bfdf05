// The plug-in's six parameters: their indices (the editor's control tags are the same numbers),
// their full names, the index check, and their ranges and defaults in real units. Factory program 0
// and the echo voice's state before the first parameter change are these defaults. Header-only and
// dependency-free, so every layer can read it.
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

}  // namespace param
