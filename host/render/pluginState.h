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
// By number (0-4) or name, any case.
void applyProgram(Plugin& plugin, const std::string& which);
// By the host's short name or the long one, any case; a slider's value from 0 to 1, a switch's
// by its words (as the plug-in shows them) or 0 to 1.
void applySetting(Plugin& plugin, const std::string& name, const std::string& value);
// A saved state read and checked, not yet given to the plug-in.
struct StateFile {
  std::string option;   // how the user gave it ("--preset p.fxp")
  std::string refused;  // the line when the plug-in refuses it
  bool bank = false;
  std::vector<std::uint8_t> chunk;
  int currentProgram = -1;  // a bank's current program, or -1
};
// A raw chunk: a bank or a program, told by its size.
StateFile readChunk(const std::string& path);
// An .fxp or .fxb in the chunk form, checked against this plug-in.
StateFile readPreset(Plugin& plugin, const std::string& path);
// A program's state goes into the current program; a bank replaces the bank.
void loadState(Plugin& plugin, const StateFile& state);
// The state the options give: --chunk, --preset, --program and --set, each honoured or refused.
void applyOptions(Plugin& plugin, const Options& o);
// The .fxb (bank) or .fxp (current program) of the plug-in as it is now.
std::vector<std::uint8_t> presetBytes(Plugin& plugin, bool bank);
// One line a program ("N<TAB>name", then "<TAB>current" on the current one), then one a parameter
// ("pN<TAB>name<TAB>display<TAB>value for --set").
void listPlugin(Plugin& plugin);
