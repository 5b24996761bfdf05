// The editor in the host's window: IPlugView over the adapter's editor. Fixed size at the host's
// content scale (1, 1.5, 2: 500 x 402, 750 x 603, 1000 x 804), no user resize, no keys taken.
// The editor has no thread of its own: on Linux a timer on the host's run loop (IRunLoop, from the
// frame or the host context) idles it; on Windows a timer on the editor's window, which the
// host's message loop runs. Everything here runs on the host's UI thread.
#pragma once

#include <atomic>

#include "vst3/vst3Interfaces.h"

class vst3Plugin;

class vst3View final : public vst3::IPlugView,
                       public vst3::IPlugViewContentScaleSupport
#if !defined(_WIN32)
    ,
                       public vst3::ITimerHandler
#endif
{
 public:
  // A new view with one reference for the caller, or null.
  static vst3View* create(vst3Plugin& plugin);
  ~vst3View();

  // The open editor asks for a new size (a new scale): the host's frame resizes its window.
  bool resizeTo(int width, int height);
  // The editor's idle: window events, then what changed is drawn.
  void idle();

  vst3::tresult VST3CALL queryInterface(const char* iid, void** obj) override;
  vst3::uint32 VST3CALL addRef() override;
  vst3::uint32 VST3CALL release() override;

  vst3::tresult VST3CALL isPlatformTypeSupported(vst3::FIDString type) override;
  vst3::tresult VST3CALL attached(void* parent, vst3::FIDString type) override;
  vst3::tresult VST3CALL removed() override;
  vst3::tresult VST3CALL onWheel(float) override { return vst3::kResultFalse; }
  // The editor uses no keys: the host keeps its shortcuts.
  vst3::tresult VST3CALL onKeyDown(vst3::char16, vst3::int16, vst3::int16) override { return vst3::kResultFalse; }
  vst3::tresult VST3CALL onKeyUp(vst3::char16, vst3::int16, vst3::int16) override { return vst3::kResultFalse; }
  vst3::tresult VST3CALL getSize(vst3::ViewRect* size) override;
  vst3::tresult VST3CALL onSize(vst3::ViewRect* newSize) override;
  vst3::tresult VST3CALL onFocus(vst3::TBool) override { return vst3::kResultOk; }
  vst3::tresult VST3CALL setFrame(vst3::IPlugFrame* frame) override;
  vst3::tresult VST3CALL canResize() override { return vst3::kResultFalse; }
  vst3::tresult VST3CALL checkSizeConstraint(vst3::ViewRect* rect) override;

  vst3::tresult VST3CALL setContentScaleFactor(float factor) override;

#if !defined(_WIN32)
  void VST3CALL onTimer() override { idle(); }
#endif

 private:
  explicit vst3View(vst3Plugin& plugin);
  bool startIdle();
  void stopIdle();

  vst3Plugin& plugin;  // our reference
  std::atomic<vst3::uint32> references{1};
  vst3::IPlugFrame* frame = nullptr;  // our reference
  bool open = false;
#if defined(_WIN32)
  void* timerWindow = nullptr;
#else
  vst3::IRunLoop* runLoop = nullptr;  // our reference, while attached
#endif
};
