// The factory programs as CLAP presets: the preset-discovery factory lists them (a location inside
// the plug-in, one preset per program, its load key the program's number), and the plug-in's
// preset-load extension reads such a key back.
#pragma once

#include "clap/clapAbi.h"

namespace clapPresets {

// Any thread: the factory get_factory answers for CLAP_PRESET_DISCOVERY_FACTORY_ID.
const clap_preset_discovery_factory& discoveryFactory();

// Any thread: the program a preset location and load key name, or -1 when they name none of ours.
int programFor(std::uint32_t locationKind, const char* location, const char* loadKey);

}  // namespace clapPresets
