// The gui extension in a real window (X11 under Xvfb here, Win32 under Wine in the cross builds):
// embedded in the host's window at the host's scale, no user resize, idled by the host's timer on
// its main thread, gestures reaching the host balanced under every mouse chord, host changes shown,
// and learning's outline.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/clap/clapFixture.h"
#include "tests/editor/mouseChords.h"
#include "tests/support/filmStrips.h"
#include "tests/support/nativeWindows.h"
#include "tests/support/panelPlaces.h"

namespace {
constexpr int kSlot = 0;
constexpr int kWaitMs = 5000;
#if defined(_WIN32)
constexpr const char* kApi = CLAP_WINDOW_API_WIN32;
constexpr const char* kOtherApi = CLAP_WINDOW_API_X11;
#else
constexpr const char* kApi = CLAP_WINDOW_API_X11;
constexpr const char* kOtherApi = CLAP_WINDOW_API_WIN32;
#endif

hostWindows::NativeWindows& windows() { return hostWindows::nativeWindows(); }

// The host's window for slot, as the interface hands it over.
clap_window hostWindowFor(int slot) {
  clap_window w{};
  w.api = kApi;
  void* parent = windows().parentFor(slot);
#if defined(_WIN32)
  w.win32 = parent;
#else
  w.x11 = static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(parent));
#endif
  return w;
}

// A gesture event the editor sent, as the host received it.
struct seenEvent {
  std::uint16_t type;
  clap_id id;
  double value;
};
}  // namespace

// The host's side of one editor. Public: the chord helpers below the cases reach in.
class clapEditor : public ClapTest {
 public:
  void SetUp() override {
    ASSERT_TRUE(hostWindows::windowsReady());
    ClapTest::SetUp();
    gui = plugin->extension<clap_plugin_gui>(CLAP_EXT_GUI);
    ASSERT_NE(gui, nullptr);
  }
  void TearDown() override {
    if (gui && created) gui->destroy(p());
    ClapTest::TearDown();
  }
  const clap_plugin* p() const { return plugin->plugin(); }
  clapInstance& instance() { return *plugin; }

  // The embedded editor in the order hosts make the calls; scale 0 makes no set_scale call.
  ::testing::AssertionResult open(double scale = 0) {
    if (!gui->is_api_supported(p(), kApi, false)) return ::testing::AssertionFailure() << "api";
    if (!gui->create(p(), kApi, false)) return ::testing::AssertionFailure() << "create";
    created = true;
    if (scale > 0 && !gui->set_scale(p(), scale)) return ::testing::AssertionFailure() << "set_scale";
    if (gui->can_resize(p())) return ::testing::AssertionFailure() << "resizable";
    std::uint32_t w = 0, h = 0;
    if (!gui->get_size(p(), &w, &h)) return ::testing::AssertionFailure() << "get_size";
    window = hostWindowFor(kSlot);
    if (!gui->set_parent(p(), &window)) return ::testing::AssertionFailure() << "set_parent";
    if (!gui->show(p())) return ::testing::AssertionFailure() << "show";
    return windows().windowShownIn(kSlot);
  }
  void close() {
    gui->destroy(p());
    created = false;
  }

  // One turn of the host's main loop: the window system, the plug-in's timers and callbacks, and
  // a flush when the plug-in asked for one (the host is not processing).
  void turn() {
    windows().pump();
    host.pump(p(), 2);
    if (host.flushRequests() != flushesServed) {
      flushesServed = host.flushRequests();
      flushNow();
    }
  }
  void flushNow() {
    clapEventList in, out;
    plugin->flush(in, &out);
    record(out);
  }
  void record(const clapEventList& out) {
    for (std::size_t i = 0; i < out.size(); ++i) {
      const clap_event_header* e = out.at(i);
      if (e->type == CLAP_EVENT_PARAM_VALUE) {
        clap_event_param_value v;
        std::memcpy(&v, e, sizeof v);
        seen.push_back({e->type, v.param_id, v.value});
      } else if (e->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || e->type == CLAP_EVENT_PARAM_GESTURE_END) {
        clap_event_param_gesture g;
        std::memcpy(&g, e, sizeof g);
        seen.push_back({e->type, g.param_id, 0});
      }
    }
  }
  bool waitUntil(const std::function<bool()>& condition, int ms = kWaitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      turn();
      if (condition()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
    }
  }
  void idleAWhile() { waitUntil([] { return false; }, 40 + windows().inputDelayMs()); }

  int count(std::uint16_t type, clap_id id) const {
    int n = 0;
    for (const seenEvent& e : seen) n += e.type == type && e.id == id;
    return n;
  }

  // A host's change, through flush as a host does while not processing.
  void hostSets(int tag, double value) {
    clapEventList in, out;
    in.paramValue(0, clapIdOf(tag), value);
    plugin->flush(in, &out);
    record(out);
  }

  int frameShown(const controlPlace& c) {
    std::vector<std::uint32_t> pixels;
    if (!windows().pixelsOf(kSlot, c.area, pixels) || pixels.size() != static_cast<std::size_t>(c.area.width() * c.area.height()))
      return -1;
    const int w = c.area.width();
    return stripFrameShown(stripOf(c.bitmap), c.frameHeight, w, c.area.height(),
                           [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * w + x]; }, 0xFFFFFFu);
  }
  std::uint32_t pixel(int x, int y) {
    std::vector<std::uint32_t> pixels;
    return windows().pixelsOf(kSlot, rect{x, y, x + 1, y + 1}, pixels) && pixels.size() == 1 ? pixels[0] : 0;
  }

  const clap_plugin_gui* gui = nullptr;
  bool created = false;
  clap_window window{};
  int flushesServed = 0;
  std::vector<seenEvent> seen;
};

TEST_F(clapEditor, OffersOnlyTheEmbeddedNativeWindow) {
  EXPECT_TRUE(gui->is_api_supported(p(), kApi, false));
  EXPECT_FALSE(gui->is_api_supported(p(), kApi, true)) << "no floating window";
  for (const char* api : {kOtherApi, "cocoa", "wayland", "", "X11"}) EXPECT_FALSE(gui->is_api_supported(p(), api, false)) << api;
  EXPECT_FALSE(gui->is_api_supported(p(), nullptr, false));
  const char* api = nullptr;
  bool floating = true;
  ASSERT_TRUE(gui->get_preferred_api(p(), &api, &floating));
  EXPECT_STREQ(api, kApi);
  EXPECT_FALSE(floating);
  EXPECT_FALSE(gui->create(p(), kApi, true));
  EXPECT_FALSE(gui->create(p(), kOtherApi, false));
  clap_window w = hostWindowFor(kSlot);
  EXPECT_FALSE(gui->set_parent(p(), &w)) << "before create";
  ASSERT_TRUE(gui->create(p(), kApi, false));
  created = true;
  EXPECT_FALSE(gui->create(p(), kApi, false)) << "one editor";
  clap_window wrong = w;
  wrong.api = kOtherApi;
  EXPECT_FALSE(gui->set_parent(p(), &wrong));
  EXPECT_FALSE(gui->set_transient(p(), &w));
  gui->suggest_title(p(), "title");
}

struct scaleCase {
  const char* name;
  double scale;  // 0: no set_scale
  std::uint32_t width, height;
};
const scaleCase kScales[] = {
    {"no scale", 0, 500, 402},        {"1", 1.0, 500, 402},   {"1.5", 1.5, 750, 603},
    {"2", 2.0, 1000, 804},            {"1.25", 1.25, 750, 603}, {"100 meaning 100 %", 100.0, 500, 402},
    {"200 meaning 200 %", 200.0, 1000, 804},
};

TEST_F(clapEditor, TheHostsScaleGivesTheSizeBeforeAndAfterSetParent) {
  for (const scaleCase& c : kScales) {
    SCOPED_TRACE(c.name);
    auto instance = fresh();
    const clap_plugin* q = instance->plugin();
    ASSERT_TRUE(gui->create(q, kApi, false));
    if (c.scale > 0) {
      EXPECT_TRUE(gui->set_scale(q, c.scale));
    }
    std::uint32_t w = 0, h = 0;
    ASSERT_TRUE(gui->get_size(q, &w, &h));
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    clap_window parent = hostWindowFor(kSlot);
    ASSERT_TRUE(gui->set_parent(q, &parent));
    EXPECT_TRUE(windows().windowShownIn(kSlot));
    ASSERT_TRUE(gui->get_size(q, &w, &h));
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    gui->destroy(q);
    EXPECT_EQ(windows().windowCountIn(kSlot), 0);
  }
  for (double bad : {0.0, -1.0, std::nan("")}) EXPECT_FALSE(gui->set_scale(p(), bad));
}

// A new scale while the editor is open: the editor asks the host for its new size.
TEST_F(clapEditor, AScaleChangeWhileOpenAsksTheHostToResize) {
  ASSERT_TRUE(open(1.0));
  ASSERT_TRUE(gui->set_scale(p(), 2.0));
  ASSERT_TRUE(waitUntil([&] { return !host.resizeRequests().empty(); })) << "no request_resize";
  EXPECT_EQ(host.resizeRequests().back(), std::make_pair(1000u, 804u));
  std::uint32_t w = 0, h = 0;
  ASSERT_TRUE(gui->get_size(p(), &w, &h));
  EXPECT_EQ(w, 1000u);
  EXPECT_EQ(h, 804u);
}

TEST_F(clapEditor, TheUserCannotResizeIt) {
  ASSERT_TRUE(open(1.5));
  EXPECT_FALSE(gui->can_resize(p()));
  clap_gui_resize_hints hints{};
  EXPECT_FALSE(gui->get_resize_hints(p(), &hints));
  std::uint32_t w = 900, h = 700;
  EXPECT_FALSE(gui->adjust_size(p(), &w, &h));
  EXPECT_TRUE(gui->set_size(p(), 750, 603)) << "its own size";
  EXPECT_FALSE(gui->set_size(p(), 900, 700));
  EXPECT_FALSE(gui->set_size(p(), 500, 402));
}

// The editor's idle is a host timer on the main thread, registered with create and gone with destroy.
TEST_F(clapEditor, IdlesOnTheHostsTimerOnly) {
  EXPECT_EQ(host.timerCount(), 0u);
  ASSERT_TRUE(open());
  EXPECT_EQ(host.timerCount(), 1u);
  EXPECT_EQ(host.fdCount(), 0u);
  close();
  EXPECT_EQ(host.timerCount(), 0u);
  EXPECT_EQ(windows().windowCountIn(kSlot), 0);
  ASSERT_TRUE(open());
  close();
  EXPECT_TRUE(host.misuses().empty()) << host.misuses().front();
}

#if !defined(_WIN32)
// Without timers a Linux editor could never see its window's events.
TEST_F(clapEditor, OnLinuxAHostWithoutTimersGetsNoEditor) {
  clapTestHost bare;
  bare.withhold(CLAP_EXT_TIMER_SUPPORT);
  auto instance = newClapInstance(module, bare);
  ASSERT_TRUE(instance);
  EXPECT_FALSE(gui->create(instance->plugin(), kApi, false));
}
#endif

TEST_F(clapEditor, ADragReachesTheHostAsOneGesture) {
  hostSets(kDelay.tag, 2.5);
  ASSERT_TRUE(open());
  ASSERT_TRUE(waitUntil([&] { return frameShown(kDelay) == 8; })) << "shown: " << frameShown(kDelay);
  seen.clear();
  const clap_id id = clapIdOf(kDelay.tag);
  constexpr int kSteps = 10, kStepPixels = 10;
  const int x = kDelay.area.centerX(), y = kDelay.area.bottom - 20;
  windows().pressIn(kSlot, x, y, 0, kLButton);
  ASSERT_TRUE(waitUntil([&] { return count(CLAP_EVENT_PARAM_GESTURE_BEGIN, id) == 1; })) << "no begin";
  for (int i = 1; i <= kSteps; ++i) {
    windows().moveIn(kSlot, x, y - i * kStepPixels);
    ASSERT_TRUE(waitUntil([&] { return count(CLAP_EVENT_PARAM_VALUE, id) == i; })) << "step " << i;
  }
  windows().releaseIn(kSlot, x, y - kSteps * kStepPixels, kLButton);
  ASSERT_TRUE(waitUntil([&] { return count(CLAP_EVENT_PARAM_GESTURE_END, id) == 1; })) << "no end";
  ASSERT_EQ(seen.size(), static_cast<std::size_t>(kSteps + 2));
  EXPECT_EQ(seen.front().type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
  EXPECT_EQ(seen.back().type, CLAP_EVENT_PARAM_GESTURE_END);
  // Each step of 10 pixels is half a unit on the box's scale.
  for (int i = 1; i <= kSteps; ++i) EXPECT_NEAR(seen[i].value, 2.5 + 0.5 * i, 1e-4);
  EXPECT_NEAR(plugin->value(id), 7.5, 1e-4) << "the effect acts with the editor's value";
  EXPECT_GE(host.flushRequests(), 1) << "a host that is not processing was asked for a flush";
}

// While the host processes, the gestures come out of process, and no flush is asked for.
TEST_F(clapEditor, WhileProcessingGesturesComeWithTheBlocks) {
  ASSERT_TRUE(open());
  ASSERT_TRUE(plugin->activate(44100, 1, 256));
  ASSERT_TRUE(plugin->startProcessing());
  std::vector<float> buffer(512, 0.0f);
  float* ch[] = {buffer.data(), buffer.data() + 256};
  const int requestsBefore = host.flushRequests();
  const clap_id id = clapIdOf(kRepeat.tag);
  const int x = kRepeat.area.centerX(), y = kRepeat.area.centerY();
  auto block = [&] {
    clapEventList out;
    plugin->process(ch, 2, ch, 2, 256, nullptr, &out);
    record(out);
  };
  windows().pressIn(kSlot, x, y, 0, kLButton);
  ASSERT_TRUE(waitUntil([&] { block(); return count(CLAP_EVENT_PARAM_GESTURE_BEGIN, id) == 1; }));
  windows().moveIn(kSlot, x, y - 20);
  ASSERT_TRUE(waitUntil([&] { block(); return count(CLAP_EVENT_PARAM_VALUE, id) >= 1; }));
  windows().releaseIn(kSlot, x, y - 20, kLButton);
  ASSERT_TRUE(waitUntil([&] { block(); return count(CLAP_EVENT_PARAM_GESTURE_END, id) == 1; }));
  EXPECT_EQ(host.flushRequests(), requestsBefore);
}

TEST_F(clapEditor, HostChangesMoveTheControls) {
  ASSERT_TRUE(open());
  hostSets(kDelay.tag, 7.5);
  // 0.75 of the travel is frame 26 of the strip.
  EXPECT_TRUE(waitUntil([&] { return frameShown(kDelay) == 26; })) << "shown: " << frameShown(kDelay);
  hostSets(kDelay.tag, 2.5);
  EXPECT_TRUE(waitUntil([&] { return frameShown(kDelay) == 8; })) << "shown: " << frameShown(kDelay);
  EXPECT_TRUE(seen.empty()) << "a host's value is not sent back as a gesture";
}

// The chord table of mouseChords.h against the CLAP host's view: values on the box's scale and the
// gesture events the flushes gave.
TEST_F(clapEditor, ASecondButtonDuringAGestureKeepsBeginAndEndBalanced) {
  ASSERT_TRUE(open());
  struct windowChords : chordDriver {
    explicit windowChords(clapEditor& t) : test(t) {}
    void press(std::int32_t button, int x, int y, std::int32_t) override { windows().pressIn(kSlot, x, y, 0, button); }
    void move(int x, int y, std::int32_t) override { windows().moveIn(kSlot, x, y); }
    void release(std::int32_t button, int x, int y, std::int32_t) override { windows().releaseIn(kSlot, x, y, button); }
    void settle() override { test.idleAWhile(); }
    clapEditor& test;
  } driver(*this);
  struct clapTarget : chordTarget {
    explicit clapTarget(clapEditor& t) : test(t) {}
    static double scale(int tag) { return param::kTable[tag].formatMax; }
    void setValue(int tag, float v) override { test.hostSets(tag, v * scale(tag)); }
    float value(int tag) override { return static_cast<float>(test.instance().value(clapIdOf(tag)) / scale(tag)); }
    void clearGestures() override { test.seen.clear(); }
    chordDetail::tally tallyOf(int tag) override {
      chordDetail::tally t;
      for (const seenEvent& e : test.seen) {
        if (e.id != clapIdOf(tag)) {
          ++t.otherEdits;
          continue;
        }
        t.begins += e.type == CLAP_EVENT_PARAM_GESTURE_BEGIN;
        t.ends += e.type == CLAP_EVENT_PARAM_GESTURE_END;
        t.automations += e.type == CLAP_EVENT_PARAM_VALUE;
      }
      return t;
    }
    clapEditor& test;
  } target(*this);
  playChordsOnEveryControl(target, driver);
}

// Ctrl+Shift on a slider arms learning: the outline shows, the next controller that arrives twice
// is learned, the project is marked changed from the main thread, and no gesture reached the host.
TEST_F(clapEditor, CtrlShiftLearnsAControllerWithItsOutline) {
  ASSERT_TRUE(open());
  ASSERT_TRUE(waitUntil([&] { return frameShown(kDelay) >= 0; }));
  ASSERT_NE(pixel(kDelay.area.left, kDelay.area.top), 0xFFFFFFu) << "the slider's corner is white already";
  windows().pressIn(kSlot, kDelay.area.centerX(), kDelay.area.centerY(), kControl | kShift, kLButton);
  windows().releaseIn(kSlot, kDelay.area.centerX(), kDelay.area.centerY(), kLButton);
  ASSERT_TRUE(waitUntil([&] { return pixel(kDelay.area.left, kDelay.area.top) == 0xFFFFFFu; })) << "no outline";
  ASSERT_TRUE(plugin->activate(44100, 1, 64));
  std::vector<float> buffer(128, 0.0f);
  float* ch[] = {buffer.data(), buffer.data() + 64};
  clapEventList in, out;
  in.midi(0, 0xB0, 21, 10);
  in.midi(5, 0xB0, 21, 10);
  plugin->process(ch, 2, ch, 2, 64, &in, &out);
  EXPECT_TRUE(waitUntil([&] { return host.dirtyMarks() == 1; })) << "the new assignment is a change of the project";
  EXPECT_TRUE(waitUntil([&] { return pixel(kDelay.area.left, kDelay.area.top) != 0xFFFFFFu; })) << "the outline stays";
  in.clear();
  out.clear();
  in.midi(0, 0xB4, 21, 127);
  plugin->process(ch, 2, ch, 2, 64, &in, &out);
  const auto moved = out.paramValues();
  ASSERT_EQ(moved.size(), 1u) << "the learned controller moves Delay";
  EXPECT_EQ(moved[0].param_id, clapIdOf(kDelay.tag));
  EXPECT_EQ(moved[0].value, 10.0);
  EXPECT_TRUE(seen.empty()) << "the learn gesture is no edit";
  EXPECT_TRUE(host.misuses().empty()) << host.misuses().front();
}
