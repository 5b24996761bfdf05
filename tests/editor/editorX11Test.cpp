// The built plug-in's editor in a real X11 window under Xvfb: what only X11 has, the keyboard as
// the server hands it out. The cases every window system shares are in editorWindowTest.cpp.
#include "tests/editor/x11EditorFixture.h"

namespace {

// The keys are the host's: with the pointer over the editor a key press reaches the host's own
// window (so space still starts playback) and changes nothing in the editor. The host hands the
// editor what it wants it to have through effEditKeyDown: the arrows step the slider that was
// pressed last and answer 1, a key the editor does not use answers 0.
TEST_F(EditorX11Test, KeysOverTheEditorReachTheHostWhichHandsItTheArrows) {
  plugin->setParameter(kDelayTag, 0.5f);
  openEditor();
  XSelectInput(display_, parent_, KeyPressMask | KeyReleaseMask);
  const int x = kDelay.area.centerX();
  const int y = kDelay.area.centerY();
  movePointer(x, y);
  button(true);
  button(false);
  ASSERT_TRUE(waitUntil([&] { return callCount(audioMasterEndEdit) == 1; }));
  XSetInputFocus(display_, PointerRoot, RevertToPointerRoot, CurrentTime);
  const struct {
    KeySym keysym;
    VstInt32 character;
    unsigned char virt;
    VstIntPtr used;
    float after;
  } keys[] = {{XK_space, ' ', VKEY_SPACE, 0, 0.5f}, {XK_Up, 0, VKEY_UP, 1, 0.6f}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.keysym);
    const KeyCode code = XKeysymToKeycode(display_, k.keysym);
    key(k.keysym, true);
    key(k.keysym, false);
    bool hostHeardIt = false;
    EXPECT_TRUE(waitUntil([&] {
      XEvent event;
      while (XCheckWindowEvent(display_, parent_, KeyPressMask | KeyReleaseMask, &event))
        hostHeardIt = hostHeardIt || (event.type == KeyPress && event.xkey.keycode == code);
      return hostHeardIt;
    })) << "the key never reached the host's window";
    EXPECT_FLOAT_EQ(plugin->getParameter(kDelayTag), 0.5f) << "the window used a key itself";
    EXPECT_EQ(plugin->dispatch(effEditKeyDown, k.character, k.virt, nullptr, 0), k.used);
    EXPECT_EQ(plugin->dispatch(effEditKeyUp, k.character, k.virt, nullptr, 0), 0);
    EXPECT_NEAR(plugin->getParameter(kDelayTag), k.after, 1e-5f);
  }
  // 0.6 * 5635 = 3381: frame 21.
  EXPECT_TRUE(waitUntil([&] { return delayFrameOnScreen() == 21; })) << "shown: " << delayFrameOnScreen();
}

}  // namespace
