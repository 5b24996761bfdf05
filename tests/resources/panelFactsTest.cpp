// The editor places its controls by resources/panel.json (through editorLayout), and the drawing
// scripts cut each film strip's frames from the panel at the same rectangles: each frame starts as
// a copy of the background under its control. So in every frame of every strip, at every scale, the
// frame's edge is the panel's pixels at the control's rectangle, as the editor scales it, and not
// the pixels a pixel away.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "editor/editorLayout.h"
#include "editor/editorScale.h"
#include "resources/panelFacts.h"
#include "tests/support/filmStrips.h"

namespace {

struct control {
  const char* name;
  CRect rect;  // at 1x
  std::int32_t bitmap;
  int frames;
};
using namespace editorLayout;
const control controls[] = {
    {"Mic Level", kSliders[0].rect, kSliders[0].bitmap, kSliderFrames},
    {"Delay", kSliders[1].rect, kSliders[1].bitmap, kSliderFrames},
    {"Repeat", kSliders[2].rect, kSliders[2].bitmap, kSliderFrames},
    {"Depth", kSliders[3].rect, kSliders[3].bitmap, kSliderFrames},
    {"input selector", kInputSelectorRect, kCablesBitmap, panelFacts::kCablesFrames},
    {"power switch", kPowerSwitchRect, kPowerBitmap, panelFacts::kPowerFrames},
};

// How many pixels of frame f's edge (its outer rows and columns) the panel has at the frame's
// place moved by (dx, dy).
int edgePixelsOnPanel(const filmStrip& strip, const filmStrip& panel, const CRect& place, int f,
                      int dx, int dy) {
  int same = 0;
  for (int y = 0; y < place.height(); ++y) {
    for (int x = 0; x < place.width(); ++x) {
      const bool edge = x == 0 || y == 0 || x == place.width() - 1 || y == place.height() - 1;
      const int px = place.left + x + dx, py = place.top + y + dy;
      if (!edge || px < 0 || py < 0 || px >= panel.width || py >= panel.height) continue;
      same += strip.at(x, f * place.height() + y) == panel.at(px, py);
    }
  }
  return same;
}

TEST(panelFacts, EachControlsFramesLieWhereThePanelDrawsItAtEveryScale) {
  for (int set = 0; set < editorScale::kSetCount; ++set) {
    const float scale = editorScale::kScales[set];
    const filmStrip& panel = stripOf(editorScale::resourceAt(kPanelBitmap, scale));
    ASSERT_EQ(panel.width, editorScale::scaled(panelFacts::kWidth, scale));
    ASSERT_EQ(panel.height, editorScale::scaled(panelFacts::kHeight, scale));
    for (const control& c : controls) {
      SCOPED_TRACE(testing::Message() << c.name << " at " << scale << "x");
      const CRect place = editorScale::scaled(c.rect, scale);
      const filmStrip& strip = stripOf(editorScale::resourceAt(c.bitmap, scale));
      ASSERT_EQ(strip.width, place.width());
      ASSERT_EQ(strip.height, c.frames * place.height());
      const int edge = 2 * (place.width() + place.height()) - 4;
      for (int f = 0; f < c.frames; ++f) {
        const int there = edgePixelsOnPanel(strip, panel, place, f, 0, 0);
        // Where a control reaches its edge (a cable, the switch's shadow) the frame differs.
        EXPECT_GE(there, edge * 9 / 10) << "frame " << f;
        const int offsets[][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        for (const auto& d : offsets) {
          EXPECT_GT(there, edgePixelsOnPanel(strip, panel, place, f, d[0], d[1]))
              << "frame " << f << " is more like the panel " << d[0] << ", " << d[1] << " off";
        }
      }
    }
  }
}

}  // namespace
