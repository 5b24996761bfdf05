// Stepping, randomising and snapshots of the parameter registry.
#include <cmath>

#include "params/cw_paramManager.h"

namespace {

// Moves settings from their current state by steps, random draws or stored snapshots. Steps work
// in real units and end in setReal, while random values and recalls go through setNormalized, so
// the other form is derived each time. Snapshots are addressed by their place in the list, the
// number takeSnapshot returns.
constexpr float kStep = 1.0f;

}  // namespace

void cw_paramManager::stepUp(int32_t index) {
  const float r = this->getReal(index);
  const float minimum = this->getMin(index);
  const float maximum = this->getMax(index);
  float v = r + kStep;
  switch (behaviourOf(this->getType(index))) {
    case kParamSwitch:
      v = r == 0.0f ? 1.0f : 0.0f;
      break;
    case kParamInteger:
    case kParamTempoDivision:
    case kParamNote:
      // In a range of 0 to 7, a step up from 7 makes 8 and lands on 0.
      if (v > maximum) v = minimum;  // choices wrap round
      break;
    default:
      if (v > maximum) v = maximum;
      break;
  }
  this->setReal(index, v);
}

void cw_paramManager::stepDown(int32_t index) {
  const float r = this->getReal(index);
  const float minimum = this->getMin(index);
  const float maximum = this->getMax(index);
  float v = r - kStep;
  switch (behaviourOf(this->getType(index))) {
    case kParamSwitch:
      v = r == 0.0f ? 1.0f : 0.0f;
      break;
    case kParamInteger:  // a choice: wraps round like stepUp does
    case kParamTempoDivision:
      if (v < minimum) v = maximum;
      break;
    default:  // includes notes, which stop at the bottom
      if (v < minimum) v = minimum;
      break;
  }
  this->setReal(index, v);
}

void cw_paramManager::randomize(int32_t index) {
  if (!this->isRandomizable(index)) return;
  const int32_t type = behaviourOf(this->getType(index));
  // A whole-number range of exactly 0 to 1 is treated like a switch: the lowest bit of the draw
  // picks one end.
  const bool twoWay = type == kParamSwitch ||
                      ((type == kParamInteger || type == kParamNote) &&
                       this->getMin(index) == 0.0f && this->getMax(index) == 1.0f);
  const int32_t n = randomGenerator.next();
  if (twoWay) {
    this->setNormalized(index, (n & 1) != 0 ? 1.0f : 0.0f);
  } else {
    // fabs folds a negative draw into the positive half, so the position does not fall below 0.
    this->setNormalized(index, std::fabs(static_cast<float>(n) / static_cast<float>(paramRandom::kMax)));
  }
}

int32_t cw_paramManager::takeSnapshot(const std::set<int32_t>& indices) {
  snapshot taken;
  taken.reserve(indices.size());
  // The set yields each index once and in ascending order, which gives the snapshot its order. An
  // unregistered index is recorded as 0 and ignored on recall.
  for (int32_t index : indices) taken.emplace_back(index, this->getNormalized(index));
  snapshots.push_back(std::move(taken));
  return static_cast<int32_t>(snapshots.size()) - 1;
}

void cw_paramManager::refreshSnapshot(int32_t number) {
  if (number < 0 || static_cast<size_t>(number) >= snapshots.size()) return;
  for (auto& entry : snapshots[static_cast<size_t>(number)]) {
    entry.second = this->getNormalized(entry.first);
  }
}

// Only positions are restored. Real values follow from the sync state at the time of the recall,
// as snapshots hold no sync flags.
void cw_paramManager::recallSnapshot(int32_t number) {
  if (number < 0 || static_cast<size_t>(number) >= snapshots.size()) return;
  for (const auto& entry : snapshots[static_cast<size_t>(number)]) {
    this->setNormalized(entry.first, entry.second);
  }
}
