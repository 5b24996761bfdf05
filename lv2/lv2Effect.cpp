#include "lv2/lv2Effect.h"

#include <lv2/atom/util.h>
#include <lv2/midi/midi.h>

#include <cstddef>
#include <cstring>
#include <new>

#include "shell/programRecord.h"
#include "shell/stateLayout.h"

namespace {
constexpr VstIntPtr kPinOutput = 1;
constexpr VstIntPtr kPinConnected = 0;  // the VST 2 convention: 0 means connected
constexpr VstIntPtr kPinUnconnected = 1;
constexpr std::uint32_t kMidiBytes = 3;

// The events of one processEvents call, laid out as the VST 2 record: a header and as many
// pointers as there are events.
constexpr int kEventBatch = 64;
struct eventBatch {
  VstInt32 numEvents = 0;
  VstIntPtr reserved = 0;
  VstEvent* events[kEventBatch] = {};
};
static_assert(offsetof(eventBatch, events) == offsetof(VstEvents, events), "VstEvents layout");

const LV2_URID_Map* findMap(const LV2_Feature* const* features) {
  for (int i = 0; features && features[i]; ++i)
    if (std::strcmp(features[i]->URI, LV2_URID__map) == 0)
      return static_cast<const LV2_URID_Map*>(features[i]->data);
  return nullptr;
}

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

lv2Effect* lv2Effect::create(double sampleRate, const LV2_Feature* const* features) {
  auto* instance = new (std::nothrow) lv2Effect(findMap(features));
  if (instance) instance->effect.setSampleRate(static_cast<float>(sampleRate));
  return instance;
}

// Without a URID map (a bare host such as lv2apply) the effect runs on its ports alone: no MIDI
// event can be recognised and no state stored, and every URID stays 0, which names nothing.
lv2Effect::lv2Effect(const LV2_URID_Map* map) : effect(&hostCallback) {
  if (map && map->map) {
    uri.midiEvent = map->map(map->handle, LV2_MIDI__MidiEvent);
    uri.atomInt = map->map(map->handle, LV2_ATOM__Int);
    uri.atomChunk = map->map(map->handle, LV2_ATOM__Chunk);
    uri.atomFloat = map->map(map->handle, LV2_ATOM__Float);
    uri.atomVector = map->map(map->handle, LV2_ATOM__Vector);
    uri.bank = map->map(map->handle, lv2Ports::kStateBankUri);
    uri.program = map->map(map->handle, lv2Ports::kStateProgramUri);
    uri.version = map->map(map->handle, lv2Ports::kStateVersionUri);
    uri.ports = map->map(map->handle, lv2Ports::kStatePortsUri);
  }
  effect.getAeffect()->user = this;
  rememberPortValues();
}

lv2Effect::~lv2Effect() = default;

VstIntPtr VSTCALLBACK lv2Effect::hostCallback(AEffect* record, VstInt32 opcode, VstInt32 index,
                                              VstIntPtr value, void*, float opt) {
  // Calls made inside the effect's constructor come before the record knows us: every pin is
  // connected until activate or the first block says otherwise.
  auto* self = record ? static_cast<lv2Effect*>(record->user) : nullptr;
  if (!self) return opcode == audioMasterVersion ? kHostVersion : 0;
  return self->answer(opcode, index, value, opt);
}

VstIntPtr lv2Effect::answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, float opt) {
  switch (opcode) {
    case audioMasterVersion:
      return kHostVersion;
    case audioMasterPinConnected: {
      // Only the second pin of each side is optional; the first is always there.
      if (index != 1) return kPinConnected;
      // The pins are asked only from resume, on the instantiation thread or in run, and the LV2
      // threading rules keep connect_port from running beside either.
      const bool connected = value == kPinOutput ? outputs[1] != nullptr : inputs[1] != nullptr;
      return connected ? kPinConnected : kPinUnconnected;
    }
    case audioMasterAutomate:
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
      return forwardEdit(editSink.load(std::memory_order_acquire), opcode, index, opt);
    default:
      return 0;
  }
}

void lv2Effect::connect(std::uint32_t port, void* data) {
  using namespace lv2Ports;
  if (port >= kFirstControl && port < kPortCount) {
    controls[port - kFirstControl] = static_cast<const float*>(data);
  } else if (port == kInLeft || port == kInRight) {
    inputs[port - kInLeft] = static_cast<const float*>(data);
  } else if (port == kOutLeft || port == kOutRight) {
    outputs[port - kOutLeft] = static_cast<float*>(data);
  } else if (port == kMidiIn) {
    midiIn = static_cast<const LV2_Atom_Sequence*>(data);
  }
}

void lv2Effect::run(std::uint32_t frames) {
  if (!inputs[0] || !outputs[0]) return;  // the first input and output are required
  updateConnections();
  applyControlPorts();
  deliverMidi();
  // The voice reads the second input only when it is connected and writes the second output only
  // when that is; the pointers stand in for absent ones so none is ever null.
  float* in[2] = {const_cast<float*>(inputs[0]), const_cast<float*>(inputs[1] ? inputs[1] : inputs[0])};
  float* out[2] = {outputs[0], outputs[1] ? outputs[1] : outputs[0]};
  effect.processReplacing(in, out, static_cast<VstInt32>(frames));
}

// A change in which optional ports are connected is what a VST 2 host tells with a resume: the
// effect asks the pins again. The effect's channel counts are what it was last told.
void lv2Effect::updateConnections() {
  const int inCount = inputs[1] ? 2 : 1, outCount = outputs[1] ? 2 : 1;
  if (inCount == effect.connectedInputCount() && outCount == effect.connectedOutputCount()) return;
  effect.resume();
}

void lv2Effect::applyControlPorts() {
  for (int i = 0; i < lv2Ports::kControlCount; ++i) {
    if (!controls[i]) continue;
    const float value = *controls[i];
    if (sameBits(value, lastPortValue[i].load(std::memory_order_relaxed))) continue;
    effect.setParameter(i, normalisedFor(i, value));
    lastPortValue[i].store(value, std::memory_order_release);
  }
}

// Ten times a normalised float is not always a float whose tenth gives it back (0.881 shows as
// 8.80999947, whose tenth is 0.880999923), so a preset's or a session's port value alone would
// miss the program's own value by a bit. A port value that shows a value one of the programs holds,
// the current program first, stands for that value.
float lv2Effect::normalisedFor(int param, float portValue) {
  const int current = effect.getProgram();
  for (int k = 0; k < pluginInfo::kProgramCount; ++k) {
    const float stored = effect.programValue((current + k) % pluginInfo::kProgramCount, param);
    if (sameBits(lv2Ports::normalisedToPort(param, stored), portValue)) return stored;
  }
  return lv2Ports::portToNormalised(param, portValue);
}

float lv2Effect::valueForPortEvent(int param, float portValue) {
  if (sameBits(portValue, lastPortValue[param].load(std::memory_order_acquire))) return effect.getParameter(param);
  return normalisedFor(param, portValue);
}

void lv2Effect::deliverMidi() {
  if (!midiIn || !uri.midiEvent || midiIn->atom.size < sizeof(LV2_Atom_Sequence_Body)) return;
  VstMidiEvent midi[kEventBatch];
  eventBatch batch;
  LV2_ATOM_SEQUENCE_FOREACH(midiIn, ev) {
    if (ev->body.type != uri.midiEvent || ev->body.size == 0) continue;
    VstMidiEvent& m = midi[batch.numEvents];
    m = VstMidiEvent{};
    m.type = kVstMidiType;
    m.byteSize = sizeof(VstMidiEvent);
    m.deltaFrames = static_cast<VstInt32>(ev->time.frames);
    std::memcpy(m.midiData, LV2_ATOM_BODY_CONST(&ev->body), ev->body.size < kMidiBytes ? ev->body.size : kMidiBytes);
    batch.events[batch.numEvents++] = reinterpret_cast<VstEvent*>(&m);
    if (batch.numEvents == kEventBatch) {
      effect.processEvents(reinterpret_cast<VstEvents*>(&batch));
      batch.numEvents = 0;
    }
  }
  if (batch.numEvents > 0) effect.processEvents(reinterpret_cast<VstEvents*>(&batch));
}

void lv2Effect::rememberPortValues() {
  for (int i = 0; i < lv2Ports::kControlCount; ++i)
    lastPortValue[i].store(lv2Ports::normalisedToPort(i, effect.getParameter(i)), std::memory_order_relaxed);
}

LV2_State_Status lv2Effect::save(LV2_State_Store_Function store, LV2_State_Handle handle) {
  if (!uri.bank) return LV2_STATE_ERR_NO_FEATURE;
  portValues ports{{sizeof(float), uri.atomFloat}, {}};
  for (int i = 0; i < lv2Ports::kControlCount; ++i) ports.values[i] = lastPortValue[i].load(std::memory_order_acquire);
  // The bank chunk is always kBankBytes long, in the effect's own buffer.
  void* bank = nullptr;
  effect.getChunk(&bank, false);
  const std::int32_t program = effect.getProgram();
  const std::int32_t version = pluginInfo::kVendorVersion;
  constexpr std::uint32_t kFlags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
  LV2_State_Status status = store(handle, uri.version, &version, sizeof version, uri.atomInt, kFlags);
  if (status == LV2_STATE_SUCCESS) status = store(handle, uri.bank, bank, kBankBytes, uri.atomChunk, kFlags);
  if (status == LV2_STATE_SUCCESS) status = store(handle, uri.program, &program, sizeof program, uri.atomInt, kFlags);
  if (status == LV2_STATE_SUCCESS) status = store(handle, uri.ports, &ports, sizeof ports, uri.atomVector, kFlags);
  return status;
}

LV2_State_Status lv2Effect::restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle) {
  if (!uri.bank) return LV2_STATE_ERR_NO_FEATURE;
  // Everything is checked before anything changes.
  // A property that is there answers whether it has the type and size asked for.
  struct property {
    const void* data = nullptr;
    bool fits = false;
  };
  auto fetch = [&](LV2_URID key, LV2_URID type, std::size_t size) {
    std::size_t got = 0;
    std::uint32_t gotType = 0, flags = 0;
    const void* data = retrieve(handle, key, &got, &gotType, &flags);
    return property{data, data && gotType == type && got == size};
  };
  auto readInt = [](const void* data) {
    std::int32_t v;
    std::memcpy(&v, data, sizeof v);
    return v;
  };
  const property version = fetch(uri.version, uri.atomInt, sizeof(std::int32_t));
  // Any version that wrote the layout this build reads; a later or unknown one is refused.
  if (!version.fits || stateLayout::writtenBy(readInt(version.data)) != stateLayout::bankAndProgram)
    return LV2_STATE_ERR_BAD_TYPE;
  const property program = fetch(uri.program, uri.atomInt, sizeof(std::int32_t));
  if (!program.fits || !pluginInfo::isProgram(readInt(program.data))) return LV2_STATE_ERR_BAD_TYPE;
  // A preset carries the program alone and keeps the bank; a saved state carries both.
  const property bank = fetch(uri.bank, uri.atomChunk, kBankBytes);
  if (bank.data && !bank.fits) return LV2_STATE_ERR_BAD_TYPE;
  // The port values, when the state has them, are a vector of one float per control port.
  const property ports = fetch(uri.ports, uri.atomVector, sizeof(portValues));
  portValues recorded{};
  if (ports.data) {
    if (!ports.fits) return LV2_STATE_ERR_BAD_TYPE;
    std::memcpy(&recorded, ports.data, sizeof recorded);
    if (recorded.body.child_size != sizeof(float) || recorded.body.child_type != uri.atomFloat)
      return LV2_STATE_ERR_BAD_TYPE;
  }

  // setChunk only reads the bank; its void* is the VST 2 signature.
  if (bank.data) effect.setChunk(const_cast<void*>(bank.data), static_cast<VstInt32>(kBankBytes), false);
  effect.setProgram(readInt(program.data));
  // A port the host still holds at the value the state recorded adds nothing to the state; without
  // a record, the ports that show the restored values do.
  if (ports.data) {
    for (int i = 0; i < lv2Ports::kControlCount; ++i) lastPortValue[i].store(recorded.values[i], std::memory_order_relaxed);
  } else {
    rememberPortValues();
  }
  return LV2_STATE_SUCCESS;
}
