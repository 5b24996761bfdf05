// Our base classes for a VST 2.4 effect. AudioEffect fills the record and routes the dispatcher's
// opcodes to virtual operations with the conventional default answers; AudioEffectX adds the 2.x
// opcodes. A derived effect overrides what it needs. Nothing here throws: the C boundary answers 0.
#pragma once

#include "vst/aeffect.h"
#include "vst/aeffeditor.h"

class AudioEffect {
 public:
  // Host thread, inside the entry point.
  AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
  virtual ~AudioEffect();

  AEffect* getAeffect() { return &cEffect; }

  // Any thread. The dispatcher answers every opcode, known or not.
  virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

  virtual void open() {}
  virtual void close() {}
  virtual void suspend() {}
  virtual void resume() {}
  virtual void setSampleRate(float rate) { sampleRate = rate; }
  virtual void setBlockSize(VstInt32 size) { blockSize = size; }
  virtual float getSampleRate() { return sampleRate; }

  // Audio thread.
  virtual void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) = 0;
  virtual void processDoubleReplacing(double**, double**, VstInt32) {}

  // Any thread (automation, GUI, audio).
  virtual void setParameter(VstInt32, float) {}
  virtual float getParameter(VstInt32) { return 0; }
  // GUI thread: the plug-in's own setParameter, then the host is told.
  virtual void setParameterAutomated(VstInt32 index, float value);

  virtual VstInt32 getProgram() { return curProgram; }
  virtual void setProgram(VstInt32 program) { curProgram = program; }
  virtual void setProgramName(char*) {}
  virtual void getProgramName(char* name) { *name = 0; }
  virtual void getParameterLabel(VstInt32, char* label) { *label = 0; }
  virtual void getParameterDisplay(VstInt32, char* text) { *text = 0; }
  virtual void getParameterName(VstInt32, char* text) { *text = 0; }
  virtual VstInt32 getChunk(void**, bool) { return 0; }
  virtual VstInt32 setChunk(void*, VstInt32, bool) { return 0; }

  void setUniqueID(VstInt32 id) { cEffect.uniqueID = id; }
  void setNumInputs(VstInt32 n) { cEffect.numInputs = n; }
  void setNumOutputs(VstInt32 n) { cEffect.numOutputs = n; }
  void canProcessReplacing(bool state = true) { setFlag(effFlagsCanReplacing, state); }
  void programsAreChunks(bool state = true) { setFlag(effFlagsProgramChunks, state); }
  void setInitialDelay(VstInt32 delay) { cEffect.initialDelay = delay; }

  // Takes ownership; the editor is deleted with the effect.
  void setEditor(AEffEditor* e);
  AEffEditor* getEditor() { return editor; }

  // Host callbacks.
  VstInt32 getMasterVersion();
  bool beginEdit(VstInt32 index);
  bool endEdit(VstInt32 index);
  // The host answers 1 to canDo text (audioMasterCanDo); 0 and -1 both mean no.
  bool canHostDo(const char* text);
  // Asks the host to resize the editor's window (audioMasterSizeWindow); true if it did.
  bool sizeWindow(VstInt32 width, VstInt32 height);
  VstIntPtr callHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0);

 protected:
  void setFlag(VstInt32 flag, bool state);

  audioMasterCallback audioMaster;
  AEffEditor* editor = nullptr;
  float sampleRate = 44100.0f;
  VstInt32 blockSize = 1024;
  VstInt32 numPrograms;
  VstInt32 numParams;
  VstInt32 curProgram = 0;
  AEffect cEffect;
};

class AudioEffectX : public AudioEffect {
 public:
  using AudioEffect::AudioEffect;

  VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override;

  virtual bool canParameterBeAutomated(VstInt32) { return true; }
  virtual bool string2parameter(VstInt32, char*) { return false; }
  virtual bool getProgramNameIndexed(VstInt32, VstInt32, char*) { return false; }
  virtual VstInt32 processEvents(VstEvents*) { return 0; }
  virtual VstInt32 getPlugCategory() { return kPlugCategUnknown; }
  virtual bool setBypass(bool) { return false; }
  virtual bool getEffectName(char*) { return false; }
  virtual bool getVendorString(char*) { return false; }
  virtual bool getProductString(char*) { return false; }
  virtual VstInt32 getVendorVersion() { return 0; }
  virtual VstIntPtr vendorSpecific(VstInt32, VstIntPtr, void*, float) { return 0; }
  virtual VstInt32 canDo(char*) { return 0; }
  virtual VstInt32 getTailSize() { return 0; }
  virtual VstInt32 getVstVersion() { return 2400; }
  virtual VstInt32 getCurrentMidiProgram() { return -1; }

  bool isInputConnected(VstInt32 input);
  bool isOutputConnected(VstInt32 output);
};
