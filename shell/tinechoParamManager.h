// The plug-in's six parameters (plugin/parameters.h) on top of the generic registry, and the
// display texts the host shows for them: the sliders on the box's 0 to 10 scale, the switches in words.
#pragma once

#include <cstddef>
#include <cstdint>

#include "params/cw_paramManager.h"
#include "plugin/parameters.h"

class tinechoParamManager : public cw_paramManager {
 public:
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
