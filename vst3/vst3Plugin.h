// One VST 3 instance: processor and controller in one object (hosts find the controller by
// queryInterface on the component), over the effect's adapter. It converts and routes only: buses
// and arrangements become the channels the effect serves, parameter queues become the effect's
// parameter changes, proxy parameters become MIDI controllers for learning, the state streams
// carry the adapter's blob.
//
// Threads: process runs on the audio thread, setProcessing on the audio or the UI thread, every
// other call on the host's UI thread. Configuration (arrangements, setup) happens only while
// inactive, and the host never processes while it activates or deactivates.
#pragma once

#include <atomic>
#include <memory>

#include "adapter/effectAdapter.h"
#include "vst3/vst3Interfaces.h"

class vst3View;

class vst3Plugin final : public vst3::IComponent,
                   public vst3::IAudioProcessor,
                   public vst3::IProcessContextRequirements,
                   public vst3::IEditController,
                   public vst3::IMidiMapping,
                   public vst3::IUnitInfo,
                   private editorListener {
 public:
  // Any thread. Null when memory runs out. The caller holds the one reference.
  static vst3Plugin* create();
  ~vst3Plugin();
  vst3Plugin(const vst3Plugin&) = delete;
  vst3Plugin& operator=(const vst3Plugin&) = delete;

  // ---- FUnknown (any thread; real-time safe) ----
  vst3::tresult VST3CALL queryInterface(const char* iid, void** obj) override;
  vst3::uint32 VST3CALL addRef() override;
  vst3::uint32 VST3CALL release() override;

  // ---- IPluginBase: the component and the controller share it; counted, so that a host which
  // initialises both faces (and terminates both) is served ----
  vst3::tresult VST3CALL initialize(vst3::FUnknown* context) override;
  vst3::tresult VST3CALL terminate() override;

  // ---- IComponent ----
  vst3::tresult VST3CALL getControllerClassId(char* classId) override;
  vst3::tresult VST3CALL setIoMode(vst3::IoMode) override { return vst3::kNotImplemented; }
  vst3::int32 VST3CALL getBusCount(vst3::MediaType type, vst3::BusDirection dir) override;
  vst3::tresult VST3CALL getBusInfo(vst3::MediaType type, vst3::BusDirection dir, vst3::int32 index,
                                    vst3::BusInfo* bus) override;
  vst3::tresult VST3CALL getRoutingInfo(vst3::RoutingInfo*, vst3::RoutingInfo*) override {
    return vst3::kNotImplemented;
  }
  vst3::tresult VST3CALL activateBus(vst3::MediaType type, vst3::BusDirection dir, vst3::int32 index,
                                     vst3::TBool state) override;
  vst3::tresult VST3CALL setActive(vst3::TBool state) override;
  vst3::tresult VST3CALL setState(vst3::IBStream* state) override;
  vst3::tresult VST3CALL getState(vst3::IBStream* state) override;

  // ---- IAudioProcessor ----
  vst3::tresult VST3CALL setBusArrangements(vst3::SpeakerArrangement* inputs, vst3::int32 numIns,
                                            vst3::SpeakerArrangement* outputs, vst3::int32 numOuts) override;
  vst3::tresult VST3CALL getBusArrangement(vst3::BusDirection dir, vst3::int32 index,
                                           vst3::SpeakerArrangement* arr) override;
  vst3::tresult VST3CALL canProcessSampleSize(vst3::int32 symbolicSampleSize) override;
  vst3::uint32 VST3CALL getLatencySamples() override { return 0; }
  vst3::tresult VST3CALL setupProcessing(vst3::ProcessSetup* setup) override;
  vst3::tresult VST3CALL setProcessing(vst3::TBool state) override;
  vst3::tresult VST3CALL process(vst3::ProcessData* data) override;
  vst3::uint32 VST3CALL getTailSamples() override;

  // ---- IProcessContextRequirements: no tempo sync, no transport: nothing ----
  vst3::uint32 VST3CALL getProcessContextRequirements() override { return 0; }

  // ---- IEditController ----
  vst3::tresult VST3CALL setComponentState(vst3::IBStream* state) override;
  vst3::tresult VST3CALL setControllerState(vst3::IBStream*) override { return vst3::kResultOk; }
  vst3::tresult VST3CALL getControllerState(vst3::IBStream*) override { return vst3::kResultOk; }
  vst3::int32 VST3CALL getParameterCount() override;
  vst3::tresult VST3CALL getParameterInfo(vst3::int32 paramIndex, vst3::ParameterInfo* info) override;
  vst3::tresult VST3CALL getParamStringByValue(vst3::ParamID id, vst3::ParamValue valueNormalized,
                                               vst3::String128 string) override;
  vst3::tresult VST3CALL getParamValueByString(vst3::ParamID id, vst3::TChar* string,
                                               vst3::ParamValue* valueNormalized) override;
  vst3::ParamValue VST3CALL normalizedParamToPlain(vst3::ParamID id, vst3::ParamValue valueNormalized) override;
  vst3::ParamValue VST3CALL plainParamToNormalized(vst3::ParamID id, vst3::ParamValue plainValue) override;
  vst3::ParamValue VST3CALL getParamNormalized(vst3::ParamID id) override;
  vst3::tresult VST3CALL setParamNormalized(vst3::ParamID id, vst3::ParamValue value) override;
  vst3::tresult VST3CALL setComponentHandler(vst3::IComponentHandler* handler) override;
  vst3::IPlugView* VST3CALL createView(vst3::FIDString name) override;

  // ---- IMidiMapping (audio thread too: answers from constants only) ----
  vst3::tresult VST3CALL getMidiControllerAssignment(vst3::int32 busIndex, vst3::int16 channel,
                                                     vst3::CtrlNumber midiControllerNumber,
                                                     vst3::ParamID* id) override;

  // ---- IUnitInfo: one root unit with the factory programs' list ----
  vst3::int32 VST3CALL getUnitCount() override { return 1; }
  vst3::tresult VST3CALL getUnitInfo(vst3::int32 unitIndex, vst3::UnitInfo* info) override;
  vst3::int32 VST3CALL getProgramListCount() override { return 1; }
  vst3::tresult VST3CALL getProgramListInfo(vst3::int32 listIndex, vst3::ProgramListInfo* info) override;
  vst3::tresult VST3CALL getProgramName(vst3::ProgramListID listId, vst3::int32 programIndex,
                                        vst3::String128 name) override;
  vst3::tresult VST3CALL getProgramInfo(vst3::ProgramListID, vst3::int32, const vst3::char8*,
                                        vst3::String128) override {
    return vst3::kResultFalse;
  }
  vst3::tresult VST3CALL hasProgramPitchNames(vst3::ProgramListID, vst3::int32) override {
    return vst3::kResultFalse;
  }
  vst3::tresult VST3CALL getProgramPitchName(vst3::ProgramListID, vst3::int32, vst3::int16,
                                             vst3::String128) override {
    return vst3::kResultFalse;
  }
  vst3::UnitID VST3CALL getSelectedUnit() override { return vst3::kRootUnitId; }
  vst3::tresult VST3CALL selectUnit(vst3::UnitID unitId) override;
  vst3::tresult VST3CALL getUnitByBus(vst3::MediaType, vst3::BusDirection, vst3::int32, vst3::int32,
                                      vst3::UnitID*) override {
    return vst3::kResultFalse;
  }
  vst3::tresult VST3CALL setUnitProgramData(vst3::int32, vst3::int32, vst3::IBStream*) override {
    return vst3::kResultFalse;
  }

 // ---- For the view (UI thread) ----
  effectAdapter& effect() { return *adapter; }
  // The view that is open in the host's window, or null: editor size requests go to it.
  void setOpenView(vst3View* view) { openView = view; }
  // The context initialize gave, or null (the view asks it for the run loop).
  vst3::FUnknown* hostContextForView() const { return hostContext; }

 private:
  vst3Plugin() = default;
  // editorListener: the editor's gestures, to the host's component handler.
  void beginGesture(int index) override;
  void gestureValue(int index, double formatValue) override;
  void endGesture(int index) override;
  bool resizeEditor(int width, int height) override;

  // Audio thread: the block's parameter changes in the order of their offsets, all acting at the
  // block start; then, after the audio, what the plug-in itself moved, as output changes.
  void applyInputChanges(vst3::IParameterChanges* changes);
  void applyChange(vst3::ParamID id, vst3::ParamValue value, vst3::int32 offset);
  void reportOutputChanges(vst3::IParameterChanges* changes, bool programChanged);
  // UI thread: the host re-reads every value (after a program change or a state load).
  void tellValuesChanged();

  std::unique_ptr<effectAdapter> adapter;
  std::atomic<vst3::uint32> references{1};
  // How many initialize calls are not yet terminated (UI thread only).
  int initialized = 0;
  vst3::FUnknown* hostContext = nullptr;           // UI thread; our reference
  vst3::IComponentHandler* handler = nullptr;      // UI thread; our reference
  vst3View* openView = nullptr;                    // UI thread
  // Channels of the main buses: 1 (mono) or 2 (stereo). Set while inactive, read by process.
  std::atomic<int> inputChannels{2}, outputChannels{2};
  std::atomic<bool> active{false};
  // The program the last block played, to notice a change: the audio thread's, set afresh by
  // setActive on the UI thread (the host never processes meanwhile).
  std::atomic<int> programPlayed{0};
};
