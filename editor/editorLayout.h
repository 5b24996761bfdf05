// Where the editor's controls sit on the panel, which bitmap each one shows and how its film strip
// is cut. Tags are the parameter indices; the about hot spot's tag names no parameter.
#pragma once

#include <cstdint>

#include "gui/geometry.h"
#include "plugin/parameters.h"
#include "plugin/pluginInfo.h"

namespace editorLayout {

// The parameter controls' tags are param::index values (param::isIndex tells them apart); this
// one names no parameter.
constexpr std::int32_t kAboutTag = 7;

constexpr std::int32_t kPanelBitmap = 10000;
constexpr std::int32_t kCablesBitmap = 10005;
constexpr std::int32_t kPowerBitmap = 10006;
constexpr std::int32_t kAboutBitmap = 10007;

constexpr std::int32_t kSliderFrames = 36;
constexpr CCoord kSliderFrameHeight = 161;
constexpr CCoord kPowerFrameHeight = 30;
constexpr CCoord kCablesFrameHeight = 64;

struct sliderPlace {
  std::int32_t tag;
  CRect rect;
  std::int32_t bitmap;
};

// In the order the editor adds them to the frame.
constexpr sliderPlace kSliders[] = {
    {param::kMicLevel, CRect(55, 130, 142, 291), 10001},
    {param::kDelay, CRect(162, 133, 249, 294), 10002},
    {param::kRepeat, CRect(264, 134, 351, 295), 10003},
    {param::kDepth, CRect(369, 135, 456, 296), 10004},
};

constexpr int kSliderCount = static_cast<int>(sizeof kSliders / sizeof kSliders[0]);

constexpr CRect kPowerSwitchRect(315, 97, 421, 127);
constexpr CRect kInputSelectorRect(120, 0, 363, 64);
constexpr CRect kAboutHotSpotRect(461, 383, 495, 397);
// The about screen covers the whole panel.
constexpr CRect kAboutDisplayRect(0, 0, pluginInfo::kEditorWidth, pluginInfo::kEditorHeight);

}  // namespace editorLayout
