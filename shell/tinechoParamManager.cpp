#include "shell/tinechoParamManager.h"

#include <cstdio>

namespace {

// The slider texts show the knob position on the box's 0 to 10 scale.
constexpr float kSliderScale = 10.0f;
// Room for any float printed in full before it is cut to the host's length.
constexpr size_t kScratchSize = 512;

// Copies source, cut so that it fits maxLength bytes with its terminator.
void copyCut(char* text, const char* source, int32_t maxLength) {
  if (text == nullptr || maxLength <= 0) return;
  int32_t i = 0;
  for (; i < maxLength - 1 && source[i] != 0; ++i) text[i] = source[i];
  text[i] = 0;
}

}  // namespace

tinechoParamManager::tinechoParamManager() {
  this->addParam(kMicLevel, "Mic Level", "Mic Lvl", "", kMicLevelMin, kMicLevelMax,
                 kMicLevelDefault, kParamLinear);
  this->addParam(kDelay, "Delay", "Delay", "", kDelayMinMs, kDelayMaxMs, kDelayDefaultMs,
                 kParamLinear);
  this->addParam(kRepeat, "Repeat", "Repeat", "", kRepeatMin, kRepeatMax, kRepeatDefault,
                 kParamLinear);
  this->addParam(kDepth, "Depth", "Depth", "", kDepthMinPercent, kDepthMaxPercent,
                 kDepthDefaultPercent, kParamPercent);
  this->addParam(kInputSelector, "Input Selector", "Input", "", kInputMic, kInputLine, kInputMic,
                 kParamInteger);
  this->addParam(kPowerSwitch, "Power Switch", "Power", "", kPowerOff, kPowerOn, kPowerOn,
                 kParamInteger);
}

tinechoParamManager::~tinechoParamManager() = default;

void tinechoParamManager::getDisplay(int32_t index, char* text, int32_t maxLength) {
  if (text == nullptr || maxLength <= 0) return;
  switch (index) {
    case kMicLevel:
    case kDelay:
    case kRepeat:
    case kDepth: {
      char scratch[kScratchSize];
      const float position = kSliderScale * this->getNormalized(index);
      std::snprintf(scratch, kScratchSize, "%2.1f", static_cast<double>(position));
      copyCut(text, scratch, maxLength);
      break;
    }
    case kInputSelector:
      copyCut(text, this->getReal(index) == kInputMic ? "Mic" : "Line", maxLength);
      break;
    case kPowerSwitch:
      copyCut(text, this->getReal(index) == kPowerOff ? "Off" : "On", maxLength);
      break;
    default:
      this->formatValue(index, text, this->getReal(index), maxLength);
      break;
  }
}

bool tinechoParamManager::convertForHost(int32_t request, std::intptr_t index, float value,
                                         float* out) {
  if (out == nullptr || index < 0 || index >= kParamCount) return false;
  if (request != kRequestRealToNormalized && request != kRequestNormalizedToReal) return false;
  const int32_t param = static_cast<int32_t>(index);
  const int32_t type = this->getType(param);
  if (type == kParamSyncTime || type == kParamSyncRate) {
    *out = value;
  } else if (request == kRequestRealToNormalized) {
    *out = this->realToNormalized(param, value);
  } else {
    *out = this->normalizedToReal(param, value);
  }
  return true;
}
