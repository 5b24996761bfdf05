// The plug-in as the render tool sets it up, through its AEffect record only: finding and loading
// the binary, programs, parameters by name, raw chunks and preset files. Each throws Failure with a
// line for the user.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/render/options.h"
#include "host/testHost.h"

// The given binary, or the one an installed tool belongs with.
std::unique_ptr<Plugin> loadPlugin(const std::optional<std::string>& given, Host& host);
// The state the options give: --chunk, --preset, --program and --set, each honoured or refused.
void applyOptions(Plugin& plugin, const Options& o);
// The .fxb (bank) or .fxp (current program) of the plug-in as it is now.
std::vector<std::uint8_t> presetBytes(Plugin& plugin, bool bank);
// One line a program ("N<TAB>name", then "<TAB>current" on the current one), then one a parameter
// ("pN<TAB>name<TAB>display<TAB>value for --set").
void listPlugin(Plugin& plugin);
