// MIDI controller learning and control: which controller drives which parameter in the current
// program, and the learn gesture's state machine. Lock-free: the map is six atomic controller
// numbers walked in ascending parameter order, and the learn state is one atomic word, so the GUI
// thread (learn gesture), the audio thread (control changes) and the host's threads (program
// changes) can meet here at any time.
#pragma once

#include <atomic>
#include <cstdint>

#include "shell/programBank.h"

// What learning needs from the effect.
class midiLearnClient {
 public:
  virtual ~midiLearnClient() = default;
  // The effect's own setParameter: program record, registry, DSP, editor; the host is not told.
  virtual void setParameterFromMidi(int index, float value) = 0;
  // Outline the control of a parameter that waits for a controller, or remove the outline.
  virtual void setLearnHighlight(int index, bool on) = 0;
  virtual int currentProgram() const = 0;
};

class midiLearn {
 public:
  static constexpr int kNotLearning = -1;

  midiLearn(programBank& programs, midiLearnClient& client) : programs(programs), client(client) {}

  // GUI thread: the Ctrl+Shift press on parameter index 0..5 starts, moves or ends learning.
  void toggleLearn(int index);
  // Audio thread (the thread that delivers events): one control-change message.
  void handleController(int controller, int value);
  // Host thread, after a program became current: install that program's assignments. Learning
  // itself goes on untouched.
  void installProgram(int program);

  // Any thread.
  bool isLearning() const { return learnParam.load(std::memory_order_acquire) != kNotLearning; }
  // Sequentially consistent, like every change of the learn state: an editor that opens reads it
  // in one order with the outline requests those changes make (see tinechoEditor::open).
  int waitingParam() const { return learnParam.load(std::memory_order_seq_cst); }
  int controllerFor(int param) const;

 private:
  static constexpr int kNoneSeen = 255;

  programBank& programs;
  midiLearnClient& client;
  std::atomic<std::int16_t> controllerMap[param::kCount] = {-1, -1, -1, -1, -1, -1};
  std::atomic<int> learnParam{kNotLearning};  // the parameter learning waits for, or kNotLearning
  std::atomic<int> lastLearnController{kNoneSeen};  // per instance: never confirms another's learning
};
