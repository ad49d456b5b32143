#pragma once

// Blit descriptors: plain value records built on the stack by callers.

#include <cstdint>

namespace gesk {

// Source of any depth onto a 32-bit target.
struct TBltParam32 {
  int32_t kind = 0;
  uint8_t opacity = 255;
  uint32_t key = 0;                   // colour key of kind 20
  uint32_t color = 0;                 // ink colour for 8-bit and 1-bit sources
  uint8_t subPixel = 0;               // stretch blits shift the source by 1/128 pixel
  const uint32_t* palette = nullptr;  // 256 entries, kind 21
};

// Source onto an 8-bit target.
struct TBltParam8 {
  int32_t kind = 0;
  uint8_t opacity = 255;
  uint8_t key = 0;    // kind 20
  uint8_t value = 0;  // paint value of kind 12
};

// Source onto a 1-bit target; only the kind is used.
struct TBltParam1 {
  int32_t kind = 0;
  uint8_t opacity = 255;
  uint8_t key = 0;
  uint8_t value = 0;
};

// Constant colour into a 32-bit row.
struct TBltParamColor32 {
  int32_t kind = 0;
  uint8_t opacity = 255;
  uint32_t color = 0;
};

// Constant value into an 8-bit row.
struct TBltParamColor8 {
  int32_t kind = 0;
  uint8_t opacity = 255;
  uint8_t value = 0;
};

// Span writer of the polygon filler.
struct TBltParam {
  uint32_t operation = 0;
  uint8_t alpha = 255;
  uint8_t value = 0;
};

}  // namespace gesk
