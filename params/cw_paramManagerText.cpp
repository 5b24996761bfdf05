// Names, labels, value texts and text input of the parameter registry.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "params/cw_paramManager.h"
#include "params/numberText.h"
#include "params/paramDetail.h"
#include "params/textCopy.h"

using paramDetail::clampToRange;
using paramDetail::divisionOfPosition;
using paramDetail::kDivisionSteps;
using paramDetail::kScratchSize;
using paramDetail::kSwitchThreshold;
using textCopy::copyZeroPadded;
using paramDetail::truncateToInt;
using numberText::markIfTooLong;
using numberText::writeFitted;

namespace {

// Longest name that still counts as short: the host's parameter text length.
constexpr int32_t kShortNameLimit = 8;
// Below this maxLength the time label is abbreviated.
constexpr int32_t kLongTimeLabelLength = 5;
// parseTempoDivision looks at no more than this many characters.
constexpr int32_t kDivisionTextLimit = 6;
constexpr int32_t kOctaveOffset = 2;  // note 60 is C3
constexpr float kHalfDivision = 0.5f;
constexpr double kSecondsPerMs = 0.001;
constexpr float kOneSecondMs = 1000.0f;

// The decimal formats of the decimal and exponential types: more decimals for smaller values.
void printDecimal(char* scratch, float v, int32_t maxLength) {
  const int precision = v < 1.0f ? 3 : v < 10.0f ? 2 : v < 100.0f ? 1 : 0;
  const int width = v < 1.0f ? 3 : 4;
  writeFitted(scratch, static_cast<double>(v), width, precision, maxLength);
}

// "%4.0f", the format of the linear, percent, decibel and free time types.
void printWhole(char* scratch, float v, int32_t maxLength) {
  writeFitted(scratch, static_cast<double>(v), 4, 0, maxLength);
}

// A division name, padded to its five characters where there is room; a shorter room takes it
// without its spaces ("1/8T"), and one too short for that is marked rather than cut into the
// name of another division.
void printDivision(char* scratch, int32_t division, int32_t maxLength) {
  const char* name = divisionNames[clampDivision(division)];
  int32_t length = 0;
  for (int32_t i = 0; i < kDivisionNameWidth; ++i) {
    if (maxLength < kDivisionNameWidth && name[i] == ' ') continue;
    scratch[length++] = name[i];
  }
  scratch[length] = 0;
  markIfTooLong(scratch, maxLength);
}

// Note name and octave; negative note numbers count down through the octaves below C-2.
void printNote(char* scratch, float v, int32_t maxLength) {
  const int64_t note = truncateToInt(v);
  int64_t octave = note / kNoteNameCount;
  int64_t pitch = note % kNoteNameCount;
  if (pitch < 0) {
    pitch += kNoteNameCount;
    octave -= 1;
  }
  std::snprintf(scratch, kScratchSize, "%s%lld", noteNames[pitch],
                static_cast<long long>(octave - kOctaveOffset));
  markIfTooLong(scratch, maxLength);
}

bool hasDigit(const char* text, int count) {
  for (int i = 0; i < count && text[i] != 0; ++i)
    if (text[i] >= '0' && text[i] <= '9') return true;
  return false;
}

}  // namespace

void cw_paramManager::getName(int32_t index, char* text, int32_t maxLength) {
  const auto& source = maxLength <= kShortNameLimit ? shortNames : names;
  auto it = source.find(index);
  copyZeroPadded(text, it == source.end() ? "" : it->second.c_str(), maxLength);
}

void cw_paramManager::getLabel(int32_t index, char* text, int32_t maxLength) {
  const int32_t type = behaviourOf(this->getType(index));
  const char* label = "";
  if (type == kParamSyncTime || type == kParamSyncTimeNorm) {
    if (!this->isTempoSynced(index)) label = maxLength >= kLongTimeLabelLength ? "msec" : "ms";
  } else if (type == kParamSyncRate || type == kParamSyncRateNorm) {
    if (!this->isTempoSynced(index)) label = "Hz";
  } else {
    auto it = units.find(index);
    if (it != units.end()) label = it->second.c_str();
  }
  copyZeroPadded(text, label, maxLength);
}

void cw_paramManager::getDisplay(int32_t index, char* text, int32_t maxLength) {
  this->formatValue(index, text, this->getReal(index), maxLength);
}

void cw_paramManager::formatValue(int32_t index, char* text, float v, int32_t maxLength) {
  if (text == nullptr || maxLength <= 0) return;
  char scratch[kScratchSize] = {};
  switch (behaviourOf(this->getType(index))) {
    case kParamSwitch:
      // A word cut short could read as the other one ("O"): it is marked instead.
      std::snprintf(scratch, kScratchSize, "%s", v > kSwitchThreshold ? "On" : "Off");
      markIfTooLong(scratch, maxLength);
      break;
    case kParamDecimal:
    case kParamExponential:
      printDecimal(scratch, v, maxLength);
      break;
    case kParamInteger:
      // Adding 0 turns the -0 that truncating (-1, 0] gives into 0: whole numbers have no sign
      // of their own at zero.
      writeFitted(scratch, std::trunc(static_cast<double>(v)) + 0.0, 4, 0, maxLength);
      break;
    case kParamTempoDivision:
      printDivision(scratch,
                    truncateToInt(kDivisionSteps * this->realToNormalized(index, v)), maxLength);
      break;
    case kParamSyncTime:
    case kParamSyncRate:
      // Synced, the real value is the division number itself, and the processing value reads it
      // so; going through the normalised value and back would lose a division to rounding.
      if (this->isTempoSynced(index)) {
        printDivision(scratch, truncateToInt(v), maxLength);
      } else if (behaviourOf(this->getType(index)) == kParamSyncTime) {
        printWhole(scratch, v, maxLength);
      } else {
        printDecimal(scratch, v, maxLength);
      }
      break;
    case kParamSyncRateNorm:
      if (this->isTempoSynced(index)) {
        printDivision(scratch, divisionOfPosition(v, true), maxLength);
      } else {
        printDecimal(scratch, v, maxLength);
      }
      break;
    case kParamSyncTimeNorm:
      if (this->isTempoSynced(index)) {
        printDivision(scratch, divisionOfPosition(v, false), maxLength);
      } else {
        const float minimum = this->getMin(index);
        printWhole(scratch, minimum + (this->getMax(index) - minimum) * v, maxLength);
      }
      break;
    case kParamNote:
      printNote(scratch, v, maxLength);
      break;
    default:  // linear, percent, decibel
      printWhole(scratch, v, maxLength);
      break;
  }
  copyZeroPadded(text, scratch, maxLength);
}

void cw_paramManager::formatNormalized(int32_t index, char* text, float value) {
  this->formatValue(index, text, this->normalizedToReal(index, value), kShortTextLength);
}

void cw_paramManager::getNormalizedText(int32_t index, char* text) {
  if (text == nullptr) return;
  char scratch[kScratchSize];
  writeFitted(scratch, static_cast<double>(this->getNormalized(index)), 0, 6, kShortTextLength);
  copyZeroPadded(text, scratch, kShortTextLength);
}

void cw_paramManager::getDisplayNoSpaces(int32_t index, char* text, int32_t maxLength) {
  if (text == nullptr) return;
  if (maxLength <= 0) {
    text[0] = 0;
    return;
  }
  // A little slack so that a replaced getDisplay that overshoots maxLength stays in bounds.
  constexpr size_t kSlack = 16;
  std::vector<char> display(static_cast<size_t>(maxLength) + 1 + kSlack, 0);
  this->getDisplay(index, display.data(), maxLength);
  display[static_cast<size_t>(maxLength)] = 0;
  int32_t out = 0;
  for (int32_t i = 0; display[static_cast<size_t>(i)] != 0; ++i) {
    if (display[static_cast<size_t>(i)] != ' ') text[out++] = display[static_cast<size_t>(i)];
  }
  text[out] = 0;
}

void cw_paramManager::getValueStrings(int32_t index, std::vector<std::string>& strings) {
  if (behaviourOf(this->getType(index)) != kParamInteger) return;
  strings.clear();
  const int64_t first = truncateToInt(this->getMin(index));
  const int64_t last = truncateToInt(this->getMax(index));
  char scratch[kScratchSize];
  for (int64_t i = first; i <= last; ++i) {
    std::snprintf(scratch, kScratchSize, "%lld", static_cast<long long>(i));
    strings.emplace_back(scratch);
  }
}

bool cw_paramManager::parseValue(int32_t index, const char* text, float& value) {
  const int32_t type = behaviourOf(this->getType(index));
  const bool normalisedKind = type == kParamSyncTimeNorm || type == kParamSyncRateNorm;
  if (this->isTempoSynced(index)) {
    // A synced value is a division, never a time or a rate: it is not clamped into the range of
    // milliseconds or hertz the free mode uses.
    int32_t division = 0;
    if (this->parseTempoDivision(text, division)) {
      value = static_cast<float>(division);
      // The normalised kinds hold a position whose stretch of the unit range names the division;
      // the middle of that stretch reads back as the same division in text and processing alike.
      const float middle = (static_cast<float>(division) + kHalfDivision) / kDivisionSteps;
      if (type == kParamSyncTimeNorm) value = middle;
      if (type == kParamSyncRateNorm) value = 1.0f - middle;
      return true;
    }
    // The normalised kinds' position is a plain number too, which they read as when free.
    if (!normalisedKind) return false;
  }
  bool read = false;
  if (type == kParamTempoDivision) {
    int32_t division = 0;
    read = this->parseTempoDivision(text, division);
    if (read) value = static_cast<float>(division);
  } else if (type != kParamSwitch && text != nullptr) {
    float scanned = 0.0f;
    int used = 0;
    read = std::sscanf(text, "%10f%n", &scanned, &used) == 1;
    // "nan" and "inf" are no settings; a number too large for a float (its text has digits)
    // is still a number, and the clamp below takes it to the end of the range.
    if (read && (std::isnan(scanned) || (std::isinf(scanned) && !hasDigit(text, used)))) read = false;
    if (read) value = scanned;
  }
  value = clampToRange(value, this->getMin(index), this->getMax(index));
  return read;
}

void cw_paramManager::formatTime(char* text, float milliseconds, int32_t maxLength) {
  if (text == nullptr || maxLength < 0) return;
  char scratch[kScratchSize];
  if (milliseconds >= kOneSecondMs) {
    writeFitted(scratch, milliseconds * kSecondsPerMs, 4, 3, maxLength);
  } else {
    writeFitted(scratch, static_cast<double>(milliseconds), 3, 0, maxLength);
  }
  copyZeroPadded(text, scratch, maxLength);
}

bool cw_paramManager::parseTempoDivision(const char* text, int32_t& division) {
  if (text == nullptr) return false;
  char compact[kDivisionTextLimit + 1] = {};
  int32_t length = 0;
  for (int32_t i = 0; i < kDivisionTextLimit && text[i] != 0; ++i) {
    if (text[i] != ' ') compact[length++] = text[i];
  }
  for (int32_t n = 0; n < kDivisionParseCount; ++n) {
    if (std::strcmp(compact, divisionParseNames[n]) == 0) {
      division = n;
      return true;
    }
  }
  return false;
}
