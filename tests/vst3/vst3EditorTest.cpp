// The editor through IPlugView in a real window of the host's own (X11 under Xvfb, Win32 under
// Wine): the editor view by name, the platform type, the size at each content scale before and
// after attaching, a scale change while open, no user resize, keys refused, idle from the host's
// run loop (Linux) or the window's own timer (Windows) and nothing left after removed, and the
// mouse chords' gestures reaching the component handler balanced.
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include "tests/editor/mouseChords.h"
#include "tests/support/panelPlaces.h"
#include "tests/vst3/vst3Fixture.h"

#if defined(_WIN32)
#include "tests/support/win32HostWindow.h"
#else
#include "tests/support/xvfbServer.h"
// Last: Xlib's macros would clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "tests/support/xtestInput.h"
#endif

using namespace vst3test;

namespace {
constexpr int kParentWidth = 1060, kParentHeight = 860;
constexpr int kWaitMs = 5000;

// ---- The host's window and its event loop, per platform -----------------------------------------
#if defined(_WIN32)
constexpr const char* kNativeType = "HWND";
constexpr const char* kOtherType = "X11EmbedWindowID";
constexpr const char* kHostClass = "BrickhutVst3TestHost";

class hostWindow {
 public:
  bool open(std::string& why) {
    why = win32Host::missingDisplay();
    if (!why.empty()) return false;
    win32Host::registerClass(kHostClass, DefWindowProcA, BLACK_BRUSH);
    static HWND topLevel = win32Host::showTopLevel(kHostClass, "VST3 host", kParentWidth, kParentHeight);
    parent = win32Host::create(kHostClass, "", topLevel, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                               kParentWidth, kParentHeight);
    if (!parent) why = "no window";
    return parent != nullptr;
  }
  ~hostWindow() {
    if (parent) DestroyWindow(parent);
  }
  void* handle() const { return parent; }
  bool hasChild() const { return GetWindow(parent, GW_CHILD) != nullptr; }
  std::pair<int, int> childSize() const {
    RECT r{};
    HWND child = GetWindow(parent, GW_CHILD);
    if (!child || !GetClientRect(child, &r)) return {0, 0};
    return {r.right - r.left, r.bottom - r.top};
  }
  void pump() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  void press(std::int32_t button, int x, int y, std::int32_t held) {
    post(button == kMButton ? WM_MBUTTONDOWN : button == kRButton ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, held | button, x, y);
  }
  void move(int x, int y, std::int32_t held) { post(WM_MOUSEMOVE, held, x, y); }
  void release(std::int32_t button, int x, int y, std::int32_t held) {
    post(button == kMButton ? WM_MBUTTONUP : button == kRButton ? WM_RBUTTONUP : WM_LBUTTONUP, held, x, y);
  }

 private:
  void post(UINT message, std::int32_t held, int x, int y) {
    const WPARAM w = ((held & kLButton) ? MK_LBUTTON : 0) | ((held & kMButton) ? MK_MBUTTON : 0) |
                     ((held & kRButton) ? MK_RBUTTON : 0);
    if (HWND child = GetWindow(parent, GW_CHILD)) PostMessageA(child, message, w, MAKELPARAM(x, y));
  }
  HWND parent = nullptr;
};
#else
constexpr const char* kNativeType = "X11EmbedWindowID";
constexpr const char* kOtherType = "HWND";

class hostWindow {
 public:
  bool open(std::string& why) {
    // One connection for the program: a server without -noreset resets when its last client leaves.
    static Display* shared = [] {
      std::string error;
      return sharedXvfbServer().ensureDisplay(error) ? XOpenDisplay(nullptr) : nullptr;
    }();
    display = shared;
    if (!display) {
      why = "no X display";
      return false;
    }
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    parent = XCreateWindow(display, RootWindow(display, screen), 20, 20, kParentWidth, kParentHeight, 0,
                           CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    XMapRaised(display, parent);
    XSync(display, False);
    return true;
  }
  ~hostWindow() {
    if (display && parent) XDestroyWindow(display, parent);
    if (display) XSync(display, False);
  }
  void* handle() const { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent)); }
  Window child() const {
    Window root, up, found = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, parent, &root, &up, &children, &count) && count > 0) found = children[0];
    if (children) XFree(children);
    return found;
  }
  bool hasChild() const { return child() != 0; }
  std::pair<int, int> childSize() const {
    XWindowAttributes attributes;
    const Window c = child();
    if (!c || !XGetWindowAttributes(display, c, &attributes)) return {0, 0};
    return {attributes.width, attributes.height};
  }
  void pump() { XSync(display, False); }
  void press(std::int32_t button, int x, int y, std::int32_t) {
    xtestMovePointer(display, child(), x, y);
    xtestButton(display, number(button), true);
  }
  void move(int x, int y, std::int32_t) { xtestMovePointer(display, child(), x, y); }
  void release(std::int32_t button, int, int, std::int32_t) { xtestButton(display, number(button), false); }

 private:
  static unsigned number(std::int32_t button) { return button == kMButton ? 2 : button == kRButton ? 3 : 1; }
  Display* display = nullptr;
  Window parent = 0;
};
#endif

// ---- The host's frame (and, on Linux, its run loop) ---------------------------------------------
#if defined(_WIN32)
class hostFrame : public hostObject<IPlugFrame> {
#else
class hostFrame : public hostObject<IPlugFrame, IRunLoop> {
#endif
 public:
  tresult VST3CALL resizeView(IPlugView* view, ViewRect* newSize) override {
    if (!view || !newSize) return kInvalidArgument;
    resizes.push_back(*newSize);
    view->onSize(newSize);  // as hosts do, inside the call
    return kResultOk;
  }
#if !defined(_WIN32)
  tresult VST3CALL registerEventHandler(IEventHandler*, int) override { return kResultOk; }
  tresult VST3CALL unregisterEventHandler(IEventHandler*) override { return kResultOk; }
  tresult VST3CALL registerTimer(ITimerHandler* handler, uint64 milliseconds) override {
    if (!handler || milliseconds == 0) return kInvalidArgument;
    timers.push_back(handler);
    return kResultOk;
  }
  tresult VST3CALL unregisterTimer(ITimerHandler* handler) override {
    for (auto it = timers.begin(); it != timers.end(); ++it)
      if (*it == handler) {
        timers.erase(it);
        return kResultOk;
      }
    return kInvalidArgument;
  }
  void turn() {
    const auto now = timers;
    for (ITimerHandler* t : now) t->onTimer();
  }
  std::vector<ITimerHandler*> timers;
#else
  void turn() {}
#endif
  std::vector<ViewRect> resizes;
};

class vst3EditorTest : public vst3Test {
 protected:
  void SetUp() override {
    vst3Test::SetUp();
    std::string why;
    ASSERT_TRUE(window.open(why)) << why;
  }
  void TearDown() override {
    if (view) {
      view->removed();
      view->setFrame(nullptr);
      EXPECT_EQ(view->release(), 0u);
    }
    vst3Test::TearDown();
  }
  // The host's loop (events, its run loop's timers) until the condition holds.
  bool waitUntil(const std::function<bool()>& condition, int timeoutMs = kWaitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      window.pump();
      frame.turn();
      if (condition()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  // The host's loop for a while: what the editor was sent has arrived.
  void settle() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(60);
    waitUntil([&] { return std::chrono::steady_clock::now() > until; });
  }
  void createView() {
    view = plugin->controller->createView("editor");
    ASSERT_TRUE(view);
    ASSERT_EQ(view->setFrame(&frame), kResultOk);
  }
  IPlugViewContentScaleSupport* scaling() {
    void* face = nullptr;
    EXPECT_EQ(view->queryInterface(IPlugViewContentScaleSupport::iid.bytes, &face), kResultOk);
    return static_cast<IPlugViewContentScaleSupport*>(face);
  }
  std::pair<int, int> viewSize() {
    ViewRect r{};
    EXPECT_EQ(view->getSize(&r), kResultOk);
    return {r.right - r.left, r.bottom - r.top};
  }

  hostWindow window;
  hostFrame frame;
  IPlugView* view = nullptr;
};

struct scaleCase {
  float factor;
  int width, height;
};
const scaleCase kScales[] = {{1.0f, 500, 402}, {1.5f, 750, 603}, {2.0f, 1000, 804}};
}  // namespace

TEST_F(vst3EditorTest, TheEditorViewByNameWithTheNativePlatformType) {
  for (const char* name : {"editor", static_cast<const char*>(nullptr)}) {
    IPlugView* v = plugin->controller->createView(name);
    ASSERT_TRUE(v) << (name ? name : "null");
    EXPECT_EQ(v->isPlatformTypeSupported(kNativeType), kResultTrue);
    EXPECT_EQ(v->isPlatformTypeSupported(kOtherType), kResultFalse);
    EXPECT_EQ(v->isPlatformTypeSupported("NSView"), kResultFalse);
    EXPECT_EQ(v->release(), 0u);
  }
  EXPECT_EQ(plugin->controller->createView("settings"), nullptr);
}

TEST_F(vst3EditorTest, NoResizeAndNoKeys) {
  createView();
  ASSERT_EQ(view->attached(window.handle(), kNativeType), kResultOk);
  EXPECT_EQ(view->canResize(), kResultFalse);
  ViewRect other{0, 0, 640, 480};
  EXPECT_EQ(view->onSize(&other), kResultFalse);
  EXPECT_EQ(view->checkSizeConstraint(&other), kResultOk);
  EXPECT_EQ(other.right, 500);
  EXPECT_EQ(other.bottom, 402);
  struct key {
    char16 character;
    int16 code, modifiers;
  };
  for (const key& k : {key{'a', 0, 0}, key{' ', 0, 0}, key{0, 12, 0}, key{0, 1, 0}, key{'z', 0, 4}, key{0, 40, 0},
                       key{0, 54, 1}}) {
    EXPECT_EQ(view->onKeyDown(k.character, k.code, k.modifiers), kResultFalse);
    EXPECT_EQ(view->onKeyUp(k.character, k.code, k.modifiers), kResultFalse);
  }
  EXPECT_EQ(view->onWheel(1.0f), kResultFalse);
}

// Set before attached, getSize answers the scaled size already; the window has it once open.
TEST_F(vst3EditorTest, EachContentScaleGivesItsSize) {
  for (const scaleCase& s : kScales) {
    SCOPED_TRACE(testing::Message() << "scale " << s.factor);
    createView();
    IPlugViewContentScaleSupport* scale = scaling();
    ASSERT_TRUE(scale);
    EXPECT_EQ(scale->setContentScaleFactor(s.factor), kResultTrue);
    scale->release();
    EXPECT_EQ(viewSize(), std::make_pair(s.width, s.height));
    ASSERT_EQ(view->attached(window.handle(), kNativeType), kResultOk);
    EXPECT_TRUE(window.hasChild());
    EXPECT_TRUE(waitUntil([&] { return window.childSize() == std::make_pair(s.width, s.height); }))
        << window.childSize().first << " x " << window.childSize().second;
    EXPECT_EQ(viewSize(), std::make_pair(s.width, s.height));
#if !defined(_WIN32)
    EXPECT_EQ(frame.timers.size(), 1u) << "the editor idles from the host's run loop";
#endif
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_TRUE(waitUntil([&] { return !window.hasChild(); })) << "removed leaves nothing in the parent";
#if !defined(_WIN32)
    EXPECT_TRUE(frame.timers.empty());
#endif
    view->setFrame(nullptr);
    EXPECT_EQ(view->release(), 0u);
    view = nullptr;
  }
  EXPECT_EQ(frame.references(), 1u) << "the frame is released";
}

TEST_F(vst3EditorTest, AScaleChangeWhileOpenResizesThroughTheFrame) {
  createView();
  ASSERT_EQ(view->attached(window.handle(), kNativeType), kResultOk);
  ASSERT_TRUE(waitUntil([&] { return window.childSize() == std::make_pair(500, 402); }));
  IPlugViewContentScaleSupport* scale = scaling();
  ASSERT_TRUE(scale);
  EXPECT_EQ(scale->setContentScaleFactor(2.0f), kResultTrue);
  scale->release();
  ASSERT_TRUE(waitUntil([&] { return !frame.resizes.empty(); })) << "the view asks the frame to resize";
  EXPECT_EQ(frame.resizes.back().right - frame.resizes.back().left, 1000);
  EXPECT_EQ(frame.resizes.back().bottom - frame.resizes.back().top, 804);
  EXPECT_TRUE(waitUntil([&] { return window.childSize() == std::make_pair(1000, 804); }));
  EXPECT_EQ(viewSize(), std::make_pair(1000, 804));
}

TEST_F(vst3EditorTest, AttachedRefusesAnotherPlatformAndASecondAttach) {
  createView();
  EXPECT_NE(view->attached(window.handle(), kOtherType), kResultOk);
  EXPECT_NE(view->attached(nullptr, kNativeType), kResultOk);
  ASSERT_EQ(view->attached(window.handle(), kNativeType), kResultOk);
  EXPECT_NE(view->attached(window.handle(), kNativeType), kResultOk);
}

// Every chord of mouseChords.h on every parameter control: one beginEdit and one endEdit per
// chord, for that parameter only, balanced after every release.
TEST_F(vst3EditorTest, GesturesStayBalancedUnderMouseChords) {
  createView();
  ASSERT_EQ(view->attached(window.handle(), kNativeType), kResultOk);
  ASSERT_TRUE(waitUntil([&] { return window.childSize() == std::make_pair(500, 402); }));
  settle();
  for (const controlPlace& c : kParameterControls) {
    for (const mouseChord& chord : kMouseChords) {
      SCOPED_TRACE(testing::Message() << "tag " << c.tag << ", " << chord.name);
      plugin->handler.calls.clear();
      const int x = c.area.centerX(), y = c.area.centerY();
      window.press(chord.first, x, y, 0);
      settle();
      window.move(x, y - 5, chord.first);
      settle();
      window.press(chord.second, x, y - 5, chord.first);
      settle();
      window.move(x, y - 10, chord.first | chord.second);
      settle();
      std::int32_t held = chord.first | chord.second;
      const std::int32_t order[] = {chord.firstUpFirst ? chord.first : chord.second,
                                    chord.firstUpFirst ? chord.second : chord.first};
      for (std::int32_t button : order) {
        held &= ~button;
        window.release(button, x, y - 10, held);
        settle();
      }
      std::string why;
      EXPECT_TRUE(plugin->handler.balanced(&why)) << why;
      int begins = 0, ends = 0, others = 0;
      for (const handlerCall& call : plugin->handler.calls) {
        if (call.what == handlerCall::restart) continue;
        if (call.id != static_cast<ParamID>(c.tag)) ++others;
        begins += call.what == handlerCall::begin;
        ends += call.what == handlerCall::end;
      }
      EXPECT_EQ(begins, 1);
      EXPECT_EQ(ends, 1);
      EXPECT_EQ(others, 0);
    }
  }
}
