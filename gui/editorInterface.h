// What the frame tells the editor that owns it: the start and end of a gesture on a control, so
// that the host can group the automation between them.
#pragma once

#include <cstdint>

class VSTGUIEditorInterface {
 public:
  virtual ~VSTGUIEditorInterface() = default;
  // GUI thread, from a control's beginEdit and endEdit through the frame.
  virtual void beginEdit(std::int32_t tag) { (void)tag; }
  virtual void endEdit(std::int32_t tag) { (void)tag; }
};
