/*
 * Finds X11 tests a display, either the one DISPLAY names or a child Xvfb. ensureDisplay chooses;
 * start forks the server, waits on a pipe for its display number and publishes that through
 * setenv, so later calls take the DISPLAY branch. The object keeps the child's pid for its
 * destructor to end.
 */
#include "tests/support/xvfbServer.h"

#include <dirent.h>

#include <X11/Xlib.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kStartTimeoutMs = 20000;

bool canOpen(const char* name) {
  Display* display = XOpenDisplay(name);
  if (!display) return false;
  XCloseDisplay(display);
  return true;
}

}  // namespace

XvfbServer::~XvfbServer() {
  // Without a child pid_ is -1, and kill(-1, ...) would signal every process this user may signal.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
}

bool XvfbServer::ensureDisplay(std::string& error) {
  const char* display = std::getenv("DISPLAY");
  if (display && *display) {
    if (canOpen(display)) return true;
    error = std::string("DISPLAY is set to \"") + display + "\" but that X server cannot be opened";
    return false;
  }
  return pid_ > 0 ? canOpen(nullptr) : start(error);
}

// Xvfb -displayfd picks a free display number itself (safe against parallel test runs racing for
// the same number) and writes it to the pipe once it accepts connections. -noreset: by default the
// server restarts, refusing connections meanwhile, whenever its last client leaves, which happens
// between two tests.
bool XvfbServer::start(std::string& error) {
  int ready[2];
  if (pipe(ready) != 0) {
    error = "pipe failed";
    return false;
  }
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    error = "fork failed";
    close(ready[0]);
    close(ready[1]);
    return false;
  }
  if (pid == 0) {
    // The server must not outlive a test run that crashes.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl took effect, no death signal would come; a changed parent
    // pid reveals that.
    if (getppid() != parent) _exit(127);
    close(ready[0]);
    const int devNull = open("/dev/null", O_RDWR);
    if (devNull >= 0) {
      dup2(devNull, STDIN_FILENO);
      dup2(devNull, STDOUT_FILENO);
    }
    const std::string fd = std::to_string(ready[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-noreset", "-screen",
           "0", "1280x1024x24", static_cast<char*>(nullptr));
    _exit(127);
  }
  // With the parent's write end closed, a child that exits early gives end of file here instead of
  // a full timeout.
  close(ready[1]);
  // Stored before the wait, so the destructor also stops a server whose start fails below.
  pid_ = pid;

  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
  while (number.empty() || number.back() != '\n') {
    // Recomputed for each byte, so the whole wait shares one 20 s deadline.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd poller{ready[0], POLLIN, 0};
    if (left.count() <= 0 || poll(&poller, 1, static_cast<int>(left.count())) <= 0) break;
    char c;
    const ssize_t got = read(ready[0], &c, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    number += c;
  }
  close(ready[0]);
  if (number.empty() || number.back() != '\n') {
    error = "Xvfb did not start (is it installed? it is in the xvfb package)";
    return false;
  }
  // The newline proves the number is complete: "99\n" becomes ":99".
  number.pop_back();
  const std::string name = ":" + number;
  setenv("DISPLAY", name.c_str(), 1);
  if (canOpen(nullptr)) return true;
  error = "Xvfb started on " + name + " but cannot be opened";
  return false;
}

XvfbServer& sharedXvfbServer() {
  static XvfbServer instance;
  return instance;
}

int openFileCount() {
  int count = 0;
  // Counts ".", ".." and opendir's own descriptor too, so compare two calls; 0 means the directory
  // could not be opened.
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir)) ++count;
    closedir(dir);
  }
  return count;
}
