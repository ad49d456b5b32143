#pragma once

// Row compositors: apply one blit descriptor to one run of count pixels, from
// source index sx into target index dx. They do not clip (the caller has
// clipped to both rows), do nothing for a null row, and leave the target
// unchanged for a kind they do not implement. 1-bit rows hold pixel x in bit
// (x & 7) of byte x >> 3.

#include <cstdint>

#include "image/BltParam.h"

namespace gesk {

void CompositeRow32To32(const TBltParam32& param, const uint32_t* src, int sx, uint32_t* dst,
                        int dx, int count);
// 8-bit coverage in the descriptor colour (a colour of 0 means opaque black).
void CompositeRow8To32(const TBltParam32& param, const uint8_t* src, int sx, uint32_t* dst, int dx,
                       int count);
// 1-bit ink in the descriptor colour; sx is a bit index.
void CompositeRow1To32(const TBltParam32& param, const uint8_t* src, int sx, uint32_t* dst, int dx,
                       int count);
// Coverage times a mask indexed like the source (kinds 6 and 22).
void CompositeRow8MaskedTo32(const TBltParam32& param, const uint8_t* src, int sx, uint32_t* dst,
                             int dx, int count, const uint8_t* mask);

// A row compositor onto 32-bit rows with its choices made when it is picked:
// the kind, the opacity case and the vector level are looked at once, not on
// every row, so a blit of many short rows (the tile parts of a layer) pays
// for them once. row(src, sx, dst, dx, count) does what the plain compositor
// does with the same descriptor, which must outlive the row unchanged, as
// must the vector level (SetSimdCap).
template <class TSrc>
class CPickedRow32 {
 public:
  // The row from src index sx on (a bit index for 1-bit rows) onto the
  // count > 0 pixels from dst on, neither pointer null.
  using Fn = void (*)(const TBltParam32& param, const TSrc* src, int sx, uint32_t* dst, int count);

  CPickedRow32(const TBltParam32& param, Fn fn) : param_(&param), fn_(fn) {}
  void operator()(const TSrc* src, int sx, uint32_t* dst, int dx, int count) const {
    if (src && dst && count > 0) fn_(*param_, src, sx, dst + dx, count);
  }

 private:
  const TBltParam32* param_;
  Fn fn_;
};

CPickedRow32<uint32_t> PickRow32To32(const TBltParam32& param);
CPickedRow32<uint8_t> PickRow8To32(const TBltParam32& param);
CPickedRow32<uint8_t> PickRow1To32(const TBltParam32& param);

void CompositeRow8To8(const TBltParam8& param, const uint8_t* src, int sx, uint8_t* dst, int dx,
                      int count);
void CompositeRow8MaskedTo8(const TBltParam8& param, const uint8_t* src, int sx, uint8_t* dst,
                            int dx, int count, const uint8_t* mask);
void CompositeRow32To8(int kind, const uint32_t* src, int sx, uint8_t* dst, int dx, int count);
void ExpandRow1To8(int kind, const uint8_t* src, int sx, uint8_t* dst, int dx, int count);

void CompositeRow1To1(const TBltParam1& param, const uint8_t* src, int sx, uint8_t* dst, int dx,
                      int count);
// 8-bit source to 1-bit target: kind 2 sets, kind 4 clears the bits whose
// source byte (and, for the two-row form, mask byte) is 128 or more; the
// one-row form's kind 5 clears the bits whose source byte is below 128.
void MaskRowTo1bpp(const TBltParam1& param, const uint8_t* src, int sx, uint8_t* dst, int dx,
                   int count);
void MaskRowsTo1bpp(const TBltParam1& param, const uint8_t* src, int sx, uint8_t* dst, int dx,
                    int count, const uint8_t* mask);

void CompositeColorRow32(const TBltParamColor32& param, uint32_t* row, int x, int count);
void CompositeColorRow8(const TBltParamColor8& param, uint8_t* row, int x, int count);

// Anti-aliased span of a constant colour over [x0, x1]; the end pixels are
// weighted by their covered fractions. The span is clipped to the row.
void BlendSpan32(const TBltParamColor32& param, uint32_t* row, int width, double x0, double x1);
void BlendSpan8(const TBltParamColor8& param, uint8_t* row, int width, double x0, double x1);

// Constant bit (value & 1) into bits [x, x + count): operations 0 and 2
// store, 3 ANDs, 4 ORs, 5 xors.
void WriteBitSpan(const TBltParam& param, uint8_t* row, int x, int count);
void WriteBitSpanD(const TBltParam& param, uint8_t* row, double x0, double x1);

}  // namespace gesk
