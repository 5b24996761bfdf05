// The effect the host creates and talks to: identity, capabilities, channel configuration, and the
// routing of the host's requests to the parts that do the work (the echo voice, the parameter set,
// the programs, MIDI learning). Holds no DSP of its own.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "dsp/echoVoice.h"
#include "editor/learnTarget.h"
#include "shell/midiLearn.h"
#include "shell/programBank.h"
#include "shell/tinechoParamManager.h"
#include "vst/audioeffect.h"

class tinechoEditor;

class tinecho : public AudioEffectX, private midiLearnClient, private tinechoLearnTarget {
 public:
  // Host thread, inside the entry point.
  explicit tinecho(audioMasterCallback audioMaster);
  ~tinecho() override;

  // Host thread.
  void suspend() override;
  void resume() override;
  // Host thread, while processing is stopped: the echo starts again from silence (the delay
  // lines, the filters and the feedback cleared; parameters, programs and learning stay). For the
  // formats whose activation starts afresh; VST 2's resume keeps the tail and never calls it.
  void clearEchoHistory() { voice.clearHistory(); }
  // Host thread, while suspended. Rates that are not usable are ignored.
  void setSampleRate(float rate) override;

  // Audio thread.
  void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
  // Audio thread (or whichever thread the host delivers events on). Answers 1.
  VstInt32 processEvents(VstEvents* events) override;

  // Any thread: stores the value in the current program, the registry and the DSP, and passes it
  // to the editor. Indices outside the six are ignored.
  void setParameter(VstInt32 index, float value) override;
  float getParameter(VstInt32 index) override;

  // Any thread: the normalised value parameter index holds in program (0 for indices outside).
  float programValue(int program, int index) const { return programs.value(program, index); }

  // Host thread: programs and their names (buffers of at least 24 bytes).
  VstInt32 getProgram() override { return current.load(std::memory_order_acquire); }
  void setProgram(VstInt32 program) override;
  void setProgramName(char* name) override;
  void getProgramName(char* name) override;
  bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;

  // Host thread: parameter texts into the host's 8-character buffers.
  void getParameterLabel(VstInt32 index, char* label) override;
  void getParameterDisplay(VstInt32 index, char* text) override;
  void getParameterName(VstInt32 index, char* text) override;

  // Host thread. getChunk hands out a copy taken at the call. Bank and program chunks have a copy
  // each, valid until the next getChunk of the same kind or the effect's end: a host that asks for
  // the bank and then for a program before it copies either keeps both intact.
  VstInt32 getChunk(void** data, bool isPreset) override;
  VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;

  // Host thread; texts go into the host's buffers (32 and 64 bytes).
  bool getEffectName(char* name) override;
  bool getVendorString(char* text) override;
  bool getProductString(char* text) override;
  VstInt32 getVendorVersion() override { return pluginInfo::kVendorVersion; }
  VstIntPtr vendorSpecific(VstInt32 lArg1, VstIntPtr lArg2, void* ptr, float opt) override;
  VstInt32 canDo(char* text) override;
  VstInt32 getPlugCategory() override { return kPlugCategEffect; }

  // GUI thread: the editor's Ctrl+Shift gesture on parameter control index.
  void toggleLearn(int index) override { learn.toggleLearn(index); }
  // Any thread: the parameter learning waits for, or -1.
  int learningParameter() const override { return learn.waitingParam(); }
  // Any thread: the controller number that drives parameter index in the current program, or -1.
  int learnedController(int index) const { return learn.controllerFor(index); }

  // Any thread: the channel layout the echo voice serves, 1 or 2 each.
  int connectedInputCount() const { return connectedInputs.load(std::memory_order_relaxed); }
  int connectedOutputCount() const { return connectedOutputs.load(std::memory_order_relaxed); }

  // For tests that link the effect directly.
  const echoVoice& voiceForTests() const { return voice; }
  const midiLearn& learnForTests() const { return learn; }

 private:
  // midiLearnClient
  void setParameterFromMidi(int index, float value) override { setParameter(index, value); }
  void setLearnHighlight(int index, bool on) override;
  int currentProgram() const override { return current.load(std::memory_order_acquire); }

  // Asks the host whether the second input and output pins are connected.
  void updateChannelConfiguration();
  void loadFactoryPrograms();
  // Hands the value a parameter acts with (its soundingValue) to the signal path.
  void applyToVoice(int index, float real);

  programBank programs;
  midiLearn learn{programs, *this};
  std::atomic<VstInt32> current{0};
  std::unique_ptr<tinechoParamManager> params;
  echoVoice voice;
  std::atomic<std::int32_t> connectedInputs{2};
  std::atomic<std::int32_t> connectedOutputs{2};
  std::array<std::uint8_t, kBankBytes> bankCopy{};
  std::array<std::uint8_t, kProgramRecordBytes> programCopy{};
  // The editor, owned by the SDK base (which deletes it after our destructor); set once in the
  // constructor, before any other thread can see the effect.
  tinechoEditor* gui = nullptr;
};
