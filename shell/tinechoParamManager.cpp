#include "shell/tinechoParamManager.h"

#include <cmath>

#include "params/numberText.h"
#include "params/sounding.h"
#include "params/textCopy.h"

namespace {

// The slider texts show the knob position on the box's 0 to 10 scale; "%2.1f": one decimal.
constexpr int kSliderWidth = 2;
constexpr int kSliderPrecision = 1;

// The registry's type code of each parameter, by index: how its real value follows the
// normalised one (the names and ranges are param::kTable's).
constexpr int32_t kTypes[param::kCount] = {
    cw_paramManager::kParamLinear,  cw_paramManager::kParamLinear,  cw_paramManager::kParamLinear,
    cw_paramManager::kParamPercent, cw_paramManager::kParamInteger, cw_paramManager::kParamInteger,
};

}  // namespace

tinechoParamManager::tinechoParamManager() {
  for (const param::identity& row : param::kTable)
    this->addParam(row.index, row.name, row.shortName, row.unit, row.realMin, row.realMax, row.realDefault,
                   kTypes[row.index]);
}

tinechoParamManager::~tinechoParamManager() = default;

void tinechoParamManager::getDisplay(int32_t index, char* text, int32_t maxLength) {
  if (text == nullptr || maxLength <= 0) return;
  if (param::isSlider(index)) {
    // The product is formed in single precision, as the scale has always been shown; only a value
    // whose tenfold lies beyond the float range is scaled in double rather than shown as infinite.
    const float normalized = this->getNormalized(index);
    const float position = param::kSliderScale * normalized;
    const double shown = std::isinf(position) && std::isfinite(normalized)
                             ? static_cast<double>(param::kSliderScale) * normalized
                             : static_cast<double>(position);
    numberText::writeFitted(text, shown, kSliderWidth, kSliderPrecision, maxLength);
    return;
  }
  switch (index) {
    // The switches say the position the effect acts on.
    case param::kInputSelector:
      textCopy::copyZeroPadded(text, this->soundingValue(index) == param::kInputMic ? "Mic" : "Line", maxLength);
      break;
    case param::kPowerSwitch:
      textCopy::copyZeroPadded(text, this->soundingValue(index) == param::kPowerOff ? "Off" : "On", maxLength);
      break;
    default:
      this->formatValue(index, text, this->getReal(index), maxLength);
      break;
  }
}

float tinechoParamManager::soundingValue(int32_t index) {
  return sounding::ofReal(this->getReal(index), this->getMin(index), this->getMax(index));
}

bool tinechoParamManager::convertForHost(int32_t request, std::intptr_t index, float value,
                                         float* out) {
  if (out == nullptr || !param::isIndex(index)) return false;
  if (request != kRequestRealToNormalized && request != kRequestNormalizedToReal) return false;
  const int32_t which = static_cast<int32_t>(index);
  const int32_t type = this->getType(which);
  if (type == kParamSyncTime || type == kParamSyncRate) {
    *out = value;
  } else if (request == kRequestRealToNormalized) {
    *out = this->realToNormalized(which, value);
  } else {
    *out = this->normalizedToReal(which, value);
  }
  return true;
}
