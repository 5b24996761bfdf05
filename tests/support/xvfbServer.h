// Gives the X11 tests a display: the one DISPLAY names, or a private Xvfb started for this run.
#pragma once

#include <string>
#include <sys/types.h>

class XvfbServer {
 public:
  XvfbServer() = default;
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  // Stops the server if this object started it.
  ~XvfbServer();

  // Leaves a DISPLAY that is set alone; otherwise starts Xvfb on a display number it finds free
  // and points DISPLAY at it. Answers false with the reason in error if no display can be opened.
  bool ensureDisplay(std::string& error);

 private:
  bool start(std::string& error);

  pid_t pid_ = -1;
};

// The one server every X11 test in this process shares (the pointer and focus are the server's).
XvfbServer& sharedXvfbServer();

// How many file descriptors this process has open: a window that closes must give its
// display connection back.
int openFileCount();
