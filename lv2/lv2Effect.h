// One LV2 plug-in instance: the effect object, driven by the LV2 host's ports and state calls
// instead of a VST 2 host. It converts and routes only: control ports become setParameter calls,
// MIDI atoms become processEvents, the audio ports become processReplacing's channel pointers and
// the effect's pin queries, and the state is the effect's bank chunk and current program.
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <atomic>
#include <cstdint>

#include "lv2/lv2Ports.h"
#include "shell/tinecho.h"

// What an open UI with instance access receives from the effect's editor: its gestures, to write
// to the host's ports. GUI thread.
class lv2EditSink {
 public:
  virtual ~lv2EditSink() = default;
  virtual void automate(int param, float normalised) = 0;
  virtual void beginEdit(int param) = 0;
  virtual void endEdit(int param) = 0;
};

// What the effect's host callback answers to audioMasterVersion, in the plug-in and in its UI.
constexpr VstIntPtr kHostVersion = 2400;

// Hands an editor gesture the effect's host callback received (audioMasterAutomate, BeginEdit or
// EndEdit) to the sink. Answers 1 when it was such a gesture and a sink took it, else 0. GUI thread.
inline VstIntPtr forwardEdit(lv2EditSink* sink, VstInt32 opcode, VstInt32 index, float opt) {
  if (!sink) return 0;
  switch (opcode) {
    case audioMasterAutomate:
      sink->automate(index, opt);
      return 1;
    case audioMasterBeginEdit:
      sink->beginEdit(index);
      return 1;
    case audioMasterEndEdit:
      sink->endEdit(index);
      return 1;
    default:
      return 0;
  }
}

class lv2Effect {
 public:
  // Instantiation thread. Answers null when construction fails.
  static lv2Effect* create(double sampleRate, const LV2_Feature* const* features);
  ~lv2Effect();
  lv2Effect(const lv2Effect&) = delete;
  lv2Effect& operator=(const lv2Effect&) = delete;

  // Audio thread (or whichever the host connects on); data may be null for the optional second
  // input and output.
  void connect(std::uint32_t port, void* data);
  // Instantiation thread. A deactivated instance drops its echo, so the next activate starts from
  // silence as LV2 asks; the first activate after instantiation finds the history empty already.
  void activate() { effect.resume(); }
  void deactivate() {
    effect.suspend();
    effect.clearEchoHistory();
  }
  // Audio thread: control changes at block start, then the block's MIDI, then the audio.
  void run(std::uint32_t frames);

  // The state thread, perhaps during run (the LV2 state rules). Besides the bank and the program
  // it records the control port values the effect has taken in: a learned controller moves a
  // parameter without moving the host's port, and the port must not undo that on reload.
  LV2_State_Status save(LV2_State_Store_Function store, LV2_State_Handle handle);
  // Loads a state of any version that wrote the layout this build knows (shell/stateLayout.h);
  // refuses one of a later or unknown version, or with a missing or damaged property, without
  // changing anything. Instantiation thread. A control port the host holds at the value the state
  // recorded for it is no change; one the host moves afterwards acts as always.
  LV2_State_Status restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

  // For the UI, through instance access. GUI thread.
  tinecho& effectObject() { return effect; }
  // GUI thread: the normalised value the effect holds for parameter param when the host announces
  // its port at portValue: its own value if the port adds nothing (taken in already, or recorded
  // by a restored state), else what the next run makes of the port.
  float valueForPortEvent(int param, float portValue);
  void attachEditSink(lv2EditSink* sink) { editSink.store(sink, std::memory_order_release); }

 private:
  explicit lv2Effect(const LV2_URID_Map* map);
  // The effect's host callback: pin queries from the connections, editor gestures to the UI.
  static VstIntPtr VSTCALLBACK hostCallback(AEffect* record, VstInt32 opcode, VstInt32 index,
                                            VstIntPtr value, void* ptr, float opt);
  VstIntPtr answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, float opt);
  void updateConnections();
  void applyControlPorts();
  float normalisedFor(int param, float portValue);
  void deliverMidi();
  // The port values that show the effect's current parameters; a host value equal to one of
  // them is no change.
  void rememberPortValues();

  struct urids {
    LV2_URID midiEvent, atomInt, atomChunk, atomFloat, atomVector, bank, program, version, ports;
  };
  // The ports property: an atom vector's body and one float per control port.
  struct portValues {
    LV2_Atom_Vector_Body body;
    float values[lv2Ports::kControlCount];
  };
  urids uri{};

  const float* controls[lv2Ports::kControlCount] = {};
  const float* inputs[2] = {};
  float* outputs[2] = {};
  const LV2_Atom_Sequence* midiIn = nullptr;

  // The port values the effect has taken in. run stores one only after applying it, and save reads
  // them before the bank: a saved value is always in the saved bank.
  std::atomic<float> lastPortValue[lv2Ports::kControlCount];
  std::atomic<lv2EditSink*> editSink{nullptr};

  tinecho effect;
};
