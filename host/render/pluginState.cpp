#include "host/render/pluginState.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "host/presets/presetFile.h"
#include "host/render/failure.h"
#include "host/render/options.h"
#include "plugin/parameters.h"
#include "shell/programRecord.h"

namespace {
constexpr std::size_t kMaxPresetBytes = 1 << 20;
constexpr const char* kPluginFile = "BrickhutReverb.so";

std::string folded(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::vector<std::uint8_t> readFile(const std::string& path, std::size_t limit) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure{"cannot read " + path + ": " + std::strerror(errno)};
  std::vector<std::uint8_t> bytes;
  char buffer[4096];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.insert(bytes.end(), buffer, buffer + in.gcount());
    if (bytes.size() > limit) throw Failure{path + " is too large for a saved state"};
  }
  if (in.bad()) throw Failure{"cannot read " + path + ": " + std::strerror(errno)};
  return bytes;
}

std::string programList(Plugin& plugin) {
  std::string list;
  for (int p = 0; p < plugin.effect()->numPrograms; ++p)
    list += (p ? ", " : "") + std::to_string(p) + " \"" + plugin.programNameIndexed(p).value_or("") + "\"";
  return list;
}

presetfile::Identity identityOf(Plugin& plugin, bool bank) {
  const AEffect* e = plugin.effect();
  return {e->uniqueID, e->version, bank ? e->numPrograms : e->numParams};
}

// A number's shortest text ("0.51").
std::string shortNumber(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

// What a switch shows at 0 and at 1, read from the plug-in (its value is put back).
std::pair<std::string, std::string> switchWords(Plugin& plugin, int index) {
  const float was = plugin.getParameter(index);
  plugin.setParameter(index, 0.0f);
  std::string off = plugin.paramDisplay(index);
  plugin.setParameter(index, 1.0f);
  std::string on = plugin.paramDisplay(index);
  plugin.setParameter(index, was);
  return {off, on};
}

float settingValue(Plugin& plugin, int index, const std::string& name, const std::string& text) {
  const std::string given = "--set " + name + "=" + text + ": ";
  double number = 0;
  const bool isNumber = parseNumber(text, number);
  if (isNumber && number >= 0 && number <= 1) return static_cast<float>(number);
  if (!param::isSlider(index)) {
    const auto [off, on] = switchWords(plugin, index);
    if (folded(text) == folded(off)) return 0.0f;
    if (folded(text) == folded(on)) return 1.0f;
    throw Failure{given + "the value must be " + off + " or " + on + " (or a number from 0 to 1)"};
  }
  std::string hint;
  if (isNumber && number > 1 && number <= param::kSliderScale)
    hint = "; for " + text + " on the box's 0 to " + shortNumber(param::kSliderScale) + " scale write " + name +
           "=" + shortNumber(number / param::kSliderScale);
  throw Failure{given + "the value must be a number from 0 to 1" + hint};
}

std::string findPlugin() {
  // The plug-in an installed tool belongs with: beside it (the build's dist folder, or a copy), then
  // the system-wide layout (PREFIX/bin beside PREFIX/lib/vst), then the user's own plug-in folder.
  std::vector<std::string> places;
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    std::string dir(self, static_cast<std::size_t>(n));
    dir.erase(dir.find_last_of('/') + 1);
    places.push_back(dir + kPluginFile);
    places.push_back(dir + "../lib/vst/" + kPluginFile);
  }
  if (const char* home = std::getenv("HOME"); home && *home) places.push_back(std::string(home) + "/.vst/" + kPluginFile);
  for (const std::string& place : places)
    if (access(place.c_str(), R_OK) == 0) return place;
  std::string looked;
  for (const std::string& place : places) looked += (looked.empty() ? "" : ", ") + place;
  throw Failure{"no plug-in found (looked for " + looked + "); give one with --plugin PATH"};
}

// A saved state read and checked, not yet given to the plug-in.
struct StateFile {
  std::string option;   // how the user gave it ("--preset p.fxp")
  std::string refused;  // the line when the plug-in refuses it
  bool bank = false;
  std::vector<std::uint8_t> chunk;
  int currentProgram = -1;  // a bank's current program, or -1
};

// By number (0-4) or name, any case.
void applyProgram(Plugin& plugin, const std::string& which) {
  const int count = plugin.effect()->numPrograms;
  double number = 0;
  if (parseNumber(which, number)) {
    if (number < 0 || number >= count || number != static_cast<int>(number))
      throw Failure{"no program " + which + " (the programs: " + programList(plugin) + ")"};
    plugin.setProgram(static_cast<VstInt32>(number));
    return;
  }
  for (int p = 0; p < count; ++p) {
    if (auto name = plugin.programNameIndexed(p); name && folded(*name) == folded(which)) {
      plugin.setProgram(p);
      return;
    }
  }
  throw Failure{"no program named '" + which + "' (the programs: " + programList(plugin) + ")"};
}

// By the host's short name or the long one, any case; a slider's value from 0 to 1, a switch's
// by its words (as the plug-in shows them) or 0 to 1.
void applySetting(Plugin& plugin, const std::string& name, const std::string& value) {
  const int count = plugin.effect()->numParams;
  for (int i = 0; i < count; ++i) {
    const bool isLong = param::isIndex(i) && folded(param::kNames[i]) == folded(name);
    if (isLong || folded(plugin.paramName(i)) == folded(name)) {
      plugin.setParameter(i, settingValue(plugin, i, name, value));
      return;
    }
  }
  std::string known;
  for (int i = 0; i < count; ++i) {
    known += (i ? ", " : "") + std::string(param::isIndex(i) ? param::kNames[i] : "");
    known += " (" + plugin.paramName(i) + ")";
  }
  throw Failure{"no parameter named '" + name + "' (parameters: " + known + ")"};
}

// A raw chunk: a bank or a program, told by its size.
StateFile readChunk(const std::string& path) {
  std::vector<std::uint8_t> bytes = readFile(path, kMaxPresetBytes);
  if (bytes.size() != kProgramRecordBytes && bytes.size() != kBankBytes)
    throw Failure{path + " is not a saved state (" + std::to_string(bytes.size()) + " bytes; a program has " +
                  std::to_string(kProgramRecordBytes) + ", a bank " + std::to_string(kBankBytes) + ")"};
  const bool bank = bytes.size() == kBankBytes;
  return {"--chunk " + path, "the plug-in refused the state in " + path, bank, std::move(bytes), -1};
}

// An .fxp or .fxb in the chunk form, checked against this plug-in.
// Everything is checked before the plug-in is touched, so a refused file changes nothing.
StateFile readPreset(Plugin& plugin, const std::string& path) {
  const std::vector<std::uint8_t> bytes = readFile(path, kMaxPresetBytes);
  presetfile::ReadResult r = presetfile::read(bytes.data(), bytes.size());
  if (!r.ok) throw Failure{"cannot load " + path + ": " + r.error};
  presetfile::Preset& p = r.preset;
  const AEffect* e = plugin.effect();
  if (p.identity.fxID != e->uniqueID)
    throw Failure{"cannot load " + path + ": it is for another plug-in (fxID " +
                  presetfile::fourCCText(static_cast<std::uint32_t>(p.identity.fxID)) + ", this one is " +
                  presetfile::fourCCText(static_cast<std::uint32_t>(e->uniqueID)) + ")"};
  if (p.bank && p.currentProgram >= e->numPrograms)
    throw Failure{"cannot load " + path + ": its current program " + std::to_string(p.currentProgram) +
                  " is not one of this plug-in's " + std::to_string(e->numPrograms)};
  const std::string refused = "cannot load " + path + ": the plug-in refused its " + std::to_string(p.chunk.size()) +
                              "-byte " + (p.bank ? "bank" : "program") + " chunk";
  return {"--preset " + path, refused, p.bank, std::move(p.chunk), p.bank ? p.currentProgram : -1};
}

// A program's state goes into the current program; a bank replaces the bank.
void loadState(Plugin& plugin, const StateFile& state) {
  if (!plugin.setChunk(state.chunk, !state.bank)) throw Failure{state.refused};
  if (state.currentProgram >= 0) plugin.setProgram(state.currentProgram);
}

}  // namespace

void applyOptions(Plugin& plugin, const Options& o) {
  std::vector<StateFile> files;
  if (o.chunk) files.push_back(readChunk(*o.chunk));
  if (o.preset) files.push_back(readPreset(plugin, *o.preset));
  // One bank, then the program that --program names (of that bank), then one program's state into
  // that program: each file lands where it is meant to, or the combination is refused.
  if (files.size() == 2 && files[0].bank == files[1].bank)
    throw Failure{files[0].option + " and " + files[1].option + " both give " +
                  (files[0].bank ? "the whole bank" : "the current program's state") + ": give one of them"};
  for (const StateFile& f : files)
    if (f.bank) loadState(plugin, f);
  if (o.program) applyProgram(plugin, *o.program);
  for (const StateFile& f : files)
    if (!f.bank) loadState(plugin, f);
  for (const auto& [name, value] : o.sets) applySetting(plugin, name, value);
}

std::vector<std::uint8_t> presetBytes(Plugin& plugin, bool bank) {
  if (bank) return presetfile::writeBank(identityOf(plugin, true), plugin.program(), plugin.getChunk(false));
  return presetfile::writeProgram(identityOf(plugin, false), plugin.programName(), plugin.getChunk(true));
}

std::unique_ptr<Plugin> loadPlugin(const std::optional<std::string>& given, Host& host) {
  const std::string path = given ? *given : findPlugin();
  std::string error;
  auto library = PluginLibrary::open(path, &error);
  if (!library) throw Failure{error};
  auto plugin = Plugin::create(library, host, &error);
  if (!plugin) throw Failure{error};
  return plugin;
}

void listPlugin(Plugin& plugin) {
  const int current = plugin.program();
  for (int p = 0; p < plugin.effect()->numPrograms; ++p)
    std::printf("%d\t%s%s\n", p, plugin.programNameIndexed(p).value_or("").c_str(), p == current ? "\tcurrent" : "");
  for (int i = 0; i < plugin.effect()->numParams; ++i)
    std::printf("p%d\t%s\t%s\t%s\n", i, plugin.paramName(i).c_str(), plugin.paramDisplay(i).c_str(),
                shortNumber(plugin.getParameter(i)).c_str());
}
