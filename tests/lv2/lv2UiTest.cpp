// The bundle's UI in a real X11 window under Xvfb, hosted through suil as LV2 hosts do: a drag on
// the Delay slider writes the Delay port framed by touch begin and end, a port event from the host
// moves the slider at the next idle, opening and closing a hundred times leaves nothing behind,
// with instance access the learn gesture reaches the running effect, and without it the editor
// offers no learning.
#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <suil/suil.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "shell/programRecord.h"
#include "tests/support/displayScales.h"
#include "tests/support/filmFrameOnScreen.h"
#include "tests/support/panelPlaces.h"
#include "tests/support/xvfbServer.h"
#include "tests/lv2/lv2Host.h"

// Last: Xlib's macros would clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "tests/support/xtestInput.h"

namespace {
constexpr int kWaitMs = 5000;
constexpr std::uint32_t kDelayPort = lv2Ports::kFirstControl + kDelay.tag;
constexpr std::uint32_t kRgbMask = 0xFFFFFF;

// What the UI told the host, in order.
struct hostEvent {
  enum kind { write, touchOn, touchOff } what;
  std::uint32_t port;
  float value;
};

class lv2UiTest : public ::testing::TestWithParam<bool> {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    if (sharedXvfbServer().ensureDisplay(error)) display = XOpenDisplay(nullptr);
  }
  static void TearDownTestSuite() {
    if (display) XCloseDisplay(display);
    display = nullptr;
  }

  void SetUp() override {
    ASSERT_NE(display, nullptr) << "no X display";
    ASSERT_TRUE(dsp.valid());
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    parent = XCreateWindow(display, RootWindow(display, screen), 20, 20, 560, 460, 0, CopyFromParent,
                           InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    XMapRaised(display, parent);
    XSync(display, False);
    host = suil_host_new(&lv2UiTest::onWrite, &lv2UiTest::onIndex, nullptr, nullptr);
    suil_host_set_touch_func(host, &lv2UiTest::onTouch);
  }

  void TearDown() override {
    closeUi();
    if (host) suil_host_free(host);
    if (display && parent) XDestroyWindow(display, parent);
    if (display) XSync(display, False);
  }

  bool withInstanceAccess() const { return GetParam(); }

  // scaleFactor: the ui:scaleFactor option the host gives, none for 0.
  void openUi(float scaleFactor = 0.0f) {
    parentFeature = {LV2_UI__parent, reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent))};
    instanceFeature = {LV2_INSTANCE_ACCESS_URI, dsp.handle()};
    resize = {this, [](LV2UI_Feature_Handle h, int width, int height) {
                auto* self = static_cast<lv2UiTest*>(h);
                self->resized = {width, height};
                return 0;
              }};
    resizeFeature = {LV2_UI__resize, &resize};
    scale = scaleFactor;
    options[0] = {LV2_OPTIONS_INSTANCE, 0, world.urids().map(LV2_UI__scaleFactor), sizeof(float),
                  world.urids().map(LV2_ATOM__Float), &scale};
    options[1] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
    optionsFeature = {LV2_OPTIONS__options, options};
    std::vector<const LV2_Feature*> features = {&parentFeature, world.features()[0], &resizeFeature};
    if (scaleFactor > 0.0f) features.push_back(&optionsFeature);
    if (withInstanceAccess()) features.push_back(&instanceFeature);
    features.push_back(nullptr);
    const std::string binary = std::string(BH_LV2_BUNDLE) + "/" + lv2Ports::kBinaryName;
    ui = suil_instance_new(host, this, LV2_UI__X11UI, lv2Ports::kPluginUri, lv2Ports::kUiUri, LV2_UI__X11UI,
                           BH_LV2_BUNDLE, binary.c_str(), features.data());
    ASSERT_NE(ui, nullptr);
    idle = static_cast<const LV2UI_Idle_Interface*>(suil_instance_extension_data(ui, LV2_UI__idleInterface));
    ASSERT_NE(idle, nullptr);
    editor = static_cast<Window>(reinterpret_cast<std::uintptr_t>(suil_instance_get_widget(ui)));
    ASSERT_NE(editor, 0u);
    // A host tells a new UI every control port's value.
    for (int i = 0; i < lv2Ports::kControlCount; ++i) portEvent(lv2Ports::kFirstControl + i, dsp.control(i));
    ASSERT_TRUE(waitUntil([&] { return isViewable(editor); }));
  }

  void closeUi() {
    if (ui) suil_instance_free(ui);
    ui = nullptr;
    editor = 0;
  }

  void portEvent(std::uint32_t port, float value) { suil_instance_port_event(ui, port, sizeof value, 0, &value); }

  bool isViewable(Window window) {
    XWindowAttributes a;
    return XGetWindowAttributes(display, window, &a) && a.map_state == IsViewable;
  }

  // The host's idle loop until the condition holds.
  bool waitUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    for (;;) {
      XSync(display, False);
      if (ui) idle->idle(suil_instance_get_handle(ui));
      if (condition()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  void movePointer(int x, int y) { xtestMovePointer(display, editor, x, y); }
  void button(bool down) { xtestButton(display, 1, down); }
  // The learn gesture: a click with Ctrl and Shift held, on the control's centre.
  void ctrlShiftClick(const controlPlace& control) {
    movePointer(control.area.centerX(), control.area.centerY());
    key(XK_Control_L, true);
    key(XK_Shift_L, true);
    button(true);
    button(false);
    key(XK_Shift_L, false);
    key(XK_Control_L, false);
  }
  void key(KeySym keysym, bool down) { xtestKey(display, keysym, down); }
  int delayFrameOnScreen() {
    return filmFrameOnScreen(display, editor, kDelay);
  }

  std::uint32_t pixel(int x, int y) {
    XImage* image = XGetImage(display, editor, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0;
    const auto value = static_cast<std::uint32_t>(XGetPixel(image, 0, 0));
    XDestroyImage(image);
    return value;
  }

  int count(hostEvent::kind what) const {
    int n = 0;
    for (const auto& e : events) n += e.what == what;
    return n;
  }

  static void onWrite(SuilController c, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer) {
    auto* self = static_cast<lv2UiTest*>(c);
    if (protocol != 0 || size != sizeof(float)) return;
    float v;
    std::memcpy(&v, buffer, sizeof v);
    self->events.push_back({hostEvent::write, port, v});
    // As a host does: the port takes the value, and the plug-in hears it at its next run.
    if (port >= lv2Ports::kFirstControl && port < lv2Ports::kPortCount) self->dsp.setControl(port - lv2Ports::kFirstControl, v);
  }
  static uint32_t onIndex(SuilController, const char* symbol) {
    for (int i = 0; i < lv2Ports::kControlCount; ++i)
      if (std::strcmp(symbol, param::kTable[i].symbol) == 0) return lv2Ports::kFirstControl + i;
    return LV2UI_INVALID_PORT_INDEX;
  }
  static void onTouch(SuilController c, uint32_t port, bool grabbed) {
    static_cast<lv2UiTest*>(c)->events.push_back({grabbed ? hostEvent::touchOn : hostEvent::touchOff, port, 0});
  }

  static Display* display;
  lv2World world;
  lv2Instance dsp{world, 44100};
  SuilHost* host = nullptr;
  SuilInstance* ui = nullptr;
  const LV2UI_Idle_Interface* idle = nullptr;
  LV2_Feature parentFeature{}, instanceFeature{}, resizeFeature{}, optionsFeature{};
  LV2UI_Resize resize{};
  LV2_Options_Option options[2] = {};
  float scale = 0.0f;
  std::pair<int, int> resized{0, 0};
  Window parent = 0, editor = 0;
  std::vector<hostEvent> events;
};

Display* lv2UiTest::display = nullptr;

// A drag starts from what the slider shows. The host's port may hold a value that is not a
// number, which the effect acts with as the lowest setting: the slider shows that, and a drag
// starts from there.
TEST_P(lv2UiTest, ADragWritesTheDelayPortBetweenTouchBeginAndEnd) {
  struct dragCase {
    float port;  // the host's Delay port as the UI opens
    int frame;   // the slider's film-strip frame it shows
    float from;  // the port value the drag starts from
  };
  const dragCase cases[] = {{2.5f, 8, 2.5f}, {std::numeric_limits<float>::quiet_NaN(), 0, 0.0f}};
  for (const dragCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "port at " << c.port);
    dsp.setControl(kDelay.tag, c.port);
    openUi();
    ASSERT_TRUE(waitUntil([&] { return delayFrameOnScreen() == c.frame; })) << "shown: " << delayFrameOnScreen();
    events.clear();

    constexpr int kSteps = 10, kStepPixels = 10;
    const int x = kDelay.area.centerX(), y = kDelay.area.bottom - 20;
    movePointer(x, y);
    button(true);
    ASSERT_TRUE(waitUntil([&] { return count(hostEvent::touchOn) == 1; })) << "no touch begin";
    for (int i = 1; i <= kSteps; ++i) {
      movePointer(x, y - i * kStepPixels);
      ASSERT_TRUE(waitUntil([&] { return count(hostEvent::write) == i; })) << "step " << i;
    }
    button(false);
    ASSERT_TRUE(waitUntil([&] { return count(hostEvent::touchOff) == 1; })) << "no touch end";

    ASSERT_EQ(events.size(), static_cast<std::size_t>(kSteps + 2));
    EXPECT_EQ(events.front().what, hostEvent::touchOn);
    EXPECT_EQ(events.back().what, hostEvent::touchOff);
    for (const auto& e : events) EXPECT_EQ(e.port, kDelayPort);
    // Each step of 10 pixels is 0.05 of the slider's travel: half a unit on the port's 0-10 scale.
    for (int i = 1; i <= kSteps; ++i) {
      EXPECT_EQ(events[i].what, hostEvent::write);
      EXPECT_NEAR(events[i].value, c.from + 0.5f * static_cast<float>(i), 1e-4f);
    }
    // The plug-in takes the written port at its next run.
    dsp.process(std::vector<float>(2, 0.0f), {1});
    float delay;
    std::memcpy(&delay, &dsp.bank()[kRecordValuesOffset + kDelay.tag * sizeof(float)], sizeof delay);
    EXPECT_NEAR(delay, (c.from + 0.5f * kSteps) / 10.0f, 1e-6f);
    closeUi();
  }
}

TEST_P(lv2UiTest, APortEventMovesTheSliderAtTheNextIdle) {
  openUi();
  ASSERT_TRUE(waitUntil([&] { return delayFrameOnScreen() >= 0; }));
  portEvent(kDelayPort, 7.5f);
  // 0.75 of the travel is frame 26 of the strip.
  EXPECT_TRUE(waitUntil([&] { return delayFrameOnScreen() == 26; })) << "shown: " << delayFrameOnScreen();
  portEvent(kDelayPort, 2.5f);
  EXPECT_TRUE(waitUntil([&] { return delayFrameOnScreen() == 8; })) << "shown: " << delayFrameOnScreen();
  EXPECT_TRUE(events.empty()) << "a value from the host is not echoed back as a gesture";
}

TEST_P(lv2UiTest, OpeningAndClosingAHundredTimesLeavesNothingBehind) {
  openUi();
  closeUi();
  const int filesBefore = openFileCount();
  for (int i = 0; i < 100; ++i) {
    openUi();
    ASSERT_TRUE(waitUntil([&] { return delayFrameOnScreen() >= 0; })) << "open " << i;
    closeUi();
    XSync(display, False);
  }
  EXPECT_EQ(openFileCount(), filesBefore);
  Window root, up;
  Window* children = nullptr;
  unsigned int n = 0;
  ASSERT_TRUE(XQueryTree(display, parent, &root, &up, &children, &n));
  if (children) XFree(children);
  EXPECT_EQ(n, 0u) << "a UI's window outlived its close";
}

// A host's ui:scaleFactor picks the panel's size, and the UI asks the host for that size.
TEST_P(lv2UiTest, TheHostsScaleFactorSizesThePanel) {
  struct scaleCase {
    float factor;
    int width, height;
  };
  for (const scaleCase c : {scaleCase{0.0f, 500, 402}, scaleCase{1.5f, 750, 603}, scaleCase{2.0f, 1000, 804}}) {
    openUi(c.factor);
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(display, editor, &a));
    EXPECT_EQ(a.width, c.width) << "scale " << c.factor;
    EXPECT_EQ(a.height, c.height) << "scale " << c.factor;
    EXPECT_EQ(resized, std::make_pair(c.width, c.height)) << "scale " << c.factor;
    closeUi();
  }
}

// The host's own scale factor wins over BRICKHUT_SCALE; without one the environment still picks.
TEST_P(lv2UiTest, TheHostsScaleFactorWinsOverTheEnvironment) {
  struct scaleCase {
    const char* environment;
    float factor;
    int width, height;
  };
  for (const scaleCase c : {scaleCase{"2", 1.0f, 500, 402}, scaleCase{"1", 1.5f, 750, 603},
                            scaleCase{"1.5", 0.0f, 750, 603}}) {
    ScaleEnvironment environment(c.environment);
    openUi(c.factor);
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(display, editor, &a));
    EXPECT_EQ(a.width, c.width) << c.environment << " and " << c.factor;
    EXPECT_EQ(a.height, c.height) << c.environment << " and " << c.factor;
    closeUi();
  }
}

INSTANTIATE_TEST_SUITE_P(Hosts, lv2UiTest, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "InstanceAccess" : "PortsOnly"); });

// Without instance access the UI's editor mirrors the ports and never hears a controller: it
// does not offer learning, so the Ctrl+Shift press outlines nothing, arms nothing and changes no
// value.
class lv2UiPortsOnlyTest : public lv2UiTest {};

TEST_P(lv2UiPortsOnlyTest, CtrlShiftOffersNoLearningWhereTheEffectHearsNoController) {
  openUi();
  ASSERT_TRUE(waitUntil([&] { return delayFrameOnScreen() >= 0; }));
  const int shown = delayFrameOnScreen();
  ctrlShiftClick(kDelay);
  // Idles after the press: a port event shows, and an outline would have by then.
  portEvent(lv2Ports::kFirstControl + kRepeat.tag, 0.0f);
  ASSERT_TRUE(waitUntil([&] { return filmFrameOnScreen(display, editor, kRepeat) == 0; }));
  EXPECT_NE(pixel(kDelay.area.left, kDelay.area.top) & kRgbMask, kRgbMask) << "an outline that cannot finish";
  EXPECT_EQ(delayFrameOnScreen(), shown);
  dsp.queueMidi(0xB0, 21, 10);
  dsp.queueMidi(0xB0, 21, 10);
  dsp.process(std::vector<float>(2, 0.0f), {1});
  EXPECT_EQ(static_cast<std::int8_t>(dsp.bank()[kRecordControllersOffset + kDelay.tag]), kNoController);
  EXPECT_TRUE(events.empty()) << "the gesture is no edit";
}

INSTANTIATE_TEST_SUITE_P(Hosts, lv2UiPortsOnlyTest, ::testing::Values(false),
                         [](const auto&) { return std::string("PortsOnly"); });

// With instance access the UI's Ctrl+Shift press arms the running effect's learning: the outline
// shows, the next controller that arrives twice is assigned, and the gesture wrote nothing to the
// host.
class lv2UiLearnTest : public lv2UiTest {};

TEST_P(lv2UiLearnTest, CtrlShiftOnTheDelaySliderLearnsThroughTheAtomPort) {
  openUi();
  ASSERT_TRUE(waitUntil([&] { return delayFrameOnScreen() >= 0; }));
  ASSERT_NE(pixel(kDelay.area.left, kDelay.area.top) & kRgbMask, kRgbMask) << "the slider's corner is white already";
  ctrlShiftClick(kDelay);
  // The running effect outlines the waiting control in white, at the next idle.
  ASSERT_TRUE(waitUntil([&] { return (pixel(kDelay.area.left, kDelay.area.top) & kRgbMask) == kRgbMask; })) << "no outline";
  dsp.queueMidi(0xB0, 21, 10);
  dsp.queueMidi(0xB0, 21, 10);
  dsp.process(std::vector<float>(2, 0.0f), {1});
  EXPECT_EQ(static_cast<std::int8_t>(dsp.bank()[kRecordControllersOffset + kDelay.tag]), 21);
  EXPECT_TRUE(events.empty()) << "the learn gesture is no edit";
}

// A learned controller moves Repeat to 0 and the host's port stays where it was: the editor the
// host opens afterwards, told that port value, shows the 0 the effect plays with.
TEST_P(lv2UiLearnTest, AControllersMoveShowsThoughTheHostsPortStayed) {
  openUi();
  ASSERT_TRUE(waitUntil([&] { return filmFrameOnScreen(display, editor, kRepeat) > 0; }));
  ctrlShiftClick(kRepeat);
  ASSERT_TRUE(waitUntil([&] { return (pixel(kRepeat.area.left, kRepeat.area.top) & kRgbMask) == kRgbMask; })) << "no outline";
  for (std::uint8_t value : {64, 64, 0}) dsp.queueMidi(0xB0, 7, value);
  dsp.process(std::vector<float>(2, 0.0f), {1});
  float repeat;
  std::memcpy(&repeat, &dsp.bank()[kRecordValuesOffset + kRepeat.tag * sizeof(float)], sizeof repeat);
  ASSERT_EQ(repeat, 0.0f);
  ASSERT_NE(dsp.control(kRepeat.tag), 0.0f) << "the host's port stays";
  closeUi();

  openUi();
  EXPECT_TRUE(waitUntil([&] { return filmFrameOnScreen(display, editor, kRepeat) == 0; }))
      << "shown: " << filmFrameOnScreen(display, editor, kRepeat);
}

INSTANTIATE_TEST_SUITE_P(Hosts, lv2UiLearnTest, ::testing::Values(true),
                         [](const auto&) { return std::string("InstanceAccess"); });
}  // namespace
