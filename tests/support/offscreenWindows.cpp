// The offscreen surface: effEditOpen with a null parent, input and pixels through the probe.
#include "editor/offscreenProbe.h"
#include "tests/support/editorWindows.h"

namespace hostWindows {
namespace {

// Asked afresh for each operation, so no probe pointer outlives the editor it came from. Null
// means the plug-in offers none, which isClosedIn takes as the sign of a closed editor.
const BhOffscreenProbe* probeOf(Plugin& plugin) {
  const BhOffscreenProbe* probe = nullptr;
  if (plugin.dispatch(effVendorSpecific, kBhOffscreenProbeRequest, 0, &probe) != 1) return nullptr;
  return probe;
}

class OffscreenWindows final : public EditorWindows {
 public:
  const char* name() const override { return "offscreen"; }
  bool prepare(std::string&) override { return true; }
  void* parentFor(int) override { return nullptr; }

  ::testing::AssertionResult isOpenIn(int, Plugin& plugin) override {
    const BhOffscreenProbe* probe = probeOf(plugin);
    if (!probe) return ::testing::AssertionFailure() << "open, but no offscreen probe";
    // The size must be the 1x one, 500 x 402.
    if (probe->version != BH_OFFSCREEN_PROBE_VERSION || probe->width != kEditorWidth ||
        probe->height != kEditorHeight)
      return ::testing::AssertionFailure() << "probe version " << probe->version << ", " << probe->width << " x "
                                           << probe->height;
    return ::testing::AssertionSuccess();
  }

  ::testing::AssertionResult isClosedIn(int, Plugin& plugin) override {
    if (probeOf(plugin)) return ::testing::AssertionFailure() << "closed, but the probe is still offered";
    return ::testing::AssertionSuccess();
  }

  // Input reaches the editor inside the probe call itself, so there are no messages to pump and
  // inputIsQueued answers false.
  void pump() override {}

  bool readPixels(int, Plugin& plugin, const rect& r, std::vector<std::uint32_t>& out) override {
    const BhOffscreenProbe* probe = probeOf(plugin);
    if (!probe) return false;
    // Cleared only once a probe is there, so a failed read leaves out as it was. Pixels follow row
    // by row, without their top byte: 0xFFFFFFFF becomes 0xFFFFFF.
    out.clear();
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) out.push_back(probe->pixel(probe->context, x, y) & 0xFFFFFFu);
    return true;
  }

  void press(int, Plugin& plugin, int x, int y, std::int32_t modifiers, std::int32_t button) override {
    // move is told no buttons, so they are remembered here. Modifiers go to this one mouseDown and
    // are not kept.
    held |= button;
    if (const BhOffscreenProbe* probe = probeOf(plugin)) probe->mouseDown(probe->context, x, y, button | modifiers);
  }
  void move(int, Plugin& plugin, int x, int y) override {
    if (const BhOffscreenProbe* probe = probeOf(plugin)) probe->mouseMoved(probe->context, x, y, held);
  }
  void release(int, Plugin& plugin, int x, int y, std::int32_t button) override {
    // Dropped before the probe is asked, so the button does not stay held when the editor has
    // closed meanwhile. With buttons 1 and 2 down, releasing 1 leaves 2 for later moves.
    held &= ~button;
    if (const BhOffscreenProbe* probe = probeOf(plugin)) probe->mouseUp(probe->context, x, y, button);
  }
  bool inputIsQueued() const override { return false; }

 private:
  std::int32_t held = 0;  // the buttons pressed and not yet released
};

}  // namespace

// One object serves the whole program, so held carries over from one editor to the next unless
// each press gets its release.
EditorWindows& editorWindows() {
  static OffscreenWindows windows;
  return windows;
}

}  // namespace hostWindows
