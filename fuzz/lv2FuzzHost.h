// What the LV2 fuzz targets share: the bundle binary's descriptors linked in, one instance made
// through them with a URID map, its ports on fixed buffers, and state saved into and restored from
// a property list through the state interface, as an LV2 host does.
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fuzz/fuzzHost.h"
#include "lv2/lv2Ports.h"

extern "C" const LV2_Descriptor* lv2_descriptor(uint32_t index);

namespace lv2fuzzing {

class uridMap {
 public:
  LV2_URID map(const char* uri) {
    auto it = ids.find(uri);
    if (it != ids.end()) return it->second;
    uris.emplace_back(uri);
    return ids[uri] = static_cast<LV2_URID>(uris.size());
  }
  LV2_URID_Map* feature() { return &mapData; }

 private:
  static LV2_URID mapUri(LV2_URID_Map_Handle h, const char* uri) { return static_cast<uridMap*>(h)->map(uri); }
  std::map<std::string, LV2_URID> ids;
  std::vector<std::string> uris;
  LV2_URID_Map mapData{this, mapUri};
};

// One saved property.
struct property {
  LV2_URID key, type;
  std::vector<std::uint8_t> bytes;
  bool operator==(const property& o) const { return key == o.key && type == o.type && bytes == o.bytes; }
};
using state = std::vector<property>;

class instance {
 public:
  explicit instance(double rate = 44100.0) {
    features[0] = &mapFeature;
    features[1] = nullptr;
    descriptor = lv2_descriptor(0);
    handle = descriptor->instantiate(descriptor, rate, BH_LV2_FUZZ_BUNDLE, features);
    if (!handle) fuzzing::fault("instantiate failed");
    stateInterface = static_cast<const LV2_State_Interface*>(descriptor->extension_data(LV2_STATE__interface));
    for (int i = 0; i < lv2Ports::kControlCount; ++i) descriptor->connect_port(handle, lv2Ports::kFirstControl + i, &controls[i]);
    connectAudio(true, true);
    descriptor->activate(handle);
  }
  ~instance() {
    descriptor->deactivate(handle);
    descriptor->cleanup(handle);
  }

  void connectAudio(bool secondIn, bool secondOut) {
    descriptor->connect_port(handle, lv2Ports::kInLeft, in[0]);
    descriptor->connect_port(handle, lv2Ports::kInRight, secondIn ? in[1] : nullptr);
    descriptor->connect_port(handle, lv2Ports::kOutLeft, out[0]);
    descriptor->connect_port(handle, lv2Ports::kOutRight, secondOut ? out[1] : nullptr);
  }
  void connectMidi(const void* sequence) { descriptor->connect_port(handle, lv2Ports::kMidiIn, const_cast<void*>(sequence)); }

  // One block of the shared noise; finite input must give finite output on the connected channels.
  void run(int frames) {
    fuzzing::fillNoise(in);
    if (frames > fuzzing::kBlock) frames = fuzzing::kBlock;
    descriptor->run(handle, static_cast<uint32_t>(frames));
    fuzzing::checkFinite(out, frames);
  }

  state save() {
    state saved;
    if (stateInterface->save(handle, &store, &saved, LV2_STATE_IS_POD, features) != LV2_STATE_SUCCESS)
      fuzzing::fault("save failed");
    return saved;
  }
  LV2_State_Status restore(const state& s) {
    return stateInterface->restore(handle, &retrieve, const_cast<state*>(&s), LV2_STATE_IS_POD, features);
  }

  float controls[lv2Ports::kControlCount] = {};
  uridMap urids;

 private:
  static LV2_State_Status store(LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t) {
    const auto* b = static_cast<const std::uint8_t*>(value);
    static_cast<state*>(h)->push_back({key, type, std::vector<std::uint8_t>(b, b + size)});
    return LV2_STATE_SUCCESS;
  }
  static const void* retrieve(LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) {
    for (const property& p : *static_cast<state*>(h)) {
      if (p.key != key) continue;
      *size = p.bytes.size();
      *type = p.type;
      *flags = LV2_STATE_IS_POD;
      // An empty property still answers a pointer: a host may store zero bytes.
      static const std::uint8_t empty = 0;
      return p.bytes.empty() ? &empty : p.bytes.data();
    }
    return nullptr;
  }

  LV2_Feature mapFeature{LV2_URID__map, urids.feature()};
  const LV2_Feature* features[2];
  const LV2_Descriptor* descriptor = nullptr;
  const LV2_State_Interface* stateInterface = nullptr;
  LV2_Handle handle = nullptr;
  float in[2][fuzzing::kBlock] = {}, out[2][fuzzing::kBlock] = {};
};

}  // namespace lv2fuzzing
