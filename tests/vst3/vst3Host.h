// A VST 3 host for tests and benchmarks: loads a bundle's binary the way a DAW does (dlopen or
// LoadLibrary, the module entry, GetPluginFactory) and talks to the plug-in only through the
// interfaces, with host objects of its own: the context, a component handler that records every
// call, memory streams that move at most a set number of bytes per call, parameter-change lists
// and, on Linux, a run loop the test turns by hand.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "vst3/vst3Interfaces.h"

namespace vst3test {

using namespace vst3;

// ---- Reference counting for the host's own objects -------------------------------------------
// The host's objects live as long as the test holds them; the counts only answer the plug-in, and
// must be back at one when the plug-in has let go (tests check that).
template <typename... Faces>
class hostObject : public Faces... {
 public:
  tresult VST3CALL queryInterface(const char* iid, void** obj) override {
    if (!obj) return kInvalidArgument;
    *obj = nullptr;
    (void)(... || answerFace<Faces>(iid, obj));
    if (!*obj && sameUid(iid, FUnknown::iid)) *obj = static_cast<first*>(this);
    if (!*obj) return kNoInterface;
    addRef();
    return kResultOk;
  }
  uint32 VST3CALL addRef() override { return ++count; }
  uint32 VST3CALL release() override { return --count; }
  uint32 references() const { return count.load(); }
  virtual ~hostObject() = default;

 private:
  using first = std::tuple_element_t<0, std::tuple<Faces...>>;
  template <typename Face>
  bool answerFace(const char* iid, void** obj) {
    if (!sameUid(iid, Face::iid)) return false;
    *obj = static_cast<Face*>(this);
    return true;
  }
  std::atomic<uint32> count{1};
};

// ---- Streams -------------------------------------------------------------------------------
class memoryStream : public hostObject<IBStream> {
 public:
  explicit memoryStream(std::vector<std::uint8_t> bytes = {}, int32 piece = 0x7FFFFFFF)
      : data(std::move(bytes)), maxPiece(piece) {}
  tresult VST3CALL read(void* buffer, int32 numBytes, int32* numBytesRead) override;
  tresult VST3CALL write(void* buffer, int32 numBytes, int32* numBytesWritten) override;
  tresult VST3CALL seek(int64 pos, int32 mode, int64* result) override;
  tresult VST3CALL tell(int64* pos) override;

  std::vector<std::uint8_t> data;
  int64 position = 0;
  int32 maxPiece;  // the most bytes one read or write moves
  int calls = 0;
};

// ---- Parameter changes ----------------------------------------------------------------------
class valueQueue : public hostObject<IParamValueQueue> {
 public:
  explicit valueQueue(ParamID id) : paramId(id) {}
  ParamID VST3CALL getParameterId() override { return paramId; }
  int32 VST3CALL getPointCount() override { return static_cast<int32>(points.size()); }
  tresult VST3CALL getPoint(int32 index, int32* sampleOffset, ParamValue* value) override;
  tresult VST3CALL addPoint(int32 sampleOffset, ParamValue value, int32* index) override;

  ParamID paramId;
  std::vector<std::pair<int32, ParamValue>> points;
};

// The input list a test fills, or the output list the plug-in fills. Cleared queues stay for
// reuse, so that a list which has held a parameter once adds it again without allocating (the
// plug-in adds output queues on the audio thread).
class parameterChanges : public hostObject<IParameterChanges> {
 public:
  parameterChanges() { queues.reserve(4096); }
  int32 VST3CALL getParameterCount() override { return used; }
  IParamValueQueue* VST3CALL getParameterData(int32 index) override;
  IParamValueQueue* VST3CALL addParameterData(const ParamID* id, int32* index) override;

  void add(ParamID id, ParamValue value, int32 offset = 0);
  // The last value the list holds for id, if any.
  bool lastValue(ParamID id, ParamValue* value) const;
  void clear();

  std::vector<std::unique_ptr<valueQueue>> queues;  // [0, used) are in the list
  int32 used = 0;
};

class eventList : public hostObject<IEventList> {
 public:
  int32 VST3CALL getEventCount() override { return static_cast<int32>(events.size()); }
  tresult VST3CALL getEvent(int32 index, Event* e) override;
  tresult VST3CALL addEvent(Event* e) override;
  std::vector<Event> events;
};

// ---- The host's context and handler ----------------------------------------------------------
class hostContext : public hostObject<IHostApplication> {
 public:
  tresult VST3CALL getName(String128 name) override;
  tresult VST3CALL createInstance(char*, char*, void** obj) override {
    if (obj) *obj = nullptr;
    return kNotImplemented;
  }
};

struct handlerCall {
  enum kind { begin, perform, end, restart } what;
  ParamID id;
  ParamValue value;  // performEdit's value; restartComponent's flags
};

class componentHandler : public hostObject<IComponentHandler> {
 public:
  tresult VST3CALL beginEdit(ParamID id) override;
  tresult VST3CALL performEdit(ParamID id, ParamValue valueNormalized) override;
  tresult VST3CALL endEdit(ParamID id) override;
  tresult VST3CALL restartComponent(int32 flags) override;
  std::vector<handlerCall> calls;
  // Whether every beginEdit has had its endEdit, never nested per parameter, with performEdit
  // only inside one.
  bool balanced(std::string* why = nullptr) const;
};

// ---- The module ----------------------------------------------------------------------------
// The binary inside a bundle for this platform.
std::string bundleBinary(const std::string& bundle);

class module {
 public:
  // Loads the bundle's binary, calls the module entry and takes the factory. Null (and error
  // filled) on any failure.
  static std::unique_ptr<module> open(const std::string& bundle, std::string* error = nullptr);
  ~module();  // releases the factory, calls the module exit, unloads
  IPluginFactory* factory() const { return factory_; }
  // A symbol the binary exports, or null.
  void* symbol(const char* name) const;

 private:
  module() = default;
  void* handle = nullptr;
  IPluginFactory* factory_ = nullptr;
};

// ---- One instance, as a DAW drives it -----------------------------------------------------
struct processResult {
  tresult result;
  parameterChanges* outputChanges;  // what the plug-in reported in that block
};

class instance {
 public:
  // createInstance as IComponent, initialize, the controller by queryInterface, its initialize,
  // setComponentHandler. Null on any failure.
  static std::unique_ptr<instance> create(module& library, std::string* error = nullptr);
  // The same from a factory the caller holds (a fuzzer links the plug-in in).
  static std::unique_ptr<instance> create(IPluginFactory* factory, std::string* error = nullptr);
  ~instance();  // setComponentHandler(null), terminate both faces, release everything

  IComponent* component = nullptr;
  IAudioProcessor* processor = nullptr;
  IEditController* controller = nullptr;
  IUnitInfo* units = nullptr;
  IMidiMapping* mapping = nullptr;
  hostContext context;
  componentHandler handler;

  // setupProcessing (32-bit samples), then setActive(true) and setProcessing(true).
  bool start(double rate, int32 maxBlock, int32 mode = kRealtime);
  void stop();  // setProcessing(false), setActive(false)

  // One block: inputs/outputs are per-channel pointers (inChannels, outChannels of them); the
  // changes the test queued in `changes` go in and are cleared after.
  tresult process(float** inputs, int32 inChannels, float** outputs, int32 outChannels, int32 frames);
  parameterChanges changes;
  parameterChanges outputChanges;
  eventList inputEvents, outputEvents;

  std::vector<std::uint8_t> componentState();
  tresult loadComponentState(const std::vector<std::uint8_t>& bytes, int32 piece = 0x7FFFFFFF);
  // The normalised value of parameter id through the controller.
  ParamValue value(ParamID id) { return controller->getParamNormalized(id); }
  std::string text(ParamID id, ParamValue normalised);

 private:
  instance() = default;
  ProcessSetup setup{};
};

// The effect's parameters and texts as UTF-8 for assertions.
std::string utf8(const TChar* text);
void toString128(const std::string& text, String128 out);

}  // namespace vst3test
