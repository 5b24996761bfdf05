// Pointer, button and key input through XTest, for the tests that drive real X11 windows. Each call
// waits until the server has it.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

// Moves the pointer to (x, y) in window's coordinates.
inline void xtestMovePointer(Display* display, Window window, int x, int y) {
  int rootX, rootY;
  Window ignored;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &ignored);
  XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
  XSync(display, False);
}

inline void xtestButton(Display* display, unsigned int number, bool down) {
  XTestFakeButtonEvent(display, number, down ? True : False, CurrentTime);
  XSync(display, False);
}

inline void xtestKey(Display* display, KeySym keysym, bool down) {
  XTestFakeKeyEvent(display, XKeysymToKeycode(display, keysym), down ? True : False, CurrentTime);
  XSync(display, False);
}
