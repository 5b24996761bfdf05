// The host's side of the tests that put our Win32 windows into real ones (Windows, or Wine with an
// X display): a window class of the test's own, and top-level and container windows of it. The
// suites keep one top-level window for their whole run, because Wine without a window manager
// takes about two seconds to destroy a visible one, and give each case a container inside it, as
// many hosts do.
#pragma once

#include <string>

#include <windows.h>

namespace win32Host {

inline bool underWine() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// Empty when windows can be drawn, else what is missing: Wine draws on an X server, and without
// one windows seem to work while nothing is ever drawn.
inline std::string missingDisplay() {
  char display[256];
  if (!underWine() || GetEnvironmentVariableA("DISPLAY", display, sizeof display) > 0) return "";
  return "Wine needs an X display: run under scripts/with-wine.sh";
}

// The host windows' class; registering it again (the next suite, the next case) fails harmlessly.
inline void registerClass(const char* className, WNDPROC procedure, int stockBrush) {
  WNDCLASSEXA description{};
  description.cbSize = sizeof description;
  description.lpfnWndProc = procedure;
  description.hInstance = GetModuleHandleA(nullptr);
  description.hbrBackground = static_cast<HBRUSH>(GetStockObject(stockBrush));
  description.lpszClassName = className;
  RegisterClassExA(&description);
}

// A window of className: a top-level one for a null owner, a container with WS_CHILD.
inline HWND create(const char* className, const char* title, HWND owner, DWORD style, int x, int y, int width,
                   int height) {
  return CreateWindowExA(0, className, title, style, x, y, width, height, owner, nullptr, GetModuleHandleA(nullptr),
                         nullptr);
}

// The suite's top-level window, shown and painted once; null when the window system gives none.
inline HWND showTopLevel(const char* className, const char* title, int width, int height) {
  HWND window = create(className, title, nullptr, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, width, height);
  if (window) {
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
  }
  return window;
}

}  // namespace win32Host
