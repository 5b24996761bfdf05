// Two ways to the same IEEE single-precision results. The plain one uses float operations. The
// quiet one forms each product, sum or difference of two floats in double precision and rounds
// it to float once; double carries more than twice float's precision plus two bits, so that
// single rounding gives exactly the float result, subnormal results included.
//
// Why: float operations whose result (or, for products, an operand) is subnormal take a slow
// microcode assist on many processors, about a hundred cycles each, and a tail decaying through
// the subnormal range meets them at every sample. Double operations on the same values stay far
// from double's own subnormal range, and the conversions run at full speed.
#pragma once

#include "dsp/alwaysInline.h"

struct plainFloatOps {
  static BH_ALWAYS_INLINE float mul(float a, float b) { return a * b; }
  static BH_ALWAYS_INLINE float add(float a, float b) { return a + b; }
  static BH_ALWAYS_INLINE float sub(float a, float b) { return a - b; }
};

struct viaDoubleOps {
  static BH_ALWAYS_INLINE float mul(float a, float b) { return narrow(widen(a) * b); }
  static BH_ALWAYS_INLINE float add(float a, float b) { return narrow(widen(a) + b); }
  static BH_ALWAYS_INLINE float sub(float a, float b) { return narrow(widen(a) - b); }

 private:
  // The empty asm keeps the compiler from folding widen-operate-narrow back into the float
  // operation it equals (same result, but slow again).
  static BH_ALWAYS_INLINE double widen(float a) {
    double wide = a;
#if defined(__GNUC__)
    __asm__("" : "+x"(wide));
#endif
    return wide;
  }
  static BH_ALWAYS_INLINE float narrow(double x) { return static_cast<float>(x); }
};
