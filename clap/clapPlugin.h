// One CLAP plug-in instance: the clap_plugin table a host calls through, the host extensions it
// uses, and the extensions it answers (each table in a file of its own). It converts and routes
// only: the effect, its programs, state, learning and editor live behind the adapter.
//
// Threads, as the interface has them: init, destroy, activate, deactivate, the params queries, state,
// preset-load and gui run on the host's main thread; start/stop_processing, reset and process on
// its audio thread; params flush on the audio thread while active and on the main thread otherwise,
// never beside process. What crosses between them is the adapter's (its atomics and its gesture
// queue) and the two flags below.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "adapter/effectAdapter.h"
#include "clap/clapAbi.h"

class clapPlugin : private editorListener {
 public:
  // Main thread, inside create_plugin: no host callback may be used yet. Null when memory runs out.
  static const clap_plugin* create(const clap_host* host);
  static clapPlugin* of(const clap_plugin* plugin) { return static_cast<clapPlugin*>(plugin->plugin_data); }

  // Main thread: the host's extensions, fetched in init (each may be null).
  struct hostExtensions {
    const clap_host_log* log = nullptr;
    const clap_host_params* params = nullptr;
    const clap_host_state* state = nullptr;
    const clap_host_gui* gui = nullptr;
    const clap_host_timer_support* timers = nullptr;
    const clap_host_preset_load* presetLoad = nullptr;
  };
  const clap_host* host() const { return hostTable; }
  const hostExtensions& hostExt() const { return ext; }
  effectAdapter& effect() { return *adapter; }

  // Main thread: every value may have changed (a state or preset load): the host reads them again.
  // A change the user made (a preset chosen) also marks the project changed; a state the host
  // itself loaded does not.
  enum class byUser : bool { no, yes };
  void valuesChanged(byUser user);

  // The audio thread's, or flush's: the input events from index first on whose time is at most
  // upTo, applied in order (learned moves they cause reported at outTime); answers the index of
  // the first one left.
  std::uint32_t applyEvents(const clap_input_events* in, std::uint32_t first, std::uint32_t upTo,
                            const clap_output_events* out, std::uint32_t outTime);
  // The editor's gestures queued since the last call, at time 0.
  void reportGestures(const clap_output_events* out);

 private:
  explicit clapPlugin(const clap_host* host, std::unique_ptr<effectAdapter> adapter);
  ~clapPlugin() override = default;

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

  // The parameters learned controllers moved, as output values the host does not record.
  void reportLearnedMoves(const clap_output_events* out, std::uint32_t time);
  // A learned controller assignment changed on the audio thread: the main thread tells the host.
  void noteAssignmentChange();

  // editorListener: the editor's gestures (main thread) reach the host through the queue; a host
  // that is not processing is asked for a flush to collect them.
  void beginGesture(int) override { askForFlush(); }
  void gestureValue(int, double) override { askForFlush(); }
  void endGesture(int) override { askForFlush(); }
  bool resizeEditor(int width, int height) override;
  void askForFlush();

  clap_plugin table;
  const clap_host* hostTable;
  hostExtensions ext;
  std::unique_ptr<effectAdapter> adapter;
  std::atomic<bool> processing{false};
  std::atomic<bool> dirty{false};
  // The gui extension's (main thread): whether create came, and the editor's idle timer.
  bool editorCreated = false;
  clap_id editorTimer = CLAP_INVALID_ID;
  friend struct clapGui;
};

// The extensions' tables, one file each.
namespace clapPorts {
extern const clap_plugin_audio_ports kAudioPorts;
extern const clap_plugin_note_ports kNotePorts;
}  // namespace clapPorts
namespace clapParams {
extern const clap_plugin_params kParams;
}  // namespace clapParams
namespace clapState {
extern const clap_plugin_state kState;
extern const clap_plugin_preset_load kPresetLoad;
}  // namespace clapState
namespace clapGuiTables {
extern const clap_plugin_gui kGui;
extern const clap_plugin_timer_support kTimers;
}  // namespace clapGuiTables
