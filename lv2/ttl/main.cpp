// Writes the bundle's Turtle files (manifest, plug-in description, factory presets) from the
// plug-in's own facts: the names, symbols and ranges from param::kTable, the texts, defaults and
// presets from the effect adapter the bundle runs on, the ports and URIs from lv2Ports. Run at
// build time.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "adapter/effectAdapter.h"
#include "lv2/lv2Ports.h"

namespace {
std::string number(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
  std::string s = text;
  // Turtle reads a plain number with a point or an exponent as a decimal/double, not an integer.
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string presetUri(int program) { return std::string(lv2Ports::kPresetUriPrefix) + std::to_string(program); }

const char* const kPrefixes =
    "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix midi: <http://lv2plug.in/ns/ext/midi#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n"
    "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n\n";

// The plug-in's version as LV2 writes it; hosts load the bundle with the highest one.
std::string versionLines() {
  return "  lv2:minorVersion " + std::to_string(pluginInfo::kLv2MinorVersion) + " ;\n  lv2:microVersion " +
         std::to_string(pluginInfo::kLv2MicroVersion) + " ;\n";
}

std::string manifest() {
  std::ostringstream t;
  t << kPrefixes;
  // The version belongs in the manifest, where hosts compare bundles before loading any.
  t << "<" << lv2Ports::kPluginUri << ">\n  a lv2:Plugin ;\n" << versionLines() << "  lv2:binary <"
    << lv2Ports::kBinaryName << "> ;\n  rdfs:seeAlso <" << lv2Ports::kPluginTtlName << "> .\n\n";
  for (int p = 0; p < pluginInfo::kProgramCount; ++p)
    t << "<" << presetUri(p) << ">\n  a pset:Preset ;\n  lv2:appliesTo <" << lv2Ports::kPluginUri
      << "> ;\n  rdfs:seeAlso <" << lv2Ports::kPresetsTtlName << "> .\n\n";
  return t.str();
}

void audioPort(std::ostringstream& t, int index, bool input, bool optional) {
  t << "    a lv2:AudioPort , " << (input ? "lv2:InputPort" : "lv2:OutputPort") << " ;\n"
    << "    lv2:index " << index << " ;\n    lv2:symbol " << quoted(lv2Ports::kAudioMidiSymbols[index])
    << " ;\n    lv2:name " << quoted(lv2Ports::kAudioMidiNames[index]);
  // A host that connects only the first of a pair gets the effect's mono behaviour.
  if (optional) t << " ;\n    lv2:portProperty lv2:connectionOptional";
  t << "\n";
}

// The adapter at program 0: its values are the ports' defaults.
std::string pluginTtl(effectAdapter& effect) {
  std::ostringstream t;
  t << kPrefixes;
  t << "<" << lv2Ports::kPluginUri << ">\n  a lv2:Plugin , lv2:DelayPlugin , doap:Project ;\n"
    << "  doap:name " << quoted(pluginInfo::kEffectName) << " ;\n"
    << "  doap:maintainer [ foaf:name " << quoted(pluginInfo::kVendorString) << " ] ;\n"
    << "  doap:release [ doap:revision " << quoted(pluginInfo::kVersionText) << " ] ;\n"
    << versionLines()
    << "  lv2:optionalFeature urid:map , lv2:hardRTCapable ;\n"
    << "  lv2:extensionData state:interface ;\n"
    << "  ui:ui <" << lv2Ports::kUiUri << "> ;\n";
  t << "  lv2:port [\n";
  audioPort(t, lv2Ports::kInLeft, true, false);
  t << "  ] , [\n";
  audioPort(t, lv2Ports::kInRight, true, true);
  t << "  ] , [\n";
  audioPort(t, lv2Ports::kOutLeft, false, false);
  t << "  ] , [\n";
  audioPort(t, lv2Ports::kOutRight, false, true);
  t << "  ] , [\n"
    << "    a atom:AtomPort , lv2:InputPort ;\n    atom:bufferType atom:Sequence ;\n"
    << "    atom:supports midi:MidiEvent ;\n    lv2:designation lv2:control ;\n"
    // Only learning listens to MIDI: a host without MIDI routing may leave it unconnected.
    << "    lv2:portProperty lv2:connectionOptional ;\n"
    << "    lv2:index " << lv2Ports::kMidiIn << " ;\n    lv2:symbol " << quoted(lv2Ports::kAudioMidiSymbols[lv2Ports::kMidiIn])
    << " ;\n    lv2:name " << quoted(lv2Ports::kAudioMidiNames[lv2Ports::kMidiIn]) << "\n";
  for (const param::identity& row : param::kTable) {
    const int i = row.index;
    t << "  ] , [\n    a lv2:InputPort , lv2:ControlPort ;\n"
      << "    lv2:index " << lv2Ports::kFirstControl + i << " ;\n"
      << "    lv2:symbol " << quoted(row.symbol) << " ;\n"
      << "    lv2:name " << quoted(row.name) << " ;\n    lv2:shortName " << quoted(row.shortName) << " ;\n"
      << "    lv2:default " << number(static_cast<float>(effect.value(i))) << " ;\n"
      << "    lv2:minimum " << number(row.formatMin) << " ;\n    lv2:maximum " << number(row.formatMax);
    if (row.stepCount == 0) {
      t << "\n";
      continue;
    }
    // The switches: their two positions, labelled with the texts the host's display shows.
    t << " ;\n    lv2:portProperty lv2:integer , "
      << (i == param::kInputSelector ? "lv2:enumeration" : "lv2:toggled") << " ;\n"
      << "    lv2:scalePoint";
    for (int position = 0; position <= 1; ++position) {
      char display[kVstMaxParamStrLen + 1] = {};
      effect.valueText(i, position, display, sizeof display);
      t << (position ? " ,\n      " : " ") << "[ rdfs:label " << quoted(display) << " ; rdf:value "
        << number(static_cast<float>(position)) << " ]";
    }
    t << "\n";
  }
  t << "  ] .\n\n";
  // The state's properties, as the state and preset files use them.
  const char* const properties[][2] = {{lv2Ports::kStateBankUri, "program bank"},
                                       {lv2Ports::kStateProgramUri, "current program"},
                                       {lv2Ports::kStateVersionUri, "plug-in version"},
                                       {lv2Ports::kStatePortsUri, "control port values at save"}};
  for (const auto& property : properties)
    t << "<" << property[0] << ">\n  a rdf:Property ;\n  rdfs:label " << quoted(property[1]) << " .\n\n";
  // The editor, in the same binary. Instance access is what lets it learn MIDI controllers. The
  // panel is a bitmap of fixed size (the host's scale factor picks it before the window opens):
  // the user cannot stretch it.
  t << "<" << lv2Ports::kUiUri << ">\n  a ui:X11UI ;\n  ui:binary <" << lv2Ports::kBinaryName << "> ;\n"
    << "  lv2:requiredFeature ui:idleInterface , ui:parent ;\n"
    << "  lv2:optionalFeature ui:noUserResize , ui:resize , ui:touch , <http://lv2plug.in/ns/ext/instance-access> ,\n"
    << "    <http://lv2plug.in/ns/ext/options#options> , urid:map ;\n"
    << "  <http://lv2plug.in/ns/ext/options#supportedOption> ui:scaleFactor ;\n"
    << "  lv2:extensionData ui:idleInterface .\n";
  return t.str();
}

// Each factory program as a preset: its port values and, as state, its program number, so that
// loading it makes that program current (the bank, with any learned assignments, stays).
std::string presetsTtl(effectAdapter& effect) {
  std::ostringstream t;
  t << kPrefixes;
  for (int p = 0; p < pluginInfo::kProgramCount; ++p) {
    char label[kRecordNameBytes + 1] = {};
    effect.programName(p, label);
    effect.selectProgram(p);
    t << "<" << presetUri(p) << ">\n  a pset:Preset ;\n  lv2:appliesTo <" << lv2Ports::kPluginUri
      << "> ;\n  rdfs:label " << quoted(label) << " ;\n  lv2:port";
    for (int i = 0; i < lv2Ports::kControlCount; ++i)
      t << (i ? " ,\n    " : " ") << "[ lv2:symbol " << quoted(param::kTable[i].symbol)
        << " ; pset:value " << number(static_cast<float>(effect.value(i))) << " ]";
    t << " ;\n  state:state [\n    <" << lv2Ports::kStateVersionUri << "> \"" << pluginInfo::kVendorVersion
      << "\"^^xsd:int ;\n    <" << lv2Ports::kStateProgramUri << "> \"" << p << "\"^^xsd:int\n  ] .\n\n";
  }
  effect.selectProgram(0);
  return t.str();
}

bool write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: brickhut-lv2-ttl BUNDLE_DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  const auto effect = effectAdapter::create(44100.0);
  const bool ok = effect && write(dir + "/manifest.ttl", manifest()) &&
                  write(dir + "/" + lv2Ports::kPluginTtlName, pluginTtl(*effect)) &&
                  write(dir + "/" + lv2Ports::kPresetsTtlName, presetsTtl(*effect));
  if (!ok) std::fprintf(stderr, "brickhut-lv2-ttl: cannot write into %s\n", dir.c_str());
  return ok ? 0 : 1;
}
