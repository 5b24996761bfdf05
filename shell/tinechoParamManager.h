// The plug-in's six parameters on top of the generic registry, and the display texts the host
// shows for them: the sliders on the box's 0 to 10 scale, the switches in words.
#pragma once

#include <cstddef>
#include <cstdint>

#include "params/cw_paramManager.h"

class tinechoParamManager : public cw_paramManager {
 public:
  // Parameter indices.
  static constexpr int32_t kMicLevel = 0;
  static constexpr int32_t kDelay = 1;
  static constexpr int32_t kRepeat = 2;
  static constexpr int32_t kDepth = 3;
  static constexpr int32_t kInputSelector = 4;
  static constexpr int32_t kPowerSwitch = 5;
  static constexpr int32_t kParamCount = 6;

  // Ranges and defaults in real units.
  static constexpr float kMicLevelMin = 0.0f;
  static constexpr float kMicLevelMax = 1.0f;
  static constexpr float kMicLevelDefault = 0.0f;
  static constexpr float kDelayMinMs = 4.0f;
  static constexpr float kDelayMaxMs = 150.0f;
  static constexpr float kDelayDefaultMs = 77.73f;
  static constexpr float kRepeatMin = 0.0f;
  static constexpr float kRepeatMax = 0.7f;
  static constexpr float kRepeatDefault = 0.434f;
  static constexpr float kDepthMinPercent = 0.0f;
  static constexpr float kDepthMaxPercent = 60.0f;
  static constexpr float kDepthDefaultPercent = 29.7f;
  static constexpr float kInputMic = 0.0f;
  static constexpr float kInputLine = 1.0f;
  static constexpr float kPowerOff = 0.0f;
  static constexpr float kPowerOn = 1.0f;

  // The host's vendor-specific conversion requests.
  static constexpr int32_t kRequestRealToNormalized = 12345;
  static constexpr int32_t kRequestNormalizedToReal = 23456;

  // Registers the six parameters at their defaults. Effect construction.
  tinechoParamManager();
  ~tinechoParamManager() override;

  // Sliders (0..3): "%2.1f" of ten times the normalised value; Input Selector "Mic"/"Line" and
  // Power Switch "Off"/"On" by the position soundingValue gives; any other index the registry's
  // text of its real value. Writes at most maxLength characters and a terminator (maxLength + 1
  // bytes). An absurd slider value that does not fit is written with fewer decimals or in
  // exponent form, never cut into a wrong number; one that is not a number reads "nan", "inf"
  // or "-inf" on every build. Any thread, allocation-free.
  void getDisplay(int32_t index, char* text, int32_t maxLength) override;

  // The real value the signal path acts on: the real value itself when it is finite. One that is
  // not a number acts as the parameter's lowest setting and an infinite one as the nearest end of
  // its range, so a stored state sounds the same whatever values came before it (the value
  // itself stays stored as it came, for the host and the chunks). Any thread, allocation-free.
  float soundingValue(int32_t index);

  // Answers the host's vendor-specific conversion request for parameter index: writes the
  // converted value of 'value' to *out and answers true for kRequestRealToNormalized and
  // kRequestNormalizedToReal; answers false and writes nothing for any other request, an index
  // outside the six parameters or a null out. (Tempo-synced time and rate types pass the value
  // through unchanged; none of the six is one.) Any thread, allocation-free.
  bool convertForHost(int32_t request, std::intptr_t index, float value, float* out);
};
