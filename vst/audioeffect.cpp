/*
 * Carries host calls from a plain C record to a C++ effect object and answers back. The
 * constructor fills cEffect with the static entry points and stores the object's own address in
 * it, so an entry point can cast that address back and forward the call. Opcodes reach
 * AudioEffectX::dispatcher first when the effect derives from it; what it does not handle falls
 * through to AudioEffect::dispatcher, which answers 0 to the rest. In the other direction,
 * callHost hands requests to audioMaster together with the same record. The record is a member of
 * the object, so both end together when effClose deletes the effect.
 */
#include "vst/audioeffect.h"

#include <cstdint>
#include <cstring>

// The record's C entry points. Each one turns the record back into its object and keeps every C++
// exception on our side of the boundary: the host gets 0 instead.
extern "C" {
static VstIntPtr VSTCALLBACK dispatchEffect(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                            void* ptr, float opt) {
  if (!e || !e->object) return 0;
  try {
    // The constructor stored an AudioEffect pointer, so the void pointer must be cast back to that
    // type and no other. The virtual call then finds the derived dispatcher.
    return static_cast<AudioEffect*>(e->object)->dispatcher(opcode, index, value, ptr, opt);
  } catch (...) {
    return 0;
  }
}

static void VSTCALLBACK processEffect(AEffect*, float**, float**, VstInt32) {
  // The deprecated accumulating call: this effect only replaces.
}

static void VSTCALLBACK processReplacingEffect(AEffect* e, float** inputs, float** outputs,
                                               VstInt32 sampleFrames) {
  if (!e || !e->object) return;
  try {
    // There is no result to report a failure with: an exception ends the block with whatever had
    // reached outputs by then.
    static_cast<AudioEffect*>(e->object)->processReplacing(inputs, outputs, sampleFrames);
  } catch (...) {
  }
}

static void VSTCALLBACK processDoubleReplacingEffect(AEffect* e, double** inputs, double** outputs,
                                                     VstInt32 sampleFrames) {
  if (!e || !e->object) return;
  try {
    static_cast<AudioEffect*>(e->object)->processDoubleReplacing(inputs, outputs, sampleFrames);
  } catch (...) {
  }
}

static void VSTCALLBACK setParameterEffect(AEffect* e, VstInt32 index, float value) {
  if (!e || !e->object) return;
  try {
    static_cast<AudioEffect*>(e->object)->setParameter(index, value);
  } catch (...) {
  }
}

static float VSTCALLBACK getParameterEffect(AEffect* e, VstInt32 index) {
  if (!e || !e->object) return 0;
  try {
    return static_cast<AudioEffect*>(e->object)->getParameter(index);
  } catch (...) {
    return 0;
  }
}
}

AudioEffect::AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : audioMaster(audioMaster), numPrograms(numPrograms), numParams(numParams) {
  // Has to come before the assignments below. Fields not set here, such as initialDelay, then read
  // as zero.
  std::memset(&cEffect, 0, sizeof(cEffect));
  cEffect.magic = kEffectMagic;
  cEffect.dispatcher = dispatchEffect;
  cEffect.process = processEffect;
  cEffect.setParameter = setParameterEffect;
  cEffect.getParameter = getParameterEffect;
  cEffect.numPrograms = numPrograms;
  cEffect.numParams = numParams;
  cEffect.numInputs = 1;
  cEffect.numOutputs = 2;
  // Capabilities start switched off. The derived effect raises them through setFlag, so filling
  // processReplacing below does not by itself announce it; canProcessReplacing does.
  cEffect.flags = 0;
  cEffect.ioRatio = 1.0f;
  cEffect.object = this;
  cEffect.uniqueID = fourCharId('N', 'o', 'E', 'f');
  cEffect.version = 1;
  cEffect.processReplacing = processReplacingEffect;
  cEffect.processDoubleReplacing = processDoubleReplacingEffect;
}

AudioEffect::~AudioEffect() {
  // The derived part of the effect is already destroyed here, so an editor's destructor must not
  // rely on the derived effect's members or overrides.
  delete editor;
  editor = nullptr;
  cEffect.object = nullptr;
}

// Changes only the given bits: clearing 0x10 in 0x11 leaves 0x01.
void AudioEffect::setFlag(VstInt32 flag, bool state) {
  if (state)
    cEffect.flags |= flag;
  else
    cEffect.flags &= ~flag;
}

void AudioEffect::setEditor(AEffEditor* e) {
  editor = e;
  setFlag(effFlagsHasEditor, e != nullptr);
}

VstIntPtr AudioEffect::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  return audioMaster ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
}

// Bypasses callHost to pass a null record: the question concerns the host and not an instance.
// Without a callback the answer stays 1.
VstInt32 AudioEffect::getMasterVersion() {
  VstInt32 version = 1;
  if (audioMaster) {
    version = static_cast<VstInt32>(audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0));
    if (version == 0) version = 1;  // old hosts answer 0 to an unknown request
  }
  return version;
}

// Storing first means that a host which reads the parameter back from inside the callback finds
// what the effect has stored.
void AudioEffect::setParameterAutomated(VstInt32 index, float value) {
  setParameter(index, value);
  callHost(audioMasterAutomate, index, 0, nullptr, value);
}

// Opens an edit gesture; setParameterAutomated calls for the same index belong between this and
// endEdit.
bool AudioEffect::beginEdit(VstInt32 index) { return callHost(audioMasterBeginEdit, index) != 0; }

bool AudioEffect::endEdit(VstInt32 index) { return callHost(audioMasterEndEdit, index) != 0; }

bool AudioEffect::canHostDo(const char* text) {
  return callHost(audioMasterCanDo, 0, 0, const_cast<char*>(text)) == 1;
}

bool AudioEffect::sizeWindow(VstInt32 width, VstInt32 height) {
  return callHost(audioMasterSizeWindow, width, height) != 0;
}

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                  float opt) {
  switch (opcode) {
    case effOpen:
      open();
      return 0;
    case effClose:
      // close() runs while the derived object is still whole. After the delete, neither members
      // nor the record may be touched, so the answer is a constant.
      close();
      delete this;
      return 1;
    case effSetProgram:
      // The range is checked at full width before narrowing; otherwise a 64-bit 4294967296 would
      // turn into program 0.
      if (value >= 0 && value < numPrograms) setProgram(static_cast<VstInt32>(value));
      return 0;
    case effGetProgram:
      return getProgram();
    case effSetProgramName:
      if (ptr) setProgramName(static_cast<char*>(ptr));
      return 0;
    case effGetProgramName:
      if (ptr) getProgramName(static_cast<char*>(ptr));
      return 0;
    case effGetParamLabel:
      // No length comes with the text buffers, so an override must keep to the protocol's own size
      // limits.
      if (ptr) getParameterLabel(index, static_cast<char*>(ptr));
      return 0;
    case effGetParamDisplay:
      if (ptr) getParameterDisplay(index, static_cast<char*>(ptr));
      return 0;
    case effGetParamName:
      if (ptr) getParameterName(index, static_cast<char*>(ptr));
      return 0;
    case effSetSampleRate:
      setSampleRate(opt);
      return 0;
    case effSetBlockSize:
      setBlockSize(static_cast<VstInt32>(value));
      return 0;
    case effMainsChanged:
      if (value)
        resume();
      else
        suspend();
      return 0;
    case effEditGetRect:
      if (!editor || !ptr) return 0;
      return editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
    case effEditOpen:
      return editor && editor->open(ptr) ? 1 : 0;
    case effEditClose:
      if (editor) editor->close();
      return 0;
    case effEditIdle:
      if (editor) editor->idle();
      return 0;
    case effIdentify:
      return fourCharId('N', 'v', 'E', 'f');
    case effGetChunk:
      if (!ptr) return 0;
      // A nonzero index asks for the current program alone, zero for the whole bank. The result is
      // the size in bytes, 0 meaning no data.
      return getChunk(static_cast<void**>(ptr), index != 0);
    case effSetChunk:
      // A size beyond 32 bits must not wrap into one that looks right.
      if (!ptr || value < 0 || value > INT32_MAX) return 0;
      return setChunk(ptr, static_cast<VstInt32>(value), index != 0);
    default:
      return 0;
  }
}

VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                   float opt) {
  switch (opcode) {
    case effProcessEvents:
      return ptr ? processEvents(static_cast<VstEvents*>(ptr)) : 0;
    case effCanBeAutomated:
      return canParameterBeAutomated(index) ? 1 : 0;
    case effString2Parameter:
      return ptr && string2parameter(index, static_cast<char*>(ptr)) ? 1 : 0;
    case effGetProgramNameIndexed:
      // The argument order is swapped on purpose: value carries the category and index the
      // program.
      return ptr && getProgramNameIndexed(static_cast<VstInt32>(value), index, static_cast<char*>(ptr))
                 ? 1
                 : 0;
    case effGetPlugCategory:
      return getPlugCategory();
    case effSetBypass:
      return setBypass(value != 0) ? 1 : 0;
    case effGetEffectName:
      return ptr && getEffectName(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetVendorString:
      return ptr && getVendorString(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetProductString:
      return ptr && getProductString(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetVendorVersion:
      return getVendorVersion();
    case effVendorSpecific:
      return vendorSpecific(index, value, ptr, opt);
    case effCanDo:
      return ptr ? canDo(static_cast<char*>(ptr)) : 0;
    case effGetTailSize:
      return getTailSize();
    case effGetVstVersion:
      return getVstVersion();
    case effEditKeyDown:
    case effEditKeyUp: {
      if (!editor) return 0;
      // One key arrives spread over three arguments, the modifiers as a float, so 2.0 becomes 2.
      // The struct lives only for this call; a handler must not keep its address.
      VstKeyCode key{index, static_cast<unsigned char>(value), static_cast<unsigned char>(opt)};
      return (opcode == effEditKeyDown ? editor->onKeyDown(key) : editor->onKeyUp(key)) ? 1 : 0;
    }
    case effSetEditKnobMode:
      if (editor) editor->setKnobMode(static_cast<VstInt32>(value));
      return 0;
    case effGetCurrentMidiProgram:
      return getCurrentMidiProgram();
    default:
      return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
  }
}

bool AudioEffectX::isInputConnected(VstInt32 input) {
  // The host answers 0 for a connected pin, hence the reversed test. With no callback, callHost
  // also gives 0 and the pin counts as connected. The value 0 selects inputs, 1 outputs.
  return callHost(audioMasterPinConnected, input, 0) == 0;
}

bool AudioEffectX::isOutputConnected(VstInt32 output) {
  return callHost(audioMasterPinConnected, output, 1) == 0;
}
