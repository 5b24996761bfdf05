// Registration, values and conversions of the parameter registry.
#include "params/cw_paramManager.h"

#include <cmath>

#include "params/paramDetail.h"
#include "params/sounding.h"

using paramDetail::clampToRange;
using paramDetail::clampUnit;
using paramDetail::divisionOfPosition;
using paramDetail::kDivisionSteps;
using paramDetail::kSwitchThreshold;
using paramDetail::loadOr0;
using paramDetail::readOr0;
using paramDetail::storeIfPresent;
using paramDetail::truncateToInt;

namespace {

// Keeps each setting in two forms, a normalised position and a real value, and turns either into
// the value the processing uses. The setters store the form they are given and derive the other
// through the virtual conversions, where the behaviour type picks the formula. addParam has to run
// first for an index, because later writes skip entries that do not exist. The sync flag takes
// part in the conversions as well, so a change of sync means deriving the real value again, which
// setTempoSync does.
constexpr float kTempoDivisionSpan = 0.99f;      // keeps a plain division below the repeat at 15
constexpr float kPercentToUnit = 0.01f;

// Relies on codes 8 to 11 being consecutive; a new type placed between them would count as
// tempo-synced.
bool isSyncType(int32_t type) {
  return type >= cw_paramManager::kParamSyncTime && type <= cw_paramManager::kParamSyncRateNorm;
}

// Both rate types are listed because their free mode reads the curve; addParam builds it whatever
// the sync state.
bool hasCurve(int32_t type) {
  return type == cw_paramManager::kParamExponential || type == cw_paramManager::kParamDecibel ||
         type == cw_paramManager::kParamSyncRate || type == cw_paramManager::kParamSyncRateNorm;
}

// Real values are stored unclamped, so the division is limited before it indexes the table.
float beatsOf(int32_t division) { return divisionBeats[clampDivision(division)]; }

float linear(float minimum, float maximum, float x) { return minimum + (maximum - minimum) * x; }

// (r - min) / (max - min); a zero range answers 0 instead of dividing by zero.
float linearInverse(float minimum, float maximum, float r) {
  const float span = maximum - minimum;
  if (span == 0.0f) return 0.0f;
  return (r - minimum) / span;
}

// ln(r / min) / ln(max / min); a degenerate range answers 0, and a range no exponential curve
// spans (its curve is linear then) the linear inverse. The quotients are taken in double: two
// floats' quotient (1e20 / 1e-20) can overflow a float, never a double.
float logInverse(float minimum, float maximum, float r) {
  if (!paramCurve::isGeometric(minimum, maximum)) return linearInverse(minimum, maximum, r);
  // With a range of 20 to 20000, r = 200 gives ln 10 / ln 1000, one third of the way up. When both
  // ends are negative the quotients are still positive, so the same formula serves.
  const double span = std::log(static_cast<double>(maximum) / minimum);
  if (span == 0.0 || !std::isfinite(span)) return 0.0f;
  return static_cast<float>(std::log(static_cast<double>(r) / minimum) / span);
}

}  // namespace

cw_paramManager::~cw_paramManager() = default;

int32_t cw_paramManager::behaviourOf(int32_t type) {
  return (type < kParamLinear || type > kParamNote) ? kParamLinear : type;
}

// Uses find, not operator[], which would insert a missing curve and so change the map while other
// threads read it.
float cw_paramManager::curveAt(int32_t index, float position) {
  auto it = curves.find(index);
  return it == curves.end() ? 0.0f : it->second.lookup(position);
}

// Order matters here: setReal at the end reads the range, type and sync flag through the
// conversions, so all of these are in place before it runs. The steps also work for an index that
// is registered again, replacing what the earlier registration left.
void cw_paramManager::addParam(int32_t index, const char* name, const char* shortName,
                               const char* unit, float minimum, float maximum, float defaultValue,
                               int32_t type) {
  names[index] = name != nullptr ? name : "";
  shortNames[index] = shortName != nullptr ? shortName : "";
  units[index] = unit != nullptr ? unit : "";
  minValues[index] = minimum;
  maxValues[index] = maximum;
  defaultValues[index] = defaultValue;
  types[index] = type;
  // Entries that hold changing values exist from registration on, so later writes never
  // have to create them.
  normalizedValues.try_emplace(index, 0.0f);
  realValues.try_emplace(index, 0.0f);
  syncFlags.try_emplace(index, 0);
  // try_emplace leaves an existing entry as it was, so the explicit store is what turns
  // randomizing back on when an index is registered again.
  randomizable.try_emplace(index, true).first->second.store(true, std::memory_order_relaxed);

  const int32_t behaviour = behaviourOf(type);
  if (hasCurve(behaviour)) {
    paramCurve& curve = curves.try_emplace(index).first->second;
    curve.fill(behaviour == kParamDecibel ? kCurveFillDecibel : kCurveFillExponential, minimum,
               maximum);
  } else {
    // Drops the curve of an earlier registration whose type needed one.
    curves.erase(index);
  }
  // Clears a sync flag left by an earlier registration. It comes before setReal, which would
  // otherwise convert the default as a division number.
  if (isSyncType(behaviour)) this->setTempoSync(index, false);

  this->setReal(index, defaultValue);
}

float cw_paramManager::getNormalized(int32_t index) { return loadOr0(normalizedValues, index); }

// The position is kept exactly as given even where the real value moves in whole steps, so the two
// need not convert back into each other exactly.
void cw_paramManager::setNormalized(int32_t index, float value) {
  storeIfPresent(normalizedValues, index, value);
  storeIfPresent(realValues, index, this->normalizedToReal(index, value));
}

float cw_paramManager::getReal(int32_t index) { return loadOr0(realValues, index); }

// With a range of 0 to 100, setting 150 keeps 150 as the real value while the position stops at 1.
void cw_paramManager::setReal(int32_t index, float value) {
  storeIfPresent(realValues, index, value);
  storeIfPresent(normalizedValues, index, this->realToNormalized(index, value));
}

void cw_paramManager::setSyncFlag(int32_t index, int32_t flag) {
  storeIfPresent(syncFlags, index, flag);
}

// The flag is written first because normalizedToReal asks isTempoSynced; storing the same position
// again then yields a real value in the new mode's units.
void cw_paramManager::setTempoSync(int32_t index, bool on) {
  if (!isSyncType(behaviourOf(this->getType(index)))) return;
  this->setSyncFlag(index, on ? 1 : 0);
  this->setNormalized(index, this->getNormalized(index));
}

void cw_paramManager::setRandomizable(int32_t index, bool on) {
  storeIfPresent(randomizable, index, on);
}

bool cw_paramManager::isRandomizable(int32_t index) { return loadOr0(randomizable, index); }

float cw_paramManager::getProcessValue(int32_t index) {
  if (behaviourOf(this->getType(index)) == kParamDecibel) {
    // The curve is indexed by position, so the stored one is used directly instead of being worked
    // out again from the real value.
    return curveAt(index, this->getNormalized(index));
  }
  return this->realToProcessValue(index, this->getReal(index));
}

float cw_paramManager::getProcessValueOffset(int32_t index, float offset) {
  // Clamps the sum, not the offset: 0.8 with an offset of 0.5 is processed as 1.
  const float position = clampUnit(this->getNormalized(index) + offset);
  return this->realToProcessValue(index, this->normalizedToReal(index, position));
}

float cw_paramManager::getDefault(int32_t index) { return readOr0(defaultValues, index); }
float cw_paramManager::getMin(int32_t index) { return readOr0(minValues, index); }
float cw_paramManager::getMax(int32_t index) { return readOr0(maxValues, index); }
int32_t cw_paramManager::getSyncFlag(int32_t index) { return loadOr0(syncFlags, index); }

// Checks the type too, since setSyncFlag stores a flag for any registered index, whatever its
// type.
bool cw_paramManager::isTempoSynced(int32_t index) {
  return isSyncType(behaviourOf(this->getType(index))) && this->getSyncFlag(index) != 0;
}

int32_t cw_paramManager::getType(int32_t index) { return readOr0(types, index); }

std::string cw_paramManager::getNameString(int32_t index) {
  auto it = names.find(index);
  return it == names.end() ? std::string() : it->second;
}

float cw_paramManager::realToNormalized(int32_t index, float r) {
  const float minimum = this->getMin(index);
  const float maximum = this->getMax(index);
  float x = 0.0f;
  switch (behaviourOf(this->getType(index))) {
    case kParamSwitch:
    // These types use the position itself as their real value.
    case kParamSyncTimeNorm:
    case kParamSyncRateNorm:
      x = r;
      break;
    case kParamExponential:
      x = logInverse(minimum, maximum, r);
      break;
    case kParamTempoDivision:
      x = r / kDivisionSteps;
      break;
    case kParamSyncTime:
      x = this->isTempoSynced(index) ? r / kDivisionSteps : linearInverse(minimum, maximum, r);
      break;
    case kParamSyncRate:
      // Synced rates run backwards: division 0 lies at position 1, mirroring normalizedToReal.
      x = this->isTempoSynced(index) ? 1.0f - r / kDivisionSteps
                                     : logInverse(minimum, maximum, r);
      break;
    default:  // linear, percent, decimal, decibel, integer, note
      x = linearInverse(minimum, maximum, r);
      break;
  }
  return clampUnit(x);
}

// x is not clamped here: on a linear range of 0 to 100, 1.2 gives 120.
float cw_paramManager::normalizedToReal(int32_t index, float x) {
  const float minimum = this->getMin(index);
  const float maximum = this->getMax(index);
  switch (behaviourOf(this->getType(index))) {
    case kParamSwitch:
      return x > kSwitchThreshold ? 1.0f : 0.0f;
    case kParamExponential:
      return curveAt(index, x);
    case kParamInteger:
    case kParamNote:
      return sounding::roundedLinear(minimum, maximum, x);
    case kParamTempoDivision:
      return std::floor(x * kTempoDivisionSpan * kDivisionSteps);
    case kParamSyncTime:
      // At x = 1 this reaches kDivisionSteps itself, which kTempoDivisionSpan prevents for the
      // plain division type.
      return this->isTempoSynced(index) ? std::floor(kDivisionSteps * x)
                                        : linear(minimum, maximum, x);
    case kParamSyncRate:
      return this->isTempoSynced(index) ? std::floor(kDivisionSteps * (1.0f - x))
                                        : curveAt(index, x);
    case kParamSyncTimeNorm:
    case kParamSyncRateNorm:
      return x;
    default:  // linear, percent, decimal, decibel
      return linear(minimum, maximum, x);
  }
}

float cw_paramManager::realToProcessValue(int32_t index, float r) {
  const float minimum = this->getMin(index);
  const float maximum = this->getMax(index);
  switch (behaviourOf(this->getType(index))) {
    case kParamPercent:
      // Clamps in percent before scaling: with a range of 0 to 100, 150 becomes 1.
      return clampToRange(r, minimum, maximum) * kPercentToUnit;
    case kParamDecibel:
      return curveAt(index, linearInverse(minimum, maximum, r));
    case kParamTempoDivision:
      return beatsOf(truncateToInt(r));
    case kParamSyncTime:
      return this->isTempoSynced(index) ? beatsOf(truncateToInt(r)) : r;
    case kParamSyncRate:
      // A rate is the reciprocal of its length, so a division of 2 beats gives 0.5. A free rate
      // passes through without a clamp.
      return this->isTempoSynced(index) ? 1.0f / beatsOf(truncateToInt(r)) : r;
    case kParamSyncTimeNorm:
      // r is still a position for this type, so the step to beats or to the free range happens
      // here, not in normalizedToReal.
      return this->isTempoSynced(index) ? beatsOf(divisionOfPosition(r, false))
                                        : linear(minimum, maximum, r);
    case kParamSyncRateNorm:
      return this->isTempoSynced(index) ? 1.0f / beatsOf(divisionOfPosition(r, true))
                                        : curveAt(index, r);
    default:  // linear, switch, decimal, exponential, integer, note
      return clampToRange(r, minimum, maximum);
  }
}

// addParam gives each index one entry in this map, so registering an index twice counts once.
int32_t cw_paramManager::getParamCount() { return static_cast<int32_t>(normalizedValues.size()); }

float cw_paramManager::getHostValue(int32_t index) {
  return this->usesRealHostValue(index) ? this->getReal(index) : this->getNormalized(index);
}

// A subclass that answers true makes getHostValue hand out real values for that index.
bool cw_paramManager::usesRealHostValue(int32_t) { return false; }
