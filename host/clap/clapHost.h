// A CLAP host for tests: loads a .clap file the way a DAW does (the module, its clap_entry, the
// plug-in factory), creates instances through the factory and talks to them only through the
// interface's tables. It answers the host extensions an effect asks for (log, thread-check, params,
// state, gui, timer-support, posix-fd-support, preset-load) and records every request, and counts
// each call made from the wrong thread, as the validator flags them.
//
// Threads: the thread that constructs a clapTestHost is its main thread. An instance's process,
// start/stop_processing and reset run on whichever thread calls them; that thread counts as the
// audio thread for the length of the call. The host answers the audio thread without locks or
// allocations (atomics), so the real-time tests count only what the plug-in does.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "clap/clapAbi.h"
#include "host/pluginLibrary.h"

// ---- Events ---------------------------------------------------------------------------------------
// An owned list of events, handed to the plug-in as an input list or filled by it as an output
// list. Storage is reserved up front: pushing within the capacity allocates nothing, so an output
// list can take a process call's events on the audio thread.
class clapEventList {
 public:
  explicit clapEventList(std::size_t byteCapacity = 1 << 16, std::size_t eventCapacity = 1024);
  clapEventList(const clapEventList&) = delete;
  clapEventList& operator=(const clapEventList&) = delete;

  void clear();
  std::size_t size() const { return offsets.size(); }
  const clap_event_header* at(std::size_t i) const;
  // Copies size bytes from the event's header on; false when the list is full.
  bool push(const clap_event_header* event);

  // A global parameter change (note id, port, channel and key all -1).
  void paramValue(std::uint32_t time, clap_id id, double value, std::uint32_t flags = 0,
                  std::uint16_t space = CLAP_CORE_EVENT_SPACE_ID);
  void gesture(std::uint32_t time, clap_id id, bool begin);
  void midi(std::uint32_t time, std::uint8_t status, std::uint8_t data1, std::uint8_t data2,
            std::uint16_t space = CLAP_CORE_EVENT_SPACE_ID);

  // Events of one type from the core space, copied out.
  std::vector<clap_event_param_value> paramValues() const;
  std::vector<clap_event_param_gesture> gestures() const;

  const clap_input_events* input() const { return &inputTable; }
  const clap_output_events* output() { return &outputTable; }

 private:
  std::vector<std::uint8_t> bytes;
  std::vector<std::size_t> offsets;
  std::size_t used = 0;
  clap_input_events inputTable;
  clap_output_events outputTable;
};

// ---- The host ---------------------------------------------------------------------------------------
class clapTestHost {
 public:
  clapTestHost();
  ~clapTestHost();
  clapTestHost(const clapTestHost&) = delete;
  clapTestHost& operator=(const clapTestHost&) = delete;

  const clap_host* table() const { return &hostTable; }

  // A host without this extension (get_extension answers null for it). Main thread, before create.
  void withhold(const std::string& extensionId);
  // What request_resize answers (default true, done).
  void setResizeAnswer(bool accept) { resizeAnswer = accept; }

  // ---- What the plug-in asked for (any thread reads) ----
  std::vector<std::uint32_t> rescans() const;
  int flushRequests() const { return requestFlushes.load(); }
  int dirtyMarks() const { return markDirtyCalls.load(); }
  int callbackRequests() const { return requestCallbacks.load(); }
  int processRequests() const { return requestProcesses.load(); }
  int restartRequests() const { return requestRestarts.load(); }
  std::vector<std::pair<std::uint32_t, std::uint32_t>> resizeRequests() const;
  std::vector<std::string> logMessages() const;
  // Calls made on the wrong thread, or registrations the reference host rejects (an fd twice, an
  // unknown timer or fd unregistered): each with what it was.
  std::vector<std::string> misuses() const;
  std::vector<std::string> presetLoadErrors() const;
  int presetsLoaded() const { return presetLoads.load(); }
  void clearRecords();

  // ---- The main loop the plug-in's timers and fds run on (main thread) ----
  std::size_t timerCount() const;
  std::size_t fdCount() const;
  // Runs the loop for about ms milliseconds: due timers fire, readable fds are served, pending
  // on_main_thread callbacks are made for the plug-in given.
  void pump(const clap_plugin* plugin, int ms);

  // The thread the host calls main.
  bool onMainThread() const { return std::this_thread::get_id() == mainThread; }

  // Set by clapInstance around the calls the audio thread makes.
  static void enterAudioThread(bool on);

 private:
  static clapTestHost* self(const clap_host* host) { return static_cast<clapTestHost*>(host->host_data); }
  static const void* CLAP_CALL getExtension(const clap_host* host, const char* id);
  void misuse(const std::string& what);
  void needMainThread(const char* call);

  clap_host hostTable;
  std::thread::id mainThread;
  std::set<std::string> withheld;
  std::atomic<bool> resizeAnswer{true};

  mutable std::mutex mutex;  // the records below; main-thread calls only
  std::vector<std::uint32_t> rescanFlags;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> resizes;
  std::vector<std::string> logs, misused, presetErrors;
  struct timer {
    std::uint32_t period;
    std::int64_t dueMs;
  };
  std::map<clap_id, timer> timers;
  std::map<int, std::uint32_t> fds;
  clap_id nextTimer = 1;

  std::atomic<int> requestFlushes{0}, markDirtyCalls{0}, requestCallbacks{0}, requestProcesses{0},
      requestRestarts{0}, presetLoads{0}, pendingCallbacks{0};
};

// ---- The module ---------------------------------------------------------------------------------------
// A loaded .clap file: clap_entry found, init called with the file's path; deinit when released.
class clapModule {
 public:
  static std::shared_ptr<clapModule> open(const std::string& path, std::string* error = nullptr);
  ~clapModule();
  clapModule(const clapModule&) = delete;
  clapModule& operator=(const clapModule&) = delete;

  const clap_plugin_entry* entry() const { return entryTable; }
  const PluginLibrary& library() const { return *lib; }
  const void* factory(const char* id) const { return entryTable->get_factory(id); }
  const clap_plugin_factory* pluginFactory() const {
    return static_cast<const clap_plugin_factory*>(factory(CLAP_PLUGIN_FACTORY_ID));
  }

 private:
  clapModule(std::shared_ptr<PluginLibrary> library, const clap_plugin_entry* entry)
      : lib(std::move(library)), entryTable(entry) {}
  std::shared_ptr<PluginLibrary> lib;
  const clap_plugin_entry* entryTable;
};

// ---- One instance -------------------------------------------------------------------------------------
// Created through the factory and initialised; destroyed (after stop_processing and deactivate
// where needed) with the object. Main-thread calls unless said otherwise.
class clapInstance {
 public:
  // Null, with error filled, when the factory gives no plug-in or init answers false.
  static std::unique_ptr<clapInstance> create(std::shared_ptr<clapModule> module, clapTestHost& host,
                                              std::string* error = nullptr, const char* pluginId = nullptr);
  ~clapInstance();
  clapInstance(const clapInstance&) = delete;
  clapInstance& operator=(const clapInstance&) = delete;

  const clap_plugin* plugin() const { return object; }
  clapTestHost& host() const { return hostRef; }
  template <class T>
  const T* extension(const char* id) const {
    return static_cast<const T*>(object->get_extension(object, id));
  }

  bool activate(double rate, std::uint32_t minFrames, std::uint32_t maxFrames);
  void deactivate();
  bool isActive() const { return active; }
  // Audio thread.
  bool startProcessing();
  void stopProcessing();
  void reset();
  // Audio thread: one block. Channel pointers per side (1 or 2 each); a null out list gives the
  // plug-in a list that takes nothing. Starts processing first when it is not.
  clap_process_status process(float* const* in, std::uint32_t inChannels, float* const* out,
                              std::uint32_t outChannels, std::uint32_t frames, const clapEventList* events = nullptr,
                              clapEventList* outEvents = nullptr);
  // params.flush: audio thread while active, main thread otherwise.
  void flush(const clapEventList& in, clapEventList* out);

  // params
  const clap_plugin_params* params() const { return paramsExt; }
  std::uint32_t paramCount() const;
  bool paramInfo(std::uint32_t index, clap_param_info* info) const;
  double value(clap_id id) const;
  std::string text(clap_id id, double value, std::uint32_t capacity = 256) const;
  bool parse(clap_id id, const std::string& text, double* value) const;

  // state, read and written in pieces of at most chunk bytes (0: all at once).
  std::vector<std::uint8_t> save(std::size_t chunk = 0, bool* ok = nullptr) const;
  bool load(const std::vector<std::uint8_t>& bytes, std::size_t chunk = 0, bool failAtEnd = false) const;

 private:
  clapInstance(std::shared_ptr<clapModule> module, clapTestHost& host, const clap_plugin* plugin)
      : moduleRef(std::move(module)), hostRef(host), object(plugin) {}

  std::shared_ptr<clapModule> moduleRef;
  clapTestHost& hostRef;
  const clap_plugin* object;
  const clap_plugin_params* paramsExt = nullptr;
  const clap_plugin_state* stateExt = nullptr;
  bool active = false;
  std::atomic<bool> processing{false};
  std::int64_t steadyTime = 0;
  clapEventList emptyList{0, 0};
};
