#include "clap/clapPlugin.h"

#include <cstring>
#include <new>

#include "clap/clapDescriptor.h"

const clap_plugin* clapPlugin::create(const clap_host* host) {
  auto* made = new (std::nothrow) clapPlugin(host);
  return made ? &made->table : nullptr;
}

clapPlugin::clapPlugin(const clap_host* host) : hostTable(host) {
  table.desc = &clapDescriptor::descriptor();
  table.plugin_data = this;
  table.init = init;
  table.destroy = destroy;
  table.activate = activate;
  table.deactivate = deactivate;
  table.start_processing = startProcessing;
  table.stop_processing = stopProcessing;
  table.reset = reset;
  table.process = process;
  table.get_extension = extension;
  table.on_main_thread = onMainThread;
}

bool CLAP_CALL clapPlugin::init(const clap_plugin* plugin) {
  clapPlugin* self = of(plugin);
  const clap_host* h = self->hostTable;
  auto fetch = [h](const char* id) { return h->get_extension ? h->get_extension(h, id) : nullptr; };
  hostExtensions& e = self->ext;
  e.log = static_cast<const clap_host_log*>(fetch(CLAP_EXT_LOG));
  e.threadCheck = static_cast<const clap_host_thread_check*>(fetch(CLAP_EXT_THREAD_CHECK));
  e.params = static_cast<const clap_host_params*>(fetch(CLAP_EXT_PARAMS));
  e.state = static_cast<const clap_host_state*>(fetch(CLAP_EXT_STATE));
  e.gui = static_cast<const clap_host_gui*>(fetch(CLAP_EXT_GUI));
  e.timers = static_cast<const clap_host_timer_support*>(fetch(CLAP_EXT_TIMER_SUPPORT));
  e.fds = static_cast<const clap_host_posix_fd_support*>(fetch(CLAP_EXT_POSIX_FD_SUPPORT));
  e.presetLoad = static_cast<const clap_host_preset_load*>(fetch(CLAP_EXT_PRESET_LOAD));
  return true;
}

void CLAP_CALL clapPlugin::destroy(const clap_plugin* plugin) { delete of(plugin); }

bool CLAP_CALL clapPlugin::activate(const clap_plugin* plugin, double, std::uint32_t, std::uint32_t) {
  of(plugin)->active = true;
  return true;
}

void CLAP_CALL clapPlugin::deactivate(const clap_plugin* plugin) { of(plugin)->active = false; }

bool CLAP_CALL clapPlugin::startProcessing(const clap_plugin*) { return true; }
void CLAP_CALL clapPlugin::stopProcessing(const clap_plugin*) {}
void CLAP_CALL clapPlugin::reset(const clap_plugin*) {}

clap_process_status CLAP_CALL clapPlugin::process(const clap_plugin*, const clap_process*) {
  return CLAP_PROCESS_ERROR;
}

const void* CLAP_CALL clapPlugin::extension(const clap_plugin*, const char* id) {
  if (!id) return nullptr;
  if (std::strcmp(id, CLAP_EXT_AUDIO_PORTS) == 0) return &clapPorts::kAudioPorts;
  if (std::strcmp(id, CLAP_EXT_NOTE_PORTS) == 0) return &clapPorts::kNotePorts;
  return nullptr;
}

void CLAP_CALL clapPlugin::onMainThread(const clap_plugin*) {}
