// Stand-ins the toolkit tests drive a frame with: a listener and an editor that record what they
// hear, a view with scripted answers, and film strips whose every pixel names its frame and row.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "gui/offscreenWindow.h"
#include "gui/toolkit.h"

struct Heard {
  std::string what;  // "changed", "modifier", "begin", "end"
  std::int32_t tag;
  float value;
  bool operator==(const Heard& o) const { return what == o.what && tag == o.tag && value == o.value; }
};

inline std::ostream& operator<<(std::ostream& out, const Heard& h) {
  return out << h.what << " " << h.tag << " " << h.value;
}

class RecordingListener : public CControlListener {
 public:
  void valueChanged(CControl* c) override { heard.push_back({"changed", c->getTag(), c->getValue()}); }
  std::int32_t controlModifierClicked(CControl* c, std::int32_t buttons) override {
    heard.push_back({"modifier", c->getTag(), c->getValue()});
    lastModifierButtons = buttons;
    return modifierAnswer;
  }
  void controlBeginEdit(CControl* c) override { heard.push_back({"begin", c->getTag(), c->getValue()}); }
  void controlEndEdit(CControl* c) override { heard.push_back({"end", c->getTag(), c->getValue()}); }

  std::vector<std::string> kinds() const {
    std::vector<std::string> out;
    for (const Heard& h : heard) out.push_back(h.what);
    return out;
  }

  std::vector<Heard> heard;
  std::int32_t modifierAnswer = 0;
  std::int32_t lastModifierButtons = 0;
};

class RecordingEditor : public VSTGUIEditorInterface {
 public:
  void beginEdit(std::int32_t tag) override { edits.push_back("begin " + std::to_string(tag)); }
  void endEdit(std::int32_t tag) override { edits.push_back("end " + std::to_string(tag)); }
  std::vector<std::string> edits;
};

// A control that answers presses as told and records every mouse and key call, and paints itself
// in one colour.
class ScriptedView : public CControl {
 public:
  ScriptedView(const CRect& size, std::uint32_t colour, CControlListener* listener = nullptr,
               std::int32_t tag = 0)
      : CControl(size, listener, tag), colour(colour) {}

  void draw(CDrawContext* context) override {
    ++draws;
    CColor c{static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
             static_cast<std::uint8_t>(colour), 255};
    context->setFillColor(c);
    context->fillRect(size);
    setDirty(false);
  }
  CMouseEventResult onMouseDown(const CPoint& where, std::int32_t buttons) override {
    calls.push_back("down " + std::to_string(where.x) + "," + std::to_string(where.y));
    lastButtons = buttons;
    return answer;
  }
  CMouseEventResult onMouseMoved(const CPoint& where, std::int32_t buttons) override {
    calls.push_back("moved " + std::to_string(where.x) + "," + std::to_string(where.y));
    lastMoveButtons = buttons;
    return kMouseEventHandled;
  }
  CMouseEventResult onMouseUp(const CPoint&, std::int32_t) override {
    calls.push_back("up");
    return kMouseEventHandled;
  }
  bool onKeyDown(const VstKeyCode&) override {
    calls.push_back("key");
    return true;
  }
  bool onWheel(const CPoint&, float distance, std::int32_t) override {
    calls.push_back("wheel " + std::to_string(static_cast<int>(distance)));
    return true;
  }

  std::uint32_t colour;
  CMouseEventResult answer = kMouseEventHandled;
  std::vector<std::string> calls;
  std::int32_t lastButtons = 0;
  std::int32_t lastMoveButtons = 0;
  int draws = 0;
};

// Pixel (x, y) of frame f: opaque, red = f, green = y within the frame, blue = x.
inline std::uint32_t stripPixel(int frame, int row, int column) {
  return 0xFF000000u | (static_cast<std::uint32_t>(frame) << 16) | (static_cast<std::uint32_t>(row) << 8) |
         static_cast<std::uint32_t>(column);
}

inline CBitmap* makeStrip(int width, int frameHeight, int frames) {
  std::vector<std::uint32_t> pixels;
  for (int f = 0; f < frames; ++f) {
    for (int y = 0; y < frameHeight; ++y) {
      for (int x = 0; x < width; ++x) pixels.push_back(stripPixel(f, y, x));
    }
  }
  return new CBitmap(width, frameHeight * frames, std::move(pixels));
}

inline VstKeyCode key(unsigned char virt, unsigned char modifier = 0) {
  VstKeyCode k{};
  k.virt = virt;
  k.modifier = modifier;
  return k;
}

// The offscreen window behind a frame made with a null parent.
inline OffscreenWindow& surfaceOf(CFrame& frame) {
  return *static_cast<OffscreenWindow*>(frame.getPlatformWindow());
}
