// Samples in the lanes of one SSE2 register, so that one instruction carries both voices of the
// echo: stereo is a left and a right sample, framePair two stereo frames, quad four values that
// run side by side (two of each voice: both filter sections of both voices).
// Each lane is IEEE single precision, rounded exactly as a scalar float operation would be: the
// lanes give the bits of the scalar arithmetic. indexLanes holds whole numbers in lanes,
// wideLanes the same samples in double lanes for the steps that are specified in double
// precision.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <type_traits>

#if !defined(__SSE2__)
#error "the signal path needs SSE2 (the 32-bit builds pass -msse2 -mfpmath=sse)"
#endif
#include <emmintrin.h>

#include "dsp/alwaysInline.h"

// A register of float lanes. stereo uses the low two: a left and a right sample. quad uses all
// four, for a stage that carries two values of each voice in one register (both filter sections
// of both voices). The operators work on every lane; lanes a type does not use carry values
// nobody reads.
template <int used>
struct floatLanes {
  __m128 v;

  floatLanes() = default;
  BH_ALWAYS_INLINE explicit floatLanes(__m128 lanes) : v(lanes) {}
  // The used lanes the same value (gains and constants), the others 0: a constant that differs
  // across its four lanes is loaded whole in one instruction, where the compiler would build a
  // uniform one from a scalar in two (a load and a shuffle) at every use.
  BH_ALWAYS_INLINE floatLanes(float all)
      : v(used == 2 ? _mm_setr_ps(all, all, 0.0f, 0.0f) : _mm_set1_ps(all)) {}
  // A left and a right sample.
  BH_ALWAYS_INLINE floatLanes(float left, float right)
      : v(_mm_unpacklo_ps(_mm_set_ss(left), _mm_set_ss(right))) {}

  BH_ALWAYS_INLINE float left() const { return _mm_cvtss_f32(v); }
  BH_ALWAYS_INLINE float right() const { return lane<1>(); }
  template <int k>
  BH_ALWAYS_INLINE float lane() const {
    return _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(k, k, k, k)));
  }

  // Hidden friends, so that a float operand converts to lanes as it does for the stereo constants.
  friend BH_ALWAYS_INLINE floatLanes operator+(floatLanes a, floatLanes b) {
    return floatLanes(_mm_add_ps(a.v, b.v));
  }
  friend BH_ALWAYS_INLINE floatLanes operator-(floatLanes a, floatLanes b) {
    return floatLanes(_mm_sub_ps(a.v, b.v));
  }
  friend BH_ALWAYS_INLINE floatLanes operator*(floatLanes a, floatLanes b) {
    return floatLanes(_mm_mul_ps(a.v, b.v));
  }
  friend BH_ALWAYS_INLINE floatLanes operator/(floatLanes a, floatLanes b) {
    return floatLanes(_mm_div_ps(a.v, b.v));
  }
  // Comparisons give masks: all bits set in the lanes where they hold (false for NaN).
  friend BH_ALWAYS_INLINE floatLanes operator<(floatLanes a, floatLanes b) {
    return floatLanes(_mm_cmplt_ps(a.v, b.v));
  }
  friend BH_ALWAYS_INLINE floatLanes operator>=(floatLanes a, floatLanes b) {
    return floatLanes(_mm_cmpge_ps(a.v, b.v));
  }
  friend BH_ALWAYS_INLINE floatLanes operator==(floatLanes a, floatLanes b) {
    return floatLanes(_mm_cmpeq_ps(a.v, b.v));
  }
  // A mask: whether it is set in every used lane.
  BH_ALWAYS_INLINE bool allSet() const {
    constexpr int usedBits = (1 << used) - 1;
    return (_mm_movemask_ps(v) & usedBits) == usedBits;
  }
  // a where mask is set, else 0 (an exact +0: adding it, or taking it away, changes nothing).
  friend BH_ALWAYS_INLINE floatLanes operator&(floatLanes a, floatLanes mask) {
    return floatLanes(_mm_and_ps(a.v, mask.v));
  }
  friend BH_ALWAYS_INLINE floatLanes select(floatLanes mask, floatLanes whereSet,
                                            floatLanes elsewhere) {
    return floatLanes(
        _mm_or_ps(_mm_and_ps(mask.v, whereSet.v), _mm_andnot_ps(mask.v, elsewhere.v)));
  }
};

using stereo = floatLanes<2>;     // lane 0 left, lane 1 right
using quad = floatLanes<4>;       // four values side by side, two of each voice
using framePair = floatLanes<4>;  // frames k and k + 1: left, right, left, right

// The mask of the lanes named.
BH_ALWAYS_INLINE stereo stereoLanes(bool left, bool right) {
  return stereo(_mm_castsi128_ps(_mm_setr_epi32(left ? -1 : 0, right ? -1 : 0, 0, 0)));
}

// Each lane held to [-1, 1], a NaN read as 0 (the same bits as clampToUnitRange on each lane).
template <int used>
BH_ALWAYS_INLINE floatLanes<used> clampToUnitRange(floatLanes<used> x) {
  __m128 v = _mm_min_ps(_mm_set1_ps(1.0f), x.v);   // 1 < x ? 1 : x, NaN passes
  v = _mm_max_ps(_mm_set1_ps(-1.0f), v);           // -1 > x ? -1 : x, NaN passes
  return floatLanes<used>(_mm_and_ps(v, _mm_cmpord_ps(v, v)));
}

// Each lane's magnitude: its sign bit cleared. The mask is the instruction's second operand, so
// it is read straight from the constant rather than copied into a register first.
BH_ALWAYS_INLINE __m128 magnitudeOf(__m128 x) {
  return _mm_and_ps(x, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)));
}

// Lanes whose exponent bits are all zero (±0 and subnormals) become +0; NaN passes.
template <int used>
BH_ALWAYS_INLINE floatLanes<used> flushTinyToZero(floatLanes<used> y) {
  return floatLanes<used>(_mm_and_ps(y.v, _mm_cmpnlt_ps(magnitudeOf(y.v), _mm_set1_ps(FLT_MIN))));
}

// Lanes of x whose magnitude lies below limit read as 0, the others pass.
template <int used>
BH_ALWAYS_INLINE floatLanes<used> zeroBelow(floatLanes<used> x, float limit) {
  return floatLanes<used>(_mm_and_ps(x.v, _mm_cmpnlt_ps(magnitudeOf(x.v), _mm_set1_ps(limit))));
}

// Whole numbers in lanes, for positions and table indices: stereoIndex in the two low lanes,
// quadIndex in all four.
template <int used>
struct indexLanes {
  __m128i v;

  indexLanes() = default;
  BH_ALWAYS_INLINE explicit indexLanes(__m128i lanes) : v(lanes) {}
  BH_ALWAYS_INLINE indexLanes(std::int32_t all) : v(_mm_set1_epi32(all)) {}
  BH_ALWAYS_INLINE indexLanes(std::int32_t left, std::int32_t right)
      : v(_mm_setr_epi32(left, right, 0, 0)) {}

  BH_ALWAYS_INLINE std::int32_t left() const { return _mm_cvtsi128_si32(v); }
  BH_ALWAYS_INLINE std::int32_t right() const { return lane<1>(); }
  template <int k>
  BH_ALWAYS_INLINE std::int32_t lane() const {
    return _mm_cvtsi128_si32(_mm_shuffle_epi32(v, _MM_SHUFFLE(k, k, k, k)));
  }
  // A mask: whether it is set in every used lane.
  BH_ALWAYS_INLINE bool allSet() const {
    constexpr int usedBytes = (1 << (4 * used)) - 1;
    return (_mm_movemask_epi8(v) & usedBytes) == usedBytes;
  }
  // Every used lane equal to other's.
  BH_ALWAYS_INLINE bool sameAs(indexLanes other) const {
    return indexLanes(_mm_cmpeq_epi32(v, other.v)).allSet();
  }

  friend BH_ALWAYS_INLINE indexLanes operator+(indexLanes a, indexLanes b) {
    return indexLanes(_mm_add_epi32(a.v, b.v));
  }
  friend BH_ALWAYS_INLINE indexLanes operator-(indexLanes a, indexLanes b) {
    return indexLanes(_mm_sub_epi32(a.v, b.v));
  }
  friend BH_ALWAYS_INLINE indexLanes operator&(indexLanes a, indexLanes b) {
    return indexLanes(_mm_and_si128(a.v, b.v));
  }
  friend BH_ALWAYS_INLINE indexLanes operator|(indexLanes a, indexLanes b) {
    return indexLanes(_mm_or_si128(a.v, b.v));
  }
  friend BH_ALWAYS_INLINE indexLanes operator~(indexLanes a) {
    return indexLanes(_mm_xor_si128(a.v, _mm_set1_epi32(-1)));
  }
  // Masks, as for the float lanes.
  friend BH_ALWAYS_INLINE indexLanes operator<(indexLanes a, indexLanes b) {
    return indexLanes(_mm_cmplt_epi32(a.v, b.v));
  }
  friend BH_ALWAYS_INLINE indexLanes operator==(indexLanes a, indexLanes b) {
    return indexLanes(_mm_cmpeq_epi32(a.v, b.v));
  }
};

using stereoIndex = indexLanes<2>;
using quadIndex = indexLanes<4>;

// Whether a and b have the same sign and exponent in the left and the right lane.
BH_ALWAYS_INLINE bool sameBinade(stereo a, stereo b) {
  const __m128i signAndExponent =
      _mm_srli_epi32(_mm_xor_si128(_mm_castps_si128(a.v), _mm_castps_si128(b.v)), 23);
  return stereoIndex(_mm_cmpeq_epi32(signAndExponent, _mm_setzero_si128())).allSet();
}

// *left and *right: two scalar loads.
BH_ALWAYS_INLINE stereo loaded(const float* left, const float* right) {
  return stereo(_mm_unpacklo_ps(_mm_load_ss(left), _mm_load_ss(right)));
}
// left[at's left lane] and right[at's right lane] (the indices are not negative).
BH_ALWAYS_INLINE stereo gathered(const float* left, const float* right, stereoIndex at) {
  return loaded(left + static_cast<std::uint32_t>(at.left()),
                right + static_cast<std::uint32_t>(at.right()));
}

// left[i] and right[i] (lower), left[i + 1] and right[i + 1] (upper), for i of each lane: one
// 8-byte load per lane.
BH_ALWAYS_INLINE void neighbours(const float* left, const float* right, stereoIndex at,
                                 stereo& lower, stereo& upper) {
  const auto pair = [](const float* p) {
    return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
  };
  const __m128 l = pair(left + static_cast<std::uint32_t>(at.left()));
  const __m128 r = pair(right + static_cast<std::uint32_t>(at.right()));
  const __m128 both = _mm_unpacklo_ps(l, r);  // left[i], right[i], left[i + 1], right[i + 1]
  lower = stereo(both);
  upper = stereo(_mm_movehl_ps(both, both));
}

// Frames stored side by side (left, right, left, right), and loaded back: one frame in a stereo,
// two in a quad.
BH_ALWAYS_INLINE void storeFrames(float* at, stereo x) {
  _mm_storel_pi(reinterpret_cast<__m64*>(at), x.v);
}
BH_ALWAYS_INLINE void storeFrames(float* at, quad x) { _mm_storeu_ps(at, x.v); }
template <class value>
BH_ALWAYS_INLINE value framesAt(const float* at) {
  if constexpr (std::is_same_v<value, quad>) {
    return quad(_mm_loadu_ps(at));
  } else {
    return stereo(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at))));
  }
}

// table[i] (lower) and table[i + 1] (upper) for the i of each of four lanes: one 8-byte load per
// lane.
BH_ALWAYS_INLINE void neighbours(const float* table, quadIndex at, quad& lower, quad& upper) {
  const auto pair = [table](std::int32_t i) {
    return _mm_castsi128_ps(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(table + static_cast<std::uint32_t>(i))));
  };
  const __m128 low = _mm_unpacklo_ps(pair(at.lane<0>()), pair(at.lane<1>()));
  const __m128 high = _mm_unpacklo_ps(pair(at.lane<2>()), pair(at.lane<3>()));
  lower = quad(_mm_movelh_ps(low, high));
  upper = quad(_mm_movehl_ps(high, low));
}

// The same for whole numbers.
BH_ALWAYS_INLINE void storeFrames(std::int32_t* at, stereoIndex x) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(at), x.v);
}
BH_ALWAYS_INLINE void storeFrames(std::int32_t* at, quadIndex x) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(at), x.v);
}
template <class index>
BH_ALWAYS_INLINE index framesAt(const std::int32_t* at) {
  if constexpr (std::is_same_v<index, quadIndex>) {
    return quadIndex(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
  } else {
    return stereoIndex(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)));
  }
}

// Toward zero, as a cast to an integer does (out of range: the integer indefinite, 0x80000000).
template <int used>
BH_ALWAYS_INLINE indexLanes<used> truncated(floatLanes<used> x) {
  return indexLanes<used>(_mm_cvttps_epi32(x.v));
}
template <int used>
BH_ALWAYS_INLINE floatLanes<used> toFloat(indexLanes<used> i) {
  return floatLanes<used>(_mm_cvtepi32_ps(i.v));
}

// The float lanes in double lanes, for the steps that are specified in double precision: two
// lanes fill one register, four lanes two.
template <int used>
struct wideLanes {
  static constexpr int registers = used / 2;
  __m128d v[registers];  // lanes 0 and 1 in the first, 2 and 3 in the second

  wideLanes() = default;
  BH_ALWAYS_INLINE wideLanes(double all) {
    for (auto& r : v) r = _mm_set1_pd(all);
  }

  template <class operation>
  static BH_ALWAYS_INLINE wideLanes each(wideLanes a, wideLanes b, operation op) {
    wideLanes r;
    for (int k = 0; k < registers; ++k) r.v[k] = op(a.v[k], b.v[k]);
    return r;
  }
  friend BH_ALWAYS_INLINE wideLanes operator+(wideLanes a, wideLanes b) {
    return each(a, b, [](__m128d x, __m128d y) { return _mm_add_pd(x, y); });
  }
  friend BH_ALWAYS_INLINE wideLanes operator-(wideLanes a, wideLanes b) {
    return each(a, b, [](__m128d x, __m128d y) { return _mm_sub_pd(x, y); });
  }
  friend BH_ALWAYS_INLINE wideLanes operator*(wideLanes a, wideLanes b) {
    return each(a, b, [](__m128d x, __m128d y) { return _mm_mul_pd(x, y); });
  }
};

// Exact, as a float converts to double.
template <int used>
BH_ALWAYS_INLINE wideLanes<used> widened(floatLanes<used> x) {
  wideLanes<used> r;
  r.v[0] = _mm_cvtps_pd(x.v);
  if constexpr (used == 4) r.v[1] = _mm_cvtps_pd(_mm_movehl_ps(x.v, x.v));
  return r;
}
// Rounded to nearest float, as a double converts to float.
template <int used>
BH_ALWAYS_INLINE floatLanes<used> narrowed(wideLanes<used> x) {
  if constexpr (used == 4) {
    return floatLanes<used>(_mm_movelh_ps(_mm_cvtpd_ps(x.v[0]), _mm_cvtpd_ps(x.v[1])));
  } else {
    return floatLanes<used>(_mm_cvtpd_ps(x.v[0]));
  }
}

// The scalar counterparts, so that one written formula serves a float and a stereo value. The
// clamp uses the instructions of the lanes (branches would keep mispredicting on loud input).
BH_ALWAYS_INLINE float clampToUnitRange(float x) {
  __m128 v = _mm_set_ss(x);
  v = _mm_min_ss(_mm_set_ss(1.0f), v);
  v = _mm_max_ss(_mm_set_ss(-1.0f), v);
  v = _mm_and_ps(v, _mm_cmpord_ss(v, v));
  return _mm_cvtss_f32(v);
}
BH_ALWAYS_INLINE float flushTinyToZero(float y) { return std::fabs(y) < FLT_MIN ? 0.0f : y; }
BH_ALWAYS_INLINE float zeroBelow(float x, float limit) { return std::fabs(x) < limit ? 0.0f : x; }
BH_ALWAYS_INLINE double widened(float x) { return static_cast<double>(x); }
BH_ALWAYS_INLINE float narrowed(double x) { return static_cast<float>(x); }
BH_ALWAYS_INLINE std::int32_t truncated(float x) { return static_cast<std::int32_t>(x); }
BH_ALWAYS_INLINE float toFloat(std::int32_t i) { return static_cast<float>(i); }
