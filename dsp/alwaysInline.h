// Helpers for the per-sample steps. Those steps must be inlined into the block loops: only then
// do their states stay in registers for the whole block instead of going through memory at every
// sample.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__GNUC__)
#define BH_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define BH_ALWAYS_INLINE inline
#endif

// The larger of two magnitudes (a plain comparison: std::fmax may be a library call).
BH_ALWAYS_INLINE float larger(float a, float b) { return a > b ? a : b; }

// x held to [-1, 1], a NaN read as 0, without branches: a loud signal would keep mispredicting
// them. minss/maxss return their second operand when either is NaN, which matches the plain
// comparisons below bit for bit.
BH_ALWAYS_INLINE float clampToUnitRange(float x) {
#if defined(__SSE2__)
  __m128 v = _mm_set_ss(x);
  v = _mm_min_ss(_mm_set_ss(1.0f), v);   // 1 < x ? 1 : x
  v = _mm_max_ss(_mm_set_ss(-1.0f), v);  // -1 > x ? -1 : x
  v = _mm_and_ps(v, _mm_cmpord_ss(v, v));
  return _mm_cvtss_f32(v);
#else
  x = 1.0f < x ? 1.0f : x;
  x = -1.0f > x ? -1.0f : x;
  return x == x ? x : 0.0f;
#endif
}
