/*
 * Plays the host's side of VST 2 for one or more plug-in instances. Plugin forwards calls to the
 * instance's AEffect record, while calls coming back enter the static Host::callback, which finds
 * the right Host and lets answer() log the call and choose a reply. The link between the two is a
 * registry keyed by record: create() adds the entry and close() removes it, so a Host must outlive
 * its Plugins. One mutex guards the registry, and each Host has another for its settings and call
 * log.
 */
#include "host/testHost.h"

#include <cstring>
#include <map>

namespace {
// Which Host an instance belongs to. The first calls of an instance arrive while its entry point
// runs, before the record is known: those go to the host that is creating it on this thread.
std::mutex registryMutex;
// Built on first use, so it does not depend on the order of static initialisation. Callers hold
// registryMutex.
std::map<AEffect*, Host*>& registry() {
  static std::map<AEffect*, Host*> hosts;
  return hosts;
}
// One per thread, so instances created at the same time on different threads reach their own
// hosts.
thread_local Host* creatingHost = nullptr;

// Falls back to the creating host for a null or unregistered record; outside create() that is
// null.
Host* hostFor(AEffect* effect) {
  if (effect) {
    std::lock_guard<std::mutex> lock(registryMutex);
    auto it = registry().find(effect);
    if (it != registry().end()) return it->second;
  }
  return creatingHost;
}
}  // namespace

Host::Host() {
  for (auto& side : pinConnected_)
    for (bool& pin : side) pin = true;
}

// Drops any entries still naming this host, so a late callback cannot reach a destroyed object.
Host::~Host() {
  std::lock_guard<std::mutex> lock(registryMutex);
  for (auto it = registry().begin(); it != registry().end();)
    it = it->second == this ? registry().erase(it) : std::next(it);
}

void Host::setVersionAnswer(VstIntPtr version) {
  std::lock_guard<std::mutex> lock(mutex_);
  version_ = version;
}

// Pins outside 0..7 are ignored. Side 1 holds the outputs and side 0 the inputs, the same choice
// answer() makes.
void Host::setPinConnected(bool output, int pin, bool connected) {
  if (pin < 0 || pin >= 8) return;
  std::lock_guard<std::mutex> lock(mutex_);
  pinConnected_[output ? 1 : 0][pin] = connected;
}

void Host::setSilent(bool silent) {
  std::lock_guard<std::mutex> lock(mutex_);
  silent_ = silent;
}

void Host::setCanDo(const std::string& capability, VstIntPtr answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  canDo_[capability] = answer;
}

// The hook sees each call before the built-in answers do; an empty one leaves everything to them.
void Host::setHook(Hook hook) {
  std::lock_guard<std::mutex> lock(mutex_);
  hook_ = std::move(hook);
}

// Hands out a copy, so the caller can walk it while the plug-in goes on adding calls.
std::vector<HostCall> Host::calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

std::vector<HostCall> Host::callsOf(VstInt32 opcode) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<HostCall> found;
  for (const HostCall& c : calls_)
    if (c.opcode == opcode) found.push_back(c);
  return found;
}

void Host::clearCalls() {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.clear();
}

void Host::attach(AEffect* effect) {
  std::lock_guard<std::mutex> lock(registryMutex);
  registry()[effect] = this;
}

void Host::detach(AEffect* effect) {
  std::lock_guard<std::mutex> lock(registryMutex);
  registry().erase(effect);
}

VstIntPtr Host::answer(const HostCall& call) {
  Hook hook;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Logged before any answer is chosen, so calls met with silence or taken by the hook are
    // recorded too.
    calls_.push_back(call);
    // Copied, so that setHook() can replace the hook while this one is running.
    hook = hook_;
  }
  // Outside the lock: the hook may call back into the plug-in, which may call us again.
  if (hook) {
    // An empty optional passes the call on to the built-in answers.
    if (std::optional<VstIntPtr> answer = hook(call)) return *answer;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // Comes before the silence check: even a silent host tells its version.
  if (call.opcode == audioMasterVersion) return version_;
  if (silent_) return 0;
  switch (call.opcode) {
    case audioMasterCanDo: {
      auto found = canDo_.find(call.text);
      return found != canDo_.end() ? found->second : 0;
    }
    case audioMasterPinConnected: {
      const int side = call.value ? 1 : 0;
      // The range is tested before the array is read; a pin outside it counts as not connected and
      // answers 1.
      const bool connected = call.index >= 0 && call.index < 8 && pinConnected_[side][call.index];
      return connected ? 0 : 1;  // 0 means connected
    }
    default:
      return 0;
  }
}

VstIntPtr VSTCALLBACK Host::callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                     void* ptr, float opt) {
  Host* host = hostFor(effect);
  // With no host to ask, only the version question gets a non-zero answer.
  if (!host) return opcode == audioMasterVersion ? 2400 : 0;
  std::string text;
  // Only for this opcode is the pointer read as a string. The text is copied because the log
  // outlives the call.
  if (opcode == audioMasterCanDo && ptr) text = static_cast<const char*>(ptr);
  return host->answer(HostCall{effect, opcode, index, value, opt, std::move(text)});
}

// Returns null on failure, with the reason in error unless that is null.
std::unique_ptr<Plugin> Plugin::create(std::shared_ptr<PluginLibrary> library, Host& host,
                                       std::string* error) {
  if (!library) {
    if (error) *error = "no plug-in library";
    return nullptr;
  }
  // Saved and put back, so that creating another instance from within a callback on this thread
  // does not lose the outer host.
  Host* previous = creatingHost;
  creatingHost = &host;
  AEffect* effect = library->entry()(&Host::callback);
  creatingHost = previous;
  if (!effect) {
    if (error) *error = library->path() + ": the entry point answered no effect";
    return nullptr;
  }
  if (effect->magic != kEffectMagic) {
    if (error) *error = library->path() + ": the entry point answered a record without the magic";
    return nullptr;
  }
  // Registered before effOpen, so that calls made while opening find this host even from another
  // thread.
  host.attach(effect);
  // As hosts do: the record is opened before anything else is asked of it (some plug-ins set
  // themselves up only here).
  effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0);
  return std::unique_ptr<Plugin>(new Plugin(std::move(library), host, effect));
}

Plugin::~Plugin() { close(); }

// May be called more than once: the first call clears effect_, after which this and the forwarding
// methods do nothing and answer 0 or an empty result. The destructor relies on that.
VstIntPtr Plugin::close() {
  if (!effect_) return 0;
  // As hosts do: a running instance is suspended before it is closed, and closed before its
  // library is unloaded (this object holds the library until then).
  if (resumed_) suspend();
  const VstIntPtr answer = effect_->dispatcher(effect_, effClose, 0, 0, nullptr, 0);
  // The plug-in may have freed the record by now, so the pointer serves only as a key. Detaching
  // after effClose lets calls made during closing still find their host.
  host_.detach(effect_);
  effect_ = nullptr;
  return answer;
}

VstIntPtr Plugin::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  if (!effect_) return 0;
  // Tracked here so that close() knows whether to suspend, even when a caller sends this opcode
  // directly.
  if (opcode == effMainsChanged) resumed_ = value != 0;
  return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

// Does not resume the plug-in; that is left to the caller.
void Plugin::process(float** inputs, float** outputs, VstInt32 frames) {
  if (effect_) effect_->processReplacing(effect_, inputs, outputs, frames);
}

void Plugin::setParameter(VstInt32 index, float value) {
  if (effect_) effect_->setParameter(effect_, index, value);
}

float Plugin::getParameter(VstInt32 index) {
  return effect_ ? effect_->getParameter(effect_, index) : 0.0f;
}

// The plug-in is not told the buffer's size. Zero filling makes an unanswered request an empty
// string, and the last byte is forced to zero to end an overlong one.
std::string Plugin::text(VstInt32 opcode, VstInt32 index) {
  char buffer[256] = {};
  dispatch(opcode, index, 0, buffer);
  buffer[sizeof(buffer) - 1] = 0;
  return buffer;
}

std::string Plugin::paramName(VstInt32 index) { return text(effGetParamName, index); }
std::string Plugin::paramLabel(VstInt32 index) { return text(effGetParamLabel, index); }
std::string Plugin::paramDisplay(VstInt32 index) { return text(effGetParamDisplay, index); }
std::string Plugin::programName() { return text(effGetProgramName, 0); }
std::string Plugin::effectName() { return text(effGetEffectName, 0); }
std::string Plugin::vendorString() { return text(effGetVendorString, 0); }
std::string Plugin::productString() { return text(effGetProductString, 0); }

// Unlike text(), this tells a refused request (no value) from an empty name.
std::optional<std::string> Plugin::programNameIndexed(VstInt32 index) {
  char buffer[256] = {};
  if (!dispatch(effGetProgramNameIndexed, index, -1, buffer)) return std::nullopt;
  buffer[sizeof(buffer) - 1] = 0;
  return std::string(buffer);
}

VstIntPtr Plugin::canDo(const char* capability) {
  return dispatch(effCanDo, 0, 0, const_cast<char*>(capability));
}

std::pair<int, int> Plugin::editorSize() {
  ERect* rect = nullptr;
  // The plug-in supplies the address of its own rectangle. A zero answer or a null address gives 0
  // by 0, which callers can take as no editor.
  if (!dispatch(effEditGetRect, 0, 0, &rect) || !rect) return {0, 0};
  return {rect->right - rect->left, rect->bottom - rect->top};
}

VstIntPtr Plugin::requestEditorScale(float factor) {
  // The factor travels in the float argument; index and value identify the request.
  return dispatch(effVendorSpecific, kVstEditorScaleIndex, kVstEditorScaleValue, nullptr, factor);
}

std::vector<std::uint8_t> Plugin::getChunk(bool preset) {
  void* data = nullptr;
  const VstIntPtr size = dispatch(effGetChunk, preset ? 1 : 0, 0, &data);
  if (size <= 0 || !data) return {};
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  // Copied at once, as the memory belongs to the plug-in and may change or go with a later call.
  return std::vector<std::uint8_t>(bytes, bytes + size);
}

bool Plugin::setChunk(const std::vector<std::uint8_t>& bytes, bool preset) {
  std::vector<std::uint8_t> copy = bytes;  // the plug-in may not keep the host's memory
  return dispatch(effSetChunk, preset ? 1 : 0, static_cast<VstIntPtr>(copy.size()),
                  copy.empty() ? nullptr : copy.data()) != 0;
}

VstMidiEvent Plugin::midiEvent(unsigned char status, unsigned char data1, unsigned char data2,
                               VstInt32 deltaFrames) {
  VstMidiEvent e;
  // Clears the fields not set below, so the plug-in reads zeros there.
  std::memset(&e, 0, sizeof(e));
  e.type = kVstMidiType;
  e.byteSize = sizeof(VstMidiEvent);
  e.deltaFrames = deltaFrames;
  e.midiData[0] = static_cast<char>(status);
  e.midiData[1] = static_cast<char>(data1);
  e.midiData[2] = static_cast<char>(data2);
  return e;
}

VstIntPtr Plugin::sendEvents(const std::vector<VstMidiEvent>& events) {
  // VstEvents is declared with room for two pointers; lay out as many as needed behind the header.
  std::vector<VstMidiEvent> copies = events;
  // Leaves one spare pointer, which stays zero: three events get room for four.
  const std::size_t bytes = offsetof(VstEvents, events) + sizeof(VstEvent*) * (copies.size() + 1);
  // With no events the storage still covers the whole declared struct.
  std::vector<std::uint8_t> storage(bytes > sizeof(VstEvents) ? bytes : sizeof(VstEvents));
  auto* list = reinterpret_cast<VstEvents*>(storage.data());
  list->numEvents = static_cast<VstInt32>(copies.size());
  list->reserved = 0;
  auto** pointers = reinterpret_cast<VstEvent**>(storage.data() + offsetof(VstEvents, events));
  // The pointers lead into copies, which must not grow from here on. Both it and the list last
  // only until this method returns.
  for (std::size_t i = 0; i < copies.size(); ++i) pointers[i] = reinterpret_cast<VstEvent*>(&copies[i]);
  return dispatch(effProcessEvents, 0, 0, list);
}

VstIntPtr Plugin::sendControlChange(int channel, int controller, int value) {
  // 0xB0 is MIDI's control change status with the channel in the low four bits: channel 2 gives
  // 0xB2. Out-of-range numbers wrap, so a value of 128 is sent as 0.
  return sendEvents({midiEvent(static_cast<unsigned char>(0xB0 | (channel & 0x0F)),
                               static_cast<unsigned char>(controller & 0x7F),
                               static_cast<unsigned char>(value & 0x7F))});
}
