// The X11 child window in a real X server: what only X11 has (the server's own double clicks,
// wheel buttons, key routing and exposure, a missing display), in a host window of the test's own,
// the pointer and the keyboard driven through the XTest extension. The cases every window system
// shares are in nativeWindowTest.cpp.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/gui_native/nativeWindowFixture.h"

// Last: Xlib's macros (None, Bool, Expose...) would clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "tests/support/xtestInput.h"

namespace {

// Adds a second display connection to the shared fixture. Window ids are valid across the whole
// server, so host_ can query and drive windows that other connections created. Input goes in
// through host_, while what our window made of it is read from events_. The parent_ here hides the
// base's untyped handle of the same name, which is reached as NativeWindowTest::parent_.
class X11WindowTest : public NativeWindowTest {
 protected:
  // A connection of the test's own, as the host has, for what it asks the server directly.
  void SetUp() override {
    NativeWindowTest::SetUp();
    // A fatal failure in the base's SetUp only returns from that function, so without this check
    // window_ could be used below although it was never made.
    if (HasFatalFailure()) return;
    host_ = XOpenDisplay(nullptr);
    ASSERT_NE(host_, nullptr);
    int eventBase, errorBase, major, minor;
    ASSERT_TRUE(XTestQueryExtension(host_, &eventBase, &errorBase, &major, &minor))
        << "the X server has no XTest extension";
    // The handle carries the window id itself in the pointer's value, not an address to read from,
    // hence the conversion through an integer.
    parent_ = static_cast<Window>(reinterpret_cast<std::uintptr_t>(NativeWindowTest::parent_));
    child_ = static_cast<Window>(reinterpret_cast<std::uintptr_t>(window_->nativeHandle()));
  }

  void TearDown() override {
    // The base goes first, and our connection is closed last. host_ is still null if SetUp stopped
    // early, since TearDown runs even then.
    NativeWindowTest::TearDown();
    if (host_) XCloseDisplay(host_);
  }

  // Positions are relative to our window, so tests can compare them directly with the coordinates
  // in the recorded events.
  void movePointer(int x, int y) { xtestMovePointer(host_, child_, x, y); }

  void button(unsigned int number, bool down) { xtestButton(host_, number, down); }

  void key(KeySym keysym, bool down) {
    // NoSymbol stands for no modifier, which lets a table of cases call this without a branch of
    // its own.
    if (keysym == NoSymbol) return;
    const KeyCode code = XKeysymToKeycode(host_, keysym);
    // Keycode 0 means the keyboard map has no such key. The ASSERT leaves only this method, so the
    // calling test runs on after the failure.
    ASSERT_NE(code, 0) << "no key for keysym " << keysym;
    XTestFakeKeyEvent(host_, code, down ? True : False, CurrentTime);
    // Waits until the server has handled the key. False keeps events already queued on host_,
    // which the key routing test reads afterwards; True would throw them away.
    XSync(host_, False);
  }

  Display* host_ = nullptr;
  Window parent_ = 0;
  Window child_ = 0;
};

TEST_F(X11WindowTest, WindowIsAnEditorSizedChildOfTheHostWindow) {
  Window root, parent;
  Window* children = nullptr;
  unsigned int count = 0;
  ASSERT_TRUE(XQueryTree(host_, child_, &root, &parent, &children, &count));
  // Xlib allocates the child list and leaves it null when there are no children. Only the parent
  // matters here.
  if (children) XFree(children);
  EXPECT_EQ(parent, parent_);
  XWindowAttributes attributes;
  ASSERT_TRUE(XGetWindowAttributes(host_, child_, &attributes));
  EXPECT_EQ(attributes.x, 0);
  EXPECT_EQ(attributes.y, 0);
  EXPECT_EQ(attributes.width, kEditorWidth);
  EXPECT_EQ(attributes.height, kEditorHeight);
}

// With two buttons down, each press and release names its own button (the X state also holds the
// buttons down before the event), so the frame can tell which release ends which press.
TEST_F(X11WindowTest, ChordPressesAndReleasesNameOnlyTheirOwnButton) {
  movePointer(30, 40);
  button(Button1, true);
  ASSERT_TRUE(waitForCount(EventKind::MouseDown, 1));
  button(Button3, true);
  ASSERT_TRUE(waitForCount(EventKind::MouseDown, 2));
  button(Button1, false);
  ASSERT_TRUE(waitForCount(EventKind::MouseUp, 1));
  button(Button3, false);
  ASSERT_TRUE(waitForCount(EventKind::MouseUp, 2));
  std::vector<std::pair<EventKind, std::int32_t>> seen;
  for (const RecordedEvent& e : events_.events)
    if (e.kind == EventKind::MouseDown || e.kind == EventKind::MouseUp) seen.emplace_back(e.kind, e.buttons);
  // When the left button goes up, the X state still holds both buttons, yet the event must say
  // kLButton alone. Moves and exposures are left out of the comparison because their number is not
  // fixed.
  const std::vector<std::pair<EventKind, std::int32_t>> expected{
      {EventKind::MouseDown, kLButton},
      {EventKind::MouseDown, kRButton},
      {EventKind::MouseUp, kLButton},
      {EventKind::MouseUp, kRButton},
  };
  EXPECT_EQ(seen, expected);
}

TEST_F(X11WindowTest, DragReportsMovesWithTheButtonHeldEvenOutsideTheWindow) {
  movePointer(100, 100);
  button(Button1, true);
  ASSERT_TRUE(waitForCount(EventKind::MouseDown, 1));
  movePointer(150, 120);
  // Waits for the exact position and not for a count, as other moves may come first. last() is
  // called before the count is checked, which works because the MouseDown asserted above keeps the
  // list from being empty.
  const bool movedInside = waitUntil([&] {
    const RecordedEvent& m = events_.last(EventKind::MouseMoved);
    return events_.count(EventKind::MouseMoved) > 0 && m.x == 150 && m.y == 120;
  });
  // The server's automatic grab during a press keeps sending motion to the window where the button
  // went down, even with the pointer outside it.
  movePointer(kEditorWidth + 50, 120);  // beside our window, past the host's
  const bool movedOutside = waitUntil([&] {
    return events_.count(EventKind::MouseMoved) > 0 &&
           events_.last(EventKind::MouseMoved).x == kEditorWidth + 50;
  });
  // The button belongs to the server and would stay down for later tests, so it is released before
  // the two move results are asserted.
  button(Button1, false);
  ASSERT_TRUE(waitForCount(EventKind::MouseUp, 1));
  ASSERT_TRUE(movedInside);
  ASSERT_TRUE(movedOutside);
  EXPECT_EQ(events_.last(EventKind::MouseMoved).buttons, kLButton);
  EXPECT_EQ(events_.last(EventKind::MouseUp).x, kEditorWidth + 50);
  EXPECT_EQ(events_.last(EventKind::MouseUp).y, 120);
}

TEST_F(X11WindowTest, WheelButtonsAreNotchesNotPresses) {
  struct Case {
    const char* name;
    unsigned int button;
    KeySym modifier;
    float distance;
    std::int32_t flags;
  };
  // X reports a wheel notch as a press and release of button 4 (up) or 5 (down). The press alone
  // makes the notch, so each case must give one Wheel event and no mouse press or release.
  const Case cases[] = {
      {"up", 4, NoSymbol, 1.0f, 0},
      {"down", 5, NoSymbol, -1.0f, 0},
      {"shift up", 4, XK_Shift_L, 1.0f, kShift},
  };
  movePointer(250, 200);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    events_.clear();
    key(c.modifier, true);
    button(c.button, true);
    button(c.button, false);
    const bool turned = waitForCount(EventKind::Wheel, 1);
    // Shift is let go before the assertion, so a missing wheel event does not leave it held for
    // whatever runs next.
    key(c.modifier, false);
    ASSERT_TRUE(turned);
    // Gives stray events time to arrive, for instance a second notch from the button's release, so
    // that the exact counts below mean something.
    settle(30);
    const RecordedEvent& wheel = events_.last(EventKind::Wheel);
    EXPECT_EQ(wheel.distance, c.distance);
    EXPECT_EQ(wheel.x, 250);
    EXPECT_EQ(wheel.y, 200);
    EXPECT_EQ(wheel.buttons, c.flags);
    EXPECT_EQ(events_.count(EventKind::Wheel), 1);
    EXPECT_EQ(events_.count(EventKind::MouseDown), 0);
    EXPECT_EQ(events_.count(EventKind::MouseUp), 0);
  }
}

TEST_F(X11WindowTest, SecondQuickNearbyPressOfTheSameButtonIsADoubleClick) {
  struct Case {
    const char* name;
    unsigned int secondButton;
    int dx, dy;
    int pauseMs;
    bool doubleClick;
  };
  // The cases sit on both sides of the limits: 3 pixels off on each axis still pairs, 10 does not,
  // and neither does a pause of 600 ms.
  const Case cases[] = {
      {"same spot", Button1, 0, 0, 0, true},
      {"a few pixels off", Button1, 3, -3, 0, true},
      {"too far", Button1, 10, 0, 0, false},
      {"too slow", Button1, 0, 0, 600, false},
      {"other button", Button3, 0, 0, 0, false},
  };
  int x = 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The pairs start at x = 110, 190, 270, 350 and 430. A gap of 80 is well past the 10 pixels
    // that already count as too far, so the first press of a case cannot pair with the last press
    // of the case before.
    x += 80;  // every pair starts far from the last one
    events_.clear();
    movePointer(x, 200);
    button(Button1, true);
    button(Button1, false);
    ASSERT_TRUE(waitForCount(EventKind::MouseUp, 1));
    if (c.pauseMs) settle(c.pauseMs);
    movePointer(x + c.dx, 200 + c.dy);
    button(c.secondButton, true);
    button(c.secondButton, false);
    ASSERT_TRUE(waitForCount(EventKind::MouseUp, 2));
    std::vector<std::int32_t> presses;
    for (const RecordedEvent& e : events_.events) {
      if (e.kind == EventKind::MouseDown) presses.push_back(e.buttons);
    }
    // Guards the two index accesses below.
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_EQ(presses[0] & kDoubleClick, 0);
    EXPECT_EQ((presses[1] & kDoubleClick) != 0, c.doubleClick);
  }
}

TEST_F(X11WindowTest, ThirdQuickPressStartsANewPair) {
  movePointer(200, 200);
  for (int i = 0; i < 4; ++i) {
    button(Button1, true);
    button(Button1, false);
  }
  ASSERT_TRUE(waitForCount(EventKind::MouseUp, 4));
  std::vector<bool> doubles;
  for (const RecordedEvent& e : events_.events) {
    if (e.kind == EventKind::MouseDown) doubles.push_back((e.buttons & kDoubleClick) != 0);
  }
  // The second press uses up the first, so the third has nothing to pair with and the fourth pairs
  // with the third. Comparing every press only with the one before it would give false, true,
  // true, true.
  EXPECT_EQ(doubles, (std::vector<bool>{false, true, false, true}));
}

// The keys are the host's: nobody selects key events on our window, so with the pointer over it
// the server hands every key to the host's window, whether the focus follows the pointer or sits
// on the host's window.
TEST_F(X11WindowTest, KeysGoToTheHostsWindowNotOurs) {
  XWindowAttributes attributes;
  ASSERT_TRUE(XGetWindowAttributes(host_, child_, &attributes));
  // all_event_masks joins the selections of every client, not just ours. A key selected here by
  // anyone would stop at our window instead of passing up to its parent.
  EXPECT_EQ(attributes.all_event_masks & (KeyPressMask | KeyReleaseMask), 0) << "someone selects keys on our window";
  // Event selections are kept per client, so this changes only what host_ hears from the window
  // and leaves other connections' choices alone.
  XSelectInput(host_, parent_, StructureNotifyMask | KeyPressMask | KeyReleaseMask);
  movePointer(250, 200);
  const KeySym keys[] = {XK_space, XK_Up, XK_a, XK_Return};
  for (Window focus : {static_cast<Window>(PointerRoot), parent_}) {
    XSetInputFocus(host_, focus, RevertToPointerRoot, CurrentTime);
    for (KeySym keysym : keys) {
      SCOPED_TRACE(::testing::Message() << "focus " << focus << ", keysym " << keysym);
      const KeyCode code = XKeysymToKeycode(host_, keysym);
      key(keysym, true);
      key(keysym, false);
      std::vector<int> heard;
      waitUntil([&] {
        XSync(host_, False);
        XEvent event;
        // Takes matching events off the queue without blocking. heard lives outside the lambda, so
        // a press found in one poll and a release found in the next still add up to two.
        while (XCheckWindowEvent(host_, parent_, KeyPressMask | KeyReleaseMask, &event))
          if (event.xkey.keycode == code) heard.push_back(event.type);
        return heard.size() >= 2;
      });
      EXPECT_EQ(heard, (std::vector<int>{KeyPress, KeyRelease}));
    }
  }
  // inputCount() already leaves out exposures, and moving the pointer may cause moves, so equality
  // means that nothing else was recorded.
  EXPECT_EQ(events_.inputCount(), events_.count(EventKind::MouseMoved)) << "our window took a key as input";
}

TEST_F(X11WindowTest, ExposeAsksForEveryLostPixel) {
  events_.clear();
  // Unmapping the host's window hides our child with it, and mapping it again makes the server
  // report the contents to be redrawn.
  XUnmapWindow(host_, parent_);
  XMapRaised(host_, parent_);
  XSync(host_, False);
  long exposedArea = 0;
  const bool covered = waitUntil([&] {
    // Each poll adds up the whole event list again, so the sum has to start from zero or earlier
    // rectangles would count twice.
    exposedArea = 0;
    for (const RecordedEvent& e : events_.events) {
      if (e.kind != EventKind::Exposed) continue;
      EXPECT_GE(e.rect.left, 0);
      EXPECT_GE(e.rect.top, 0);
      EXPECT_LE(e.rect.right, kEditorWidth);
      EXPECT_LE(e.rect.bottom, kEditorHeight);
      exposedArea += static_cast<long>(e.rect.right - e.rect.left) * (e.rect.bottom - e.rect.top);
    }
    return exposedArea >= static_cast<long>(kEditorWidth) * kEditorHeight;
  });
  EXPECT_TRUE(covered) << "exposed " << exposedArea << " pixels";
}

TEST_F(X11WindowTest, NoDisplayAnswersNull) {
  // Copied into a string, because the pointer from getenv may no longer be valid once the
  // environment changes.
  const std::string display = std::getenv("DISPLAY");
  unsetenv("DISPLAY");
  RecordingEvents events;
  // The answer is stored so that DISPLAY is back in place before anything is checked. Connections
  // already open, such as host_, do not depend on the variable.
  const bool answeredNull = createNativeWindow(NativeWindowTest::parent_, kEditorWidth, kEditorHeight, events) == nullptr;
  setenv("DISPLAY", display.c_str(), 1);
  EXPECT_TRUE(answeredNull);
}

}  // namespace
