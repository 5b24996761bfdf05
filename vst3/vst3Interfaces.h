// The VST 3 binary interface, part two: the interfaces, as abstract classes whose pure virtual
// methods are the vtable slots in order (no data, no virtual destructor, one base each). Each
// carries its id as `iid`. Plug-in side and host side alike: the test host uses them too.
#pragma once

#include "vst3/vst3Base.h"

namespace vst3 {

// Pastes 0x onto each word, so an id is written as four bare groups of hex digits. makeUid builds
// the bytes at compile time, ready for sameUid to compare in a queryInterface.
#define VST3_IID(l1, l2, l3, l4) static constexpr Uid iid = makeUid(0x##l1, 0x##l2, 0x##l3, 0x##l4)

// ---- The object model --------------------------------------------------------------------
class FUnknown {
 public:
  // These three methods fill slots 0 to 2 of every interface below. Inserting, removing or
  // reordering a method in any class here shifts the slots after it, and a host built against the
  // standard layout would then call the wrong function.
  VST3_IID(00000000, 00000000, C0000000, 00000046);
  // A successful answer carries a reference that the caller must release. Ask here for another
  // face of an object rather than casting: with several interface bases, each face can have its
  // own address.
  virtual tresult VST3CALL queryInterface(const char* iid, void** obj) = 0;
  virtual uint32 VST3CALL addRef() = 0;
  virtual uint32 VST3CALL release() = 0;
};

// Base of both IComponent and IEditController, and not a virtual base. An object that implements
// both therefore holds it twice, and a host may call initialize and terminate through either face,
// which is why vst3Plugin counts the calls.
class IPluginBase : public FUnknown {
 public:
  VST3_IID(22888DDB, 156E45AE, 8358B348, 08190625);
  virtual tresult VST3CALL initialize(FUnknown* context) = 0;
  virtual tresult VST3CALL terminate() = 0;
};

// ---- The factory -------------------------------------------------------------------------
class IPluginFactory : public FUnknown {
 public:
  VST3_IID(7A4D811C, 52114A1F, AED9D2EE, 0B43BF9F);
  virtual tresult VST3CALL getFactoryInfo(PFactoryInfo* info) = 0;
  virtual int32 VST3CALL countClasses() = 0;
  virtual tresult VST3CALL getClassInfo(int32 index, PClassInfo* info) = 0;
  // Both ids are typed as strings but hold raw id bytes that may contain zeros, so string
  // functions must not touch them. The new object comes back with one reference for the caller.
  virtual tresult VST3CALL createInstance(FIDString cid, FIDString iid, void** obj) = 0;
};

// Later factory versions only append slots, so a host that knows just IPluginFactory can use the
// same pointer.
class IPluginFactory2 : public IPluginFactory {
 public:
  VST3_IID(0007B650, F24B4C0B, A464EDB9, F00B2ABB);
  virtual tresult VST3CALL getClassInfo2(int32 index, PClassInfo2* info) = 0;
};

class IPluginFactory3 : public IPluginFactory2 {
 public:
  VST3_IID(4555A2AB, C1234E57, 9B122910, 36878931);
  virtual tresult VST3CALL getClassInfoUnicode(int32 index, PClassInfoW* info) = 0;
  virtual tresult VST3CALL setHostContext(FUnknown* context) = 0;
};

// ---- Streams and host objects --------------------------------------------------------------
class IBStream : public FUnknown {
 public:
  VST3_IID(C3BF6EA2, 30994752, 9B6BF990, 1EE33E9B);
  // May deliver fewer bytes than asked for; numBytesRead holds the true count. Callers that need a
  // whole block have to loop, as vst3Plugin's readBlob does through readAll.
  virtual tresult VST3CALL read(void* buffer, int32 numBytes, int32* numBytesRead) = 0;
  // The buffer is not const in the binary interface although it is only read from, so callers with
  // const data cast it away.
  virtual tresult VST3CALL write(void* buffer, int32 numBytes, int32* numBytesWritten) = 0;
  virtual tresult VST3CALL seek(int64 pos, int32 mode, int64* result) = 0;
  virtual tresult VST3CALL tell(int64* pos) = 0;
};

class IHostApplication : public FUnknown {
 public:
  VST3_IID(58E595CC, DB2D4969, 8B6AAF8C, 36A664E5);
  virtual tresult VST3CALL getName(String128 name) = 0;
  virtual tresult VST3CALL createInstance(char* cid, char* iid, void** obj) = 0;
};

class IComponentHandler : public FUnknown {
 public:
  VST3_IID(93A0BEA3, 0BD045DB, 8E890B0C, C1E46AC6);
  // One user gesture is beginEdit, any number of performEdit calls, then endEdit, all with the
  // same id. Hosts use the bracket to record automation and to group the change as one undo step.
  virtual tresult VST3CALL beginEdit(ParamID id) = 0;
  virtual tresult VST3CALL performEdit(ParamID id, ParamValue valueNormalized) = 0;
  virtual tresult VST3CALL endEdit(ParamID id) = 0;
  // The flags say what the host must read again; vst3Plugin sends kParamValuesChanged after
  // loading a state.
  virtual tresult VST3CALL restartComponent(int32 flags) = 0;
};

// The changes of one parameter within one block, each point a sample offset and a normalised
// value.
class IParamValueQueue : public FUnknown {
 public:
  VST3_IID(01263A18, ED074F6F, 98C9D356, 4686F9BA);
  virtual ParamID VST3CALL getParameterId() = 0;
  virtual int32 VST3CALL getPointCount() = 0;
  virtual tresult VST3CALL getPoint(int32 index, int32* sampleOffset, ParamValue* value) = 0;
  virtual tresult VST3CALL addPoint(int32 sampleOffset, ParamValue value, int32* index) = 0;
};

class IParameterChanges : public FUnknown {
 public:
  VST3_IID(A4779663, 0BB64A56, B44384A8, 466FEB9D);
  virtual int32 VST3CALL getParameterCount() = 0;
  // The plug-in takes a null queue as an empty one and skips it.
  virtual IParamValueQueue* VST3CALL getParameterData(int32 index) = 0;
  // Takes the id by pointer and gives the queue to add points to, or null when the host has no
  // room for it; check before calling addPoint.
  virtual IParamValueQueue* VST3CALL addParameterData(const ParamID* id, int32* index) = 0;
};

class IEventList : public FUnknown {
 public:
  VST3_IID(3A2C4214, 346349FE, B2C4F397, B9695A44);
  virtual int32 VST3CALL getEventCount() = 0;
  virtual tresult VST3CALL getEvent(int32 index, Event* e) = 0;
  virtual tresult VST3CALL addEvent(Event* e) = 0;
};

// ---- The processor ------------------------------------------------------------------------
class IComponent : public IPluginBase {
 public:
  VST3_IID(E831FF31, F2D54301, 928EBBEE, 25697802);
  // Serves hosts that create the controller as a separate object. A plug-in that is both in one
  // returns an error here, and the host asks the component for IEditController instead.
  virtual tresult VST3CALL getControllerClassId(char* classId) = 0;
  virtual tresult VST3CALL setIoMode(IoMode mode) = 0;
  virtual int32 VST3CALL getBusCount(MediaType type, BusDirection dir) = 0;
  virtual tresult VST3CALL getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo* bus) = 0;
  virtual tresult VST3CALL getRoutingInfo(RoutingInfo* inInfo, RoutingInfo* outInfo) = 0;
  virtual tresult VST3CALL activateBus(MediaType type, BusDirection dir, int32 index, TBool state) = 0;
  // Marks the line between setting up and running: vst3Plugin refuses setBusArrangements and
  // setupProcessing while active, so a host changes the format or sample rate only after
  // setActive(0).
  virtual tresult VST3CALL setActive(TBool state) = 0;
  virtual tresult VST3CALL setState(IBStream* state) = 0;
  virtual tresult VST3CALL getState(IBStream* state) = 0;
};

// Has no initialize or terminate of its own, since it does not derive from IPluginBase; the
// component's face of the same object takes those calls.
class IAudioProcessor : public FUnknown {
 public:
  VST3_IID(42043F99, B7DA453C, A569E79D, 9AAEC33D);
  // A proposal the plug-in may refuse. vst3Plugin checks both sides before it stores either, so a
  // refusal leaves the earlier arrangement whole.
  virtual tresult VST3CALL setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                              SpeakerArrangement* outputs, int32 numOuts) = 0;
  virtual tresult VST3CALL getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement* arr) = 0;
  virtual tresult VST3CALL canProcessSampleSize(int32 symbolicSampleSize) = 0;
  virtual uint32 VST3CALL getLatencySamples() = 0;
  virtual tresult VST3CALL setupProcessing(ProcessSetup* setup) = 0;
  virtual tresult VST3CALL setProcessing(TBool state) = 0;
  // Runs on the audio thread. A call with no samples or no output buffers is legal and only
  // delivers parameter changes, so the buffers must be checked before use.
  virtual tresult VST3CALL process(ProcessData* data) = 0;
  virtual uint32 VST3CALL getTailSamples() = 0;
};

class IProcessContextRequirements : public FUnknown {
 public:
  VST3_IID(2A654303, EF764E3D, 95B5FE83, 730EF6D0);
  virtual uint32 VST3CALL getProcessContextRequirements() = 0;
};

// ---- The controller -----------------------------------------------------------------------
class IPlugView;

// Slots 6 and 7 are the controller's own state; the names differ from IComponent's getState and
// setState (same slots, other meaning) so that one object can implement both interfaces.
class IEditController : public IPluginBase {
 public:
  VST3_IID(DCD7BBE3, 7742448D, A874AACC, 979C759E);
  // Slot 5, counting from 0: FUnknown takes 0 to 2 and IPluginBase 3 and 4. The host passes the
  // processor's saved state here so that a separate controller can show the same values.
  virtual tresult VST3CALL setComponentState(IBStream* state) = 0;
  virtual tresult VST3CALL setControllerState(IBStream* state) = 0;
  virtual tresult VST3CALL getControllerState(IBStream* state) = 0;
  virtual int32 VST3CALL getParameterCount() = 0;
  virtual tresult VST3CALL getParameterInfo(int32 paramIndex, ParameterInfo* info) = 0;
  virtual tresult VST3CALL getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) = 0;
  virtual tresult VST3CALL getParamValueByString(ParamID id, TChar* string, ParamValue* valueNormalized) = 0;
  // Plain values are in the parameter's own units. For a slider from 0 to 10, a normalised 0.25
  // becomes 0 + 0.25 * (10 - 0) = 2.5, and plainParamToNormalized turns 2.5 back into 0.25.
  virtual ParamValue VST3CALL normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
  virtual ParamValue VST3CALL plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
  virtual ParamValue VST3CALL getParamNormalized(ParamID id) = 0;
  // Travels from host to controller, the opposite way to performEdit; answering it with
  // performEdit would send the host's own value back to it.
  virtual tresult VST3CALL setParamNormalized(ParamID id, ParamValue value) = 0;
  // The controller keeps its own reference to the handler, and a null handler makes it let go of
  // the old one.
  virtual tresult VST3CALL setComponentHandler(IComponentHandler* handler) = 0;
  virtual IPlugView* VST3CALL createView(FIDString name) = 0;
};

class IMidiMapping : public FUnknown {
 public:
  VST3_IID(DF0FF9F7, 49B74669, B63AB732, 7ADBF5E5);
  // Names the parameter that stands in for a controller. Controller 7 gives 0x2000 + 7 = 0x2007; a
  // later change of that parameter to 0.5 becomes the MIDI value lround(63.5) = 64.
  virtual tresult VST3CALL getMidiControllerAssignment(int32 busIndex, int16 channel,
                                                       CtrlNumber midiControllerNumber, ParamID* id) = 0;
};

class IUnitInfo : public FUnknown {
 public:
  VST3_IID(3D4BD6B5, 913A4FD2, A886E768, A5EB92C1);
  virtual int32 VST3CALL getUnitCount() = 0;
  virtual tresult VST3CALL getUnitInfo(int32 unitIndex, UnitInfo* info) = 0;
  virtual int32 VST3CALL getProgramListCount() = 0;
  virtual tresult VST3CALL getProgramListInfo(int32 listIndex, ProgramListInfo* info) = 0;
  // programIndex counts from 0 within the list, while the selector parameter carries the same
  // program as index / (count - 1).
  virtual tresult VST3CALL getProgramName(ProgramListID listId, int32 programIndex, String128 name) = 0;
  virtual tresult VST3CALL getProgramInfo(ProgramListID listId, int32 programIndex, const char8* attributeId,
                                          String128 attributeValue) = 0;
  virtual tresult VST3CALL hasProgramPitchNames(ProgramListID listId, int32 programIndex) = 0;
  virtual tresult VST3CALL getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch,
                                               String128 name) = 0;
  virtual UnitID VST3CALL getSelectedUnit() = 0;
  virtual tresult VST3CALL selectUnit(UnitID unitId) = 0;
  virtual tresult VST3CALL getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel,
                                        UnitID* unitId) = 0;
  virtual tresult VST3CALL setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream* data) = 0;
};

// ---- The editor ---------------------------------------------------------------------------
class IPlugFrame;

// The host checks the platform type, sets the frame, then calls attached with its parent window;
// removed ends the use of that window.
class IPlugView : public FUnknown {
 public:
  VST3_IID(5BC32507, D06049EA, A6151B52, 2B755B29);
  virtual tresult VST3CALL isPlatformTypeSupported(FIDString type) = 0;
  virtual tresult VST3CALL attached(void* parent, FIDString type) = 0;
  virtual tresult VST3CALL removed() = 0;
  virtual tresult VST3CALL onWheel(float distance) = 0;
  virtual tresult VST3CALL onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0;
  virtual tresult VST3CALL onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;
  virtual tresult VST3CALL getSize(ViewRect* size) = 0;
  virtual tresult VST3CALL onSize(ViewRect* newSize) = 0;
  virtual tresult VST3CALL onFocus(TBool state) = 0;
  virtual tresult VST3CALL setFrame(IPlugFrame* frame) = 0;
  virtual tresult VST3CALL canResize() = 0;
  // Adjusts the proposed rectangle in place to a size the view accepts.
  virtual tresult VST3CALL checkSizeConstraint(ViewRect* rect) = 0;
};

// Separate from IPlugView, so a host finds it by queryInterface and a view without it still works.
class IPlugViewContentScaleSupport : public FUnknown {
 public:
  VST3_IID(65ED9690, 8AC44525, 8AADEF7A, 72EA703F);
  virtual tresult VST3CALL setContentScaleFactor(float factor) = 0;
};

class IPlugFrame : public FUnknown {
 public:
  VST3_IID(367FAF01, AFA94693, 8D4DA2A0, ED0882A3);
  // The view asks and the host decides: the host resizes its window and then calls the view's
  // onSize.
  virtual tresult VST3CALL resizeView(IPlugView* view, ViewRect* newSize) = 0;
};

// The host's run loop on Linux, where there is no global event loop.
class IEventHandler : public FUnknown {
 public:
  VST3_IID(561E65C9, 13A0496F, 813A2C35, 654D7983);
  virtual void VST3CALL onFDIsSet(int fd) = 0;
};

class ITimerHandler : public FUnknown {
 public:
  VST3_IID(10BDD94F, 41424774, 821FAD8F, ECA72CA9);
  virtual void VST3CALL onTimer() = 0;
};

// Reached by queryInterface on the view's frame. Handlers must be unregistered before they are
// destroyed, or the loop would call into a dead object.
class IRunLoop : public FUnknown {
 public:
  VST3_IID(18C35366, 97764F1A, 9C5B8385, 7A871389);
  virtual tresult VST3CALL registerEventHandler(IEventHandler* handler, int fd) = 0;
  virtual tresult VST3CALL unregisterEventHandler(IEventHandler* handler) = 0;
  virtual tresult VST3CALL registerTimer(ITimerHandler* handler, uint64 milliseconds) = 0;
  virtual tresult VST3CALL unregisterTimer(ITimerHandler* handler) = 0;
};

#undef VST3_IID

// ---- Module entry points ------------------------------------------------------------------
extern "C" {
using GetPluginFactoryProc = IPluginFactory*(VST3CALL*)();
using ModuleEntryProc = bool (*)(void*);
using ModuleExitProc = bool (*)();
using InitDllProc = bool (*)();
using ExitDllProc = bool (*)();
}

}  // namespace vst3
