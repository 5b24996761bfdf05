// brickhut-screenshot [plug-in] [out.png] [scale]: opens the plug-in's editor in an X11 window of
// its own, as a host would (asking for the editor scale first when one is given, as Bitwig and
// Live do), lets it paint through a few idles, reads the window back from the X server and writes
// it as a PNG. Needs DISPLAY (make screenshot runs it under a private Xvfb).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "host/screenshot/pngWriter.h"
#include "host/testHost.h"

// Last: Xlib's macros would clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Together with kIdleMs this gives the editor at least 300 ms to paint.
constexpr int kIdles = 30;
constexpr int kIdleMs = 10;
constexpr int kMapTimeoutMs = 5000;

// X calls a window viewable only when it and all its ancestors are mapped, so the parent has to be
// up before the editor can pass.
bool isViewable(Display* display, Window window) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// Polls the server rather than waiting for events, so no event mask is needed. Each call has its
// own time limit, measured on a clock that does not jump when the system time is set.
bool waitViewable(Display* display, Window window) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kMapTimeoutMs);
  while (!isViewable(display, window)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Returns the exit status, so main can report and leave in one statement.
int fail(const std::string& why) {
  std::fprintf(stderr, "brickhut-screenshot: %s\n", why.c_str());
  return 1;
}

// The window's pixels as 8-bit RGB, whatever the visual's channel layout.
std::vector<unsigned char> readRgb(Display* display, Window window, int width, int height) {
  std::vector<unsigned char> rgb;
  // The window must be viewable by now, or the server answers with a BadMatch error. On a null
  // image the empty vector tells main of the failure.
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                            AllPlanes, ZPixmap);
  if (!image) return rgb;
  auto channel = [](unsigned long pixel, unsigned long mask) -> unsigned char {
    // Without this an empty mask would keep the loop below running for ever.
    if (!mask) return 0;
    int shift = 0;
    while (!(mask & 1)) {
      mask >>= 1;
      ++shift;
    }
    // The mask is now shifted down to the channel's largest value, so this stretches any depth to
    // 0..255. With mask 0xF800 the shift is 11 and the mask 31; a channel value of 16 becomes 16 *
    // 255 / 31 = 131.
    return static_cast<unsigned char>(((pixel >> shift) & mask) * 255 / mask);
  };
  rgb.reserve(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      rgb.push_back(channel(pixel, image->red_mask));
      rgb.push_back(channel(pixel, image->green_mask));
      rgb.push_back(channel(pixel, image->blue_mask));
    }
  }
  XDestroyImage(image);
  return rgb;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string pluginPath = argc > 1 ? argv[1] : BH_DEFAULT_PLUGIN;
  const std::string outPath = argc > 2 ? argv[2] : "out/editor.png";
  // 0 stands for no scale given, and then the plug-in is not asked for one.
  const float scale = argc > 3 ? std::strtof(argv[3], nullptr) : 0.0f;

  Display* display = XOpenDisplay(nullptr);
  if (!display) return fail("no X display (set DISPLAY, or run it through scripts/with-display.sh)");

  std::string error;
  auto library = PluginLibrary::open(pluginPath, &error);
  if (!library) return fail(error);
  // Declared before the plug-in so that it outlives it: closing the plug-in detaches it from this
  // host.
  Host host;
  auto plugin = Plugin::create(library, host, &error);
  if (!plugin) return fail(error);

  // Asked before the size is read, so that a size changed by the scale is the one the window gets.
  if (scale > 0.0f && plugin->requestEditorScale(scale) != 1) return fail("the plug-in refused the scale");
  const auto [width, height] = plugin->editorSize();
  if (width <= 0 || height <= 0) return fail("the plug-in has no editor");

  const int screen = DefaultScreen(display);
  XSetWindowAttributes attributes{};
  // Keeps a window manager from framing, moving or resizing the window.
  attributes.override_redirect = True;
  attributes.background_pixel = BlackPixel(display, screen);
  const Window parent = XCreateWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                                      static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                      CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(display, parent);
  XSync(display, False);
  if (!waitViewable(display, parent)) return fail("the host window never appeared");

  // The X window id itself travels in the pointer argument; it is not the address of one.
  void* parentHandle = reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent));
  if (plugin->dispatch(effEditOpen, 0, 0, parentHandle) != 1) return fail("effEditOpen failed");
  Window root, up;
  Window* children = nullptr;
  unsigned int count = 0;
  Window editor = 0;
  // effEditOpen's answer carries no window id, so the editor is found as the parent's first child.
  // XQueryTree lists children from the bottom of the stack up.
  if (XQueryTree(display, parent, &root, &up, &children, &count) && count > 0) editor = children[0];
  if (children) XFree(children);
  if (!editor || !waitViewable(display, editor)) return fail("the editor made no window");

  for (int i = 0; i < kIdles; ++i) {
    // The editor gets its idle time from this loop, as no other timer here drives it.
    plugin->dispatch(effEditIdle);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(kIdleMs));
  }
  // Read while the editor is still open, since closing it may take its window away.
  const std::vector<unsigned char> rgb = readRgb(display, editor, width, height);

  plugin->dispatch(effEditClose);
  // Released here rather than at the end of main, so the instance is gone before the parent window
  // and the display connection are.
  plugin.reset();
  XDestroyWindow(display, parent);
  XCloseDisplay(display);

  // Checked only now, so that a failed read still closes everything in order.
  if (rgb.empty()) return fail("XGetImage failed");
  if (!writePng(outPath, width, height, rgb.data())) return fail("cannot write " + outPath);
  std::printf("%s: %d x %d\n", outPath.c_str(), width, height);
  return 0;
}
