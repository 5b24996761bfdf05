#include "params/numberText.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "params/paramDetail.h"

namespace numberText {
namespace {

using paramDetail::kScratchSize;
constexpr char kTooLong = '#';
// More mantissa digits than a double holds say nothing more.
constexpr int kMostMantissaDigits = 17;

void fill(char* text, int32_t maxChars) {
  std::memset(text, kTooLong, static_cast<std::size_t>(maxChars));
  text[maxChars] = 0;
}

bool fits(const char* scratch, int32_t maxChars) {
  return std::strlen(scratch) <= static_cast<std::size_t>(maxChars);
}

// "%.*e" without the exponent's sign when positive and without its leading zeros: the C
// libraries differ in how many exponent digits they print, and every character counts here.
void printExponent(char* scratch, double v, int digits) {
  std::snprintf(scratch, kScratchSize, "%.*e", digits, v);
  char* e = std::strchr(scratch, 'e');
  if (e == nullptr) return;
  const char* from = e + 1;
  const bool negative = *from == '-';
  if (*from == '+' || *from == '-') ++from;
  while (*from == '0' && from[1] != 0) ++from;
  char exponent[16];
  std::snprintf(exponent, sizeof exponent, "e%s%s", negative ? "-" : "", from);
  std::strcpy(e, exponent);
}

}  // namespace

void writeFitted(char* text, double v, int width, int precision, int32_t maxChars) {
  if (text == nullptr || maxChars < 0) return;
  char scratch[kScratchSize];
  if (std::isnan(v)) {
    std::strcpy(scratch, "nan");
  } else if (std::isinf(v)) {
    std::strcpy(scratch, v > 0 ? "inf" : "-inf");
  } else {
    std::snprintf(scratch, kScratchSize, "%*.*f", width, precision, v);
    for (int digits = precision; !fits(scratch, maxChars) && digits >= 0; --digits)
      std::snprintf(scratch, kScratchSize, "%.*f", digits, v);
    for (int digits = kMostMantissaDigits; !fits(scratch, maxChars) && digits >= 0; --digits)
      printExponent(scratch, v, digits);
  }
  if (!fits(scratch, maxChars)) {
    fill(text, maxChars);
    return;
  }
  std::strcpy(text, scratch);
}

void markIfTooLong(char* text, int32_t maxChars) {
  if (text == nullptr || maxChars < 0) return;
  if (!fits(text, maxChars)) fill(text, maxChars);
}

}  // namespace numberText
