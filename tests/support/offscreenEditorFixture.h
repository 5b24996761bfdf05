// An instance of the built plug-in with its editor open offscreen, driven through the offscreen
// probe the way a window system would drive it, and read back pixel by pixel.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "editor/offscreenProbe.h"
#include "gui/platformWindow.h"
#include "tests/support/pluginFixture.h"
#include "tests/support/filmStrips.h"
#include "tests/support/hostEdits.h"
#include "tests/support/panelPlaces.h"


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
  using edit = hostEdit;
  static edit begin(VstInt32 index) { return hostEdit::begin(index); }
  static edit end(VstInt32 index) { return hostEdit::end(index); }
  static edit automate(VstInt32 index, float value) { return hostEdit::automate(index, value); }

 protected:
  // Begin, end and automate calls since the last clearCalls.
  std::vector<edit> edits() const { return editsOf(host); }
  std::vector<float> automatedValues(int index) const;

  const BhOffscreenProbe* probe = nullptr;
};

