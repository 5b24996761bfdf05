// A host for tests and tools: answers the plug-in's callbacks the way a test sets them and records
// every call; drives an instance only through its AEffect record.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/pluginLibrary.h"
#include "vst/aeffect.h"

struct HostCall {
  AEffect* effect;  // null for the call made before the record exists
  VstInt32 opcode;
  VstInt32 index;
  VstIntPtr value;
  float opt;
  std::string text;  // the capability of an audioMasterCanDo, else empty
};

class Host {
 public:
  Host();
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // What the callback answers. Defaults: version 2400, every pin connected, 0 for the rest.
  void setVersionAnswer(VstIntPtr version);
  void setPinConnected(bool output, int pin, bool connected);
  // A host that answers the version and 0 to everything after it, pins included ("not connected"
  // reads 0 as connected, so this host connects everything).
  void setSilent(bool silent);
  // What audioMasterCanDo answers for this capability (default 0, "don't know").
  void setCanDo(const std::string& capability, VstIntPtr answer);
  // Runs inside the callback, after the call is recorded; an answer given replaces the default.
  // The hook may call back into the plug-in (re-entrant host tests).
  using Hook = std::function<std::optional<VstIntPtr>(const HostCall&)>;
  void setHook(Hook hook);

  std::vector<HostCall> calls() const;
  std::vector<HostCall> callsOf(VstInt32 opcode) const;
  void clearCalls();

  // Any thread: the callback every plug-in instance of this host is given.
  static VstIntPtr VSTCALLBACK callback(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                        VstIntPtr value, void* ptr, float opt);

 private:
  friend class Plugin;
  VstIntPtr answer(const HostCall& call);
  void attach(AEffect* effect);
  void detach(AEffect* effect);

  mutable std::mutex mutex_;
  std::vector<HostCall> calls_;
  VstIntPtr version_ = 2400;
  bool silent_ = false;
  bool pinConnected_[2][8];
  Hook hook_;
  std::map<std::string, VstIntPtr> canDo_;
};

// One plug-in instance, created through the library's entry point with a Host's callback, in the
// order DAWs use: the entry point, effOpen, then whatever the caller asks; at the end a suspend
// (when resumed), effClose, and only then the library's unload.
class Plugin {
 public:
  // Host thread. Null (and error filled) when the entry point answers null; otherwise the instance
  // has been sent effOpen.
  static std::unique_ptr<Plugin> create(std::shared_ptr<PluginLibrary> library, Host& host,
                                        std::string* error = nullptr);
  ~Plugin();  // close(), unless a test closed the instance already

  AEffect* effect() const { return effect_; }
  Host& host() const { return host_; }

  VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0);
  void process(float** inputs, float** outputs, VstInt32 frames);
  void setParameter(VstInt32 index, float value);
  float getParameter(VstInt32 index);

  void setSampleRate(float rate) { dispatch(effSetSampleRate, 0, 0, nullptr, rate); }
  void setBlockSize(VstInt32 size) { dispatch(effSetBlockSize, 0, size); }
  void resume() { dispatch(effMainsChanged, 0, 1); }
  void suspend() { dispatch(effMainsChanged, 0, 0); }
  void setProgram(VstInt32 program) { dispatch(effSetProgram, 0, program); }
  VstInt32 program() { return static_cast<VstInt32>(dispatch(effGetProgram)); }

  std::string paramName(VstInt32 index);
  std::string paramLabel(VstInt32 index);
  std::string paramDisplay(VstInt32 index);
  std::string programName();
  std::optional<std::string> programNameIndexed(VstInt32 index);
  std::string effectName();
  std::string vendorString();
  std::string productString();
  VstIntPtr canDo(const char* capability);

  // The editor: effEditGetRect's rectangle as width and height (0, 0 if it gave none), and the
  // host's editor-scale request (effVendorSpecific 'PreS'/'AeCs', factor in opt), answered as is.
  std::pair<int, int> editorSize();
  VstIntPtr requestEditorScale(float factor);

  std::vector<std::uint8_t> getChunk(bool preset);
  bool setChunk(const std::vector<std::uint8_t>& bytes, bool preset);

  // MIDI through effProcessEvents, all events at deltaFrames 0 unless given.
  VstIntPtr sendEvents(const std::vector<VstMidiEvent>& events);
  VstIntPtr sendControlChange(int channel, int controller, int value);
  static VstMidiEvent midiEvent(unsigned char status, unsigned char data1, unsigned char data2,
                                VstInt32 deltaFrames = 0);

  // effClose now (after a suspend when resumed); effect() is null afterwards. Answers what effClose
  // answered (0 if already closed).
  VstIntPtr close();

 private:
  Plugin(std::shared_ptr<PluginLibrary> library, Host& host, AEffect* effect)
      : library_(std::move(library)), host_(host), effect_(effect) {}
  std::string text(VstInt32 opcode, VstInt32 index);

  std::shared_ptr<PluginLibrary> library_;
  Host& host_;
  AEffect* effect_;
  bool resumed_ = false;  // the last effMainsChanged said resume
};
