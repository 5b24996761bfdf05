// An instance of the built plug-in with its editor open offscreen, driven through the offscreen
// probe the way a window system would drive it, and read back pixel by pixel.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "editor/offscreenProbe.h"
#include "gui/platformWindow.h"
#include "support/pluginFixture.h"
#include "tests/editor/displayScales.h"
#include "tests/editor/filmStrips.h"

struct rect {
  int left, top, right, bottom;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  int centerX() const { return (left + right) / 2; }
  int centerY() const { return (top + bottom) / 2; }
  rect at(float factor) const {
    const int x = atScale(left, factor), y = atScale(top, factor);
    return {x, y, x + atScale(width(), factor), y + atScale(height(), factor)};
  }
};

// The panel's layout and pictures as the user sees them.
struct controlPlace {
  int tag;
  rect area;
  int bitmap;
  int frameHeight;
  // The same control in the bitmap set of a display scale.
  controlPlace at(const displayScale& scale) const {
    return {tag, area.at(scale.factor), resourceAtScale(bitmap, scale), atScale(frameHeight, scale.factor)};
  }
};

constexpr controlPlace kMicLevel{0, {55, 130, 142, 291}, 10001, 161};
constexpr controlPlace kDelay{1, {162, 133, 249, 294}, 10002, 161};
constexpr controlPlace kRepeat{2, {264, 134, 351, 295}, 10003, 161};
constexpr controlPlace kDepth{3, {369, 135, 456, 296}, 10004, 161};
constexpr controlPlace kInputSelector{4, {120, 0, 363, 64}, 10005, 64};
constexpr controlPlace kPowerSwitch{5, {315, 97, 421, 127}, 10006, 30};
constexpr controlPlace kSliders[] = {kMicLevel, kDelay, kRepeat, kDepth};
constexpr controlPlace kParameterControls[] = {kMicLevel, kDelay, kRepeat, kDepth, kInputSelector, kPowerSwitch};
constexpr rect kAboutHotSpot{461, 383, 495, 397};
constexpr int kPanelBitmap = 10000;
constexpr int kAboutBitmap = 10007;
constexpr int kEditorWidth = 500;
constexpr int kEditorHeight = 402;
constexpr std::uint32_t kOutlineWhite = 0xFFFFFFFF;

class EditorTest : public PluginTest {
 protected:
  void TearDown() override {
    if (probe) closeEditor();
    PluginTest::TearDown();
  }

  // effEditOpen with no parent window: the offscreen surface, of the 1x size unless told.
  void openEditor(int width = kEditorWidth, int height = kEditorHeight);
  void closeEditor();
  void idle() { plugin->dispatch(effEditIdle); }
  const BhOffscreenProbe* queryProbe();

  void press(int x, int y, std::int32_t buttons) { probe->mouseDown(probe->context, x, y, buttons); }
  void move(int x, int y, std::int32_t buttons) { probe->mouseMoved(probe->context, x, y, buttons); }
  void release(int x, int y, std::int32_t buttons) { probe->mouseUp(probe->context, x, y, buttons); }
  void click(int x, int y, std::int32_t buttons) {
    press(x, y, buttons);
    release(x, y, buttons);
  }
  void clickOn(const controlPlace& c, std::int32_t buttons) { click(c.area.centerX(), c.area.centerY(), buttons); }
  std::uint32_t pixel(int x, int y) const { return probe->pixel(probe->context, x, y); }

  // Sets a parameter the way the host does and lets the editor show it.
  void setAndShow(int index, float value) {
    plugin->setParameter(index, value);
    idle();
  }

  // The film-strip frame the control shows now (the first of equal ones), or -1 if none matches.
  int shownFrame(const controlPlace& c) const;
  // The control's pixels are those of this frame (which may look like another one).
  bool showsFrame(const controlPlace& c, int frame) const;
  // The whole area shows bitmap's pixels at the same place (the panel, the about screen).
  ::testing::AssertionResult showsBitmapIn(int bitmap, const rect& area) const;
  // The control's outermost ring of pixels (ringWidth of them deep) is all white.
  bool isOutlined(const controlPlace& c, int ringWidth = 1) const;
  // Which parameter controls are outlined.
  std::vector<int> outlinedTags() const;


 public:
  // The host's record, as calls that read well in failures.
  struct edit {
    VstInt32 opcode;
    VstInt32 index;
    float value;
    // Automated values are compared to within float rounding of the expected arithmetic.
    bool operator==(const edit& o) const {
      return opcode == o.opcode && index == o.index && std::fabs(value - o.value) < 1e-5f;
    }
  };
  static edit begin(VstInt32 index) { return {audioMasterBeginEdit, index, 0.0f}; }
  static edit end(VstInt32 index) { return {audioMasterEndEdit, index, 0.0f}; }
  static edit automate(VstInt32 index, float value) { return {audioMasterAutomate, index, value}; }

 protected:
  // Begin, end and automate calls since the last clearCalls.
  std::vector<edit> edits() const;
  std::vector<float> automatedValues(int index) const;

  const BhOffscreenProbe* probe = nullptr;
};

void PrintTo(const EditorTest::edit& e, std::ostream* os);
