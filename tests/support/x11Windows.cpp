// X11 windows: a private Xvfb (or DISPLAY), one mapped override-redirect parent per slot kept for
// the whole program, pointer and keys through XTest, pixels read back from the server.
#include <chrono>
#include <thread>

#include "tests/support/nativeWindows.h"
#include "tests/support/xvfbServer.h"

// Last: Xlib's macros would clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace hostWindows {
namespace {

constexpr int kParentWidth = 520;
constexpr int kParentHeight = 420;
constexpr int kMapWaitMs = 5000;

struct modifierKey {
  std::int32_t flag;
  KeySym keysym;
};
constexpr modifierKey kModifierKeys[] = {{kControl, XK_Control_L}, {kShift, XK_Shift_L}, {kAlt, XK_Alt_L}};

class X11Windows final : public NativeWindows {
 public:
  // The server object first, so that it outlives this one at exit.
  X11Windows() { (void)sharedXvfbServer(); }
  ~X11Windows() override {
    if (!display) return;
    for (Window parent : parents)
      if (parent) XDestroyWindow(display, parent);
    XCloseDisplay(display);
  }

  const char* name() const override { return "X11"; }

  bool prepare(std::string& why) override {
    if (!sharedXvfbServer().ensureDisplay(why)) return false;
    // One connection for the program: a server that resets when its last client leaves would
    // refuse connections between two cases.
    display = XOpenDisplay(nullptr);
    if (!display) {
      why = "cannot open the X display";
      return false;
    }
    int eventBase, errorBase, major, minor;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
      why = "the X server has no XTest extension";
      return false;
    }
    for (int s = 0; s < kSlots; ++s) makeParent(s);
    XSync(display, False);
    for (Window parent : parents) {
      if (!waitForParent(parent)) {
        why = "the parent windows never became viewable";
        return false;
      }
    }
    return true;
  }

  void* parentFor(int slot) override {
    if (!parents[slot] && !waitForParent(makeParent(slot))) return nullptr;
    topSlot = -1;
    raise(slot);
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(parents[slot]));
  }

  ::testing::AssertionResult windowShownIn(int slot) override {
    XSync(display, False);
    const int count = childCount(slot);
    if (count != 1) return ::testing::AssertionFailure() << "the parent holds " << count << " windows";
    const Window editor = editorOf(slot);
    if (!isViewable(editor)) return ::testing::AssertionFailure() << "the window is not viewable";
    return ::testing::AssertionSuccess();
  }

  int windowCountIn(int slot) override {
    XSync(display, False);
    return childCount(slot);
  }

  void destroyParent(int slot) override {
    XDestroyWindow(display, parents[slot]);
    XSync(display, False);
    parents[slot] = 0;
    if (topSlot == slot) topSlot = -1;
  }

  void pump() override { XSync(display, False); }

  bool pixelsOf(int slot, const rect& r, std::vector<std::uint32_t>& out) override {
    const Window editor = editorOf(slot);
    if (!editor) return false;
    // The parents overlap: the server keeps no pixels of a covered window. Raised, the editor is
    // exposed and repaints at its next idle (the caller idles until the picture is right).
    raise(slot);
    XImage* image = XGetImage(display, editor, r.left, r.top, static_cast<unsigned>(r.width()),
                              static_cast<unsigned>(r.height()), AllPlanes, ZPixmap);
    if (!image) return false;
    out.clear();
    for (int y = 0; y < r.height(); ++y)
      for (int x = 0; x < r.width(); ++x) out.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
    XDestroyImage(image);
    return true;
  }

  bool paintOver(int slot, const rect& r, std::uint32_t rgb) override {
    const Window editor = editorOf(slot);
    if (!editor) return false;
    raise(slot);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, editor, &attributes) || attributes.visual->c_class != TrueColor) return false;
    // The editor's visual is TrueColor with 8 bits a channel here, as pixelsOf reads it.
    GC gc = XCreateGC(display, editor, 0, nullptr);
    XSetForeground(display, gc, rgb);
    XFillRectangle(display, editor, gc, r.left, r.top, static_cast<unsigned>(r.width()), static_cast<unsigned>(r.height()));
    XFreeGC(display, gc);
    XSync(display, False);
    return true;
  }

  void pressIn(int slot, int x, int y, std::int32_t modifiers, std::int32_t button) override {
    raise(slot);
    if (!heldButtons) {
      heldModifiers = modifiers;
      for (const modifierKey& m : kModifierKeys)
        if (modifiers & m.flag) key(m.keysym, true);
    }
    heldButtons |= button;
    pointerTo(slot, x, y);
    XTestFakeButtonEvent(display, buttonNumber(button), True, CurrentTime);
    XSync(display, False);
  }

  void moveIn(int slot, int x, int y) override { pointerTo(slot, x, y); }

  // The modifiers pressed with the first button go up with the last one.
  void releaseIn(int slot, int x, int y, std::int32_t button) override {
    pointerTo(slot, x, y);
    XTestFakeButtonEvent(display, buttonNumber(button), False, CurrentTime);
    heldButtons &= ~button;
    if (!heldButtons) {
      for (const modifierKey& m : kModifierKeys)
        if (heldModifiers & m.flag) key(m.keysym, false);
      heldModifiers = 0;
    }
    XSync(display, False);
  }

  bool inputIsQueued() const override { return true; }
  // XTest's events reach the editor through the server and the editor's own connection.
  int inputDelayMs() const override { return 15; }
  long resourceCount() override { return openFileCount(); }

 private:
  // Override-redirect keeps any window manager out: the parents stay where they are put.
  Window makeParent(int slot) {
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(display, screen);
    parents[slot] = XCreateWindow(display, RootWindow(display, screen), 10 + 60 * (slot % 4), 10 + 40 * (slot / 4),
                                  kParentWidth, kParentHeight, 0, CopyFromParent, InputOutput, CopyFromParent,
                                  CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display, parents[slot]);
    XSync(display, False);
    return parents[slot];
  }

  bool waitForParent(Window parent) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kMapWaitMs);
    while (!isViewable(parent)) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  void raise(int slot) {
    if (slot == topSlot) return;
    XRaiseWindow(display, parents[slot]);
    XSync(display, False);
    topSlot = slot;
  }

  bool isViewable(Window window) {
    XWindowAttributes attributes;
    return window && XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
  }

  int childCount(int slot) {
    Window root, up;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parents[slot], &root, &up, &children, &count)) return -1;
    if (children) XFree(children);
    return static_cast<int>(count);
  }

  Window editorOf(int slot) {
    Window root, up;
    Window* children = nullptr;
    unsigned int count = 0;
    Window editor = 0;
    if (XQueryTree(display, parents[slot], &root, &up, &children, &count) && count > 0) editor = children[0];
    if (children) XFree(children);
    return editor;
  }

  // Editor pixels to the root window; the parent's own origin when the editor is already gone.
  void pointerTo(int slot, int x, int y) {
    Window from = editorOf(slot);
    if (!from) from = parents[slot];
    int rootX, rootY;
    Window ignored;
    XTranslateCoordinates(display, from, DefaultRootWindow(display), x, y, &rootX, &rootY, &ignored);
    XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
    XSync(display, False);
  }

  static unsigned int buttonNumber(std::int32_t button) {
    return button == kMButton ? Button2 : button == kRButton ? Button3 : Button1;
  }

  void key(KeySym keysym, bool down) {
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, keysym), down ? True : False, CurrentTime);
  }

  Display* display = nullptr;
  Window parents[kSlots] = {};
  std::int32_t heldButtons = 0;
  std::int32_t heldModifiers = 0;
  int topSlot = kSlots - 1;  // mapped last, so on top
};

}  // namespace

NativeWindows& nativeWindows() {
  static X11Windows windows;
  return windows;
}

EditorWindows& editorWindows() { return nativeWindows(); }

}  // namespace hostWindows
