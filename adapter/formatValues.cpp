/*
 * Sliders convert by one scale factor and switches by their position, with param::isSlider
 * choosing the path in both directions. Text parsing trims blanks, tries a switch's position
 * names, then falls back to a number checked against the parameter's row.
 */
#include "adapter/formatValues.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "params/sounding.h"

namespace formatValues {

float toFormat(int index, float normalised) {
  if (param::isSlider(index)) return normalised * param::kSliderScale;
  return sounding::switchIsOn(normalised) ? 1.0f : 0.0f;  // the position the effect acts with
}

float toNormalised(int index, double formatValue) {
  if (!param::isSlider(index)) return static_cast<float>(formatValue);
  // One rounding from the exact quotient.
  return static_cast<float>(formatValue / static_cast<double>(param::kSliderScale));
}

namespace {
bool sameWord(const char* text, std::size_t length, const char* word) {
  // The text may run on past length into trailing blanks, so the lengths must match before
  // characters are compared.
  if (std::strlen(word) != length) return false;
  for (std::size_t i = 0; i < length; ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(word[i])))
      return false;
  return true;
}
}  // namespace

bool parseText(int index, const char* text, double* formatValue) {
  if (!param::isIndex(index) || !text || !formatValue) return false;
  const param::identity& row = param::kTable[index];
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  std::size_t length = std::strlen(text);
  while (length > 0 && std::isspace(static_cast<unsigned char>(text[length - 1]))) --length;
  if (length == 0) return false;
  if (row.stepCount > 0) {
    for (int position = 0; position < 2; ++position) {
      if (sameWord(text, length, row.positionNames[position])) {
        *formatValue = position;
        return true;
      }
    }
  }
  char* end = nullptr;
  const double number = std::strtod(text, &end);
  // strtod must stop exactly where the trimmed text ends, so "5 x" is refused. The finite test
  // also catches NaN, which would pass both range comparisons below.
  if (end != text + length || !std::isfinite(number)) return false;
  if (number < row.formatMin || number > row.formatMax) return false;
  // A switch has nothing between its positions, so 0.5 is refused.
  if (row.stepCount > 0 && number != std::floor(number)) return false;
  *formatValue = number;
  return true;
}

}  // namespace formatValues
