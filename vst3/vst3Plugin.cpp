#include "vst3/vst3Plugin.h"

#include "vst3/vst3Text.h"

using namespace vst3;

namespace {
constexpr int32 kAudioBusesEachWay = 1;
constexpr int32 kEventInputBuses = 1;
constexpr int32 kMidiChannels = 16;

// A main bus carries one or two channels: mono or stereo, nothing else.
int channelsOf(SpeakerArrangement arrangement) {
  if (arrangement == kSpeakerArrMono) return 1;
  if (arrangement == kSpeakerArrStereo) return 2;
  return 0;
}
SpeakerArrangement arrangementOf(int channels) { return channels == 1 ? kSpeakerArrMono : kSpeakerArrStereo; }
}  // namespace

vst3Plugin::vst3Plugin() = default;
vst3Plugin::~vst3Plugin() = default;

// ---- FUnknown ---------------------------------------------------------------------------------

tresult VST3CALL vst3Plugin::queryInterface(const char* iid, void** obj) {
  if (!obj) return kInvalidArgument;
  void* face = nullptr;
  if (sameUid(iid, FUnknown::iid) || sameUid(iid, IPluginBase::iid) || sameUid(iid, IComponent::iid))
    face = static_cast<IComponent*>(this);
  else if (sameUid(iid, IAudioProcessor::iid))
    face = static_cast<IAudioProcessor*>(this);
  else if (sameUid(iid, IProcessContextRequirements::iid))
    face = static_cast<IProcessContextRequirements*>(this);
  else if (sameUid(iid, IEditController::iid))
    face = static_cast<IEditController*>(this);
  else if (sameUid(iid, IMidiMapping::iid))
    face = static_cast<IMidiMapping*>(this);
  else if (sameUid(iid, IUnitInfo::iid))
    face = static_cast<IUnitInfo*>(this);
  *obj = face;
  if (!face) return kNoInterface;
  addRef();
  return kResultOk;
}

uint32 VST3CALL vst3Plugin::addRef() { return references.fetch_add(1, std::memory_order_relaxed) + 1; }

uint32 VST3CALL vst3Plugin::release() {
  const uint32 left = references.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;
  return left;
}

// ---- IPluginBase ------------------------------------------------------------------------------

tresult VST3CALL vst3Plugin::initialize(FUnknown*) {
  ++initialized;
  return kResultOk;
}

tresult VST3CALL vst3Plugin::terminate() {
  if (initialized == 0) return kResultFalse;
  if (--initialized == 0) {
    if (active.load()) setActive(0);
  }
  return kResultOk;
}

// ---- IComponent -------------------------------------------------------------------------------

// One object: the host finds the controller by queryInterface.
tresult VST3CALL vst3Plugin::getControllerClassId(char*) { return kNotImplemented; }

int32 VST3CALL vst3Plugin::getBusCount(MediaType type, BusDirection dir) {
  if (type == kAudio && (dir == kInput || dir == kOutput)) return kAudioBusesEachWay;
  if (type == kEvent && dir == kInput) return kEventInputBuses;
  return 0;
}

tresult VST3CALL vst3Plugin::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo* bus) {
  if (!bus || index < 0 || index >= getBusCount(type, dir)) return kInvalidArgument;
  bus->mediaType = type;
  bus->direction = dir;
  bus->busType = kMain;
  bus->flags = kDefaultActive;
  if (type == kAudio) {
    bus->channelCount = (dir == kInput ? inputChannels : outputChannels).load(std::memory_order_relaxed);
    copyText(bus->name, dir == kInput ? "Input" : "Output");
  } else {
    bus->channelCount = kMidiChannels;
    copyText(bus->name, "MIDI In");
  }
  return kResultOk;
}

tresult VST3CALL vst3Plugin::activateBus(MediaType type, BusDirection dir, int32 index, TBool) {
  return index >= 0 && index < getBusCount(type, dir) ? kResultOk : kInvalidArgument;
}

tresult VST3CALL vst3Plugin::setActive(TBool state) {
  active.store(state != 0);
  return kResultOk;
}

tresult VST3CALL vst3Plugin::setState(IBStream*) { return kNotImplemented; }
tresult VST3CALL vst3Plugin::getState(IBStream*) { return kNotImplemented; }

// ---- IAudioProcessor --------------------------------------------------------------------------

tresult VST3CALL vst3Plugin::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                SpeakerArrangement* outputs, int32 numOuts) {
  if (active.load()) return kResultFalse;
  if (numIns != kAudioBusesEachWay || numOuts != kAudioBusesEachWay || !inputs || !outputs) return kResultFalse;
  const int in = channelsOf(inputs[0]), out = channelsOf(outputs[0]);
  if (in == 0 || out == 0) return kResultFalse;
  inputChannels.store(in, std::memory_order_relaxed);
  outputChannels.store(out, std::memory_order_relaxed);
  return kResultTrue;
}

tresult VST3CALL vst3Plugin::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement* arr) {
  if (!arr || index != 0 || (dir != kInput && dir != kOutput)) return kInvalidArgument;
  *arr = arrangementOf((dir == kInput ? inputChannels : outputChannels).load(std::memory_order_relaxed));
  return kResultOk;
}

tresult VST3CALL vst3Plugin::canProcessSampleSize(int32 symbolicSampleSize) {
  return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

tresult VST3CALL vst3Plugin::setupProcessing(ProcessSetup* setup) {
  if (!setup || active.load()) return kResultFalse;
  if (setup->symbolicSampleSize != kSample32) return kResultFalse;
  sampleRate = setup->sampleRate;
  return kResultOk;
}

tresult VST3CALL vst3Plugin::setProcessing(TBool) { return kResultOk; }

tresult VST3CALL vst3Plugin::process(ProcessData*) { return kResultOk; }

uint32 VST3CALL vst3Plugin::getTailSamples() { return kNoTail; }

// ---- IEditController --------------------------------------------------------------------------

tresult VST3CALL vst3Plugin::setComponentState(IBStream*) { return kNotImplemented; }
int32 VST3CALL vst3Plugin::getParameterCount() { return 0; }
tresult VST3CALL vst3Plugin::getParameterInfo(int32, ParameterInfo*) { return kInvalidArgument; }
tresult VST3CALL vst3Plugin::getParamStringByValue(ParamID, ParamValue, String128) { return kInvalidArgument; }
tresult VST3CALL vst3Plugin::getParamValueByString(ParamID, TChar*, ParamValue*) { return kInvalidArgument; }
ParamValue VST3CALL vst3Plugin::normalizedParamToPlain(ParamID, ParamValue v) { return v; }
ParamValue VST3CALL vst3Plugin::plainParamToNormalized(ParamID, ParamValue v) { return v; }
ParamValue VST3CALL vst3Plugin::getParamNormalized(ParamID) { return 0.0; }
tresult VST3CALL vst3Plugin::setParamNormalized(ParamID, ParamValue) { return kInvalidArgument; }
tresult VST3CALL vst3Plugin::setComponentHandler(IComponentHandler*) { return kResultOk; }
IPlugView* VST3CALL vst3Plugin::createView(FIDString) { return nullptr; }

tresult VST3CALL vst3Plugin::getMidiControllerAssignment(int32, int16, CtrlNumber, ParamID*) {
  return kResultFalse;
}

tresult VST3CALL vst3Plugin::getUnitInfo(int32, UnitInfo*) { return kInvalidArgument; }
tresult VST3CALL vst3Plugin::getProgramListInfo(int32, ProgramListInfo*) { return kInvalidArgument; }
tresult VST3CALL vst3Plugin::getProgramName(ProgramListID, int32, String128) { return kInvalidArgument; }
tresult VST3CALL vst3Plugin::selectUnit(UnitID) { return kResultOk; }
