// The plug-in as the render tool sets it up, through its AEffect record only: finding and loading
// the binary, programs, parameters by name, raw chunks and preset files. Each throws Failure with a
// line for the user.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/testHost.h"

// The given binary, or the one an installed tool belongs with.
std::unique_ptr<Plugin> loadPlugin(const std::optional<std::string>& given, Host& host);
// By number (0-4) or name, any case.
void applyProgram(Plugin& plugin, const std::string& which);
// By the host's short name or the long one, any case.
void applySetting(Plugin& plugin, const std::string& name, float value);
// A raw chunk: a bank or a program, told by its size.
void loadChunk(Plugin& plugin, const std::string& path);
// An .fxp or .fxb in the chunk form; a refused file changes nothing.
void loadPreset(Plugin& plugin, const std::string& path);
// The .fxb (bank) or .fxp (current program) of the plug-in as it is now.
std::vector<std::uint8_t> presetBytes(Plugin& plugin, bool bank);
// One line a program ("N<TAB>name"), then one a parameter ("pN<TAB>name<TAB>display").
void listPlugin(Plugin& plugin);
