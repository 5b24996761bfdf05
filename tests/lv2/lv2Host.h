// A test host on lilv: loads the built bundle the way an LV2 host does (its Turtle, its binary),
// connects the ports, feeds MIDI through the atom port and saves and restores state through the
// plug-in's state interface. Host thread only.
#pragma once

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lv2/lv2Ports.h"

#ifndef BH_LV2_BUNDLE
#error "BH_LV2_BUNDLE must name the built bundle folder"
#endif

// URIs to numbers, as every LV2 host provides.
class uridMap {
 public:
  uridMap();
  LV2_URID map(const std::string& uri);
  const char* unmap(LV2_URID id) const;
  LV2_URID_Map* mapFeature() { return &mapData; }
  LV2_URID_Unmap* unmapFeature() { return &unmapData; }

 private:
  std::map<std::string, LV2_URID> ids;
  std::vector<std::string> uris;
  LV2_URID_Map mapData;
  LV2_URID_Unmap unmapData;
};

// The lilv world with only our bundle in it.
class lv2World {
 public:
  lv2World();
  ~lv2World();
  LilvWorld* world() const { return lilvWorld; }
  const LilvPlugin* plugin() const { return lilvPlugin; }
  uridMap& urids() { return map; }
  const LV2_Feature* const* features() const { return featureList; }
  // The factory presets' port values by symbol, in the order of their URIs' program numbers.
  std::map<std::string, float> presetValues(int program) const;

 private:
  LilvWorld* lilvWorld = nullptr;
  const LilvPlugin* lilvPlugin = nullptr;
  uridMap map;
  LV2_Feature mapFeature, unmapFeature;
  const LV2_Feature* featureList[3];
};

// A saved state: the properties the plug-in stored, by key URI.
struct lv2StateProperty {
  std::string type;  // type URI
  std::vector<std::uint8_t> bytes;
  std::uint32_t flags = 0;
  bool operator==(const lv2StateProperty& o) const { return type == o.type && bytes == o.bytes && flags == o.flags; }
};
using lv2State = std::map<std::string, lv2StateProperty>;

class lv2Instance {
 public:
  // Instantiates at rate; block is the largest run. Audio ports start connected; control ports
  // hold their defaults.
  lv2Instance(lv2World& world, double rate, int maxBlock = 4096);
  ~lv2Instance();
  lv2Instance(const lv2Instance&) = delete;
  lv2Instance& operator=(const lv2Instance&) = delete;

  bool valid() const { return instance != nullptr; }
  // Connects (or, false, disconnects to null) the second input or output.
  void connectSecond(bool output, bool connected);
  void setControl(int param, float portValue) { controls[param] = portValue; }
  // Each input on the same buffer as its output, as hosts that process in place connect them.
  void processInPlace(bool on) { inPlace = on; }
  float control(int param) const { return controls[param]; }
  // Three-byte MIDI messages queued for the next run's MIDI port, at frame 0.
  void queueMidi(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
  // Runs interleaved stereo input through the plug-in in blocks of the given sizes, cycled (the
  // last shorter); answers interleaved stereo output (the right channel 0 when it is unconnected).
  // Empty input is one run of 0 frames.
  // beforeBlock(b), when given, runs before block b (port changes, MIDI, a deactivate/activate).
  std::vector<float> process(const std::vector<float>& stereoIn, const std::vector<int>& blocks,
                             const std::function<void(std::size_t)>& beforeBlock = {});
  // Loads factory preset `program` the way a host applies a preset: lilv sets the ports and
  // restores the preset's state. False when lilv finds no such preset.
  bool loadPreset(int program);
  void activate();
  void deactivate();

  lv2State save();
  // The state as a host stores it in a session: lilv's Turtle of the state and the control ports.
  std::string saveSession();
  // Restores such a session through lilv, ports included. False when lilv cannot read it.
  bool restoreSession(const std::string& turtle);
  LV2_State_Status restore(const lv2State& state);
  // The bank chunk the plug-in saves.
  std::vector<std::uint8_t> bank() { return save()[lv2Ports::kStateBankUri].bytes; }
  int program();

  LV2_Handle handle() const { return lilv_instance_get_handle(instance); }
  // One run of frames (up to the largest block) on the instance's own buffers, allocating nothing
  // on the host's side: the real-time tests count what the plug-in does inside it.
  void runOwnBuffers(int frames) { runBlock(in[0].data(), in[1].data(), out[0].data(), out[1].data(), frames); }

 private:
  void runBlock(const float* inL, const float* inR, float* outL, float* outR, int frames);
  // Restores a state lilv made (a preset, a session): the plug-in's state and the ports it holds.
  void restoreThroughLilv(const LilvState* state);

  lv2World& world;
  LilvInstance* instance = nullptr;
  const LV2_State_Interface* state = nullptr;
  bool active = false;
  bool inPlace = false;
  int maxBlock;
  std::vector<float> in[2], out[2];
  bool secondConnected[2] = {true, true};  // input, output
  float controls[lv2Ports::kControlCount] = {};
  std::vector<std::uint8_t> midiBuffer;
  std::vector<std::uint8_t> pendingMidi;  // three bytes an event
  LV2_URID sequenceType = 0, midiType = 0;
};
