// Where the editor's controls sit on the panel, which bitmap each one shows and how its film strip
// is cut. Tags are the parameter indices; the about hot spot's tag names no parameter.
#pragma once

#include <cstdint>

#include "gui/geometry.h"
#include "plugin/parameters.h"
#include "plugin/pluginInfo.h"
#include "resources/panelFacts.h"

namespace editorLayout {

// The parameter controls' tags are param::index values (param::isIndex tells them apart); this
// one names no parameter.
constexpr std::int32_t kAboutTag = 7;

// The places, pictures and frames come from resources/panel.json (through panelFacts), which the
// drawing scripts draw the panel and its film strips from.
constexpr CRect rectOf(panelFacts::place p) { return CRect(p.left, p.top, p.right, p.bottom); }
static_assert(panelFacts::kWidth == pluginInfo::kEditorWidth &&
              panelFacts::kHeight == pluginInfo::kEditorHeight);

constexpr std::int32_t kPanelBitmap = panelFacts::kPanelBitmap;
constexpr std::int32_t kCablesBitmap = panelFacts::kCablesBitmap;
constexpr std::int32_t kPowerBitmap = panelFacts::kPowerBitmap;
constexpr std::int32_t kAboutBitmap = panelFacts::kAboutBitmap;

// Each film-strip frame is as high as its control.
constexpr std::int32_t kSliderFrames = panelFacts::kMicFrames;
constexpr CCoord kSliderFrameHeight = rectOf(panelFacts::kMicRect).getHeight();
constexpr CCoord kPowerFrameHeight = rectOf(panelFacts::kPowerRect).getHeight();
constexpr CCoord kCablesFrameHeight = rectOf(panelFacts::kCablesRect).getHeight();

struct sliderPlace {
  std::int32_t tag;
  CRect rect;
  std::int32_t bitmap;
};

// In the order the editor adds them to the frame.
constexpr sliderPlace kSliders[] = {
    {param::kMicLevel, rectOf(panelFacts::kMicRect), panelFacts::kSliderMicBitmap},
    {param::kDelay, rectOf(panelFacts::kDelayRect), panelFacts::kSliderDelayBitmap},
    {param::kRepeat, rectOf(panelFacts::kRepeatRect), panelFacts::kSliderRepeatBitmap},
    {param::kDepth, rectOf(panelFacts::kDepthRect), panelFacts::kSliderDepthBitmap},
};

constexpr int kSliderCount = static_cast<int>(sizeof kSliders / sizeof kSliders[0]);
// The four sliders share one frame height and count.
static_assert([] {
  for (const sliderPlace& s : kSliders) {
    if (s.rect.getHeight() != kSliderFrameHeight) return false;
  }
  return panelFacts::kDelayFrames == kSliderFrames && panelFacts::kRepeatFrames == kSliderFrames &&
         panelFacts::kDepthFrames == kSliderFrames;
}());

constexpr CRect kPowerSwitchRect = rectOf(panelFacts::kPowerRect);
constexpr CRect kInputSelectorRect = rectOf(panelFacts::kCablesRect);
constexpr CRect kAboutHotSpotRect = rectOf(panelFacts::kAboutHotSpot);
// The about screen covers the whole panel.
constexpr CRect kAboutDisplayRect(0, 0, pluginInfo::kEditorWidth, pluginInfo::kEditorHeight);

}  // namespace editorLayout
