// state and preset-load: the adapter's state blob through the host's streams (which may take or
// give any number of bytes at a time), and a factory program chosen by its preset's load key.
// Either load tells the host that every value changed.
#include "clap/clapPlugin.h"
#include "clap/clapPresets.h"

namespace {
bool CLAP_CALL save(const clap_plugin* plugin, const clap_ostream* stream) {
  if (!stream || !stream->write) return false;
  stateBlob::bytes blob;
  clapPlugin::of(plugin)->effect().saveState(blob);
  return stateBlob::writeAll(blob.data(), blob.size(), [stream](const void* data, std::uint64_t size) {
    return stream->write(stream, data, size);
  });
}

bool CLAP_CALL load(const clap_plugin* plugin, const clap_istream* stream) {
  if (!stream || !stream->read) return false;
  stateBlob::readBuffer buffer;
  const bool read = stateBlob::readState(buffer, [stream](void* data, std::uint64_t size) {
    return stream->read(stream, data, size);
  });
  clapPlugin* self = clapPlugin::of(plugin);
  if (!read || !self->effect().loadState(buffer.data, buffer.size)) return false;
  self->valuesChanged(clapPlugin::byUser::no);
  return true;
}

bool CLAP_CALL fromLocation(const clap_plugin* plugin, std::uint32_t kind, const char* location,
                            const char* loadKey) {
  clapPlugin* self = clapPlugin::of(plugin);
  const clap_host_preset_load* host = self->hostExt().presetLoad;
  const int program = clapPresets::programFor(kind, location, loadKey);
  if (program < 0 || !self->effect().selectProgram(program)) {
    if (host) host->on_error(self->host(), kind, location, loadKey, 0, "no such factory program");
    return false;
  }
  self->valuesChanged(clapPlugin::byUser::yes);
  if (host) host->loaded(self->host(), kind, location, loadKey);
  return true;
}
}  // namespace

const clap_plugin_state clapState::kState = {save, load};
const clap_plugin_preset_load clapState::kPresetLoad = {fromLocation};
