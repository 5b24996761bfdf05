// The editor base of a plug-in with a toolkit GUI: routes the host's editor requests to the frame
// that a derived editor builds in open and deletes in close, and passes the frame's begin and end
// of gestures on to the effect.
#pragma once

#include <cstdint>

#include "gui/editorInterface.h"
#include "vst/aeffeditor.h"

class AudioEffect;
class CFrame;

class AEffGUIEditor : public AEffEditor, public VSTGUIEditorInterface {
 public:
  // Host thread, from the effect's constructor: becomes the effect's editor (which the effect then
  // owns). rect stays 0 until the derived editor sets it.
  explicit AEffGUIEditor(AudioEffect* effect);
  // Deletes a frame that is still open.
  ~AEffGUIEditor() override;

  // GUI thread, like everything below.
  // Answers the rectangle the derived editor has set; true.
  bool getRect(ERect** rect) override;
  // Keeps the parent window; true. The derived editor builds its frame after calling this.
  bool open(void* ptr) override;
  // Ends the gestures still open at the effect, gives back the frame (closing its window; see
  // CFrame for a close from inside its own input) and forgets the parent window.
  void close() override;
  bool isOpen() override { return frame != nullptr; }
  // The frame's idle, unless the frame is already inside one.
  void idle() override;
  // To the frame: the control that last began an edit gets them.
  bool onKeyDown(VstKeyCode& key) override;
  bool onKeyUp(VstKeyCode& key) override;
  // One notch is 1.0; at the pointer's last position in the frame.
  bool onWheel(float distance) override;
  bool setKnobMode(VstInt32 mode) override;
  VstInt32 getKnobMode() const { return knobMode; }

  // Any thread, from the effect: a parameter changed. Nothing here; a derived editor shows it.
  virtual void setParameter(VstInt32 index, float value);
  // Repaints the whole frame now (a host's redraw request).
  virtual void draw(ERect* area);

  // From the frame: a gesture begins or ends on the control with this tag; the effect tells the host.
  void beginEdit(std::int32_t tag) override;
  void endEdit(std::int32_t tag) override;

  CFrame* getFrame() const { return frame; }
  void* getSystemWindow() const { return systemWindow; }

 protected:
  // Ends the gestures still open at the effect and gives back the frame (see close), keeping the
  // parent window: for an editor that replaces its frame while open.
  void releaseFrame();

  ERect rect{};
  CFrame* frame = nullptr;
  bool inIdle = false;  // GUI thread only
  VstInt32 knobMode = 0;
};
