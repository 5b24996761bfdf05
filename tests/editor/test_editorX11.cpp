// The built plug-in's editor in a real X11 window under Xvfb, driven as a DAW and a user would.
#include "tests/editor/realWindowDrag.h"
#include "tests/editor/x11EditorFixture.h"

namespace {

TEST_F(EditorX11Test, DraggingTheDelaySliderReachesTheHostAndMovesTheCap) {
  plugin->setParameter(kDelayTag, 0.25f);
  openEditor();
  // 0.25 * 5635 = 1408, and 1408 / 161 lands in frame 8. Waiting for it shows the window is
  // painted before the drag starts.
  ASSERT_TRUE(waitUntil([&] { return delayFrameOnScreen() == 8; })) << "shown: " << delayFrameOnScreen();
  host.clearCalls();

  constexpr int kSteps = 10, kStepPixels = 10;
  const int x = kDelayLeft + kSliderWidth / 2;
  const int y = kDelayTop + kSliderHeight - 20;
  movePointer(x, y);
  button(true);
  ASSERT_TRUE(waitUntil([&] { return callCount(audioMasterBeginEdit) == 1; })) << "no beginEdit";
  // The ten steps move the pointer up 100 pixels in all, which takes the value from 0.25 to 0.75.
  const std::vector<float> values = dragValues(0.25f, kSteps, kStepPixels);
  for (int i = 1; i <= kSteps; ++i) {
    movePointer(x, y - i * kStepPixels);
    // Each move must be answered by one automate before the next is sent, since moves sent
    // together could be handled as one and the count would fall short.
    ASSERT_TRUE(waitUntil([&] { return callCount(audioMasterAutomate) == i; })) << "step " << i;
  }
  button(false);
  ASSERT_TRUE(waitUntil([&] { return callCount(audioMasterEndEdit) == 1; })) << "no endEdit";

  EXPECT_TRUE(isDragRecord(host.calls(), kDelayTag, values));
  EXPECT_FLOAT_EQ(plugin->getParameter(kDelayTag), 0.75f);
  // 0.75 * 5635 = 4226, in the band of frame 26.
  EXPECT_TRUE(waitUntil([&] { return delayFrameOnScreen() == 26; })) << "shown: " << delayFrameOnScreen();
}

TEST_F(EditorX11Test, ArrowKeysInTheWindowStepTheSliderThatWasDragged) {
  plugin->setParameter(kDelayTag, 0.5f);
  openEditor();
  const int x = kDelayLeft + kSliderWidth / 2;
  const int y = kDelayTop + kSliderHeight / 2;
  movePointer(x, y);
  button(true);
  ASSERT_TRUE(waitUntil([&] { return callCount(audioMasterBeginEdit) == 1; }));
  button(false);
  ASSERT_TRUE(waitUntil([&] { return callCount(audioMasterEndEdit) == 1; }));
  // XTest keys go to the window with the focus, and no window manager gives it to an
  // override-redirect parent or its child.
  XSetInputFocus(display_, editor_, RevertToParent, CurrentTime);
  key(XK_Up, true);
  key(XK_Up, false);
  // One Up press adds 0.1 to the untouched 0.5; the tolerance absorbs float rounding.
  EXPECT_TRUE(waitUntil([&] { return std::fabs(plugin->getParameter(kDelayTag) - 0.6f) < 1e-5f; }))
      << plugin->getParameter(kDelayTag);
  // 0.6 * 5635 = 3381: frame 21.
  EXPECT_TRUE(waitUntil([&] { return delayFrameOnScreen() == 21; })) << "shown: " << delayFrameOnScreen();
}

TEST_F(EditorX11Test, OpenAndCloseManyTimesInTheSameParent) {
  for (int i = 0; i < 20; ++i) {
    openEditor();
    ASSERT_TRUE(waitUntil([&] { return delayFrameOnScreen() >= 0; }));
    plugin->dispatch(effEditClose);
    // With the handle cleared, waitUntil stops sending idles, TearDown does not close again, and
    // the next openEditor cannot pass on a stale window.
    editor_ = 0;
    XSync(display_, False);
    Window root, up;
    Window* children = nullptr;
    unsigned int count = 0;
    ASSERT_TRUE(XQueryTree(display_, parent_, &root, &up, &children, &count));
    if (children) XFree(children);
    // openEditor takes the parent's first child, so a leftover window would be mistaken for the
    // new editor.
    EXPECT_EQ(count, 0u) << "the editor's window outlived its close";
  }
}

}  // namespace
