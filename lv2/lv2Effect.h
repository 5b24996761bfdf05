// One LV2 plug-in instance: the LV2 host's ports and state calls, converted for the effect adapter.
// Control ports become host value changes when they change, MIDI atoms become MIDI messages, the
// audio ports become the block's channels (an unconnected second one gives the effect's mono
// behaviour), and the state is the adapter's state fields as three properties.
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "adapter/effectAdapter.h"
#include "lv2/lv2Ports.h"
#include "shell/tinecho.h"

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
  // Instantiation thread. Every activate starts from silence, as LV2 asks.
  void activate() { adapter->activate(); }
  void deactivate() { adapter->deactivate(); }
  // Audio thread: control changes at block start, then the block's MIDI, then the audio.
  void run(std::uint32_t frames);

  // The state thread, perhaps during run (the LV2 state rules). Besides the adapter's state fields
  // it records the control port values the effect has taken in: a learned controller moves a
  // parameter without moving the host's port, and the port must not undo that on reload.
  LV2_State_Status save(LV2_State_Store_Function store, LV2_State_Handle handle);
  // Loads a state of any version that wrote the layout this build knows; refuses one that the
  // adapter does not load (a later or unknown version, a program outside 0..4), or with a missing
  // or damaged property, without changing anything. Instantiation thread. A control port the host
  // holds at the value the state recorded for it is no change; one the host moves afterwards acts
  // as always.
  LV2_State_Status restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

  // For the UI, through instance access. GUI thread.
  effectAdapter& effect() { return *adapter; }
  // For tests that reach the running effect through instance access.
  tinecho& effectObject() { return adapter->effectForTests(); }
  // GUI thread: the value on the port scale the effect holds for parameter param when the host
  // announces its port at portValue: its own value if the port adds nothing (taken in already, or
  // recorded by a restored state), else the port value the next run takes in.
  double valueForPortEvent(int param, float portValue) const;

 private:
  lv2Effect(const LV2_URID_Map* map, std::unique_ptr<effectAdapter> adapter);
  void applyControlPorts();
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
  std::unique_ptr<effectAdapter> adapter;
};
