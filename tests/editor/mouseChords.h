// A second mouse button pressed during a gesture, on every parameter control: the same table of
// chords for each window back end. One gesture at a time: a press while another button holds a
// gesture is ignored, so the host sees one begin and one end of edit per chord, balanced after
// every release of the button that began it, and a switch toggles once.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gui/platformWindow.h"
#include "host/testHost.h"
#include "tests/support/panelPlaces.h"

// How a back end's test puts mouse input into the editor's window. Buttons are kLButton, kMButton
// or kRButton; held is the set of buttons down besides the one that changes.
class chordDriver {
 public:
  virtual ~chordDriver() = default;
  virtual void press(std::int32_t button, int x, int y, std::int32_t held) = 0;
  virtual void move(int x, int y, std::int32_t held) = 0;
  virtual void release(std::int32_t button, int x, int y, std::int32_t held) = 0;
  // The editor has taken in everything sent so far (a real window's events, the host's idle).
  virtual void settle() = 0;
};

struct mouseChord {
  const char* name;
  std::int32_t first, second;
  bool firstUpFirst;  // the releases in the order of the presses, or the other way round
};

constexpr mouseChord kMouseChords[] = {
    {"left+right, left up first", kLButton, kRButton, true},
    {"left+right, right up first", kLButton, kRButton, false},
    {"right+left, right up first", kRButton, kLButton, true},
    {"right+left, left up first", kRButton, kLButton, false},
    {"left+middle, left up first", kLButton, kMButton, true},
    {"left+middle, middle up first", kLButton, kMButton, false},
};

namespace chordDetail {

constexpr int kStepPixels = 5;  // small enough to stay inside every control

struct tally {
  int begins = 0, ends = 0, automations = 0, otherEdits = 0;
};

inline tally tallyOf(const Host& host, int tag) {
  tally t;
  for (const HostCall& call : host.calls()) {
    const bool edit = call.opcode == audioMasterBeginEdit || call.opcode == audioMasterEndEdit ||
                      call.opcode == audioMasterAutomate;
    if (!edit) continue;
    if (call.index != tag) {
      ++t.otherEdits;
      continue;
    }
    if (call.opcode == audioMasterBeginEdit) ++t.begins;
    if (call.opcode == audioMasterEndEdit) ++t.ends;
    if (call.opcode == audioMasterAutomate) ++t.automations;
  }
  return t;
}

inline bool isSwitch(const controlPlace& c) { return c.tag == kInputSelector.tag || c.tag == kPowerSwitch.tag; }

}  // namespace chordDetail

// What the chords are played against: the plug-in's values and the gestures its host has seen, in
// whichever format. Values are normalised (0 to 1).
class chordTarget {
 public:
  virtual ~chordTarget() = default;
  virtual void setValue(int tag, float value) = 0;
  virtual float value(int tag) = 0;
  // Forgets the gestures seen so far; tally counts those seen since, for parameter tag.
  virtual void clearGestures() = 0;
  virtual chordDetail::tally tallyOf(int tag) = 0;
};

// Every chord on every parameter control: after each release begins minus ends is 0 or 1, and 0
// once the button that began the gesture is up; at the end one begin and one end, nothing on any
// other parameter, a switch toggled once, a slider dragged only by a gesture of the left button.
inline void playChordsOnEveryControl(chordTarget& target, chordDriver& driver) {
  using namespace chordDetail;
  for (const controlPlace& c : kParameterControls) {
    for (const mouseChord& chord : kMouseChords) {
      SCOPED_TRACE(::testing::Message() << "tag " << c.tag << ", " << chord.name);
      const float start = isSwitch(c) ? 0.0f : 0.5f;
      target.setValue(c.tag, start);
      driver.settle();
      target.clearGestures();
      // A slider takes a press of any button; a switch only the left one, whichever came first.
      const std::int32_t owner = !isSwitch(c) || chord.first == kLButton ? chord.first : chord.second;
      const int x = c.area.centerX();
      const int y = c.area.centerY();
      driver.press(chord.first, x, y, 0);
      driver.settle();
      driver.move(x, y - kStepPixels, chord.first);
      driver.settle();
      driver.press(chord.second, x, y - kStepPixels, chord.first);
      driver.settle();
      driver.move(x, y - 2 * kStepPixels, chord.first | chord.second);
      driver.settle();
      std::int32_t held = chord.first | chord.second;
      const std::int32_t order[] = {chord.firstUpFirst ? chord.first : chord.second,
                                    chord.firstUpFirst ? chord.second : chord.first};
      for (std::int32_t button : order) {
        held &= ~button;
        driver.release(button, x, y - 2 * kStepPixels, held);
        driver.settle();
        const tally t = target.tallyOf(c.tag);
        const int open = t.begins - t.ends;
        EXPECT_TRUE(open == 0 || open == 1) << t.begins << " begins, " << t.ends << " ends";
        if (button == owner) {
          EXPECT_EQ(open, 0) << "the gesture's own button is up";
        }
      }
      const tally t = target.tallyOf(c.tag);
      EXPECT_EQ(t.begins, 1);
      EXPECT_EQ(t.ends, 1);
      EXPECT_EQ(t.otherEdits, 0);
      if (isSwitch(c)) {
        EXPECT_EQ(t.automations, 1) << "toggled more than once";
        EXPECT_EQ(target.value(c.tag), 1.0f);
      } else {
        // Only the left button drags; the second button's moves change nothing.
        const float expected = owner == kLButton ? start + 2.0f * kStepPixels / kDragRangePixels : start;
        EXPECT_NEAR(target.value(c.tag), expected, 1e-5f);
      }
    }
  }
}

// The VST 2 plug-in and the calls its host recorded.
inline void playChordsOnEveryControl(Plugin& plugin, Host& host, chordDriver& driver) {
  struct vst2Target : chordTarget {
    vst2Target(Plugin& p, Host& h) : plugin(p), host(h) {}
    void setValue(int tag, float v) override { plugin.setParameter(tag, v); }
    float value(int tag) override { return plugin.getParameter(tag); }
    void clearGestures() override { host.clearCalls(); }
    chordDetail::tally tallyOf(int tag) override { return chordDetail::tallyOf(host, tag); }
    Plugin& plugin;
    Host& host;
  } target(plugin, host);
  playChordsOnEveryControl(target, driver);
}
