/*
 * Plays the host's side of VST 3 for the tests. module::open loads the bundle's binary and gets
 * its factory, instance::create makes and initializes the audio-module class, and start must
 * succeed before process is called. The plug-in meets the host through plain in-memory objects:
 * streams for state, queues for parameter changes, lists for events and a handler that records
 * edits for balanced to check. An instance must be destroyed before its module, whose destructor
 * unloads the code.
 */
#include "tests/vst3/vst3Host.h"

#include <algorithm>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>

#include "host/pluginLibrary.h"
#else
#include <dlfcn.h>
#endif

namespace vst3test {

// ---- Streams ----------------------------------------------------------------------------------

tresult VST3CALL memoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead) {
  ++calls;
  // Zeroed before the checks, so a refused call still reports no bytes.
  if (numBytesRead) *numBytesRead = 0;
  if (!buffer || numBytes < 0) return kInvalidArgument;
  // seek sets no upper limit, so position may lie past the end; the max with 0 turns that into an
  // empty read instead of a negative count.
  const int64 available = std::max<int64>(0, static_cast<int64>(data.size()) - position);
  // One call gives at most maxPiece bytes, so a reader has to loop: with 20 bytes held and
  // maxPiece 7, reads of 20 give 7, 7, 6 and then 0. The end shows as a count of 0 with kResultOk,
  // not as an error.
  const int32 n = static_cast<int32>(std::min<int64>({numBytes, maxPiece, available}));
  if (n > 0) std::memcpy(buffer, data.data() + position, static_cast<std::size_t>(n));
  position += n;
  if (numBytesRead) *numBytesRead = n;
  return kResultOk;
}

tresult VST3CALL memoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten) {
  ++calls;
  if (numBytesWritten) *numBytesWritten = 0;
  if (!buffer || numBytes < 0) return kInvalidArgument;
  const int32 n = std::min(numBytes, maxPiece);
  // Grows only when the piece runs past the end: after a seek back, bytes are overwritten in place
  // and the tail stays. A gap left by seeking past the end is filled with zeros.
  if (static_cast<int64>(data.size()) < position + n) data.resize(static_cast<std::size_t>(position + n));
  std::memcpy(data.data() + position, buffer, static_cast<std::size_t>(n));
  position += n;
  if (numBytesWritten) *numBytesWritten = n;
  return kResultOk;
}

tresult VST3CALL memoryStream::seek(int64 pos, int32 mode, int64* result) {
  // The target is worked out apart from position, so a refused seek leaves the stream where it
  // was. From the end, pos counts backwards when negative: 20 bytes held and pos -4 give 16.
  int64 to = pos;
  if (mode == kIBSeekCur) to += position;
  else if (mode == kIBSeekEnd) to += static_cast<int64>(data.size());
  else if (mode != kIBSeekSet) return kInvalidArgument;
  if (to < 0) return kInvalidArgument;
  position = to;
  if (result) *result = position;
  return kResultOk;
}

tresult VST3CALL memoryStream::tell(int64* pos) {
  if (!pos) return kInvalidArgument;
  *pos = position;
  return kResultOk;
}

// ---- Parameter changes ------------------------------------------------------------------------

tresult VST3CALL valueQueue::getPoint(int32 index, int32* sampleOffset, ParamValue* value) {
  if (index < 0 || index >= getPointCount() || !sampleOffset || !value) return kInvalidArgument;
  *sampleOffset = points[static_cast<std::size_t>(index)].first;
  *value = points[static_cast<std::size_t>(index)].second;
  return kResultOk;
}

tresult VST3CALL valueQueue::addPoint(int32 sampleOffset, ParamValue value, int32* index) {
  // The capacity reserved when the queue was made is the limit; a full queue refuses the point and
  // leaves index unset.
  if (points.size() == points.capacity()) return kResultFalse;  // never allocate on the audio thread
  points.emplace_back(sampleOffset, value);
  if (index) *index = static_cast<int32>(points.size() - 1);
  return kResultOk;
}

IParamValueQueue* VST3CALL parameterChanges::getParameterData(int32 index) {
  if (index < 0 || index >= getParameterCount()) return nullptr;
  return queues[static_cast<std::size_t>(index)].get();
}

// The first used places of queues are this block's active queues, one per parameter; those behind
// are spares that keep their storage. The index handed out is a place among the active ones.
IParamValueQueue* VST3CALL parameterChanges::addParameterData(const ParamID* id, int32* index) {
  if (!id) return nullptr;
  for (int32 i = 0; i < used; ++i) {
    if (queues[static_cast<std::size_t>(i)]->paramId == *id) {
      if (index) *index = i;
      return queues[static_cast<std::size_t>(i)].get();
    }
  }
  // A queue this list had before is taken again, the one it had for this id first.
  for (std::size_t i = static_cast<std::size_t>(used); i < queues.size(); ++i) {
    if (queues[i]->paramId == *id) {
      // With queues for ids 5, 7, 9 and used = 1, asking for 9 gives the order 5, 9, 7, and 9
      // becomes active in place 1.
      std::swap(queues[i], queues[static_cast<std::size_t>(used)]);
      break;
    }
  }
  if (static_cast<std::size_t>(used) == queues.size()) {
    // Reached only when no spare is left. The list holds pointers, so its growth does not move
    // queues already handed out.
    queues.push_back(std::make_unique<valueQueue>(*id));
    queues.back()->points.reserve(64);
  }
  valueQueue* queue = queues[static_cast<std::size_t>(used)].get();
  // A spare taken without a match still carries its former id.
  queue->paramId = *id;
  if (index) *index = used;
  ++used;
  return queue;
}

void parameterChanges::clear() {
  // Spares are emptied too, because addParameterData hands them out without clearing them.
  // Clearing a vector keeps its capacity, so the next blocks need no new storage.
  for (auto& q : queues) q->points.clear();
  used = 0;
}

void parameterChanges::add(ParamID id, ParamValue value, int32 offset) {
  int32 index = 0;
  // addParameterData answers null only for a null id, so its result can be used directly. Repeated
  // calls for one id add points to the same queue.
  addParameterData(&id, &index)->addPoint(offset, value, nullptr);
}

bool parameterChanges::lastValue(ParamID id, ParamValue* value) const {
  for (int32 i = 0; i < used; ++i) {
    const auto& q = queues[static_cast<std::size_t>(i)];
    if (q->paramId == id && !q->points.empty()) {
      // The last point added, which is not necessarily the one with the greatest offset.
      if (value) *value = q->points.back().second;
      return true;
    }
  }
  return false;
}

tresult VST3CALL eventList::getEvent(int32 index, Event* e) {
  if (index < 0 || index >= getEventCount() || !e) return kInvalidArgument;
  *e = events[static_cast<std::size_t>(index)];
  return kResultOk;
}

tresult VST3CALL eventList::addEvent(Event* e) {
  // As with the points, the reserved capacity is the limit, so push_back does not reallocate
  // during processing.
  if (!e || events.size() == events.capacity()) return kResultFalse;
  events.push_back(*e);
  return kResultOk;
}

// ---- Context and handler ----------------------------------------------------------------------

tresult VST3CALL hostContext::getName(String128 name) {
  toString128("Brickhut VST3 test host", name);
  return kResultOk;
}

tresult VST3CALL componentHandler::beginEdit(ParamID id) {
  calls.push_back({handlerCall::begin, id, 0.0});
  return kResultOk;
}
tresult VST3CALL componentHandler::performEdit(ParamID id, ParamValue valueNormalized) {
  calls.push_back({handlerCall::perform, id, valueNormalized});
  return kResultOk;
}
tresult VST3CALL componentHandler::endEdit(ParamID id) {
  calls.push_back({handlerCall::end, id, 0.0});
  return kResultOk;
}
tresult VST3CALL componentHandler::restartComponent(int32 flags) {
  // The flags travel in the value field; a double holds every int32 exactly.
  calls.push_back({handlerCall::restart, 0, static_cast<ParamValue>(flags)});
  return kResultOk;
}

// Replays the recorded calls with a list of the gestures open at each moment. Gestures of
// different parameters may overlap, but one parameter's may not nest: begin 3, begin 5, end 3, end
// 5 passes, while begin 3, begin 3 fails at the second call. On success why is left untouched.
bool componentHandler::balanced(std::string* why) const {
  std::vector<ParamID> open;
  auto fail = [why](const std::string& text) {
    if (why) *why = text;
    return false;
  };
  for (const handlerCall& c : calls) {
    const auto at = std::find(open.begin(), open.end(), c.id);
    switch (c.what) {
      case handlerCall::begin:
        if (at != open.end()) return fail("beginEdit twice for " + std::to_string(c.id));
        open.push_back(c.id);
        break;
      case handlerCall::perform:
        if (at == open.end()) return fail("performEdit outside a gesture for " + std::to_string(c.id));
        break;
      case handlerCall::end:
        if (at == open.end()) return fail("endEdit without beginEdit for " + std::to_string(c.id));
        open.erase(at);
        break;
      case handlerCall::restart:
        break;
    }
  }
  if (!open.empty()) return fail("gesture left open for " + std::to_string(open.front()));
  return true;
}

// ---- The module -------------------------------------------------------------------------------

std::string bundleBinary(const std::string& bundle) {
  // On 64-bit Linux, "out/Gain.vst3/" becomes "out/Gain.vst3/Contents/x86_64-linux/Gain.so":
  // trailing slashes go first, or the stem would be empty.
  std::string name = bundle;
  while (!name.empty() && (name.back() == '/' || name.back() == '\\')) name.pop_back();
  const std::size_t slash = name.find_last_of("/\\");
  std::string stem = name.substr(slash == std::string::npos ? 0 : slash + 1);
  if (stem.size() > 5 && stem.compare(stem.size() - 5, 5, ".vst3") == 0) stem.resize(stem.size() - 5);
#if defined(_WIN64)
  return name + "/Contents/x86_64-win/" + stem + ".vst3";
#elif defined(_WIN32)
  return name + "/Contents/x86-win/" + stem + ".vst3";
#else
  return name + "/Contents/x86_64-linux/" + stem + ".so";
#endif
}

namespace {
// Used before a comma in the return statements, so a failing step notes its reason and returns
// null at once.
void setError(std::string* error, const std::string& text) {
  if (error) *error = text;
}
}  // namespace

void* module::symbol(const char* name) const {
#if defined(_WIN32)
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
#else
  return dlsym(handle, name);
#endif
}

std::unique_ptr<module> module::open(const std::string& bundle, std::string* error) {
  // Owned from here on, so every early return runs the destructor, which copes with a missing
  // handle or factory.
  std::unique_ptr<module> m(new module());
  const std::string binary = bundleBinary(bundle);
#if defined(_WIN32)
  m->handle = LoadLibraryA(nativePath(binary).c_str());
  if (!m->handle) return setError(error, "cannot load " + binary), nullptr;
  // InitDll is optional on Windows; only one that exists and answers false stops the load.
  if (auto init = reinterpret_cast<InitDllProc>(m->symbol("InitDll")); init && !init())
    return setError(error, "InitDll answered false"), nullptr;
#else
  // As Ardour loads it.
  m->handle = dlopen(binary.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!m->handle) return setError(error, std::string("cannot load ") + binary + ": " + dlerror()), nullptr;
  auto entry = reinterpret_cast<ModuleEntryProc>(m->symbol("ModuleEntry"));
  // Both are required here, and ModuleExit is looked up before the entry is called, so no module
  // is entered that could not be left again.
  if (!entry || !m->symbol("ModuleExit")) return setError(error, "no ModuleEntry or ModuleExit"), nullptr;
  if (!entry(m->handle)) return setError(error, "ModuleEntry answered false"), nullptr;
#endif
  auto get = reinterpret_cast<GetPluginFactoryProc>(m->symbol("GetPluginFactory"));
  if (!get) return setError(error, "no GetPluginFactory"), nullptr;
  m->factory_ = get();
  if (!m->factory_) return setError(error, "GetPluginFactory answered null"), nullptr;
  return m;
}

module::~module() {
  // The factory's code lives in the binary, so it is released first, then the module's exit
  // function runs, and only then is the binary unloaded.
  if (factory_) factory_->release();
#if defined(_WIN32)
  if (handle) {
    if (auto exitDll = reinterpret_cast<ExitDllProc>(symbol("ExitDll"))) exitDll();
    FreeLibrary(static_cast<HMODULE>(handle));
  }
#else
  if (handle) {
    if (auto exitModule = reinterpret_cast<ModuleExitProc>(symbol("ModuleExit"))) exitModule();
    dlclose(handle);
  }
#endif
}

// ---- One instance -----------------------------------------------------------------------------

namespace {
// The id of the one audio-module class.
bool findClass(IPluginFactory* factory, char (&cid)[16]) {
  for (int32 i = 0; i < factory->countClasses(); ++i) {
    PClassInfo info{};
    if (factory->getClassInfo(i, &info) == kResultOk && std::strcmp(info.category, "Audio Module Class") == 0) {
      // The id is 16 raw bytes that may contain zeros, so it is copied by length and not as a
      // string.
      std::memcpy(cid, info.cid, 16);
      return true;
    }
  }
  return false;
}

// The reference that queryInterface adds passes to the caller, and ~instance releases it. Null
// means the object is missing or lacks the interface.
template <typename Face>
Face* query(FUnknown* object) {
  void* face = nullptr;
  if (!object || object->queryInterface(Face::iid.bytes, &face) != kResultOk) return nullptr;
  return static_cast<Face*>(face);
}
}  // namespace

std::unique_ptr<instance> instance::create(module& library, std::string* error) {
  return create(library.factory(), error);
}

std::unique_ptr<instance> instance::create(IPluginFactory* factory, std::string* error) {
  std::unique_ptr<instance> in(new instance());
  char cid[16];
  if (!factory || !findClass(factory, cid)) return setError(error, "no audio module class"), nullptr;
  void* object = nullptr;
  if (factory->createInstance(cid, IComponent::iid.bytes, &object) != kResultOk || !object)
    return setError(error, "createInstance failed"), nullptr;
  in->component = static_cast<IComponent*>(object);
  if (in->component->initialize(&in->context) != kResultOk) {
    // Released and nulled here, so that the destructor does not call terminate on a component that
    // never initialized. Later failures leave the cleanup to the destructor.
    in->component->release();
    in->component = nullptr;
    return setError(error, "initialize failed"), nullptr;
  }
  in->processor = query<IAudioProcessor>(in->component);
  in->controller = query<IEditController>(in->component);
  if (!in->processor || !in->controller) return setError(error, "no processor or controller"), nullptr;
  // As Ardour does: the controller's initialize too, although it is the same object.
  in->controller->initialize(&in->context);
  if (in->controller->setComponentHandler(&in->handler) != kResultOk)
    return setError(error, "setComponentHandler failed"), nullptr;
  // Both of these are optional: either may stay null, and a test that uses one has to expect that.
  in->units = query<IUnitInfo>(in->controller);
  in->mapping = query<IMidiMapping>(in->controller);
  memoryStream state;
  if (in->component->getState(&state) == kResultOk) {
    // getState leaves the position behind what it wrote; without the rewind the controller would
    // read nothing.
    state.position = 0;
    in->controller->setComponentState(&state);
  }
  // addEvent refuses an event when size equals capacity, so without this reserve an empty list
  // would take none.
  in->inputEvents.events.reserve(64);
  in->outputEvents.events.reserve(64);
  return in;
}

instance::~instance() {
  if (controller) {
    // The handler is a member of this object, so the plug-in is told to drop it before anything
    // else is taken down. The two terminate calls match the two initialize calls in create, and
    // the releases come last because terminate still needs the objects.
    controller->setComponentHandler(nullptr);
    controller->terminate();
  }
  if (component) component->terminate();
  if (mapping) mapping->release();
  if (units) units->release();
  if (controller) controller->release();
  if (processor) processor->release();
  if (component) component->release();
}

bool instance::start(double rate, int32 maxBlock, int32 mode) {
  // Kept in the instance because process takes its mode and sample rate from it. VST 3 wants the
  // setup while the component is inactive, hence before setActive.
  setup = ProcessSetup{mode, kSample32, maxBlock, rate};
  if (processor->setupProcessing(&setup) != kResultOk) return false;
  if (component->setActive(1) != kResultOk) return false;
  const tresult processing = processor->setProcessing(1);
  // A plug-in may leave setProcessing unimplemented, so that answer counts as started.
  return processing == kResultOk || processing == kNotImplemented;
}

void instance::stop() {
  // The reverse of start: processing ends before the component is made inactive.
  processor->setProcessing(0);
  component->setActive(0);
}

tresult instance::process(float** inputs, int32 inChannels, float** outputs, int32 outChannels, int32 frames) {
  AudioBusBuffers in{};
  in.numChannels = inChannels;
  in.channelBuffers32 = inputs;
  AudioBusBuffers out{};
  out.numChannels = outChannels;
  out.channelBuffers32 = outputs;
  ProcessContext context{};
  context.sampleRate = setup.sampleRate;
  context.tempo = 120.0;
  ProcessData data{};
  data.processMode = setup.processMode;
  data.symbolicSampleSize = kSample32;
  data.numSamples = frames;
  // One bus each way, whatever the channel counts. The bus, context and data structures live on
  // the stack, so they are valid only during the call.
  data.numInputs = 1;
  data.numOutputs = 1;
  data.inputs = &in;
  data.outputs = &out;
  data.inputParameterChanges = &changes;
  data.outputParameterChanges = &outputChanges;
  data.inputEvents = &inputEvents;
  data.outputEvents = &outputEvents;
  data.processContext = &context;
  // Cleared before the call and not after, so a test can read what the plug-in sent until the next
  // block.
  outputChanges.clear();
  const tresult result = processor->process(&data);
  // Cleared even when the call failed, so each added change reaches one block only. The event
  // lists are not cleared here.
  changes.clear();
  return result;
}

std::vector<std::uint8_t> instance::componentState() {
  memoryStream stream;
  // A failed getState looks the same to the caller as an empty state.
  if (component->getState(&stream) != kResultOk) return {};
  return stream.data;
}

tresult instance::loadComponentState(const std::vector<std::uint8_t>& bytes, int32 piece) {
  memoryStream stream(bytes, piece);
  const tresult result = component->setState(&stream);
  if (result != kResultOk) return result;
  // The component has already read from the first stream, so the controller gets a new one that
  // starts at 0. If the component refuses the state, the controller is not touched.
  memoryStream again(bytes, piece);
  return controller->setComponentState(&again);
}

std::string instance::text(ParamID id, ParamValue normalised) {
  String128 text{};
  // A marker instead of an empty string, so a refusal can be told from a parameter whose text is
  // empty.
  if (controller->getParamStringByValue(id, normalised, text) != kResultOk) return "<none>";
  return utf8(text);
}

// ---- Texts ------------------------------------------------------------------------------------

std::string utf8(const TChar* text) {
  std::string out;
  // Stops at the zero or after 128 units, the size of a String128; a null pointer gives an empty
  // string.
  for (int i = 0; text && i < 128 && text[i]; ++i) {
    const unsigned c = text[i];
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      // Two bytes: 0xE9 becomes C3 A9.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      // Three bytes: 0x20AC becomes E2 82 AC.
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// ASCII and Latin-1 only (the texts the tests type).
void toString128(const std::string& text, String128 out) {
  std::size_t i = 0;
  // Longer text is cut at 127 units to leave room for the zero. The cast keeps a Latin-1 byte such
  // as 0xE9 from turning into 0xFFE9 where char is signed.
  for (; i < text.size() && i < 127; ++i) out[i] = static_cast<unsigned char>(text[i]);
  out[i] = 0;
}

}  // namespace vst3test
