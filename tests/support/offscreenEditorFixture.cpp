/*
 * Opens the plug-in's editor with a null parent window, fetches the probe and reads the surface
 * back through it. openEditor has to come before any input or pixel check, since these go through
 * the stored probe, which closeEditor drops again. The frame and bitmap checks compare probe
 * pixels with the film strips, while the outline checks need no strip and look at border pixels
 * alone.
 */
#include "tests/support/offscreenEditorFixture.h"

#include <ostream>

void EditorTest::openEditor(int width, int height) {
  ASSERT_EQ(plugin->dispatch(effEditOpen, 0, 0, nullptr), 1);
  probe = queryProbe();
  ASSERT_NE(probe, nullptr) << "the editor is open offscreen but gave no probe";
  ASSERT_EQ(probe->version, BH_OFFSCREEN_PROBE_VERSION);
  ASSERT_EQ(probe->width, width);
  ASSERT_EQ(probe->height, height);
}

// Clearing probe tells TearDown that the editor is already closed, so it does not close it a
// second time.
void EditorTest::closeEditor() {
  plugin->dispatch(effEditClose);
  probe = nullptr;
}

// The answer comes back through the pointer argument and counts only when the dispatch returns 1.
const BhOffscreenProbe* EditorTest::queryProbe() {
  const BhOffscreenProbe* answer = nullptr;
  if (plugin->dispatch(effVendorSpecific, kBhOffscreenProbeRequest, 0, &answer) != 1) return nullptr;
  return answer;
}

bool EditorTest::showsFrame(const controlPlace& c, int frame) const {
  // The strip code asks in control coordinates: for kDelay, (0, 0) reads editor pixel (162, 133).
  const auto shown = [&](int x, int y) { return pixel(c.area.left + x, c.area.top + y); };
  return showsStripFrame(stripOf(c.bitmap), c.frameHeight, frame, c.area.width(),
                         c.area.height(), shown);
}

int EditorTest::shownFrame(const controlPlace& c) const {
  const auto shown = [&](int x, int y) { return pixel(c.area.left + x, c.area.top + y); };
  return stripFrameShown(stripOf(c.bitmap), c.frameHeight, c.area.width(), c.area.height(),
                         shown);
}

::testing::AssertionResult EditorTest::showsBitmapIn(int bitmap, const rect& area) const {
  const filmStrip& strip = stripOf(bitmap);
  // The strip is read at the area's own editor coordinates, so it must reach right and bottom, not
  // just width and height.
  if (strip.width < area.right || strip.height < area.bottom)
    return ::testing::AssertionFailure() << "bitmap " << bitmap << " is smaller than the area";
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (pixel(x, y) != strip.at(x, y))
        return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << std::hex << pixel(x, y)
                                             << ", bitmap " << std::dec << bitmap << " has " << std::hex
                                             << strip.at(x, y);
    }
  }
  return ::testing::AssertionSuccess();
}

bool EditorTest::isOutlined(const controlPlace& c, int ringWidth) const {
  const rect& r = c.area;
  // Each d is one ring further in: for kPowerSwitch, d = 1 reads rows 98 and 125 and columns 316
  // and 419.
  for (int d = 0; d < ringWidth; ++d) {
    for (int x = r.left; x < r.right; ++x) {
      if (pixel(x, r.top + d) != kOutlineWhite || pixel(x, r.bottom - 1 - d) != kOutlineWhite) return false;
    }
    for (int y = r.top; y < r.bottom; ++y) {
      if (pixel(r.left + d, y) != kOutlineWhite || pixel(r.right - 1 - d, y) != kOutlineWhite) return false;
    }
  }
  return true;
}

std::vector<int> EditorTest::outlinedTags() const {
  std::vector<int> tags;
  for (const controlPlace& c : kParameterControls)
    if (isOutlined(c)) tags.push_back(c.tag);
  return tags;
}

std::vector<float> EditorTest::automatedValues(int index) const {
  std::vector<float> values;
  for (const HostCall& call : host.callsOf(audioMasterAutomate))
    if (call.index == index) values.push_back(call.opt);
  return values;
}
