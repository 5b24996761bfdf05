#include "lv2/lv2Effect.h"

#include <lv2/atom/util.h>
#include <lv2/midi/midi.h>

#include <cstddef>
#include <cstring>
#include <new>

#include "shell/programRecord.h"

namespace {
const LV2_URID_Map* findMap(const LV2_Feature* const* features) {
  for (int i = 0; features && features[i]; ++i)
    if (std::strcmp(features[i]->URI, LV2_URID__map) == 0)
      return static_cast<const LV2_URID_Map*>(features[i]->data);
  return nullptr;
}

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

lv2Effect* lv2Effect::create(double sampleRate, const LV2_Feature* const* features) {
  std::unique_ptr<effectAdapter> adapter = effectAdapter::create(sampleRate);
  if (!adapter) return nullptr;
  return new (std::nothrow) lv2Effect(findMap(features), std::move(adapter));
}

// Without a URID map (a bare host such as lv2apply) the effect runs on its ports alone: no MIDI
// event can be recognised and no state stored, and every URID stays 0, which names nothing.
lv2Effect::lv2Effect(const LV2_URID_Map* map, std::unique_ptr<effectAdapter> effect)
    : adapter(std::move(effect)) {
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
  rememberPortValues();
}

lv2Effect::~lv2Effect() = default;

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
  applyControlPorts();
  deliverMidi();
  adapter->process(inputs, 2, outputs, 2, frames);
}

// A control port is a value the host holds, not a change: only a value that differs from the one
// the port last showed is passed on.
void lv2Effect::applyControlPorts() {
  for (int i = 0; i < lv2Ports::kControlCount; ++i) {
    if (!controls[i]) continue;
    const float value = *controls[i];
    if (sameBits(value, lastPortValue[i].load(std::memory_order_relaxed))) continue;
    adapter->hostValue(i, value);
    lastPortValue[i].store(value, std::memory_order_release);
  }
}

double lv2Effect::valueForPortEvent(int param, float portValue) const {
  if (sameBits(portValue, lastPortValue[param].load(std::memory_order_acquire))) return adapter->value(param);
  return portValue;
}

void lv2Effect::deliverMidi() {
  if (!midiIn || !uri.midiEvent || midiIn->atom.size < sizeof(LV2_Atom_Sequence_Body)) return;
  LV2_ATOM_SEQUENCE_FOREACH(midiIn, ev) {
    if (ev->body.type != uri.midiEvent || ev->body.size == 0) continue;
    adapter->midi(static_cast<const std::uint8_t*>(LV2_ATOM_BODY_CONST(&ev->body)), ev->body.size,
                  static_cast<std::uint32_t>(ev->time.frames));
  }
}

void lv2Effect::rememberPortValues() {
  for (int i = 0; i < lv2Ports::kControlCount; ++i)
    lastPortValue[i].store(static_cast<float>(adapter->value(i)), std::memory_order_relaxed);
}

LV2_State_Status lv2Effect::save(LV2_State_Store_Function store, LV2_State_Handle handle) {
  if (!uri.bank) return LV2_STATE_ERR_NO_FEATURE;
  portValues ports{{sizeof(float), uri.atomFloat}, {}};
  for (int i = 0; i < lv2Ports::kControlCount; ++i) ports.values[i] = lastPortValue[i].load(std::memory_order_acquire);
  std::int32_t version = 0, program = 0;
  std::uint8_t bank[kBankBytes];
  adapter->saveParts(&version, &program, bank);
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
  const property program = fetch(uri.program, uri.atomInt, sizeof(std::int32_t));
  // A preset carries the program alone and keeps the bank; a saved state carries both.
  const property bank = fetch(uri.bank, uri.atomChunk, kBankBytes);
  if (!version.fits || !program.fits || (bank.data && !bank.fits)) return LV2_STATE_ERR_BAD_TYPE;
  // The port values, when the state has them, are a vector of one float per control port.
  const property ports = fetch(uri.ports, uri.atomVector, sizeof(portValues));
  portValues recorded{};
  if (ports.data) {
    if (!ports.fits) return LV2_STATE_ERR_BAD_TYPE;
    std::memcpy(&recorded, ports.data, sizeof recorded);
    if (recorded.body.child_size != sizeof(float) || recorded.body.child_type != uri.atomFloat)
      return LV2_STATE_ERR_BAD_TYPE;
  }
  stateBlob::stateParts parts;
  parts.version = readInt(version.data);
  parts.program = readInt(program.data);
  parts.bank = static_cast<const std::uint8_t*>(bank.data);
  if (!adapter->loadParts(parts)) return LV2_STATE_ERR_BAD_TYPE;
  // A port the host still holds at the value the state recorded adds nothing to the state; without
  // a record, the ports that show the restored values do.
  if (ports.data) {
    for (int i = 0; i < lv2Ports::kControlCount; ++i) lastPortValue[i].store(recorded.values[i], std::memory_order_relaxed);
  } else {
    rememberPortValues();
  }
  return LV2_STATE_SUCCESS;
}
