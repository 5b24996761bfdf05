// The LV2 face of the effect: its URIs, the port list, and how a control port's value and the
// effect's normalised parameter value turn into each other. The plug-in, its UI, the Turtle the
// bundle ships and the tests all read these, so a port symbol (what a host's session stores) is
// written down once.
#pragma once

#include <cstdint>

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

// Symbols of the non-parameter ports, by port index, and of the parameters, by parameter index.
constexpr const char* kAudioMidiSymbols[kFirstControl] = {"in_left", "in_right", "out_left",
                                                          "out_right", "midi_in"};
constexpr const char* kAudioMidiNames[kFirstControl] = {"In Left", "In Right", "Out Left",
                                                        "Out Right", "MIDI In"};
constexpr const char* kControlSymbols[kControlCount] = {"mic_level",      "delay",       "repeat",
                                                        "depth",          "input_selector",
                                                        "power_switch"};

// Any thread. The port value that shows normalised value n: ten times n for a slider (the product
// the host's VST 2 display prints); for a switch its position 0 or 1, the one the effect acts with
// (sounding::switchIsOn).
float normalisedToPort(int param, float n);
// Any thread. The normalised value a host's port value stands for: a tenth of a slider value, a
// switch position unchanged. A float on the 0 to 10 scale cannot name every normalised float, so
// the plug-in first looks for a program value the port shows (lv2Effect::normalisedFor).
float portToNormalised(int param, float value);

}  // namespace lv2Ports
