/*
 * Implements a CLAP host for tests in layers that build on one another. An event list packs events
 * into fixed storage and shows them to the plug-in through C function tables; the host answers
 * extension calls and records them; the module pairs a library's init with its deinit; the
 * instance drives one plug-in through its life. Calls go from the test through an instance into
 * the plug-in, whose requests come back through the host's table and stay as records or wait for
 * pump. A per-thread flag, raised around audio calls, tells the host which role the calling thread
 * plays.
 */
#include "host/clap/clapHost.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#if !defined(_WIN32)
#include <poll.h>
#endif

namespace {
// One flag per thread: while one thread is inside process, a call from another thread is still not
// taken for an audio call. A test that runs process on the main thread is both main and audio
// thread for that time.
thread_local bool inAudioCall = false;

// The steady clock never runs backwards, so a change of the system time cannot hold up a timer or
// stretch pump.
std::int64_t nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The tables pass their list as const, so the const is cast away here. The input functions only
// read through the result; try_push is the one that writes.
clapEventList* listOf(const void* ctx) { return static_cast<clapEventList*>(const_cast<void*>(ctx)); }

}  // namespace

// ---- clapEventList ------------------------------------------------------------------------------------

clapEventList::clapEventList(std::size_t byteCapacity, std::size_t eventCapacity) : bytes(byteCapacity) {
  // The reserved capacity is also the limit that push checks, so the offsets never reallocate
  // afterwards.
  offsets.reserve(eventCapacity);
  // Both tables point back at this object, so it has to stay at one address for as long as a
  // plug-in may use them; that is why copying is deleted in the header.
  inputTable.ctx = this;
  inputTable.size = [](const clap_input_events* list) -> std::uint32_t {
    return static_cast<std::uint32_t>(listOf(list->ctx)->size());
  };
  inputTable.get = [](const clap_input_events* list, std::uint32_t index) {
    return listOf(list->ctx)->at(index);
  };
  outputTable.ctx = this;
  outputTable.try_push = [](const clap_output_events* list, const clap_event_header* event) {
    return listOf(list->ctx)->push(event);
  };
}

// Keeps the storage for the next round. Pointers that at() gave out earlier must not be used after
// this, because new events are written over the same bytes.
void clapEventList::clear() {
  offsets.clear();
  used = 0;
}

const clap_event_header* clapEventList::at(std::size_t i) const {
  if (i >= offsets.size()) return nullptr;
  return reinterpret_cast<const clap_event_header*>(bytes.data() + offsets[i]);
}

bool clapEventList::push(const clap_event_header* event) {
  if (!event || event->size < sizeof(clap_event_header)) return false;
  // Only the room taken is rounded up, not the bytes copied: an event of 20 bytes takes 24, so the
  // next one starts at offset 24 if this one started at 0.
  const std::size_t size = (event->size + 7u) & ~std::size_t{7};  // every event 8-byte aligned
  // Both limits are checked before anything is written, so a refused event leaves the list as it
  // was. Growing either vector instead would allocate, perhaps on the audio thread, and growing
  // the bytes would also move events already handed out by address.
  if (used + size > bytes.size() || offsets.size() == offsets.capacity()) return false;
  std::memcpy(bytes.data() + used, event, event->size);
  offsets.push_back(used);
  used += size;
  return true;
}

// Events stay in the order they are pushed; nothing sorts them by time. CLAP expects input events
// in rising time order, so the caller has to push them that way. The result of push is not passed
// on; size() shows whether the event went in.
void clapEventList::paramValue(std::uint32_t time, clap_id id, double value, std::uint32_t flags,
                               std::uint16_t space) {
  clap_event_param_value e{};
  e.header = {sizeof e, time, space, CLAP_EVENT_PARAM_VALUE, flags};
  e.param_id = id;
  // The cookie is an optional shortcut in CLAP; with null the plug-in has to find the parameter by
  // its id.
  e.cookie = nullptr;
  e.note_id = -1;
  e.port_index = e.channel = e.key = -1;
  e.value = value;
  push(&e.header);
}

void clapEventList::gesture(std::uint32_t time, clap_id id, bool begin) {
  clap_event_param_gesture e{};
  e.header = {sizeof e, time, CLAP_CORE_EVENT_SPACE_ID,
              begin ? CLAP_EVENT_PARAM_GESTURE_BEGIN : CLAP_EVENT_PARAM_GESTURE_END, 0};
  e.param_id = id;
  push(&e.header);
}

void clapEventList::midi(std::uint32_t time, std::uint8_t status, std::uint8_t data1, std::uint8_t data2,
                         std::uint16_t space) {
  clap_event_midi e{};
  e.header = {sizeof e, time, space, CLAP_EVENT_MIDI, 0};
  e.port_index = 0;
  e.data[0] = status;
  e.data[1] = data1;
  e.data[2] = data2;
  push(&e.header);
}

std::vector<clap_event_param_value> clapEventList::paramValues() const {
  std::vector<clap_event_param_value> found;
  for (std::size_t i = 0; i < size(); ++i) {
    const clap_event_header* h = at(i);
    // The space is compared as well as the type, because type numbers have their meaning only
    // within their space. An event pushed with another space is therefore left out, whatever its
    // type.
    if (h->space_id != CLAP_CORE_EVENT_SPACE_ID || h->type != CLAP_EVENT_PARAM_VALUE) continue;
    clap_event_param_value e;
    std::memcpy(&e, h, sizeof e);
    found.push_back(e);
  }
  return found;
}

std::vector<clap_event_param_gesture> clapEventList::gestures() const {
  std::vector<clap_event_param_gesture> found;
  for (std::size_t i = 0; i < size(); ++i) {
    const clap_event_header* h = at(i);
    if (h->space_id != CLAP_CORE_EVENT_SPACE_ID ||
        (h->type != CLAP_EVENT_PARAM_GESTURE_BEGIN && h->type != CLAP_EVENT_PARAM_GESTURE_END))
      continue;
    clap_event_param_gesture e;
    std::memcpy(&e, h, sizeof e);
    found.push_back(e);
  }
  return found;
}

// ---- clapTestHost -------------------------------------------------------------------------------------

namespace {
clapTestHost* hostOf(const clap_host* h) { return static_cast<clapTestHost*>(h->host_data); }
}  // namespace

clapTestHost::clapTestHost() : mainThread(std::this_thread::get_id()) {
  hostTable.clap_version = CLAP_VERSION_DECLARED;
  hostTable.host_data = this;
  hostTable.name = "Brickhut test host";
  hostTable.vendor = "Coldwire Labs, Inc.";
  hostTable.url = "";
  hostTable.version = "1.0";
  hostTable.get_extension = &clapTestHost::getExtension;
  hostTable.request_restart = [](const clap_host* h) { hostOf(h)->requestRestarts.fetch_add(1); };
  hostTable.request_process = [](const clap_host* h) { hostOf(h)->requestProcesses.fetch_add(1); };
  hostTable.request_callback = [](const clap_host* h) {
    hostOf(h)->requestCallbacks.fetch_add(1);
    // The count above is a record for the tests, while this is the work left for pump. It is set
    // to 1 rather than added to, so three requests before the next pass lead to one on_main_thread
    // call.
    hostOf(h)->pendingCallbacks.store(1);
  };
}

clapTestHost::~clapTestHost() = default;

void clapTestHost::enterAudioThread(bool on) { inAudioCall = on; }

void clapTestHost::withhold(const std::string& extensionId) { withheld.insert(extensionId); }

// Takes the mutex, which is not recursive: a caller that holds it must release it first, or it
// would lock against itself.
void clapTestHost::misuse(const std::string& what) {
  std::lock_guard<std::mutex> lock(mutex);
  misused.push_back(what);
}

// Records the call but does not stop it; the caller carries on and answers as usual.
void clapTestHost::needMainThread(const char* call) {
  if (!onMainThread()) misuse(std::string(call) + " off the main thread");
}

// The tables are static and shared by all hosts, so their functions keep no state and find their
// host through host_data. An id that was withheld or is not in the list below gets null, as from a
// host that lacks the extension.
const void* CLAP_CALL clapTestHost::getExtension(const clap_host* h, const char* id) {
  static const clap_host_log log = {[](const clap_host* h, std::int32_t severity, const char* msg) {
    auto* host = hostOf(h);
    std::lock_guard<std::mutex> lock(host->mutex);
    host->logs.push_back(std::to_string(severity) + ": " + (msg ? msg : "(null)"));
  }};
  static const clap_host_thread_check threadCheck = {
      [](const clap_host* h) { return hostOf(h)->onMainThread(); },
      [](const clap_host*) { return inAudioCall; }};
  static const clap_host_params params = {
      [](const clap_host* h, std::uint32_t flags) {
        auto* host = hostOf(h);
        host->needMainThread("params.rescan");
        std::lock_guard<std::mutex> lock(host->mutex);
        host->rescanFlags.push_back(flags);
      },
      [](const clap_host* h, clap_id, std::uint32_t) { hostOf(h)->needMainThread("params.clear"); },
      [](const clap_host* h) {
        auto* host = hostOf(h);
        if (inAudioCall) host->misuse("params.request_flush from the audio thread");
        host->requestFlushes.fetch_add(1);
      }};
  static const clap_host_state state = {[](const clap_host* h) {
    hostOf(h)->needMainThread("state.mark_dirty");
    hostOf(h)->markDirtyCalls.fetch_add(1);
  }};
  static const clap_host_gui gui = {
      [](const clap_host*) {},
      [](const clap_host* h, std::uint32_t width, std::uint32_t height) {
        auto* host = hostOf(h);
        {
          // The request is recorded whichever answer follows, and no window is resized here: the
          // answer is just what setResizeAnswer chose.
          std::lock_guard<std::mutex> lock(host->mutex);
          host->resizes.emplace_back(width, height);
        }
        return host->resizeAnswer.load();
      },
      [](const clap_host*) { return false; }, [](const clap_host*) { return false; },
      [](const clap_host*, bool) {}};
  static const clap_host_timer_support timers = {
      [](const clap_host* h, std::uint32_t period, clap_id* id) {
        auto* host = hostOf(h);
        host->needMainThread("timer-support.register_timer");
        if (!id) return false;
        std::lock_guard<std::mutex> lock(host->mutex);
        *id = host->nextTimer++;
        // Periods below 10 ms are raised to 10: a timer asked for every 3 ms is served every 10,
        // first 10 ms after it is registered. A period of 25 stays 25.
        const std::uint32_t served = std::max<std::uint32_t>(period, 10);
        host->timers[*id] = {served, nowMs() + served};
        return true;
      },
      [](const clap_host* h, clap_id id) {
        auto* host = hostOf(h);
        host->needMainThread("timer-support.unregister_timer");
        std::unique_lock<std::mutex> lock(host->mutex);
        if (host->timers.erase(id) == 0) {
          // Released before misuse, which locks the same mutex; the fd functions below do
          // likewise.
          lock.unlock();
          host->misuse("unregister_timer of an unknown timer");
          return false;
        }
        return true;
      }};
  static const clap_host_posix_fd_support fds = {
      [](const clap_host* h, int fd, std::uint32_t flags) {
        auto* host = hostOf(h);
        host->needMainThread("posix-fd-support.register_fd");
        std::unique_lock<std::mutex> lock(host->mutex);
        if (!host->fds.emplace(fd, flags).second) {
          lock.unlock();
          host->misuse("register_fd of an fd already registered");
          return false;
        }
        return true;
      },
      [](const clap_host* h, int fd, std::uint32_t flags) {
        auto* host = hostOf(h);
        host->needMainThread("posix-fd-support.modify_fd");
        std::lock_guard<std::mutex> lock(host->mutex);
        auto it = host->fds.find(fd);
        // Unlike a double register or an unknown unregister, this is refused without being
        // recorded as a misuse.
        if (it == host->fds.end()) return false;
        it->second = flags;
        return true;
      },
      [](const clap_host* h, int fd) {
        auto* host = hostOf(h);
        host->needMainThread("posix-fd-support.unregister_fd");
        std::unique_lock<std::mutex> lock(host->mutex);
        if (host->fds.erase(fd) == 0) {
          lock.unlock();
          host->misuse("unregister_fd of an unknown fd");
          return false;
        }
        return true;
      }};
  static const clap_host_preset_load presetLoad = {
      [](const clap_host* h, std::uint32_t, const char*, const char* key, std::int32_t, const char* msg) {
        auto* host = hostOf(h);
        std::lock_guard<std::mutex> lock(host->mutex);
        host->presetErrors.push_back(std::string(key ? key : "(null)") + ": " + (msg ? msg : "(null)"));
      },
      [](const clap_host* h, std::uint32_t, const char*, const char*) { hostOf(h)->presetLoads.fetch_add(1); }};

  if (!h || !id) return nullptr;
  auto* host = hostOf(h);
  // Read without the mutex, which is why withhold has to be called before a plug-in exists that
  // could ask.
  if (host->withheld.count(id)) return nullptr;
  const std::pair<const char*, const void*> known[] = {
      {CLAP_EXT_LOG, &log},
      {CLAP_EXT_THREAD_CHECK, &threadCheck},
      {CLAP_EXT_PARAMS, &params},
      {CLAP_EXT_STATE, &state},
      {CLAP_EXT_GUI, &gui},
      {CLAP_EXT_TIMER_SUPPORT, &timers},
      {CLAP_EXT_POSIX_FD_SUPPORT, &fds},
      {CLAP_EXT_PRESET_LOAD, &presetLoad},
  };
  for (const auto& k : known)
    if (std::strcmp(k.first, id) == 0) return k.second;
  return nullptr;
}

// The records are returned as copies made under the lock, so a test can go through them while the
// plug-in adds more. The getters below do the same.
std::vector<std::uint32_t> clapTestHost::rescans() const {
  std::lock_guard<std::mutex> lock(mutex);
  return rescanFlags;
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> clapTestHost::resizeRequests() const {
  std::lock_guard<std::mutex> lock(mutex);
  return resizes;
}

std::vector<std::string> clapTestHost::logMessages() const {
  std::lock_guard<std::mutex> lock(mutex);
  return logs;
}

std::vector<std::string> clapTestHost::misuses() const {
  std::lock_guard<std::mutex> lock(mutex);
  return misused;
}

std::vector<std::string> clapTestHost::presetLoadErrors() const {
  std::lock_guard<std::mutex> lock(mutex);
  return presetErrors;
}

// Clears the records only. Registered timers and fds stay, and so does a callback that is still
// pending, which the next pump will make.
void clapTestHost::clearRecords() {
  std::lock_guard<std::mutex> lock(mutex);
  rescanFlags.clear();
  resizes.clear();
  logs.clear();
  misused.clear();
  presetErrors.clear();
  requestFlushes = markDirtyCalls = requestCallbacks = requestProcesses = requestRestarts = presetLoads = 0;
}

std::size_t clapTestHost::timerCount() const {
  std::lock_guard<std::mutex> lock(mutex);
  return timers.size();
}

std::size_t clapTestHost::fdCount() const {
  std::lock_guard<std::mutex> lock(mutex);
  return fds.size();
}

// Each pass makes the pending callback, then calls the due timers, then waits for fds. The end is
// tested after the pass, so pump with 0 ms still makes one full pass.
void clapTestHost::pump(const clap_plugin* plugin, int ms) {
  needMainThread("the host's main loop");
  const auto* timerExt =
      static_cast<const clap_plugin_timer_support*>(plugin->get_extension(plugin, CLAP_EXT_TIMER_SUPPORT));
  const auto* fdExt =
      static_cast<const clap_plugin_posix_fd_support*>(plugin->get_extension(plugin, CLAP_EXT_POSIX_FD_SUPPORT));
  const std::int64_t end = nowMs() + ms;
  do {
    // The flag is cleared before the call, so a request made from inside on_main_thread is kept
    // for the next pass instead of being wiped out.
    if (pendingCallbacks.exchange(0)) plugin->on_main_thread(plugin);
    // What is due now; the plug-in may register or unregister inside its calls.
    std::vector<clap_id> due;
    std::vector<std::pair<int, std::uint32_t>> watched;
    {
      // Due timers and fds are copied under the lock and served after its release. The plug-in's
      // register and unregister calls take the same mutex and change these maps, so calling it
      // from inside the loop would deadlock.
      std::lock_guard<std::mutex> lock(mutex);
      const std::int64_t now = nowMs();
      for (auto& t : timers)
        if (t.second.dueMs <= now) {
          due.push_back(t.first);
          // Counted from now and not from the missed time, so a late timer fires once without
          // catching up: with period 10, due at 100 and seen at 137, it is next due at 147.
          t.second.dueMs = now + t.second.period;
        }
      watched.assign(fds.begin(), fds.end());
    }
    for (clap_id id : due)
      if (timerExt) timerExt->on_timer(plugin, id);
#if !defined(_WIN32)
    std::vector<pollfd> polls;
    for (const auto& w : watched) {
      short events = 0;
      if (w.second & CLAP_POSIX_FD_READ) events |= POLLIN;
      if (w.second & CLAP_POSIX_FD_WRITE) events |= POLLOUT;
      polls.push_back({w.first, events, 0});
    }
    ::poll(polls.data(), polls.size(), 5);
    for (const pollfd& p : polls) {
      std::uint32_t flags = 0;
      if (p.revents & POLLIN) flags |= CLAP_POSIX_FD_READ;
      if (p.revents & POLLOUT) flags |= CLAP_POSIX_FD_WRITE;
      // poll reports errors and hang-ups even when they were not asked for, so an fd registered
      // for reading alone can still get the error flag. One on_fd call carries all the flags of
      // its fd.
      if (p.revents & (POLLERR | POLLHUP)) flags |= CLAP_POSIX_FD_ERROR;
      if (flags && fdExt) fdExt->on_fd(plugin, p.fd, flags);
    }
#else
    (void)fdExt;
    // Stands in for the wait in poll, so that the loop does not spin.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
#endif
  } while (nowMs() < end);
}

// ---- clapModule -----------------------------------------------------------------------------------

std::shared_ptr<clapModule> clapModule::open(const std::string& path, std::string* error) {
  // Every failure returns null before a clapModule exists, so deinit is called only for an entry
  // whose init answered true.
  auto library = PluginLibrary::openModule(path, error);
  if (!library) return nullptr;
  const auto* entry = static_cast<const clap_plugin_entry*>(library->symbol("clap_entry"));
  if (!entry) {
    if (error) *error = path + " exports no clap_entry";
    return nullptr;
  }
  // The version is tested first, since the layout of the rest of the entry is known only for a
  // compatible one.
  if (!clapVersionIsCompatible(entry->clap_version) || !entry->init || !entry->deinit || !entry->get_factory) {
    if (error) *error = path + ": clap_entry is not a CLAP 1.x entry";
    return nullptr;
  }
  if (!entry->init(path.c_str())) {
    if (error) *error = path + ": init answered false";
    return nullptr;
  }
  return std::shared_ptr<clapModule>(new clapModule(std::move(library), entry));
}

// The library is a member and is released after this body, so its code is still loaded while
// deinit runs.
clapModule::~clapModule() { entryTable->deinit(); }

// ---- clapInstance ---------------------------------------------------------------------------------

std::unique_ptr<clapInstance> clapInstance::create(std::shared_ptr<clapModule> module, clapTestHost& host,
                                                   std::string* error, const char* pluginId) {
  const clap_plugin_factory* factory = module ? module->pluginFactory() : nullptr;
  if (!factory || factory->get_plugin_count(factory) == 0) {
    if (error) *error = "no plug-in factory, or no plug-in in it";
    return nullptr;
  }
  // Without an id, the first plug-in of the factory is taken; the count checked above makes index
  // 0 valid.
  if (!pluginId) pluginId = factory->get_plugin_descriptor(factory, 0)->id;
  const clap_plugin* plugin = factory->create_plugin(factory, host.table(), pluginId);
  if (!plugin) {
    if (error) *error = std::string("create_plugin answered null for ") + pluginId;
    return nullptr;
  }
  if (!plugin->init(plugin)) {
    // A plug-in that fails init must still be destroyed, and here no instance owns it yet that
    // would do so.
    plugin->destroy(plugin);
    if (error) *error = "the plug-in's init answered false";
    return nullptr;
  }
  std::unique_ptr<clapInstance> instance(new clapInstance(std::move(module), host, plugin));
  // Asked for only now because CLAP forbids get_extension before init. Either may be null, and the
  // methods that use them answer with a failure, zero or nothing in that case.
  instance->paramsExt = instance->extension<clap_plugin_params>(CLAP_EXT_PARAMS);
  instance->stateExt = instance->extension<clap_plugin_state>(CLAP_EXT_STATE);
  return instance;
}

// CLAP requires this order: stop processing, deactivate, destroy. The module reference is released
// after this body, so the plug-in's code stays loaded through destroy.
clapInstance::~clapInstance() {
  if (processing) stopProcessing();
  if (active) deactivate();
  object->destroy(object);
}

bool clapInstance::activate(double rate, std::uint32_t minFrames, std::uint32_t maxFrames) {
  // A second activate first takes the plug-in through deactivate, so a test can change the rate or
  // block size with one call.
  if (active) deactivate();
  active = object->activate(object, rate, minFrames, maxFrames);
  return active;
}

void clapInstance::deactivate() {
  if (processing) stopProcessing();
  if (!active) return;
  object->deactivate(object);
  active = false;
}

bool clapInstance::startProcessing() {
  // The flag is raised just for the call, so the plug-in's thread check sees an audio thread
  // inside it and no longer afterwards.
  clapTestHost::enterAudioThread(true);
  const bool ok = object->start_processing(object);
  clapTestHost::enterAudioThread(false);
  processing = ok;
  return ok;
}

void clapInstance::stopProcessing() {
  clapTestHost::enterAudioThread(true);
  object->stop_processing(object);
  clapTestHost::enterAudioThread(false);
  processing = false;
}

void clapInstance::reset() {
  clapTestHost::enterAudioThread(true);
  object->reset(object);
  clapTestHost::enterAudioThread(false);
}

clap_process_status clapInstance::process(float* const* in, std::uint32_t inChannels, float* const* out,
                                          std::uint32_t outChannels, std::uint32_t frames,
                                          const clapEventList* events, clapEventList* outEvents) {
  if (!processing && !startProcessing()) return CLAP_PROCESS_ERROR;
  // One port per side, with 32-bit channels only: the null is the 64-bit pointer, and the zeros
  // are the latency and the mask of constant channels.
  clap_audio_buffer input{const_cast<float**>(in), nullptr, inChannels, 0, 0};
  clap_audio_buffer output{const_cast<float**>(out), nullptr, outChannels, 0, 0};
  clap_process p{};
  p.steady_time = steadyTime;
  p.frames_count = frames;
  // Null tells the plug-in that there is no transport, as in a host that runs freely.
  p.transport = nullptr;
  p.audio_inputs = &input;
  p.audio_outputs = &output;
  p.audio_inputs_count = 1;
  p.audio_outputs_count = 1;
  // The empty list serves as both defaults: its capacity of 0 gives the plug-in no events to read
  // and makes every push fail.
  p.in_events = (events ? events : &emptyList)->input();
  p.out_events = outEvents ? outEvents->output() : emptyList.output();
  clapTestHost::enterAudioThread(true);
  const clap_process_status status = object->process(object, &p);
  clapTestHost::enterAudioThread(false);
  // Advances whatever the status was: after blocks of 512 and 256 frames, the third starts at 768.
  // Neither reset nor activate sets it back.
  steadyTime += frames;
  return status;
}

void clapInstance::flush(const clapEventList& in, clapEventList* out) {
  if (!paramsExt) return;
  // CLAP wants flush on the audio thread while the plug-in is active and on the main thread
  // otherwise, so the flag follows the active state.
  const bool audio = active;
  clapTestHost::enterAudioThread(audio);
  paramsExt->flush(object, in.input(), out ? out->output() : emptyList.output());
  clapTestHost::enterAudioThread(false);
}

std::uint32_t clapInstance::paramCount() const { return paramsExt ? paramsExt->count(object) : 0; }

bool clapInstance::paramInfo(std::uint32_t index, clap_param_info* info) const {
  return paramsExt && paramsExt->get_info(object, index, info);
}

double clapInstance::value(clap_id id) const {
  // The same number is returned for a refusal and left in place when get_value answers true
  // without writing, so both cases stand out in a test.
  double v = -12345.0;
  if (!paramsExt || !paramsExt->get_value(object, id, &v)) return -12345.0;
  return v;
}

std::string clapInstance::text(clap_id id, double v, std::uint32_t capacity) const {
  // The filler exposes a missing terminator: with capacity 4, a plug-in that writes "ab" and no
  // zero gives "ab" followed by two filler characters. The extra byte holds a zero of our own, so
  // reading stops even when all 4 are used.
  std::vector<char> buffer(capacity + 1, '\x7f');
  if (!paramsExt || !paramsExt->value_to_text(object, id, v, buffer.data(), capacity)) return "(refused)";
  buffer[capacity] = 0;
  return buffer.data();
}

bool clapInstance::parse(clap_id id, const std::string& text, double* v) const {
  return paramsExt && paramsExt->text_to_value(object, id, text.c_str(), v);
}

namespace {
struct writeSink {
  std::vector<std::uint8_t> bytes;
  std::size_t chunk;
};
struct readSource {
  const std::vector<std::uint8_t>* bytes;
  std::size_t pos, chunk;
  bool failAtEnd;
};
}  // namespace

std::vector<std::uint8_t> clapInstance::save(std::size_t chunk, bool* ok) const {
  // The stream may take less than it is offered, as CLAP allows: with chunk 100, a write of 250
  // bytes is answered with 100, and the plug-in has to offer the rest again.
  writeSink sink{{}, chunk};
  clap_ostream stream{&sink, [](const clap_ostream* s, const void* buffer, std::uint64_t size) -> std::int64_t {
                        auto* sink = static_cast<writeSink*>(s->ctx);
                        const std::size_t n =
                            sink->chunk ? std::min<std::size_t>(sink->chunk, static_cast<std::size_t>(size))
                                        : static_cast<std::size_t>(size);
                        const auto* from = static_cast<const std::uint8_t*>(buffer);
                        sink->bytes.insert(sink->bytes.end(), from, from + n);
                        return static_cast<std::int64_t>(n);
                      }};
  const bool saved = stateExt && stateExt->save(object, &stream);
  if (ok) *ok = saved;
  // A failed save gives an empty vector even if some bytes arrived; ok tells it apart from a state
  // that really is empty.
  return saved ? sink.bytes : std::vector<std::uint8_t>{};
}

bool clapInstance::load(const std::vector<std::uint8_t>& bytes, std::size_t chunk, bool failAtEnd) const {
  readSource source{&bytes, 0, chunk, failAtEnd};
  clap_istream stream{&source, [](const clap_istream* s, void* buffer, std::uint64_t size) -> std::int64_t {
                        auto* src = static_cast<readSource*>(s->ctx);
                        const std::size_t left = src->bytes->size() - src->pos;
                        // At the end, 0 means end of data and -1 a read error. With 250 bytes and
                        // chunk 100, large reads get 100, 100 and 50, then one of these two.
                        if (left == 0) return src->failAtEnd ? -1 : 0;
                        std::size_t n = std::min<std::size_t>(left, static_cast<std::size_t>(size));
                        if (src->chunk) n = std::min(n, src->chunk);
                        std::memcpy(buffer, src->bytes->data() + src->pos, n);
                        src->pos += n;
                        return static_cast<std::int64_t>(n);
                      }};
  return stateExt && stateExt->load(object, &stream);
}
