#pragma once

// The compiler's vector types the filters' row loops are written on, named
// T<kind><bits>x<lanes>. The compiler maps each onto whatever registers the
// function it is used in is built for (one 512-bit register, two 256-bit
// ones, ...), so one loop body serves every level of base/CpuLevel.
//
// Vectors wider than the base instruction set may only pass between functions
// built for them: the helpers that take them are always inlined into their
// wide callers, and the warning about such arguments is off where this is
// included.
#pragma GCC diagnostic ignored "-Wpsabi"

#include <cstdint>

namespace gesk {

typedef uint8_t TU8x32 __attribute__((vector_size(32)));
typedef uint16_t TU16x16 __attribute__((vector_size(32)));
typedef uint16_t TU16x32 __attribute__((vector_size(64)));
typedef int32_t TI32x4 __attribute__((vector_size(16)));
typedef int32_t TI32x8 __attribute__((vector_size(32)));
typedef int32_t TI32x16 __attribute__((vector_size(64)));
typedef uint32_t TU32x16 __attribute__((vector_size(64)));
typedef uint32_t TU32x32 __attribute__((vector_size(128)));
typedef float TF32x4 __attribute__((vector_size(16)));
typedef float TF32x8 __attribute__((vector_size(32)));
typedef float TF32x16 __attribute__((vector_size(64)));

}  // namespace gesk
