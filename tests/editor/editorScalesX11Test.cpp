// The editor's display scale in a real X11 window on an Xvfb of this test's own, whose Xft.dpi the
// test sets with xrdb as a desktop would: the desktop's scale, the host's request over it, the
// BRICKHUT_SCALE override over both, and at every scale the same host calls for the same physical
// gestures as at 1x.
#include <chrono>
#include <cstdio>
#include <thread>

#include "tests/support/hostEdits.h"
#include "tests/editor/realWindowDrag.h"
#include "tests/editor/x11EditorFixture.h"

namespace {

// The desktop's DPI in the display's resource string, as the desktop writes it; 0 for none.
bool setDesktopDpi(int dpi) {
  FILE* xrdb = popen("xrdb -nocpp -load -", "w");
  if (!xrdb) return false;
  if (dpi) std::fprintf(xrdb, "Xft.dpi:\t%d\n", dpi);
  return pclose(xrdb) == 0;
}

class EditorScaleX11Test : public EditorX11Test {
 protected:
  // A server of our own: the resource string is the whole display's, and other tests share theirs.
  static void SetUpTestSuite() {
    // Once: the server started for the first suite then names DISPLAY for the rest.
    static const bool forgotTheSharedDisplay = unsetenv("DISPLAY") == 0;
    (void)forgotTheSharedDisplay;
    EditorX11Test::SetUpTestSuite();
  }

  void TearDown() override {
    EditorX11Test::TearDown();
    setDesktopDpi(0);
  }

  void closeEditor() {
    plugin->dispatch(effEditClose);
    editor_ = 0;
  }

  // The whole ring of ringWidth pixels around the control's edge is white on the server.
  bool outlinedOnScreen(const rect& r, int ringWidth) {
    XImage* image = XGetImage(display_, editor_, r.left, r.top, r.width(), r.height(), AllPlanes, ZPixmap);
    if (!image) return false;
    bool white = true;
    for (int y = 0; y < r.height() && white; ++y) {
      for (int x = 0; x < r.width() && white; ++x) {
        const bool onRing = x < ringWidth || y < ringWidth || x >= r.width() - ringWidth || y >= r.height() - ringWidth;
        if (onRing) white = (static_cast<std::uint32_t>(XGetPixel(image, x, y)) & kRgbMask) == kRgbMask;
      }
    }
    XDestroyImage(image);
    return white;
  }

  void press(int x, int y, const std::vector<KeySym>& modifiers = {}, unsigned int xButton = 1) {
    movePointer(x, y);
    for (KeySym modifier : modifiers) key(modifier, true);
    xtestButton(display_, xButton, true);
  }
  void release(const std::vector<KeySym>& modifiers = {}, unsigned int xButton = 1) {
    xtestButton(display_, xButton, false);
    for (KeySym modifier : modifiers) key(modifier, false);
  }
  // The host's idle loop until the host has heard this many edit calls.
  bool waitForEdits(std::size_t count) {
    return waitUntil([&] { return editsOf(host).size() >= count; });
  }
};

// Which set each route picks, first match winning: environment, host, desktop, 1x.
struct choiceCase {
  const char* name;
  int dpi;                  // 0: no Xft.dpi
  const char* environment;  // BRICKHUT_SCALE, or none
  float hostFactor;         // 0: the host asks for no scale
  int set;                  // index into kDisplayScales
};

const choiceCase kChoices[] = {
    {"no desktop scale", 0, nullptr, 0.0f, 0},
    {"96 dpi", 96, nullptr, 0.0f, 0},
    {"120 dpi takes the next larger set", 120, nullptr, 0.0f, 1},
    {"144 dpi", 144, nullptr, 0.0f, 1},
    {"192 dpi", 192, nullptr, 0.0f, 2},
    {"the host over the desktop", 192, nullptr, 1.5f, 1},
    {"the host at 1x over 144 dpi", 144, nullptr, 1.0f, 0},
    {"the environment over the desktop", 144, "2", 0.0f, 2},
    {"the environment over both", 192, "1", 1.5f, 0},
};

TEST_F(EditorScaleX11Test, TheDesktopTheHostAndTheEnvironmentPickTheSet) {
  for (const choiceCase& c : kChoices) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(setDesktopDpi(c.dpi)) << "xrdb failed";
    ScaleEnvironment environment(c.environment);
    plugin = newInstance();
    if (c.hostFactor > 0.0f) {
      ASSERT_EQ(plugin->requestEditorScale(c.hostFactor), 1);
    }
    plugin->setParameter(kDelayTag, 0.5f);
    const displayScale& scale = kDisplayScales[c.set];
    const std::pair<int, int> size{atScale(kEditorWidth, scale.factor), atScale(kEditorHeight, scale.factor)};
    openEditor();
    EXPECT_EQ(editorWindowSize(), size);
    EXPECT_EQ(plugin->editorSize(), size);
    EXPECT_TRUE(waitUntil([&] { return frameOnScreen(kDelay.at(scale)) == 17; }))
        << "shown: " << frameOnScreen(kDelay.at(scale));
    closeEditor();
  }
}

// A host that opens without asking for the rectangle first hears of the desktop's size from the
// open (it may have made its window at the 1x size).
TEST_F(EditorScaleX11Test, AnOpenThatTheDesktopMakesLargerAsksTheHostToResize) {
  ASSERT_TRUE(setDesktopDpi(192));
  host.setCanDo("sizeWindow", 1);
  openEditor();
  const std::vector<HostCall> resizes = host.callsOf(audioMasterSizeWindow);
  ASSERT_EQ(resizes.size(), 1u);
  EXPECT_EQ(resizes[0].index, 1000);
  EXPECT_EQ(resizes[0].value, 804);
}

// Every route to a scale as a host that cannot resize meets it: the rectangle it is told before
// the open is the window the open makes, and the screen shows the whole panel at that scale, every
// control in its place, before the first idle. No resize is asked for: the host already knew.
const choiceCase kRoutes[] = {
    {"none", 0, nullptr, 0.0f, 0},
    {"Xft.dpi 144", 144, nullptr, 0.0f, 1},
    {"Xft.dpi 192", 192, nullptr, 0.0f, 2},
    {"host request 1.5", 0, nullptr, 1.5f, 1},
    {"host request 2", 0, nullptr, 2.0f, 2},
    {"host request 1 over Xft.dpi 192", 192, nullptr, 1.0f, 0},
    {"environment 2", 0, "2", 0.0f, 2},
    {"environment 1.5 over Xft.dpi 192", 192, "1.5", 0.0f, 1},
    {"environment 1 over a host request 2", 0, "1", 2.0f, 0},
};

TEST_F(EditorScaleX11Test, TheRectangleBeforeOpenIsTheWindowAndOpenPaintsItAll) {
  const float values[6] = {0.0f, 0.5f, 0.999f, 1.0f, 1.0f, 1.0f};
  const int frames[6] = {0, 17, 34, 35, 1, 1};
  for (const choiceCase& c : kRoutes) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(setDesktopDpi(c.dpi)) << "xrdb failed";
    ScaleEnvironment environment(c.environment);
    plugin = newInstance();
    host.setCanDo("sizeWindow", 0);
    if (c.hostFactor > 0.0f) {
      ASSERT_EQ(plugin->requestEditorScale(c.hostFactor), 1);
    }
    for (int tag = 0; tag < 6; ++tag) plugin->setParameter(tag, values[tag]);
    const displayScale& scale = kDisplayScales[c.set];
    const std::pair<int, int> size{atScale(kEditorWidth, scale.factor), atScale(kEditorHeight, scale.factor)};
    EXPECT_EQ(plugin->editorSize(), size) << "getRect before open";

    // The open alone: no idle until the screen has been read back.
    host.clearCalls();
    ASSERT_EQ(plugin->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent_))), 1);
    Window root, up;
    Window* children = nullptr;
    unsigned int count = 0;
    ASSERT_TRUE(XQueryTree(display_, parent_, &root, &up, &children, &count));
    editor_ = count > 0 ? children[0] : 0;
    if (children) XFree(children);
    ASSERT_NE(editor_, 0u);
    XSync(display_, False);
    EXPECT_EQ(editorWindowSize(), size) << "the window";
    EXPECT_TRUE(host.callsOf(audioMasterSizeWindow).empty());
    const rect below = rect{0, 300, kEditorWidth, kEditorHeight}.at(scale.factor);
    const filmStrip& panel = stripOf(scale.firstResource);
    const auto wrongPanelPixels = [&] {
      XImage* image = XGetImage(display_, editor_, below.left, below.top, below.width(), below.height(), AllPlanes, ZPixmap);
      if (!image) return -1;
      int wrong = 0;
      for (int y = 0; y < below.height(); ++y)
        for (int x = 0; x < below.width(); ++x)
          wrong += (static_cast<std::uint32_t>(XGetPixel(image, x, y)) & kRgbMask) !=
                   (panel.at(below.left + x, below.top + y) & kRgbMask);
      XDestroyImage(image);
      return wrong;
    };
    const auto shownAsOpened = [&] {
      for (const controlPlace& place : kParameterControls)
        if (frameOnScreen(place.at(scale)) != frames[place.tag]) return false;
      return wrongPanelPixels() == 0;
    };
    // No idle: only the server may still be taking in what the open sent it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (!shownAsOpened() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    for (const controlPlace& place : kParameterControls)
      EXPECT_EQ(frameOnScreen(place.at(scale)), frames[place.tag]) << "tag " << place.tag << " before any idle";
    EXPECT_EQ(wrongPanelPixels(), 0) << "the panel below the controls, before any idle";
    closeEditor();
  }
}

class EditorScaleX11GestureTest : public EditorScaleX11Test, public ::testing::WithParamInterface<int> {
 protected:
  // The desktop asks for the scale; the gestures are in 1x pixels times the scale.
  void SetUp() override {
    EditorScaleX11Test::SetUp();
    ASSERT_TRUE(setDesktopDpi(GetParam()));
  }
  float factor() const { return static_cast<float>(GetParam()) / 96.0f; }
  int px(int length) const { return atScale(length, factor()); }
  const displayScale& scale() const {
    for (const displayScale& s : kDisplayScales)
      if (s.factor == factor()) return s;
    return kDisplayScales[0];
  }
};

TEST_P(EditorScaleX11GestureTest, TheWindowShowsTheScaledPanelWithEveryControlAtItsPlace) {
  const float values[6] = {0.0f, 0.5f, 0.999f, 1.0f, 1.0f, 1.0f};
  const int frames[6] = {0, 17, 34, 35, 1, 1};
  for (int tag = 0; tag < 6; ++tag) plugin->setParameter(tag, values[tag]);
  openEditor();
  EXPECT_EQ(editorWindowSize(), std::make_pair(px(kEditorWidth), px(kEditorHeight)));
  for (const controlPlace& c : kParameterControls) {
    EXPECT_TRUE(waitUntil([&] { return frameOnScreen(c.at(scale())) == frames[c.tag]; }))
        << "tag " << c.tag << " shows " << frameOnScreen(c.at(scale()));
  }
  // Below the controls, the panel itself: the set's background, pixel for pixel.
  const rect below = rect{0, 300, kEditorWidth, kEditorHeight}.at(factor());
  XImage* image = XGetImage(display_, editor_, below.left, below.top, below.width(), below.height(), AllPlanes, ZPixmap);
  ASSERT_NE(image, nullptr);
  const filmStrip& panel = stripOf(scale().firstResource);
  int wrong = 0;
  for (int y = 0; y < below.height(); ++y)
    for (int x = 0; x < below.width(); ++x)
      wrong += (static_cast<std::uint32_t>(XGetPixel(image, x, y)) & kRgbMask) !=
               (panel.at(below.left + x, below.top + y) & kRgbMask);
  XDestroyImage(image);
  EXPECT_EQ(wrong, 0);
}

TEST_P(EditorScaleX11GestureTest, ADragOverTheSameScreenDistanceGivesTheSameValuesAsAt1x) {
  plugin->setParameter(kDelayTag, 0.25f);
  openEditor();
  const controlPlace delay = kDelay.at(scale());
  ASSERT_TRUE(waitUntil([&] { return frameOnScreen(delay) == 8; })) << "shown: " << frameOnScreen(delay);
  host.clearCalls();
  constexpr int kSteps = 10, kStepPixels = 10;
  const int x = delay.area.centerX();
  const int y = delay.area.bottom - px(20);
  press(x, y);
  ASSERT_TRUE(waitForEdits(1)) << "no beginEdit";
  for (int i = 1; i <= kSteps; ++i) {
    movePointer(x, y - px(i * kStepPixels));
    ASSERT_TRUE(waitForEdits(static_cast<std::size_t>(i) + 1)) << "step " << i;
  }
  release();
  ASSERT_TRUE(waitForEdits(kSteps + 2)) << "no endEdit";
  EXPECT_TRUE(isDragRecord(host.calls(), kDelayTag, dragValues(0.25f, kSteps, kStepPixels)));
  EXPECT_TRUE(waitUntil([&] { return frameOnScreen(delay) == 26; })) << "shown: " << frameOnScreen(delay);
}

TEST_P(EditorScaleX11GestureTest, CtrlClickWheelSwitchAndLearnTellTheHostWhatTheyDoAt1x) {
  using E = hostEdit;
  plugin->setParameter(kDelayTag, 0.05f);
  plugin->setParameter(kPowerSwitch.tag, 0.0f);
  openEditor();
  const controlPlace delay = kDelay.at(scale());
  const controlPlace power = kPowerSwitch.at(scale());
  ASSERT_TRUE(waitUntil([&] { return frameOnScreen(delay) == 1; })) << "shown: " << frameOnScreen(delay);
  host.clearCalls();

  // The wheel: one notch down from 0.05.
  press(delay.area.centerX(), delay.area.centerY(), {}, 5);
  release({}, 5);
  ASSERT_TRUE(waitForEdits(3));
  EXPECT_EQ(editsOf(host), (std::vector<E>{E::begin(1), E::automate(1, 0.0f), E::end(1)}));
  host.clearCalls();

  // Ctrl-click: the default, inside an edit of its own within the press's.
  press(delay.area.centerX(), delay.area.centerY(), {XK_Control_L});
  release({XK_Control_L});
  ASSERT_TRUE(waitForEdits(5));
  EXPECT_EQ(editsOf(host),
            (std::vector<E>{E::begin(1), E::begin(1), E::automate(1, 0.5f), E::end(1), E::end(1)}));
  host.clearCalls();

  // The power switch.
  press(power.area.centerX(), power.area.centerY());
  release();
  ASSERT_TRUE(waitForEdits(3));
  EXPECT_EQ(editsOf(host), (std::vector<E>{E::begin(5), E::automate(5, 1.0f), E::end(5)}));
  EXPECT_TRUE(waitUntil([&] { return frameOnScreen(power) == 1; })) << "shown: " << frameOnScreen(power);
  host.clearCalls();

  // The learn gesture: nothing for the host, an outline one 1x pixel wide on the slider.
  press(delay.area.centerX(), delay.area.centerY(), {XK_Control_L, XK_Shift_L});
  release({XK_Shift_L, XK_Control_L});
  EXPECT_TRUE(waitUntil([&] { return outlinedOnScreen(delay.area, px(1)); }));
  EXPECT_TRUE(editsOf(host).empty());
}

INSTANTIATE_TEST_SUITE_P(DesktopDpi, EditorScaleX11GestureTest, ::testing::Values(96, 144, 192),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "dpi"; });

}  // namespace
