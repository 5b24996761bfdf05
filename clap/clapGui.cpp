// gui and timer-support: the adapter's editor embedded in the host's window ("x11" on Linux,
// "win32" on Windows), at the scale the host sets (1, 1.5 or 2: 500 x 402, 750 x 603, 1000 x 804),
// never resized by the user. The editor has no thread of its own: its window events and repaints
// are the adapter's editor idle, run from a host timer on the host's main thread (on Windows, from
// a timer of the editor's own window when the host offers none).
#include <cmath>
#include <cstdint>
#include <cstring>

#include "clap/clapPlugin.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {
#if defined(_WIN32)
constexpr const char* kApi = CLAP_WINDOW_API_WIN32;
#else
constexpr const char* kApi = CLAP_WINDOW_API_X11;
#endif
// About 30 Hz, as a VST 2 host's editor idle.
constexpr std::uint32_t kIdleMs = 33;
// A factor this large is a percentage (one host passes 100 for 100 %).
constexpr double kPercentFactor = 50.0;

bool supported(const char* api, bool floating) { return api && !floating && std::strcmp(api, kApi) == 0; }
}  // namespace

#if defined(_WIN32)
namespace {
// The editor window's own timer; its id is the instance.
VOID CALLBACK idleTimer(HWND, UINT, UINT_PTR id, DWORD);
}  // namespace
#endif

struct clapGui {
  static bool CLAP_CALL isApiSupported(const clap_plugin*, const char* api, bool floating) {
    return supported(api, floating);
  }

  static bool CLAP_CALL preferredApi(const clap_plugin*, const char** api, bool* floating) {
    if (!api || !floating) return false;
    *api = kApi;
    *floating = false;
    return true;
  }

  static bool CLAP_CALL create(const clap_plugin* plugin, const char* api, bool floating) {
    clapPlugin* self = clapPlugin::of(plugin);
    if (!supported(api, floating) || self->editorCreated) return false;
    const clap_host_timer_support* timers = self->ext.timers;
    if (!timers || !timers->register_timer(self->hostTable, kIdleMs, &self->editorTimer)) {
      self->editorTimer = CLAP_INVALID_ID;
#if !defined(_WIN32)
      return false;  // no idle, no editor
#endif
    }
    self->editorCreated = true;
    return true;
  }

  static void CLAP_CALL destroy(const clap_plugin* plugin) {
    clapPlugin* self = clapPlugin::of(plugin);
    if (!self->editorCreated) return;
#if defined(_WIN32)
    if (HWND window = static_cast<HWND>(self->adapter->editorWindow()))
      KillTimer(window, reinterpret_cast<UINT_PTR>(self));
#endif
    self->adapter->closeEditor();
    if (self->editorTimer != CLAP_INVALID_ID && self->ext.timers)
      self->ext.timers->unregister_timer(self->hostTable, self->editorTimer);
    self->editorTimer = CLAP_INVALID_ID;
    self->editorCreated = false;
  }

  static bool CLAP_CALL setScale(const clap_plugin* plugin, double scale) {
    if (!std::isfinite(scale) || scale <= 0) return false;
    if (scale >= kPercentFactor) scale /= 100.0;
    return clapPlugin::of(plugin)->adapter->setEditorScale(scale);
  }

  static bool CLAP_CALL getSize(const clap_plugin* plugin, std::uint32_t* width, std::uint32_t* height) {
    int w = 0, h = 0;
    if (!width || !height || !clapPlugin::of(plugin)->adapter->editorSize(&w, &h)) return false;
    *width = static_cast<std::uint32_t>(w);
    *height = static_cast<std::uint32_t>(h);
    return true;
  }

  static bool CLAP_CALL canResize(const clap_plugin*) { return false; }
  static bool CLAP_CALL resizeHints(const clap_plugin*, clap_gui_resize_hints*) { return false; }
  static bool CLAP_CALL adjustSize(const clap_plugin*, std::uint32_t*, std::uint32_t*) { return false; }

  // Only the size the editor has.
  static bool CLAP_CALL setSize(const clap_plugin* plugin, std::uint32_t width, std::uint32_t height) {
    std::uint32_t w = 0, h = 0;
    return getSize(plugin, &w, &h) && w == width && h == height;
  }

  static bool CLAP_CALL setParent(const clap_plugin* plugin, const clap_window* window) {
    clapPlugin* self = clapPlugin::of(plugin);
    if (!self->editorCreated || !window || !supported(window->api, false)) return false;
#if defined(_WIN32)
    if (!window->win32 || !self->adapter->openEditor(window->win32)) return false;
    if (self->editorTimer == CLAP_INVALID_ID) {
      // The host's message loop serves the editor window's own timer.
      SetTimer(static_cast<HWND>(self->adapter->editorWindow()), reinterpret_cast<UINT_PTR>(self), kIdleMs, idleTimer);
    }
    return true;
#else
    if (!window->x11) return false;
    return self->adapter->openEditor(reinterpret_cast<void*>(static_cast<std::uintptr_t>(window->x11)));
#endif
  }

  static bool CLAP_CALL setTransient(const clap_plugin*, const clap_window*) { return false; }
  static void CLAP_CALL suggestTitle(const clap_plugin*, const char*) {}
  static bool CLAP_CALL show(const clap_plugin* plugin) { return clapPlugin::of(plugin)->editorCreated; }
  static bool CLAP_CALL hide(const clap_plugin* plugin) { return clapPlugin::of(plugin)->editorCreated; }

  static void idle(clapPlugin* self) { self->adapter->editorIdle(); }

  // A timer of ours that is no longer in use (or another's) is ignored.
  static void CLAP_CALL onTimer(const clap_plugin* plugin, clap_id id) {
    clapPlugin* self = clapPlugin::of(plugin);
    if (self->editorCreated && id == self->editorTimer) self->adapter->editorIdle();
  }
};

#if defined(_WIN32)
namespace {
VOID CALLBACK idleTimer(HWND, UINT, UINT_PTR id, DWORD) { clapGui::idle(reinterpret_cast<clapPlugin*>(id)); }
}  // namespace
#endif

const clap_plugin_gui clapGuiTables::kGui = {
    clapGui::isApiSupported, clapGui::preferredApi, clapGui::create,     clapGui::destroy,
    clapGui::setScale,       clapGui::getSize,      clapGui::canResize,  clapGui::resizeHints,
    clapGui::adjustSize,     clapGui::setSize,      clapGui::setParent,  clapGui::setTransient,
    clapGui::suggestTitle,   clapGui::show,         clapGui::hide,
};
const clap_plugin_timer_support clapGuiTables::kTimers = {clapGui::onTimer};
