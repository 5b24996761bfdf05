/*
 * Puts the effect's editor into a window the host supplies and drives it from a timer on the UI
 * thread. Attaching opens the editor, registers the view with the plug-in and starts the timer,
 * whose ticks reach the editor through idle; removal undoes this in reverse. Size and scale
 * questions go straight to the adapter, so they need no open editor here. The frame should be set
 * before attaching where the run loop is to come from it.
 */
#include "vst3/vst3View.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "vst3/vst3Plugin.h"

#if defined(_WIN32)
#include <windows.h>
#endif

using namespace vst3;

namespace {
// The idle timer's period: about 60 repaints a second.
constexpr unsigned kIdleMilliseconds = 16;

#if defined(_WIN32)
constexpr const char* kPlatformType = kPlatformTypeHWND;
// The timer id is the view's own address, as startIdle passed it, so no lookup table is needed;
// stopIdle must kill the timer before the view goes.
void CALLBACK idleTimer(HWND, UINT, UINT_PTR id, DWORD) { reinterpret_cast<vst3View*>(id)->idle(); }
#else
constexpr const char* kPlatformType = kPlatformTypeX11EmbedWindowID;
#endif
}  // namespace

vst3View* vst3View::create(vst3Plugin& plugin) { return new (std::nothrow) vst3View(plugin); }

// The reference keeps the plug-in, and with it the adapter, alive for as long as the host holds
// the view.
vst3View::vst3View(vst3Plugin& owner) : plugin(owner) { plugin.addRef(); }

vst3View::~vst3View() {
  // A view released while still attached closes its editor here. The plug-in's reference goes
  // last, because removed still calls into it.
  if (open) removed();
  setFrame(nullptr);
  plugin.release();
}

tresult VST3CALL vst3View::queryInterface(const char* iid, void** obj) {
  if (!obj) return kInvalidArgument;
  void* face = nullptr;
  // Each cast picks the base whose vtable the caller expects; FUnknown is answered through
  // IPlugView, so its identity stays the same.
  if (sameUid(iid, FUnknown::iid) || sameUid(iid, IPlugView::iid))
    face = static_cast<IPlugView*>(this);
  else if (sameUid(iid, IPlugViewContentScaleSupport::iid))
    face = static_cast<IPlugViewContentScaleSupport*>(this);
#if !defined(_WIN32)
  else if (sameUid(iid, ITimerHandler::iid))
    face = static_cast<ITimerHandler*>(this);
#endif
  *obj = face;
  if (!face) return kNoInterface;
  addRef();
  return kResultOk;
}

uint32 VST3CALL vst3View::addRef() { return references.fetch_add(1, std::memory_order_relaxed) + 1; }

uint32 VST3CALL vst3View::release() {
  // fetch_sub gives the count before the decrement, so 1 means this was the last reference. The
  // local copy lets the return avoid the deleted object.
  const uint32 left = references.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;
  return left;
}

tresult VST3CALL vst3View::isPlatformTypeSupported(FIDString type) {
  return type && std::strcmp(type, kPlatformType) == 0 ? kResultTrue : kResultFalse;
}

tresult VST3CALL vst3View::attached(void* parent, FIDString type) {
  if (open || !parent || isPlatformTypeSupported(type) != kResultTrue) return kResultFalse;
  if (!plugin.effect().openEditor(parent)) return kResultFalse;
  // Set before startIdle, since removed does nothing unless open is true and is what closes the
  // editor when no timer can be had.
  open = true;
  plugin.setOpenView(this);
  if (!startIdle()) {
    removed();
    return kResultFalse;
  }
  return kResultOk;
}

tresult VST3CALL vst3View::removed() {
  if (!open) return kResultFalse;
  // The timer stops before the editor closes: on Windows it belongs to the editor's window.
  stopIdle();
  plugin.setOpenView(nullptr);
  plugin.effect().closeEditor();
  open = false;
  return kResultOk;
}

tresult VST3CALL vst3View::getSize(ViewRect* size) {
  int width = 0, height = 0;
  if (!size || !plugin.effect().editorSize(&width, &height)) return kInvalidArgument;
  *size = ViewRect{0, 0, width, height};
  return kResultOk;
}

// The size is the editor's own: a host may tell it that size, never another.
tresult VST3CALL vst3View::onSize(ViewRect* newSize) {
  ViewRect now{};
  if (!newSize || getSize(&now) != kResultOk) return kInvalidArgument;
  // Only the extents count, not the position: with a 500 x 402 editor, {10, 20, 510, 422} is
  // accepted.
  return newSize->right - newSize->left == now.right && newSize->bottom - newSize->top == now.bottom ? kResultOk
                                                                                                     : kResultFalse;
}

tresult VST3CALL vst3View::checkSizeConstraint(ViewRect* rect) {
  ViewRect now{};
  if (!rect || getSize(&now) != kResultOk) return kInvalidArgument;
  // The top left corner stays and the rest is overwritten: at 500 x 402, {10, 20, 700, 700}
  // becomes {10, 20, 510, 422}.
  rect->right = rect->left + now.right;
  rect->bottom = rect->top + now.bottom;
  return kResultOk;
}

tresult VST3CALL vst3View::setFrame(IPlugFrame* newFrame) {
  if (newFrame == frame) return kResultOk;
  // The new frame is retained before the old one is let go; null just drops the reference.
  if (newFrame) newFrame->addRef();
  if (frame) frame->release();
  frame = newFrame;
  return kResultOk;
}

// Before attached, getSize answers the scaled size at once; while open, the editor rebuilds at
// its next idle and asks for the new size (resizeTo).
tresult VST3CALL vst3View::setContentScaleFactor(float factor) {
  return plugin.effect().setEditorScale(factor) ? kResultTrue : kResultFalse;
}

bool vst3View::resizeTo(int width, int height) {
  if (!frame) return false;
  ViewRect rect{0, 0, width, height};
  return frame->resizeView(this, &rect) == kResultOk;
}

void vst3View::idle() {
  if (open) plugin.effect().editorIdle();
}

#if defined(_WIN32)
bool vst3View::startIdle() {
  timerWindow = plugin.effect().editorWindow();
  return timerWindow &&
         SetTimer(static_cast<HWND>(timerWindow), reinterpret_cast<UINT_PTR>(this), kIdleMilliseconds, idleTimer) != 0;
}

void vst3View::stopIdle() {
  if (timerWindow) KillTimer(static_cast<HWND>(timerWindow), reinterpret_cast<UINT_PTR>(this));
  timerWindow = nullptr;
}
#else
// The run loop comes from the frame (Ardour, the vendor's hosts) or else the host's context.
bool vst3View::startIdle() {
  void* loop = nullptr;
  if (!frame || frame->queryInterface(IRunLoop::iid.bytes, &loop) != kResultOk || !loop) {
    loop = nullptr;
    if (FUnknown* context = plugin.hostContextForView())
      if (context->queryInterface(IRunLoop::iid.bytes, &loop) != kResultOk) loop = nullptr;
  }
  if (!loop) return false;
  // The reference queryInterface gave is kept until stopIdle, so a later setFrame doesn't disturb
  // the running timer.
  runLoop = static_cast<IRunLoop*>(loop);
  if (runLoop->registerTimer(this, kIdleMilliseconds) != kResultOk) {
    runLoop->release();
    runLoop = nullptr;
    return false;
  }
  return true;
}

void vst3View::stopIdle() {
  // Null after a failed startIdle, which has already released the loop.
  if (!runLoop) return;
  runLoop->unregisterTimer(this);
  runLoop->release();
  runLoop = nullptr;
}
#endif
