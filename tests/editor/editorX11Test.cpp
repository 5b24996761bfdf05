// The built plug-in's editor in a real X11 window under Xvfb, driven as a DAW and a user would.
#include "tests/editor/mouseChords.h"
#include "tests/editor/realWindowDrag.h"
#include "tests/editor/x11EditorFixture.h"

namespace {

TEST_F(EditorX11Test, DraggingTheDelaySliderReachesTheHostAndMovesTheCap) {
  plugin->setParameter(kDelayTag, 0.25f);
  openEditor();
  ASSERT_TRUE(waitUntil([&] { return delayFrameOnScreen() == 8; })) << "shown: " << delayFrameOnScreen();
  host.clearCalls();

  constexpr int kSteps = 10, kStepPixels = 10;
  const int x = kDelayLeft + kSliderWidth / 2;
  const int y = kDelayTop + kSliderHeight - 20;
  movePointer(x, y);
  button(true);
  ASSERT_TRUE(waitUntil([&] { return callCount(audioMasterBeginEdit) == 1; })) << "no beginEdit";
  const std::vector<float> values = dragValues(0.25f, kSteps, kStepPixels);
  for (int i = 1; i <= kSteps; ++i) {
    movePointer(x, y - i * kStepPixels);
    ASSERT_TRUE(waitUntil([&] { return callCount(audioMasterAutomate) == i; })) << "step " << i;
  }
  button(false);
  ASSERT_TRUE(waitUntil([&] { return callCount(audioMasterEndEdit) == 1; })) << "no endEdit";

  EXPECT_TRUE(isDragRecord(host.calls(), kDelayTag, values));
  EXPECT_FLOAT_EQ(plugin->getParameter(kDelayTag), 0.75f);
  // 0.75 * 5635 = 4226, in the band of frame 26.
  EXPECT_TRUE(waitUntil([&] { return delayFrameOnScreen() == 26; })) << "shown: " << delayFrameOnScreen();
}

// The keys are the host's: with the pointer over the editor a key press reaches the host's own
// window (so space still starts playback) and changes nothing in the editor. The host hands the
// editor what it wants it to have through effEditKeyDown: the arrows step the slider that was
// pressed last and answer 1, a key the editor does not use answers 0.
TEST_F(EditorX11Test, KeysOverTheEditorReachTheHostWhichHandsItTheArrows) {
  plugin->setParameter(kDelayTag, 0.5f);
  openEditor();
  XSelectInput(display_, parent_, KeyPressMask | KeyReleaseMask);
  const int x = kDelayLeft + kSliderWidth / 2;
  const int y = kDelayTop + kSliderHeight / 2;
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

// The chord table of mouseChords.h through the X server: XTest buttons 1 (left), 2 (middle) and 3
// (right) over the editor's window.
class x11Chords : public chordDriver {
 public:
  using pointerMove = std::function<void(int, int)>;
  using buttonEvent = std::function<void(unsigned int, bool)>;
  using pump = std::function<void()>;
  x11Chords(pointerMove move, buttonEvent button, pump settle)
      : moveTo(std::move(move)), fake(std::move(button)), idleAWhile(std::move(settle)) {}
  void press(std::int32_t button, int x, int y, std::int32_t) override {
    moveTo(x, y);
    fake(xButtonOf(button), true);
  }
  void move(int x, int y, std::int32_t) override { moveTo(x, y); }
  void release(std::int32_t button, int x, int y, std::int32_t) override {
    moveTo(x, y);
    fake(xButtonOf(button), false);
  }
  void settle() override { idleAWhile(); }

 private:
  static unsigned int xButtonOf(std::int32_t button) {
    return button == kLButton ? Button1 : button == kMButton ? Button2 : Button3;
  }
  pointerMove moveTo;
  buttonEvent fake;
  pump idleAWhile;
};

TEST_F(EditorX11Test, ASecondButtonDuringAGestureKeepsBeginAndEndBalanced) {
  openEditor();
  x11Chords driver([&](int x, int y) { movePointer(x, y); },
                   [&](unsigned int b, bool down) { xtestButton(display_, b, down); },
                   // Long enough for the server's events to reach the editor's own connection.
                   [&] { waitUntil([] { return false; }, 15); });
  playChordsOnEveryControl(*plugin, host, driver);
}

// A host shows the window as soon as open answers: the server has the whole picture before the
// first idle, the same picture the idles then keep.
TEST_F(EditorX11Test, OpenPaintsTheWholeWindowBeforeAnyIdle) {
  plugin->setParameter(kDelayTag, 0.25f);
  ASSERT_EQ(plugin->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent_))), 1);
  Window root, up;
  Window* children = nullptr;
  unsigned int count = 0;
  ASSERT_TRUE(XQueryTree(display_, parent_, &root, &up, &children, &count));
  const Window child = count > 0 ? children[0] : 0;
  if (children) XFree(children);
  ASSERT_NE(child, 0u);
  const auto screenPixels = [&] {
    std::vector<unsigned long> pixels;
    if (XImage* image = XGetImage(display_, child, 0, 0, kEditorWidth, kEditorHeight, AllPlanes, ZPixmap)) {
      for (int y = 0; y < kEditorHeight; ++y)
        for (int x = 0; x < kEditorWidth; ++x) pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
      XDestroyImage(image);
    }
    return pixels;
  };
  // No idle here: only the server may still be taking in what open sent it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (filmFrameOnScreen(display_, child, kDelayLeft, kDelayTop, kSliderWidth, kSliderHeight, kDelay.bitmap) != 8 &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  const std::vector<unsigned long> beforeIdle = screenPixels();
  ASSERT_EQ(beforeIdle.size(), static_cast<std::size_t>(kEditorWidth) * kEditorHeight);
  editor_ = child;
  waitUntil([] { return false; }, 50);
  EXPECT_TRUE(beforeIdle == screenPixels()) << "the idles painted what open had left out";
}

TEST_F(EditorX11Test, OpenAndCloseManyTimesInTheSameParent) {
  for (int i = 0; i < 20; ++i) {
    openEditor();
    ASSERT_TRUE(waitUntil([&] { return delayFrameOnScreen() >= 0; }));
    plugin->dispatch(effEditClose);
    editor_ = 0;
    XSync(display_, False);
    Window root, up;
    Window* children = nullptr;
    unsigned int count = 0;
    ASSERT_TRUE(XQueryTree(display_, parent_, &root, &up, &children, &count));
    if (children) XFree(children);
    EXPECT_EQ(count, 0u) << "the editor's window outlived its close";
  }
}

}  // namespace
