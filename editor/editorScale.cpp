#include "editor/editorScale.h"

#include <cmath>
#include <cstdlib>

namespace editorScale {

float setScaleFor(float factor) {
  if (!std::isfinite(factor) || factor <= 0.0f) return 0.0f;
  for (float scale : kScales) {
    if (factor <= scale) return scale;
  }
  return kScales[kSetCount - 1];
}

std::int32_t resourceAt(std::int32_t resourceAt1x, float scale) {
  for (int set = 0; set < kSetCount; ++set) {
    if (scale == kScales[set]) return resourceAt1x - kFirstResources[0] + kFirstResources[set];
  }
  return resourceAt1x;
}

CCoord scaled(CCoord length, float scale) {
  return static_cast<CCoord>(std::floor(static_cast<double>(length) * scale + 0.5));
}

CRect scaled(const CRect& rect, float scale) {
  const CCoord left = scaled(rect.left, scale);
  const CCoord top = scaled(rect.top, scale);
  return CRect(left, top, left + scaled(rect.width(), scale), top + scaled(rect.height(), scale));
}

// Digits with an optional '.' and more digits: strtod would follow the host's locale, and in a
// decimal-comma one "1.5" would not read as 1.5.
float environmentScale() {
  const char* text = std::getenv(kEnvironmentVariable);
  if (!text) return 0.0f;
  double factor = 0.0;
  double place = 0.0;  // 0 before the point, then the weight of the next digit
  int digits = 0;
  for (const char* c = text; *c; ++c) {
    if (*c == '.' && place == 0.0) {
      place = 0.1;
    } else if (*c >= '0' && *c <= '9' && digits < 8) {
      const int digit = *c - '0';
      if (place == 0.0) {
        factor = factor * 10.0 + digit;
      } else {
        factor += digit * place;
        place /= 10.0;
      }
      ++digits;
    } else {
      return 0.0f;
    }
  }
  return digits ? setScaleFor(static_cast<float>(factor)) : 0.0f;
}

}  // namespace editorScale
