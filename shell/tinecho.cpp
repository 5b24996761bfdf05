/*
 * Connects the host's calls to the program bank, the parameter manager, the echo voice, MIDI
 * learning and the editor. A value from the host, a learned controller or a program change runs
 * through setParameter, which hands it to the current program, the manager, the voice and the
 * editor in that order. setProgram replays a program's values along this path and then installs
 * its controllers. Loading a chunk fills the records first and then selects the current program
 * again, so that the loaded state is heard.
 */
#include "shell/tinecho.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "editor/tinechoEditor.h"
#include "shell/factoryPrograms.h"
#include "params/textCopy.h"
#include "plugin/pluginInfo.h"

namespace {
constexpr char kNumberedName[] = "Init";  // shown with its program number
constexpr unsigned char kControlChange = 0xB0;
constexpr unsigned char kMaxMidiData = 0x7F;

// A switch's real value truncated to an integer. Chunks may hold any value, and a float beyond the
// int32 range has no defined conversion: those saturate.
std::int32_t switchPosition(float real) {
  // 2 to the power 31 is exact as a float while INT32_MAX is not, so the test uses the first value
  // that no longer fits. Within range the fraction is dropped: 1.9 gives 1 and -0.9 gives 0.
  if (real >= 2147483648.0f) return INT32_MAX;
  if (real <= -2147483648.0f) return INT32_MIN;
  return static_cast<std::int32_t>(real);
}
}  // namespace

tinecho::tinecho(audioMasterCallback audioMaster)
    : AudioEffectX(audioMaster, pluginInfo::kProgramCount, param::kCount) {
  canProcessReplacing();
  // Tells the host to save and restore state through getChunk and setChunk rather than parameter
  // by parameter.
  programsAreChunks();
  setNumInputs(pluginInfo::kInputCount);
  setNumOutputs(pluginInfo::kOutputCount);
  setUniqueID(pluginInfo::kUniqueId);

  // Needed before loadFactoryPrograms, which converts real units through it, and before
  // setProgram, whose setParameter calls use it without a null check.
  params = std::make_unique<tinechoParamManager>();
  // Closed until the host opens it; it must exist before setProgram(0) passes the values on.
  gui = new tinechoEditor(this, static_cast<tinechoLearnTarget&>(*this));
  loadFactoryPrograms();
  setProgram(0);
  updateChannelConfiguration();
}

// The explicit reset frees the parameter set ahead of the voice, which member order alone would
// destroy first.
tinecho::~tinecho() { params.reset(); }

void tinecho::loadFactoryPrograms() {
  for (int p = 0; p < pluginInfo::kProgramCount; ++p) {
    programs.setName(p, kFactoryPrograms[p].name);
    for (int i = 0; i < param::kCount; ++i) {
      programs.setController(p, i, kNoController);
      const float x = params->realToNormalized(i, kFactoryPrograms[p].values[i]);
      // Phrased so that a NaN fails the test as well and is stored as 0.
      programs.setValue(p, i, x >= 0.0f && x <= 1.0f ? x : 0.0f);
    }
  }
}

void tinecho::suspend() {}

// Only the pin queries: the echo tail, the filters and the feedback carry on where they stopped.
void tinecho::resume() { updateChannelConfiguration(); }

void tinecho::updateChannelConfiguration() {
  // Pins count from 0, so pin 1 is the second one. The first is not asked about: the answer is 1
  // or 2, never 0.
  connectedInputs.store(isInputConnected(1) ? 2 : 1, std::memory_order_relaxed);
  connectedOutputs.store(isOutputConnected(1) ? 2 : 1, std::memory_order_relaxed);
}

void tinecho::setSampleRate(float rate) {
  // Returning before the base class is told keeps the SDK's rate and the voice's rate equal.
  if (!dspRates::isUsable(rate)) return;
  AudioEffectX::setSampleRate(rate);
  voice.setSampleRate(rate);
}

void tinecho::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
  // The channel counts are read anew for each block, so a change found by resume applies from the
  // next call.
  voice.process(inputs, outputs, sampleFrames, connectedInputCount(), connectedOutputCount());
}

VstInt32 tinecho::processEvents(VstEvents* events) {
  if (!events) return 1;
  // The record declares room for two pointers; the host lays out numEvents of them. Walk them
  // through a pointer, not the declared array, whose bound means nothing here.
  VstEvent* const* list = events->events;
  for (VstInt32 i = 0; i < events->numEvents; ++i) {
    const VstEvent* e = list[i];
    if (!e || e->type != kVstMidiType) continue;  // sysex and unknown types skipped by their type
    const auto* midi = reinterpret_cast<const VstMidiEvent*>(e);
    // Read as unsigned because a plain char may be signed, and then a byte of 0x80 or more would
    // be negative and pass the range test below. Status 0xB3 masked with 0xF0 gives 0xB0, a
    // control change on the fourth channel.
    const auto status = static_cast<unsigned char>(midi->midiData[0]);
    const auto controller = static_cast<unsigned char>(midi->midiData[1]);
    // Any channel; a controller byte with the high bit set is not MIDI data.
    if ((status & 0xF0) != kControlChange || controller > kMaxMidiData) continue;
    learn.handleController(controller, static_cast<unsigned char>(midi->midiData[2]));
  }
  return 1;
}

void tinecho::setParameter(VstInt32 index, float value) {
  if (!param::isIndex(index)) return;
  programs.setValue(getProgram(), index, value);
  // Must come before soundingValue is asked for, as the voice gets the manager's answer for this
  // index and not the raw value.
  params->setNormalized(index, value);
  applyToVoice(index, params->soundingValue(index));
  // The editor (once open) shows the value at its next idle.
  if (gui) gui->setParameter(index, value);
}

void tinecho::applyToVoice(int index, float real) {
  switch (index) {
    case param::kMicLevel:
      voice.setMicLevel(real);
      break;
    case param::kDelay:
      voice.setDelayTime(real);
      break;
    case param::kRepeat:
      voice.setRepeat(real);
      break;
    case param::kDepth:
      voice.setDepth(real);
      break;
    case param::kInputSelector:
      voice.setInputSelect(switchPosition(real));
      break;
    case param::kPowerSwitch:
      voice.setPowerOn(switchPosition(real));
      break;
    default:
      break;
  }
}

float tinecho::getParameter(VstInt32 index) { return params->getNormalized(index); }

void tinecho::setProgram(VstInt32 program) {
  if (!pluginInfo::isProgram(program)) return;
  // Moves first because setParameter writes into whichever program is current: with the old one
  // still selected, the loop would overwrite its values with the new program's. As it is, each
  // value goes back into the slot it came from.
  current.store(program, std::memory_order_release);
  for (int i = 0; i < param::kCount; ++i) setParameter(i, programs.value(program, i));
  learn.installProgram(program);
}

void tinecho::setProgramName(char* name) { programs.setName(getProgram(), name); }

void tinecho::getProgramName(char* name) {
  if (!name) return;
  const int program = getProgram();
  char text[kRecordNameBytes];
  programs.name(program, text);
  // Only the exact text gets a number, counted from 1: program 2 shows as "Init 3". The lower-case
  // name of a new bank does not match and is shown as it is.
  if (std::strcmp(text, kNumberedName) == 0)
    std::snprintf(name, kRecordNameBytes, "%s %d", kNumberedName, program + 1);
  else
    textCopy::copyWithinSize(name, text, kRecordNameBytes);
}

bool tinecho::getProgramNameIndexed(VstInt32, VstInt32 index, char* text) {
  if (!text || !pluginInfo::isProgram(index)) return false;
  // Gives the stored name without the number that getProgramName may add.
  programs.name(index, text);
  return true;
}

void tinecho::getParameterLabel(VstInt32 index, char* label) {
  params->getLabel(index, label, kVstMaxParamStrLen);
}

void tinecho::getParameterDisplay(VstInt32 index, char* text) {
  params->getDisplay(index, text, kVstMaxParamStrLen);
}

void tinecho::getParameterName(VstInt32 index, char* text) {
  params->getName(index, text, kVstMaxParamStrLen);
}

VstInt32 tinecho::getChunk(void** data, bool isPreset) {
  if (!data) return 0;
  if (isPreset) {
    programs.writeRecord(getProgram(), programCopy.data());
    *data = programCopy.data();
    return static_cast<VstInt32>(kProgramRecordBytes);
  }
  // Records lie end to end, program 0 first: program 4 starts at byte 224 and the bank ends at
  // 280.
  for (int p = 0; p < pluginInfo::kProgramCount; ++p) programs.writeRecord(p, bankCopy.data() + p * kProgramRecordBytes);
  *data = bankCopy.data();
  return static_cast<VstInt32>(kBankBytes);
}

VstInt32 tinecho::setChunk(void* data, VstInt32 byteSize, bool isPreset) {
  if (!data) return 0;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  // The size must fit the kind exactly, 56 bytes for a program or 280 for a bank. Anything else is
  // refused before a record is touched, so the present state stays.
  if (isPreset && byteSize == static_cast<VstInt32>(kProgramRecordBytes)) {
    programs.readRecord(getProgram(), bytes);
  } else if (!isPreset && byteSize == static_cast<VstInt32>(kBankBytes)) {
    for (int p = 0; p < pluginInfo::kProgramCount; ++p) programs.readRecord(p, bytes + p * kProgramRecordBytes);
  } else {
    return 0;
  }
  // A bank chunk holds no current program number, so the selection stays where it was and its new
  // values and controllers are put to work.
  setProgram(getProgram());
  return 1;
}

void tinecho::setLearnHighlight(int index, bool on) {
  // Reached from the GUI thread on a learn press and from the event thread when a controller
  // completes learning.
  if (gui) gui->setLearnHighlight(index, on);
}

bool tinecho::getEffectName(char* name) {
  textCopy::copyWithinSize(name, pluginInfo::kEffectName, kVstMaxEffectNameLen);
  return true;
}

bool tinecho::getVendorString(char* text) {
  textCopy::copyWithinSize(text, pluginInfo::kVendorString, kVstMaxVendorStrLen);
  return true;
}

bool tinecho::getProductString(char* text) {
  textCopy::copyWithinSize(text, pluginInfo::kProductString, kVstMaxProductStrLen);
  return true;
}

VstIntPtr tinecho::vendorSpecific(VstInt32 lArg1, VstIntPtr lArg2, void* ptr, float opt) {
#if BH_OFFSCREEN_PROBE
  // The test build only: the offscreen editor's input and pixels for test hosts.
  if (lArg1 == kBhOffscreenProbeRequest)
    return gui && gui->offscreenProbe(static_cast<const BhOffscreenProbe**>(ptr)) ? 1 : 0;
#endif
  // Checked ahead of the parameter conversion, which receives every request not answered here.
  if (lArg1 == kVstEditorScaleIndex && lArg2 == kVstEditorScaleValue) return gui && gui->setHostScale(opt) ? 1 : 0;
  return params->convertForHost(lArg1, lArg2, opt, static_cast<float*>(ptr)) ? 1 : 0;
}

VstInt32 tinecho::canDo(char* text) {
  if (!text) return 0;
  for (const char* capability : pluginInfo::kCapabilities)
    if (std::strcmp(text, capability) == 0) return 1;
  // In VST 2 a 0 means "don't know", which is weaker than the -1 of a firm no.
  return 0;
}
