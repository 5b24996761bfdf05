// A second mouse button during a gesture on the offscreen editor (the chord table of
// mouseChords.h; the real windows play the same table).
#include "tests/support/offscreenEditorFixture.h"
#include "tests/editor/mouseChords.h"

namespace {

// Input as a window system reports it: a press or release names its own button, a move every
// button held.
class offscreenChords : public chordDriver {
 public:
  offscreenChords(const BhOffscreenProbe& probe, Plugin& plugin) : probe(probe), plugin(plugin) {}
  void press(std::int32_t button, int x, int y, std::int32_t) override { probe.mouseDown(probe.context, x, y, button); }
  void move(int x, int y, std::int32_t held) override { probe.mouseMoved(probe.context, x, y, held); }
  void release(std::int32_t button, int x, int y, std::int32_t) override {
    probe.mouseUp(probe.context, x, y, button);
  }
  void settle() override { plugin.dispatch(effEditIdle); }

 private:
  const BhOffscreenProbe& probe;
  Plugin& plugin;
};

TEST_F(EditorTest, ASecondButtonDuringAGestureKeepsBeginAndEndBalanced) {
  openEditor();
  offscreenChords driver(*probe, *plugin);
  playChordsOnEveryControl(*plugin, host, driver);
}

}  // namespace
