// The effect the host creates and talks to: identity, capabilities, channel configuration, and the
// routing of the host's requests to the parts that do the work. Holds no DSP of its own.
#pragma once

#include <atomic>
#include <cstdint>

#include "vst/audioeffect.h"

class tinecho : public AudioEffectX {
 public:
  static constexpr VstInt32 kNumPrograms = 5;
  static constexpr VstInt32 kNumParams = 6;
  static constexpr VstInt32 kUniqueId = fourCharId('C', 'W', 'r', 'v');
  static constexpr VstInt32 kVendorVersion = 2100;

  // Host thread, inside the entry point.
  explicit tinecho(audioMasterCallback audioMaster);
  ~tinecho() override;

  // Host thread.
  void suspend() override;
  void resume() override;

  // Audio thread.
  void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;

  // Host thread; texts go into the host's buffers (32 and 64 bytes).
  bool getEffectName(char* name) override;
  bool getVendorString(char* text) override;
  bool getProductString(char* text) override;
  VstInt32 getVendorVersion() override { return kVendorVersion; }
  VstInt32 canDo(char* text) override;
  VstInt32 getPlugCategory() override { return kPlugCategEffect; }

  // Any thread: the channel layout the echo voice serves, 1 or 2 each.
  int connectedInputCount() const { return connectedInputs.load(std::memory_order_relaxed); }
  int connectedOutputCount() const { return connectedOutputs.load(std::memory_order_relaxed); }

 private:
  // Asks the host whether the second input and output pins are connected.
  void updateChannelConfiguration();

  std::atomic<std::int32_t> connectedInputs{2};
  std::atomic<std::int32_t> connectedOutputs{2};
};
