// Registries with one parameter at a chosen index, for the table-driven registry tests.
#pragma once

#include <cstdint>

#include "params/cw_paramManager.h"

// Index used for the single parameter under test; deliberately not 0 so that index mix-ups show.
inline constexpr int32_t kTestIndex = 3;

// One parameter of the given type and range, optionally tempo-synced, default at the minimum.
struct singleParam {
  singleParam(int32_t type, float minimum, float maximum, bool synced = false) {
    registry.addParam(kTestIndex, "Long Test Name", "Short", "dB", minimum, maximum, minimum,
                      type);
    if (synced) registry.setTempoSync(kTestIndex, true);
  }
  cw_paramManager registry;
};
