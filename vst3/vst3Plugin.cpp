#include "vst3/vst3Plugin.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "vst3/vst3Facts.h"
#include "vst3/vst3Text.h"
#include "vst3/vst3View.h"

using namespace vst3;

namespace {
constexpr int32 kAudioBusesEachWay = 1;
constexpr int32 kEventInputBuses = 1;
constexpr int32 kMidiChannels = 16;
constexpr int32 kProgramSteps = pluginInfo::kProgramCount - 1;
// The parameters as the host lists them: the six, the program selector, the proxies.
constexpr int32 kProgramParamIndex = param::kCount;
constexpr int32 kParameterCount = param::kCount + 1 + vst3Facts::kProxyCount;

// A main bus carries one or two channels: mono or stereo, nothing else.
int channelsOf(SpeakerArrangement arrangement) {
  if (arrangement == kSpeakerArrMono) return 1;
  if (arrangement == kSpeakerArrStereo) return 2;
  return 0;
}
SpeakerArrangement arrangementOf(int channels) { return channels == 1 ? kSpeakerArrMono : kSpeakerArrStereo; }

// The one parameter of the six with this id, or null.
const param::identity* effectParameter(ParamID id) { return param::byVst3Id(id); }
bool isProxy(ParamID id) {
  return id >= vst3Facts::kProxyParamBase && id < vst3Facts::kProxyParamBase + vst3Facts::kProxyCount;
}

// A host's normalised value held to [0, 1]; one that is not a number counts as 0.
double clamped(ParamValue normalised) {
  if (!(normalised >= 0.0)) return 0.0;
  return normalised > 1.0 ? 1.0 : normalised;
}

// VST 3's normalised value of a format value, and back: the fraction of the row's format range.
double toNormalised(const param::identity& row, double formatValue) {
  return (formatValue - row.formatMin) / (row.formatMax - row.formatMin);
}
double toFormat(const param::identity& row, ParamValue normalised) {
  return row.formatMin + clamped(normalised) * (row.formatMax - row.formatMin);
}

// The program a normalised selector value stands for, by the stepped parameters' rule.
int programOf(ParamValue normalised) {
  const int step = static_cast<int>(clamped(normalised) * (kProgramSteps + 1));
  return step > kProgramSteps ? kProgramSteps : step;
}

// Reads a whole state blob from the stream's current position, in as many pieces as it gives.
// Only the blob's own bytes are read: a host may keep more after them.
bool readBlob(IBStream* stream, stateBlob::readBuffer& buffer) {
  return stateBlob::readAll(buffer.data, stateBlob::kBytes, &buffer.size, [stream](void* to, std::uint64_t size) {
    int32 got = 0;
    if (stream->read(to, static_cast<int32>(size), &got) != kResultOk) return std::int64_t{-1};
    return static_cast<std::int64_t>(got);
  });
}
}  // namespace

vst3Plugin* vst3Plugin::create() {
  auto* plugin = new (std::nothrow) vst3Plugin();
  if (!plugin) return nullptr;
  plugin->adapter = effectAdapter::create(44100.0);
  if (!plugin->adapter) {
    delete plugin;
    return nullptr;
  }
  plugin->adapter->setEditorListener(plugin);
  return plugin;
}

vst3Plugin::~vst3Plugin() {
  if (adapter) adapter->setEditorListener(nullptr);
  if (handler) handler->release();
  if (hostContext) hostContext->release();
}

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

// The component and the controller are one object: a host may initialise it through both faces
// and terminate it through both; the last terminate lets go of the host.
tresult VST3CALL vst3Plugin::initialize(FUnknown* context) {
  if (initialized++ == 0 && context) {
    context->addRef();
    hostContext = context;
  }
  return kResultOk;
}

tresult VST3CALL vst3Plugin::terminate() {
  if (initialized == 0) return kResultFalse;
  if (--initialized > 0) return kResultOk;
  if (active.load(std::memory_order_relaxed)) setActive(0);
  setComponentHandler(nullptr);
  if (hostContext) hostContext->release();
  hostContext = nullptr;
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

// Any bus may be switched; process serves whatever buffers come.
tresult VST3CALL vst3Plugin::activateBus(MediaType type, BusDirection dir, int32 index, TBool) {
  return index >= 0 && index < getBusCount(type, dir) ? kResultOk : kInvalidArgument;
}

// Every activation starts from silence; the values, programs and learning stay.
tresult VST3CALL vst3Plugin::setActive(TBool state) {
  const bool on = state != 0;
  if (on == active.load(std::memory_order_relaxed)) return kResultOk;
  if (on) {
    programPlayed.store(adapter->currentProgram(), std::memory_order_relaxed);
    adapter->activate();
  } else {
    adapter->deactivate();
  }
  active.store(on, std::memory_order_relaxed);
  return kResultOk;
}

tresult VST3CALL vst3Plugin::setState(IBStream* state) {
  if (!state) return kInvalidArgument;
  stateBlob::readBuffer buffer;
  if (!readBlob(state, buffer) || !adapter->loadState(buffer.data, buffer.size)) return kResultFalse;
  tellValuesChanged();
  return kResultOk;
}

tresult VST3CALL vst3Plugin::getState(IBStream* state) {
  if (!state) return kInvalidArgument;
  stateBlob::bytes blob;
  adapter->saveState(blob);
  const bool written = stateBlob::writeAll(blob.data(), blob.size(), [state](const std::uint8_t* from, std::uint64_t size) {
    int32 put = 0;
    if (state->write(const_cast<std::uint8_t*>(from), static_cast<int32>(size), &put) != kResultOk)
      return std::int64_t{-1};
    return static_cast<std::int64_t>(put);
  });
  return written ? kResultOk : kResultFalse;
}

// ---- IAudioProcessor --------------------------------------------------------------------------

// Mono or stereo on either side: one channel gives the effect's mono behaviour.
tresult VST3CALL vst3Plugin::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                SpeakerArrangement* outputs, int32 numOuts) {
  if (active.load(std::memory_order_relaxed)) return kResultFalse;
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

// The effect computes in single precision only.
tresult VST3CALL vst3Plugin::canProcessSampleSize(int32 symbolicSampleSize) {
  return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

tresult VST3CALL vst3Plugin::setupProcessing(ProcessSetup* setup) {
  if (!setup || active.load(std::memory_order_relaxed)) return kResultFalse;
  if (setup->symbolicSampleSize != kSample32) return kResultFalse;
  adapter->setSampleRate(setup->sampleRate);
  return kResultOk;
}

// Starting and stopping the process calls keeps the echo's tail (only setActive clears it).
tresult VST3CALL vst3Plugin::setProcessing(TBool) { return kResultOk; }

tresult VST3CALL vst3Plugin::process(ProcessData* data) {
  if (!data) return kInvalidArgument;
  if (data->symbolicSampleSize != kSample32) return kInvalidArgument;
  applyInputChanges(data->inputParameterChanges);
  const int program = adapter->currentProgram();
  const bool programChanged = program != programPlayed.load(std::memory_order_relaxed);
  programPlayed.store(program, std::memory_order_relaxed);
  if (data->numSamples <= 0 || data->numOutputs < 1 || !data->outputs || data->outputs[0].numChannels < 1 ||
      !data->outputs[0].channelBuffers32 || !data->outputs[0].channelBuffers32[0]) {
    adapter->deliverMidi();  // a flush of parameter changes only: no buffers are touched
  } else {
    const AudioBusBuffers& out = data->outputs[0];
    const uint32 frames = static_cast<uint32>(data->numSamples);
    const uint32 outCount = out.numChannels > 1 ? 2 : 1;
    const bool haveInput = data->numInputs >= 1 && data->inputs && data->inputs[0].numChannels >= 1 &&
                           data->inputs[0].channelBuffers32 && data->inputs[0].channelBuffers32[0];
    if (haveInput) {
      const AudioBusBuffers& in = data->inputs[0];
      adapter->process(in.channelBuffers32, in.numChannels > 1 ? 2 : 1, out.channelBuffers32, outCount, frames);
    } else {
      // No input bus buffers: the effect hears silence, in place in the output.
      for (uint32 c = 0; c < outCount; ++c)
        if (out.channelBuffers32[c])
          for (uint32 i = 0; i < frames; ++i) out.channelBuffers32[c][i] = 0.0f;
      adapter->process(out.channelBuffers32, outCount, out.channelBuffers32, outCount, frames);
    }
    data->outputs[0].silenceFlags = 0;
  }
  reportOutputChanges(data->outputParameterChanges, programChanged);
  return kResultOk;
}

// Every queue's points, merged by offset (the proxies' controllers and the values keep their
// order), each acting at the block start: the block plays with the last value of each.
void vst3Plugin::applyInputChanges(IParameterChanges* changes) {
  if (!changes) return;
  constexpr int32 kMaxQueues = 256;
  const int32 count = changes->getParameterCount();
  const int32 queues = count < kMaxQueues ? (count > 0 ? count : 0) : kMaxQueues;
  IParamValueQueue* queue[kMaxQueues];
  int32 next[kMaxQueues];
  for (int32 q = 0; q < queues; ++q) {
    queue[q] = changes->getParameterData(q);
    next[q] = 0;
  }
  for (;;) {
    int32 best = -1, bestOffset = 0;
    ParamValue bestValue = 0.0;
    for (int32 q = 0; q < queues; ++q) {
      if (!queue[q] || next[q] >= queue[q]->getPointCount()) continue;
      int32 offset = 0;
      ParamValue value = 0.0;
      if (queue[q]->getPoint(next[q], &offset, &value) != kResultOk) {
        next[q] = queue[q]->getPointCount();  // a queue that cannot answer gives nothing more
        continue;
      }
      if (best < 0 || offset < bestOffset) {
        best = q;
        bestOffset = offset;
        bestValue = value;
      }
    }
    if (best < 0) return;
    ++next[best];
    applyChange(queue[best]->getParameterId(), bestValue, bestOffset);
  }
}

void vst3Plugin::applyChange(ParamID id, ParamValue value, int32 offset) {
  if (const param::identity* row = effectParameter(id)) {
    adapter->hostValue(row->index, toFormat(*row, value));
  } else if (id == vst3Facts::kProgramParamId) {
    const int program = programOf(value);
    if (program != adapter->currentProgram()) adapter->selectProgram(program);
  } else if (isProxy(id)) {
    const std::uint8_t message[3] = {0xB0, static_cast<std::uint8_t>(id - vst3Facts::kProxyParamBase),
                                     static_cast<std::uint8_t>(std::lround(clamped(value) * 127.0))};
    adapter->midi(message, sizeof message, static_cast<std::uint32_t>(offset < 0 ? 0 : offset));
  }
}

// What the host did not send but the block changed: values learned controllers moved, and after
// a program change every value, so the host's automation lanes and saved project agree with what
// is heard.
void vst3Plugin::reportOutputChanges(IParameterChanges* changes, bool programChanged) {
  effectAdapter::learnedMove moves[param::kCount];
  const int moved = adapter->takeLearnedMoves(moves);
  if (!changes) return;
  auto report = [changes](ParamID id, ParamValue value) {
    int32 index = 0;
    if (IParamValueQueue* queue = changes->addParameterData(&id, &index)) queue->addPoint(0, value, &index);
  };
  if (programChanged) {
    report(vst3Facts::kProgramParamId, static_cast<double>(adapter->currentProgram()) / kProgramSteps);
    for (const param::identity& row : param::kTable) report(row.vst3Id, toNormalised(row, adapter->value(row.index)));
    return;
  }
  for (int i = 0; i < moved; ++i) {
    const param::identity& row = param::kTable[moves[i].index];
    report(row.vst3Id, toNormalised(row, moves[i].value));
  }
}

// The echo rings for as long as its feedback lets it: the host keeps processing after the input.
uint32 VST3CALL vst3Plugin::getTailSamples() { return kInfiniteTail; }

// ---- IEditController --------------------------------------------------------------------------

// The component's state is this object's own: setState has applied it already.
tresult VST3CALL vst3Plugin::setComponentState(IBStream* state) { return state ? kResultOk : kInvalidArgument; }

int32 VST3CALL vst3Plugin::getParameterCount() { return kParameterCount; }

tresult VST3CALL vst3Plugin::getParameterInfo(int32 paramIndex, ParameterInfo* info) {
  if (!info || paramIndex < 0 || paramIndex >= kParameterCount) return kInvalidArgument;
  *info = ParameterInfo{};
  info->unitId = kRootUnitId;
  if (paramIndex < param::kCount) {
    const param::identity& row = param::kTable[paramIndex];
    info->id = row.vst3Id;
    copyText(info->title, row.name);
    copyText(info->shortTitle, row.shortName);
    copyText(info->units, row.unit);
    info->stepCount = row.stepCount;
    info->defaultNormalizedValue = toNormalised(row, adapter->defaultValue(row.index));
    info->flags = kCanAutomate | (row.stepCount > 0 ? kIsList : 0);
  } else if (paramIndex == kProgramParamIndex) {
    info->id = vst3Facts::kProgramParamId;
    copyText(info->title, "Program");
    copyText(info->shortTitle, "Program");
    info->stepCount = kProgramSteps;
    info->flags = kIsList | kIsProgramChange;
  } else {
    const int cc = paramIndex - kProgramParamIndex - 1;
    info->id = vst3Facts::kProxyParamBase + static_cast<ParamID>(cc);
    char title[16];
    std::snprintf(title, sizeof title, "MIDI CC %d", cc);
    copyText(info->title, title);
    copyText(info->shortTitle, title);
    info->stepCount = 127;
    info->flags = kIsHidden | kIsReadOnly;
  }
  return kResultOk;
}

tresult VST3CALL vst3Plugin::getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) {
  if (!string) return kInvalidArgument;
  char text[64] = {};
  if (const param::identity* row = effectParameter(id)) {
    if (!adapter->valueText(row->index, toFormat(*row, valueNormalized), text, sizeof text)) return kResultFalse;
  } else if (id == vst3Facts::kProgramParamId) {
    if (!adapter->programName(programOf(valueNormalized), text)) return kResultFalse;
  } else if (isProxy(id)) {
    std::snprintf(text, sizeof text, "%ld", std::lround(clamped(valueNormalized) * 127.0));
  } else {
    return kInvalidArgument;
  }
  copyText128(string, text);
  return kResultOk;
}

tresult VST3CALL vst3Plugin::getParamValueByString(ParamID id, TChar* string, ParamValue* valueNormalized) {
  if (!string || !valueNormalized) return kInvalidArgument;
  char text[129];
  latin1Text(string, text);
  if (const param::identity* row = effectParameter(id)) {
    double formatValue = 0.0;
    if (!effectAdapter::textValue(row->index, text, &formatValue)) return kResultFalse;
    *valueNormalized = toNormalised(*row, formatValue);
    return kResultOk;
  }
  if (id == vst3Facts::kProgramParamId) {
    for (int p = 0; p < pluginInfo::kProgramCount; ++p) {
      char name[kRecordNameBytes] = {};
      if (adapter->programName(p, name) && std::strcmp(text, name) == 0) {
        *valueNormalized = static_cast<double>(p) / kProgramSteps;
        return kResultOk;
      }
    }
    return kResultFalse;
  }
  return isProxy(id) ? kResultFalse : kInvalidArgument;
}

// Plain values are the format scale: the sliders 0 to 10, a switch's position, a program's number.
ParamValue VST3CALL vst3Plugin::normalizedParamToPlain(ParamID id, ParamValue valueNormalized) {
  if (const param::identity* row = effectParameter(id)) return toFormat(*row, valueNormalized);
  if (id == vst3Facts::kProgramParamId) return programOf(valueNormalized);
  return valueNormalized;
}

ParamValue VST3CALL vst3Plugin::plainParamToNormalized(ParamID id, ParamValue plainValue) {
  if (const param::identity* row = effectParameter(id)) return clamped(toNormalised(*row, plainValue));
  if (id == vst3Facts::kProgramParamId) return std::floor(clamped(plainValue / kProgramSteps) * kProgramSteps + 0.5) / kProgramSteps;
  return plainValue;
}

ParamValue VST3CALL vst3Plugin::getParamNormalized(ParamID id) {
  if (const param::identity* row = effectParameter(id)) return toNormalised(*row, adapter->value(row->index));
  if (id == vst3Facts::kProgramParamId) return static_cast<double>(adapter->currentProgram()) / kProgramSteps;
  return 0.0;
}

// The host's value (automation playback, a processor output, a program chosen from its list): the
// editor shows it; the sound takes it from the host's next process. A program chosen here is made
// current at once, so the values the host reads next are the program's. Nothing goes back to the
// component handler from here: Ardour calls this while it holds a lock that its restartComponent
// takes (a program chosen from its list would hang it); the next process reports the program's
// values as output changes instead.
tresult VST3CALL vst3Plugin::setParamNormalized(ParamID id, ParamValue value) {
  if (const param::identity* row = effectParameter(id)) {
    adapter->showInEditor(row->index, toFormat(*row, value));
    return kResultOk;
  }
  if (id == vst3Facts::kProgramParamId) {
    const int program = programOf(value);
    if (program != adapter->currentProgram()) adapter->selectProgram(program);
    return kResultOk;
  }
  return isProxy(id) ? kResultOk : kInvalidArgument;
}

tresult VST3CALL vst3Plugin::setComponentHandler(IComponentHandler* newHandler) {
  if (newHandler == handler) return kResultOk;
  if (newHandler) newHandler->addRef();
  if (handler) handler->release();
  handler = newHandler;
  return kResultOk;
}

IPlugView* VST3CALL vst3Plugin::createView(FIDString name) {
  if (name && std::strcmp(name, kEditorViewType) != 0) return nullptr;
  return vst3View::create(*this);
}

void vst3Plugin::tellValuesChanged() {
  if (handler) handler->restartComponent(kParamValuesChanged);
}

// ---- Editor gestures --------------------------------------------------------------------------

void vst3Plugin::beginGesture(int index) {
  if (handler && param::isIndex(index)) handler->beginEdit(param::kTable[index].vst3Id);
}

void vst3Plugin::gestureValue(int index, double formatValue) {
  if (handler && param::isIndex(index))
    handler->performEdit(param::kTable[index].vst3Id, toNormalised(param::kTable[index], formatValue));
}

void vst3Plugin::endGesture(int index) {
  if (handler && param::isIndex(index)) handler->endEdit(param::kTable[index].vst3Id);
}

bool vst3Plugin::resizeEditor(int width, int height) { return openView && openView->resizeTo(width, height); }

// ---- IMidiMapping -----------------------------------------------------------------------------

// Every controller on every channel reaches learning through its proxy (learning ignores the
// channel). Constants only: hosts ask from their audio thread.
tresult VST3CALL vst3Plugin::getMidiControllerAssignment(int32 busIndex, int16 channel,
                                                         CtrlNumber midiControllerNumber, ParamID* id) {
  if (!id || busIndex != 0 || channel < 0 || channel >= kMidiChannels || midiControllerNumber < 0 ||
      midiControllerNumber >= vst3Facts::kProxyCount)
    return kResultFalse;
  *id = vst3Facts::kProxyParamBase + static_cast<ParamID>(midiControllerNumber);
  return kResultTrue;
}

// ---- IUnitInfo --------------------------------------------------------------------------------

tresult VST3CALL vst3Plugin::getUnitInfo(int32 unitIndex, UnitInfo* info) {
  if (!info || unitIndex != 0) return kInvalidArgument;
  info->id = kRootUnitId;
  info->parentUnitId = kNoParentUnitId;
  copyText(info->name, "");
  info->programListId = vst3Facts::kProgramListId;
  return kResultOk;
}

tresult VST3CALL vst3Plugin::getProgramListInfo(int32 listIndex, ProgramListInfo* info) {
  if (!info || listIndex != 0) return kInvalidArgument;
  info->id = vst3Facts::kProgramListId;
  copyText(info->name, vst3Facts::kProgramListName);
  info->programCount = pluginInfo::kProgramCount;
  return kResultOk;
}

tresult VST3CALL vst3Plugin::getProgramName(ProgramListID listId, int32 programIndex, String128 name) {
  if (!name || listId != vst3Facts::kProgramListId || !pluginInfo::isProgram(programIndex)) return kInvalidArgument;
  char text[kRecordNameBytes] = {};
  if (!adapter->programName(programIndex, text)) return kResultFalse;
  copyText128(name, text);
  return kResultOk;
}

tresult VST3CALL vst3Plugin::selectUnit(UnitID unitId) { return unitId == kRootUnitId ? kResultOk : kResultFalse; }
