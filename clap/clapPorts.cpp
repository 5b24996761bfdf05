// audio-ports and note-ports: one stereo input and one stereo output, both main and each other's
// in-place partner (the effect reads a frame before it writes it); one MIDI input for learning.
// A host that hands the effect one channel on a side gets its mono behaviour, as in every format.
#include <cstdio>
#include <cstring>

#include "clap/clapPlugin.h"
#include "plugin/pluginInfo.h"

namespace {
constexpr clap_id kMainPortId = 0;
constexpr clap_id kMidiPortId = 0;

void copyName(char (&out)[CLAP_NAME_SIZE], const char* name) { std::snprintf(out, sizeof out, "%s", name); }

std::uint32_t CLAP_CALL audioCount(const clap_plugin*, bool) { return 1; }

bool CLAP_CALL audioGet(const clap_plugin*, std::uint32_t index, bool isInput, clap_audio_port_info* info) {
  if (index != 0 || !info) return false;
  info->id = kMainPortId;
  copyName(info->name, isInput ? "Input" : "Output");
  info->flags = CLAP_AUDIO_PORT_IS_MAIN;
  info->channel_count = isInput ? pluginInfo::kInputCount : pluginInfo::kOutputCount;
  info->port_type = CLAP_PORT_STEREO;
  info->in_place_pair = kMainPortId;
  return true;
}

std::uint32_t CLAP_CALL noteCount(const clap_plugin*, bool isInput) { return isInput ? 1 : 0; }

bool CLAP_CALL noteGet(const clap_plugin*, std::uint32_t index, bool isInput, clap_note_port_info* info) {
  if (index != 0 || !isInput || !info) return false;
  info->id = kMidiPortId;
  info->supported_dialects = CLAP_NOTE_DIALECT_MIDI;
  info->preferred_dialect = CLAP_NOTE_DIALECT_MIDI;
  copyName(info->name, "MIDI In");
  return true;
}
}  // namespace

const clap_plugin_audio_ports clapPorts::kAudioPorts = {audioCount, audioGet};
const clap_plugin_note_ports clapPorts::kNotePorts = {noteCount, noteGet};
