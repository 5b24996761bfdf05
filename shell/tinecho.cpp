#include "shell/tinecho.h"

#include <cstring>

#include "shell/hostText.h"
#include "shell/identity.h"

namespace {
// The capabilities we answer yes to; everything else is "don't know", never "no".
constexpr const char* kCapabilities[] = {
    "plugAsChannelInsert", "receiveVstMidiEvent", "plugAsSend", "1in1out", "1in2out", "2in2out",
};
}  // namespace

tinecho::tinecho(audioMasterCallback audioMaster) : AudioEffectX(audioMaster, kNumPrograms, kNumParams) {
  canProcessReplacing();
  programsAreChunks();
  setNumInputs(2);
  setNumOutputs(2);
  setUniqueID(kUniqueId);

  updateChannelConfiguration();
}

tinecho::~tinecho() = default;

void tinecho::suspend() {}

// Only the pin queries: the echo tail, the filters and the feedback carry on where they stopped.
void tinecho::resume() { updateChannelConfiguration(); }

void tinecho::updateChannelConfiguration() {
  connectedInputs.store(isInputConnected(1) ? 2 : 1, std::memory_order_relaxed);
  connectedOutputs.store(isOutputConnected(1) ? 2 : 1, std::memory_order_relaxed);
}

void tinecho::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
  const int outs = connectedOutputCount();
  const int ins = connectedInputCount();
  for (int ch = 0; ch < outs; ++ch) {
    const float* in = inputs[ch < ins ? ch : 0];
    float* out = outputs[ch];
    for (VstInt32 i = 0; i < sampleFrames; ++i) out[i] = in[i];
  }
}

bool tinecho::getEffectName(char* name) {
  copyHostText(name, identity::kEffectName, kVstMaxEffectNameLen);
  return true;
}

bool tinecho::getVendorString(char* text) {
  copyHostText(text, identity::kVendorString, kVstMaxVendorStrLen);
  return true;
}

bool tinecho::getProductString(char* text) {
  copyHostText(text, identity::kProductString, kVstMaxProductStrLen);
  return true;
}

VstInt32 tinecho::canDo(char* text) {
  if (!text) return 0;
  for (const char* capability : kCapabilities)
    if (std::strcmp(text, capability) == 0) return 1;
  return 0;
}
