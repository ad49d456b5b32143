#pragma once

// The x86 vector intrinsics, for the kernels that choose them at run time.
// GCC 12's AVX-512 header makes its "undefined" operands from a variable
// that initialises itself (_mm512_undefined_epi32), and its own
// -Wmaybe-uninitialized (or -Wuninitialized, for the rounding forms such as
// _mm512_mul_round_pd) then reports that header line wherever a kernel
// inlines such an intrinsic (a shift by a count, a broadcast); GCC 13 no
// longer does. Nothing in the kernels is uninitialised, so the report is
// turned off for the header's own lines, and only there. Include this before
// anything else that may include <immintrin.h>.

#if defined(__x86_64__)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif
