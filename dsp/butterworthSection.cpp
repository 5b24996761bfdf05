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

butterworthStep<stereo> butterworthSection::lanesOf(const butterworthSection& left,
                                                    const butterworthSection& right) {
  const butterworthStep<float>& l = left.state;
  const butterworthStep<float>& r = right.state;
  return {{l.a0, r.a0}, {l.a1, r.a1}, {l.a2, r.a2}, {l.b1, r.b1}, {l.b2, r.b2},
          {l.x1, r.x1}, {l.x2, r.x2}, {l.y2, r.y2}, {l.y1, r.y1}};
}

void butterworthSection::keepLanes(const butterworthStep<stereo>& lanes, butterworthSection& left,
                                   butterworthSection* right) {
  // Only the history moves while the audio runs.
  left.state.x1 = lanes.x1.left();
  left.state.x2 = lanes.x2.left();
  left.state.y2 = lanes.y2.left();
  left.state.y1 = lanes.y1.left();
  if (right) {
    right->state.x1 = lanes.x1.right();
    right->state.x2 = lanes.x2.right();
    right->state.y2 = lanes.y2.right();
    right->state.y1 = lanes.y1.right();
  }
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
