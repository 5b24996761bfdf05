// What the editor needs from the effect besides the SDK's calls: the MIDI-learn toggle and state.
#pragma once

class tinechoLearnTarget {
 public:
  // GUI thread: the Ctrl+Shift press on the control of parameter index 0..5 starts, moves or ends
  // learning.
  virtual void toggleLearn(int index) = 0;
  // Any thread: the parameter index whose control learning waits for, or -1 when not learning.
  virtual int learningParameter() const = 0;

 protected:
  ~tinechoLearnTarget() = default;
};
