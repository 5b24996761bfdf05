// The editor's frame: the toolkit's frame plus the learn outline, a white ring on the outermost
// pixels of the control that waits for a MIDI controller (1 pixel wide at 1x, as wide as one 1x
// pixel at the larger display scales). The ring lies on the control's own pixels, so repainting
// that control alone wipes it out.
#pragma once

#include "gui/frame.h"

class CControl;

class tinechoFrame : public CFrame {
 public:
  // GUI thread, like everything below. As CFrame; no control is outlined.
  tinechoFrame(const CRect& size, void* parentWindow, VSTGUIEditorInterface* editor);
  ~tinechoFrame() override;

  // The background and the views, the outline if a control is highlighted, then the modal view.
  void drawRect(CDrawContext* context, const CRect& updateRect) override;

  // The control to outline (one of this frame's views, not owned), or null for none. Draws
  // nothing: the caller marks the old and the new control dirty for the next idle.
  void setHighlightedControl(CControl* control) { highlightedControl = control; }
  CControl* getHighlightedControl() const { return highlightedControl; }

  // The ring's width in the frame's pixels; 1 unless set.
  void setOutlineWidth(CCoord width) { outlineWidth = width; }

 private:
  void drawOutline(CDrawContext* context);

  CControl* highlightedControl = nullptr;
  CCoord outlineWidth = 1;
};
