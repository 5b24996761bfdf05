// The LV2 face of the effect: its URIs and the port list. A control port shows its parameter on the
// format scale of adapter/formatValues.h, under the symbol param::kTable gives it (what a host's
// session stores). The plug-in, its UI, the Turtle the bundle ships and the tests all read these.
#pragma once

#include <cstdint>

#include "adapter/formatValues.h"
#include "plugin/parameters.h"

namespace lv2Ports {

// ---- URIs -----------------------------------------------------------------------------------
constexpr const char* kPluginUri = "urn:coldwire-labs:brickhut-reverb";
constexpr const char* kUiUri = "urn:coldwire-labs:brickhut-reverb#ui";
// Factory preset p is kPresetUriPrefix followed by p.
constexpr const char* kPresetUriPrefix = "urn:coldwire-labs:brickhut-reverb#preset-";
// State properties: the bank chunk, the current program and the version that wrote them, and the
// control port values the saved parameters already include (a vector of floats, one per control
// port; states from before it have none).
constexpr const char* kStateBankUri = "urn:coldwire-labs:brickhut-reverb#bank";
constexpr const char* kStateProgramUri = "urn:coldwire-labs:brickhut-reverb#program";
constexpr const char* kStateVersionUri = "urn:coldwire-labs:brickhut-reverb#version";
constexpr const char* kStatePortsUri = "urn:coldwire-labs:brickhut-reverb#ports";

// File names inside the bundle.
constexpr const char* kBinaryName = "BrickhutReverb.so";
constexpr const char* kPluginTtlName = "BrickhutReverb.ttl";
constexpr const char* kPresetsTtlName = "presets.ttl";

// ---- Ports ----------------------------------------------------------------------------------
enum Port : std::uint32_t {
  kInLeft = 0,
  kInRight = 1,
  kOutLeft = 2,
  kOutRight = 3,
  kMidiIn = 4,
  kFirstControl = 5,  // parameter i is port kFirstControl + i
  kPortCount = kFirstControl + param::kCount,
};
constexpr int kControlCount = kPortCount - kFirstControl;

// Symbols and names of the non-parameter ports, by port index; a control port's come from
// param::kTable.
constexpr const char* kAudioMidiSymbols[kFirstControl] = {"in_left", "in_right", "out_left",
                                                          "out_right", "midi_in"};
constexpr const char* kAudioMidiNames[kFirstControl] = {"In Left", "In Right", "Out Left",
                                                        "Out Right", "MIDI In"};

// Any thread. The normalised value a port value stands for by arithmetic alone
// (formatValues::toNormalised).
inline float portToNormalised(int param, float value) { return formatValues::toNormalised(param, value); }

}  // namespace lv2Ports
