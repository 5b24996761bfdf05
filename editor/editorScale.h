// The editor's display scales: the panel exists as three bitmap sets (1x, 1.5x, 2x), and a scale
// asked for by the host, the desktop or the user picks the nearest set at or above it. Every
// rectangle of the 1x layout maps to a set by the same rounding the bitmap generator uses
// (resources/tools/layout.py), so the film strips line up with the panel at every set.
#pragma once

#include <cstdint>

#include "gui/geometry.h"
#include "resources/panelFacts.h"

namespace editorScale {

// The sets resources/panel.json states: the 1x resources are 10000..10007, the same pictures at
// 1.5x and 2x sit at 15000 and 20000 on.
inline constexpr const auto& kScales = panelFacts::kSetScales;
inline constexpr const auto& kFirstResources = panelFacts::kSetFirstIds;
constexpr int kSetCount = static_cast<int>(sizeof kScales / sizeof kScales[0]);
static_assert(sizeof kFirstResources == kSetCount * sizeof kFirstResources[0]);

// The user's override, read at every open: 1, 1.5 or 2 (any other positive factor picks a set as
// the host's would).
constexpr const char* kEnvironmentVariable = "BRICKHUT_SCALE";

// Any thread. The scale of the nearest set at or above factor (1 below 1, 2 above 2); 0 for a
// factor that is not a positive finite number.
float setScaleFor(float factor);

// Any thread. The resource of a 1x bitmap id in the set of this scale (a set scale).
std::int32_t resourceAt(std::int32_t resourceAt1x, float scale);

// A length or coordinate at the scale, rounded half up.
CCoord scaled(CCoord length, float scale);
// The corner rounded and the size rounded on its own, so that equal controls stay equal.
CRect scaled(const CRect& rect, float scale);

// GUI thread (reads the environment). The set scale that kEnvironmentVariable asks for, or 0.
float environmentScale();

}  // namespace editorScale
