#include "dsp/butterworthSection.h"

#include <cmath>

namespace {
constexpr double pi = 3.141592653589793;
constexpr float initialCutoff = 1000.0f;
// Cutoffs at or beyond half the rate have no bilinear design (tan turns infinite or negative);
// they are held just below it so the section stays stable at very low rates.
constexpr float maxPrewarpedAngle = static_cast<float>(0.49 * pi);
const float sqrtTwo = static_cast<float>(std::sqrt(2.0));
}  // namespace

void butterworthSection::design(bool highPass) {
  float w = static_cast<float>(static_cast<double>(cutoff) * pi *
                               static_cast<double>(rates->invSampleRate));
  if (!(w <= maxPrewarpedAngle)) w = maxPrewarpedAngle;  // also catches NaN
  const float t = static_cast<float>(std::tan(static_cast<double>(w)));
  const float c = highPass ? t : 1.0f / t;
  const float k = sqrtTwo * c;
  const float q = c * c;
  const float a0 = 1.0f / ((k + 1.0f) + q);
  state.a0 = a0;
  if (highPass) {
    state.a1 = -2.0f * a0;
    state.b1 = (q - 1.0f) * (2.0f * a0);
  } else {
    state.a1 = 2.0f * a0;
    state.b1 = (1.0f - q) * (2.0f * a0);
  }
  state.a2 = a0;
  state.b2 = ((1.0f - k) + q) * a0;
}

butterworthHighPass::butterworthHighPass(const dspRates& rates) : butterworthSection(rates) {
  setCutoff(initialCutoff);
}

void butterworthHighPass::setCutoff(float hz) {
  cutoff = hz;
  updateCoefficients();
}

void butterworthHighPass::updateCoefficients() { design(true); }

butterworthLowPass::butterworthLowPass(const dspRates& rates) : butterworthSection(rates) {
  setCutoff(initialCutoff);
}

void butterworthLowPass::setCutoff(float hz) {
  cutoff = hz;
  updateCoefficients();
}

void butterworthLowPass::updateCoefficients() { design(false); }
