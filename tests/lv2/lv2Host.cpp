/*
 * Drives an LV2 plug-in through lilv for the tests. A world loads the bundle and holds the URI map
 * and feature list that its instances borrow, so it must outlive them and stay at one address. An
 * instance connects its control and MIDI ports once, to its own storage, and its audio ports again
 * before each run. Audio goes through process, which cuts it into blocks for runBlock. State goes
 * either straight through the plug-in's state interface (save, restore) or through lilv (presets,
 * sessions), which also carries the control ports.
 */
#include "tests/lv2/lv2Host.h"

#include <lv2/atom/util.h>
#include <lv2/midi/midi.h>
#include <lv2/presets/presets.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {
// Room for 682 three-byte messages in one run: the sequence header takes 16 bytes and each padded
// event 24, and 16 + 682 * 24 = 16384.
constexpr std::size_t kMidiCapacity = 1 << 14;

LV2_URID mapUri(LV2_URID_Map_Handle h, const char* uri) { return static_cast<uridMap*>(h)->map(uri); }
const char* unmapUri(LV2_URID_Unmap_Handle h, LV2_URID id) { return static_cast<uridMap*>(h)->unmap(id); }
}  // namespace

// Both feature structs carry this object's address as their handle, and mapUri and unmapUri cast
// it back. A copy would still answer from the original.
uridMap::uridMap() : mapData{this, mapUri}, unmapData{this, unmapUri} {}

// Numbers run from 1 in order of first use, because LV2 reserves 0 for "no URID". The first URI is
// stored at uris[0] and gets 1; asking for it again finds it in ids and gives 1 again.
LV2_URID uridMap::map(const std::string& uri) {
  auto it = ids.find(uri);
  if (it != ids.end()) return it->second;
  uris.push_back(uri);
  const auto id = static_cast<LV2_URID>(uris.size());
  ids.emplace(uri, id);
  return id;
}

const char* uridMap::unmap(LV2_URID id) const {
  return id >= 1 && id <= uris.size() ? uris[id - 1].c_str() : nullptr;
}

lv2World::lv2World() {
  lilvWorld = lilv_world_new();
  // The trailing slash is needed: lilv takes a bundle URI as a folder, and relative names in its
  // Turtle resolve against it.
  std::string bundle = std::string("file://") + BH_LV2_BUNDLE + "/";
  LilvNode* bundleUri = lilv_new_uri(lilvWorld, bundle.c_str());
  lilv_world_load_bundle(lilvWorld, bundleUri);
  lilv_node_free(bundleUri);
  LilvNode* pluginUri = lilv_new_uri(lilvWorld, lv2Ports::kPluginUri);
  // The plug-in belongs to the lilv world and is not freed separately; only the URI node used for
  // the lookup is.
  lilvPlugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(lilvWorld), pluginUri);
  lilv_node_free(pluginUri);
  if (!lilvPlugin) throw std::runtime_error("the bundle has no plug-in " + std::string(lv2Ports::kPluginUri));
  mapFeature = {LV2_URID__map, map.mapFeature()};
  unmapFeature = {LV2_URID__unmap, map.unmapFeature()};
  featureList[0] = &mapFeature;
  featureList[1] = &unmapFeature;
  // LV2 feature lists end with a null pointer, not with a count.
  featureList[2] = nullptr;
}

lv2World::~lv2World() { lilv_world_free(lilvWorld); }

// Reads the preset without any instance. The const_casts are there because mapping a URI may add
// it to the map. An unknown program gives an empty result.
std::map<std::string, float> lv2World::presetValues(int program) const {
  const std::string uri = lv2Ports::kPresetUriPrefix + std::to_string(program);
  LilvNode* preset = lilv_new_uri(lilvWorld, uri.c_str());
  // Loading the bundle reads its manifest; the preset's own data is read only when its resource is
  // loaded, so this must come before the state is made.
  lilv_world_load_resource(lilvWorld, preset);
  LilvState* state = lilv_state_new_from_world(lilvWorld, const_cast<uridMap&>(map).mapFeature(), preset);
  lilv_node_free(preset);
  std::map<std::string, float> values;
  if (!state) return values;
  auto* self = const_cast<lv2World*>(this);
  struct context {
    lv2World* world;
    std::map<std::string, float>* values;
  } ctx{self, &values};
  lilv_state_emit_port_values(
      state,
      [](const char* symbol, void* user, const void* value, uint32_t size, uint32_t type) {
        auto* c = static_cast<context*>(user);
        // Values of another type or size are left out, so the cast below reads only floats.
        if (size == sizeof(float) && type == c->world->urids().map(LV2_ATOM__Float))
          (*c->values)[symbol] = *static_cast<const float*>(value);
      },
      &ctx);
  lilv_state_free(state);
  return values;
}

lv2Instance::lv2Instance(lv2World& w, double rate, int block) : world(w), maxBlock(block) {
  instance = lilv_plugin_instantiate(world.plugin(), rate, world.features());
  // A failed instantiation leaves instance null: valid() then answers false and the destructor has
  // nothing to undo.
  if (!instance) return;
  state = static_cast<const LV2_State_Interface*>(lilv_instance_get_extension_data(instance, LV2_STATE__interface));
  for (auto& b : in) b.assign(maxBlock, 0.0f);
  for (auto& b : out) b.assign(maxBlock, 0.0f);
  midiBuffer.assign(kMidiCapacity, 0);
  pendingMidi.reserve(kMidiCapacity);
  sequenceType = world.urids().map(LV2_ATOM__Sequence);
  midiType = world.urids().map(LV2_MIDI__MidiEvent);
  // Control ports at the defaults the Turtle gives.
  std::vector<float> defaults(lilv_plugin_get_num_ports(world.plugin()));
  lilv_plugin_get_port_ranges_float(world.plugin(), nullptr, nullptr, defaults.data());
  for (int i = 0; i < lv2Ports::kControlCount; ++i) {
    controls[i] = defaults[lv2Ports::kFirstControl + i];
    // The port points straight into controls, so setControl is seen at the next run without
    // connecting again.
    lilv_instance_connect_port(instance, lv2Ports::kFirstControl + i, &controls[i]);
  }
  lilv_instance_connect_port(instance, lv2Ports::kMidiIn, midiBuffer.data());
  activate();
}

lv2Instance::~lv2Instance() {
  if (!instance) return;
  deactivate();
  lilv_instance_free(instance);
}

void lv2Instance::activate() {
  // The flag keeps calls to the plug-in strictly alternating, so a test may deactivate by hand and
  // the destructor can still call deactivate.
  if (active) return;
  lilv_instance_activate(instance);
  active = true;
}

void lv2Instance::deactivate() {
  if (!active) return;
  lilv_instance_deactivate(instance);
  active = false;
}

void lv2Instance::connectSecond(bool output, bool connected) { secondConnected[output ? 1 : 0] = connected; }

void lv2Instance::queueMidi(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
  pendingMidi.insert(pendingMidi.end(), {status, data1, data2});
}

void lv2Instance::runBlock(const float* inL, const float* inR, float* outL, float* outR, int frames) {
  lilv_instance_connect_port(instance, lv2Ports::kInLeft, const_cast<float*>(inL));
  lilv_instance_connect_port(instance, lv2Ports::kInRight, secondConnected[0] ? const_cast<float*>(inR) : nullptr);
  lilv_instance_connect_port(instance, lv2Ports::kOutLeft, outL);
  lilv_instance_connect_port(instance, lv2Ports::kOutRight, secondConnected[1] ? outR : nullptr);

  // The queued MIDI as one sequence, every event at frame 0, then an empty one again.
  auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(midiBuffer.data());
  seq->atom.type = sequenceType;
  // An atom's size leaves out its own 8-byte header, so an empty sequence has size 8, the body's
  // unit and pad. Each event appended below adds to it.
  seq->atom.size = sizeof(LV2_Atom_Sequence_Body);
  seq->body.unit = 0;
  seq->body.pad = 0;
  for (std::size_t i = 0; i + 3 <= pendingMidi.size(); i += 3) {
    // The next free byte is the atom header plus the size so far: the first event lands at offset
    // 16, the second at 40.
    auto* ev = reinterpret_cast<LV2_Atom_Event*>(midiBuffer.data() + sizeof(LV2_Atom) + seq->atom.size);
    ev->time.frames = 0;
    ev->body.type = midiType;
    ev->body.size = 3;
    std::memcpy(ev + 1, &pendingMidi[i], 3);
    // Events must start on 8-byte boundaries: 16 bytes of event header and 3 of MIDI make 19,
    // padded to 24. The event's own size stays 3.
    seq->atom.size += lv2_atom_pad_size(sizeof(LV2_Atom_Event) + 3);
  }
  // clear keeps the reserved capacity, so queueing for later runs need not allocate.
  pendingMidi.clear();
  lilv_instance_run(instance, static_cast<uint32_t>(frames));
  seq->atom.size = sizeof(LV2_Atom_Sequence_Body);
}

std::vector<float> lv2Instance::process(const std::vector<float>& stereoIn, const std::vector<int>& blocks,
                                        const std::function<void(std::size_t)>& beforeBlock) {
  const std::size_t frames = stereoIn.size() / 2;
  std::vector<float> result(stereoIn.size(), 0.0f);
  if (frames == 0) runBlock(in[0].data(), in[1].data(), out[0].data(), out[1].data(), 0);
  for (std::size_t pos = 0, b = 0; pos < frames; ++b) {
    // Sizes are clamped to 1..maxBlock, so a 0 in the list still moves forward and the buffers are
    // never overrun. With {512, 77}, 1000 frames run as 512, 77 and 411. The list may not be empty
    // when there is input.
    const int block = std::max(1, std::min(blocks[b % blocks.size()], maxBlock));
    const int n = static_cast<int>(std::min<std::size_t>(block, frames - pos));
    if (beforeBlock) beforeBlock(b);
    // Clears the previous block's samples, so with separate buffers an unconnected right output
    // reads as 0. It must precede the input copy, which in place writes into this same buffer.
    std::fill(out[1].begin(), out[1].end(), 0.0f);
    // In place, the host hands the same buffer to input k and output k.
    std::vector<float>* into = inPlace ? out : in;
    for (int i = 0; i < n; ++i) {
      into[0][i] = stereoIn[2 * (pos + i)];
      into[1][i] = stereoIn[2 * (pos + i) + 1];
    }
    runBlock(into[0].data(), into[1].data(), out[0].data(), out[1].data(), n);
    for (int i = 0; i < n; ++i) {
      result[2 * (pos + i)] = out[0][i];
      result[2 * (pos + i) + 1] = out[1][i];
    }
    pos += static_cast<std::size_t>(n);
  }
  return result;
}

lv2State lv2Instance::save() {
  lv2State saved;
  if (!state) return saved;
  struct context {
    lv2State* state;
    uridMap* map;
  } ctx{&saved, &world.urids()};
  // lilv is not involved here: the plug-in calls the lambda once per property, with ctx as its
  // handle. Keys and types are kept as URIs, since the numbers mean something only within one
  // uridMap.
  state->save(
      handle(),
      [](LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t flags) {
        auto* c = static_cast<context*>(h);
        const char* keyUri = c->map->unmap(key);
        const char* typeUri = c->map->unmap(type);
        if (!keyUri || !typeUri) return LV2_STATE_ERR_BAD_TYPE;
        // The bytes are copied because the plug-in's pointer need not outlive this call.
        const auto* bytes = static_cast<const std::uint8_t*>(value);
        (*c->state)[keyUri] = lv2StateProperty{typeUri, std::vector<std::uint8_t>(bytes, bytes + size), flags};
        return LV2_STATE_SUCCESS;
      },
      &ctx, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, world.features());
  return saved;
}

LV2_State_Status lv2Instance::restore(const lv2State& saved) {
  if (!state) return LV2_STATE_ERR_NO_FEATURE;
  struct context {
    const lv2State* state;
    uridMap* map;
  } ctx{&saved, &world.urids()};
  return state->restore(
      handle(),
      [](LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void* {
        auto* c = static_cast<context*>(h);
        const char* keyUri = c->map->unmap(key);
        auto it = keyUri ? c->state->find(keyUri) : c->state->end();
        // Null tells the plug-in that the state has no such property.
        if (it == c->state->end()) return nullptr;
        *size = it->second.bytes.size();
        *type = c->map->map(it->second.type);
        *flags = it->second.flags;
        // Points into the caller's saved state, which outlives the restore call.
        return it->second.bytes.data();
      },
      &ctx, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, world.features());
}

int lv2Instance::program() {
  const auto saved = save();
  auto it = saved.find(lv2Ports::kStateProgramUri);
  // -1 means that the plug-in stored no program, or one that is not 4 bytes long.
  if (it == saved.end() || it->second.bytes.size() != sizeof(std::int32_t)) return -1;
  std::int32_t p;
  std::memcpy(&p, it->second.bytes.data(), sizeof p);
  return p;
}

bool lv2Instance::loadPreset(int program) {
  const std::string uri = lv2Ports::kPresetUriPrefix + std::to_string(program);
  LilvNode* preset = lilv_new_uri(world.world(), uri.c_str());
  lilv_world_load_resource(world.world(), preset);
  LilvState* preset_state = lilv_state_new_from_world(world.world(), world.urids().mapFeature(), preset);
  lilv_node_free(preset);
  if (!preset_state) return false;
  restoreThroughLilv(preset_state);
  lilv_state_free(preset_state);
  return true;
}

namespace {
constexpr const char* kSessionUri = "urn:x-test:session";
}  // namespace

std::string lv2Instance::saveSession() {
  struct context {
    lv2Instance* self;
    LV2_URID floatType;
  } ctx{this, world.urids().map(LV2_ATOM__Float)};
  // lilv collects the plug-in's properties through its state interface and asks the lambda for
  // each port value by symbol. The table's order is the order of controls, so one index serves
  // both.
  LilvState* saved = lilv_state_new_from_instance(
      world.plugin(), instance, world.urids().mapFeature(), nullptr, nullptr, nullptr, nullptr,
      [](const char* symbol, void* user, uint32_t* size, uint32_t* type) -> const void* {
        auto* c = static_cast<context*>(user);
        for (int i = 0; i < lv2Ports::kControlCount; ++i)
          if (std::strcmp(symbol, param::kTable[i].symbol) == 0) {
            *size = sizeof(float);
            *type = c->floatType;
            return &c->self->controls[i];
          }
        return nullptr;
      },
      &ctx, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, world.features());
  if (!saved) return {};
  char* text = lilv_state_to_string(world.world(), world.urids().mapFeature(), world.urids().unmapFeature(),
                                    saved, kSessionUri, nullptr);
  std::string turtle = text ? text : "";
  lilv_free(text);
  lilv_state_free(saved);
  return turtle;
}

bool lv2Instance::restoreSession(const std::string& turtle) {
  LilvState* session = lilv_state_new_from_string(world.world(), world.urids().mapFeature(), turtle.c_str());
  if (!session) return false;
  restoreThroughLilv(session);
  lilv_state_free(session);
  return true;
}

void lv2Instance::restoreThroughLilv(const LilvState* state) {
  // The plug-in takes its properties from the state, while port values come to the lambda, which
  // writes them into controls, where the connected ports read them at the next run. Unknown
  // symbols and values that are not 4 bytes long are ignored.
  lilv_state_restore(
      state, instance,
      [](const char* symbol, void* user, const void* value, uint32_t size, uint32_t) {
        auto* self = static_cast<lv2Instance*>(user);
        for (int i = 0; i < lv2Ports::kControlCount; ++i)
          if (size == sizeof(float) && std::strcmp(symbol, param::kTable[i].symbol) == 0)
            self->controls[i] = *static_cast<const float*>(value);
      },
      this, 0, world.features());
}
