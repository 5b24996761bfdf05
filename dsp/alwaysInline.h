// The per-sample steps must be inlined into the block loops: only then do their states stay in
// registers for the whole block instead of going through memory at every sample.
#pragma once

#if defined(__GNUC__)
#define BH_ALWAYS_INLINE inline __attribute__((always_inline))
// The same for a lambda, written after its parameter list.
#define BH_ALWAYS_INLINE_LAMBDA __attribute__((always_inline))
#else
#define BH_ALWAYS_INLINE inline
#define BH_ALWAYS_INLINE_LAMBDA
#endif
