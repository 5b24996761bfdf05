// One CLAP plug-in instance: the clap_plugin table a host calls through, the host's extensions it
// uses, and the extensions it answers (each converted in a file of its own). It converts and routes
// only; the effect, its programs, state and learning live behind the adapter.
#pragma once

#include <atomic>
#include <cstdint>

#include "clap/clapAbi.h"

class clapPlugin {
 public:
  // Main thread, inside create_plugin: no host callback may be used yet. Null when allocation fails.
  static const clap_plugin* create(const clap_host* host);
  static clapPlugin* of(const clap_plugin* plugin) { return static_cast<clapPlugin*>(plugin->plugin_data); }

  // Main thread: the host's extensions, fetched in init (each may be null).
  struct hostExtensions {
    const clap_host_log* log = nullptr;
    const clap_host_thread_check* threadCheck = nullptr;
    const clap_host_params* params = nullptr;
    const clap_host_state* state = nullptr;
    const clap_host_gui* gui = nullptr;
    const clap_host_timer_support* timers = nullptr;
    const clap_host_posix_fd_support* fds = nullptr;
    const clap_host_preset_load* presetLoad = nullptr;
  };
  const clap_host* host() const { return hostTable; }
  const hostExtensions& hostExt() const { return ext; }

 private:
  explicit clapPlugin(const clap_host* host);
  ~clapPlugin() = default;

  // The clap_plugin slots.
  static bool CLAP_CALL init(const clap_plugin* plugin);
  static void CLAP_CALL destroy(const clap_plugin* plugin);
  static bool CLAP_CALL activate(const clap_plugin* plugin, double rate, std::uint32_t minFrames,
                                 std::uint32_t maxFrames);
  static void CLAP_CALL deactivate(const clap_plugin* plugin);
  static bool CLAP_CALL startProcessing(const clap_plugin* plugin);
  static void CLAP_CALL stopProcessing(const clap_plugin* plugin);
  static void CLAP_CALL reset(const clap_plugin* plugin);
  static clap_process_status CLAP_CALL process(const clap_plugin* plugin, const clap_process* process);
  static const void* CLAP_CALL extension(const clap_plugin* plugin, const char* id);
  static void CLAP_CALL onMainThread(const clap_plugin* plugin);

  clap_plugin table;
  const clap_host* hostTable;
  hostExtensions ext;
  bool active = false;
};

// The extensions' tables, one file each.
namespace clapPorts {
extern const clap_plugin_audio_ports kAudioPorts;
extern const clap_plugin_note_ports kNotePorts;
}  // namespace clapPorts
