// The plug-in's window: the panel picture with four sliders, the input selector, the power switch
// and the about hot spot. It mirrors the effect's six parameters, turns gestures into automated
// parameter changes framed by begin and end of edit, offers the Ctrl+Shift MIDI-learn gesture and
// outlines the control that waits for a controller.
//
// The panel exists at 1x, 1.5x and 2x (editorScale.h). Each open picks one, first match winning:
// the BRICKHUT_SCALE environment variable, the host's editor-scale request, the desktop's scale
// (X11 Xft.dpi, Windows window DPI), else 1x; a host request that overrides the environment comes
// first. Every rectangle, strip, drag distance and the
// outline scale with it.
//
// Threads: the host's GUI thread runs everything except setParameter, setLearnHighlight and
// setHostScale, which may come from any thread (automation, audio, MIDI, program changes). Those
// never touch a control: they leave the request in atomics that the GUI thread applies at its next
// idle, so none can meet a close() half-way, and none allocates or locks.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>

#include "editor/editorLayout.h"
#if BH_OFFSCREEN_PROBE
#include "editor/offscreenProbe.h"
#endif
#include "gui/aeffguieditor.h"
#include "gui/controlListener.h"

class AudioEffect;
class CBitmap;
class CControl;
class CLinearKnob;
class CMovieButton;
class CMovieToggle;
class CSplashScreen;
class tinechoFrame;
class tinechoLearnTarget;

class tinechoEditor : public AEffGUIEditor, public CControlListener {
 public:
  // Host thread, from the effect's constructor: becomes the effect's editor, closed. learn is the
  // effect's MIDI-learn toggle.
  tinechoEditor(AudioEffect* effect, tinechoLearnTarget& learn);
  // Closes first if still open.
  ~tinechoEditor() override;

  // GUI thread. The open frame's rectangle; while closed, the one the next open will have: the
  // environment, the host, else the desktop's scale for a window not yet placed (asked now).
  bool getRect(ERect** rect) override;
  // GUI thread. Builds the frame (a child of parentWindow, or an offscreen surface for a null one)
  // and the controls at the chosen scale, showing the effect's current values, and paints it all
  // before answering true. If the frame is larger or smaller than getRect last said (the host did
  // not ask, or the parent's DPI is not the system's), the host is asked to resize its window
  // (where it can).
  bool open(void* parentWindow) override;
  // GUI thread. Deletes the frame with every control.
  void close() override;
  // GUI thread. Applies the values, the outline and a new host scale handed over since the last
  // idle, then repaints what changed. A new scale rebuilds the open frame at once if the host can
  // resize its window (canDo "sizeWindow") and is asked to; otherwise the next open takes it.
  void idle() override;

  // Any thread: parameter index changed to value; shown at the next idle (a value that is not a
  // number as the lowest setting, which the effect acts with). Ignored while closed and for indices
  // outside 0..5.
  void setParameter(VstInt32 index, float value) override;
  // Any thread, after the learn state changed (tag and on say how; the editor reads the state
  // itself): the next idle outlines the control that learning then waits for, or none. A change
  // signalled while closed never shows on its own.
  void setLearnHighlight(std::int32_t tag, bool on);
  // Any thread: the host's editor-scale request (any positive factor; the nearest set at or above
  // it is used). False, and nothing changes, for a factor that is not a positive number. A request
  // that overrides the environment wins over BRICKHUT_SCALE too (the rule of the formats whose
  // hosts set the scale themselves); a VST 2 host's does not.
  bool setHostScale(float factor, bool overridesEnvironment = false);

#if BH_OFFSCREEN_PROBE
  // Test build only. GUI thread. While open offscreen: *probe = this editor's probe, true.
  // Otherwise false and nothing written.
  bool offscreenProbe(const BhOffscreenProbe** probe);
#endif

  // GUI thread, from the controls: a gesture changed a value; the effect and the host hear it.
  void valueChanged(CControl* control) override;
  // GUI thread: Ctrl+Shift with any button on a parameter control toggles learning (while it is
  // offered) and consumes the press (1); anything else goes on to the control (0).
  std::int32_t controlModifierClicked(CControl* control, std::int32_t buttons) override;
  // GUI thread: whether the Ctrl+Shift gesture starts learning; offered unless told otherwise. An
  // editor whose effect can never hear a controller (a stand-in that only mirrors a host's
  // controls) does not offer it, so no outline waits for a controller that cannot come.
  void offerLearning(bool offered) { learningOffered = offered; }
  // From the frame: the start and end of a gesture on a parameter control reach the effect.
  void beginEdit(std::int32_t tag) override;
  void endEdit(std::int32_t tag) override;

  bool isOpened() const { return opened.load(std::memory_order_relaxed); }

 private:
  void addControl(CControl* control, CBitmap* bitmap);
  // The scale that the environment or the host asks for, or 0 if neither does.
  float requestedScale() const;
  float chooseScale(void* parentWindow) const;
  void setRectFor(float scale);
  // Builds the frame and the controls at the given scale into the parent window.
  void buildFrame(void* parentWindow, float scale);
  // Clears the outline and lets the frame go, which closes its window.
  void dropFrame();
  void applyScaleRequest();
  void applyPendingValues();
  void applyPendingHighlight();
  // Outlines the control that learning waits for, or none.
  void showWaitingLearn();

  tinechoLearnTarget& learn;
  bool learningOffered = true;  // GUI thread only

  CLinearKnob* sliders[editorLayout::kSliderCount] = {};
  CMovieToggle* powerSwitch = nullptr;
  CMovieButton* inputSelector = nullptr;
  CSplashScreen* aboutControl = nullptr;
  CBitmap* backgroundBitmap = nullptr;
  std::map<std::int32_t, CControl*> controlsByTag;
  tinechoFrame* editorFrame = nullptr;  // the base's frame, with its own type
  float scale = 1.0f;                   // of the open frame
#if BH_OFFSCREEN_PROBE
  BhOffscreenProbe probe{};
#endif

  // Set at the start of open (before the values are read) and cleared at close.
  std::atomic<bool> opened{false};
  // Values from setParameter, one bit per parameter index waiting for the next idle.
  std::atomic<float> pendingValues[param::kCount] = {};
  std::atomic<std::uint32_t> pendingValueMask{0};
  // The learn state changed since the last idle or open looked at it.
  std::atomic<bool> learnChanged{false};
  // The host's last editor-scale request as a set scale (0: none yet), and whether idle still has
  // to look at it.
  std::atomic<float> hostScale{0.0f};
  std::atomic<bool> hostScaleWins{false};
  std::atomic<bool> hostScaleChanged{false};
};
