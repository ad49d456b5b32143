#pragma once

// Rotated and scaled copies of 32-bit images in 16.16 fixed point, and the
// row samplers that step through a source row at a 16.16 rate.

#include <cstdint>

#include "image/NRect.h"
#include "image/Vector2.h"

namespace gesk {

class CImage32;
struct TBltParam32;

// Draws the source into rect of the target, rotated by angle (radians) and
// scaled by scale target pixels per source pixel, so that the source point
// centre lands on the middle of the target image. scaleVector, when given,
// stretches the x step and the corner offset per axis. Nearest sampling
// copies covered pixels; bilinear sampling writes opaque pixels where the
// whole 2 x 2 neighbourhood lies in the source. Pixels whose source position
// falls outside keep their value. Nothing for scale 0 or an empty rect.
void AffineBlit32(CImage32& target, const CImage32& source, double angle, double scale,
                  bool bilinear, const Vector2d* scaleVector, const NRECT& rect,
                  const Vector2d& centre);
void AffineBlitFull32(CImage32& target, const CImage32& source, double angle, double scale,
                      bool bilinear, const Vector2d* scaleVector, double cx, double cy);

// The canvas view's final step: the whole source drawn into the whole
// target (or into rect of it), turned by angle about the source point
// (cx, cy), which lands on the target's centre (integer halves), scaled by
// scale target pixels per source pixel and mirrored by the factors mx, my
// (each 1 or -1): target pixel p shows the source point
// (cx, cy) + rotate(angle, (p - centre) / scale). A mirror flips the target
// about its middle: mirrored column p shows what column width - 1 - p shows
// unmirrored (rows likewise). Bilinear when smooth, else nearest with a
// half-pixel offset; meant for opaque sources.
void TransformImage(CImage32& target, const CImage32& source, double angle, double scale,
                    bool smooth, double mx, double my, double cx, double cy);
void TransformImageRect(CImage32& target, const NRECT& rect, const CImage32& source, double angle,
                        double scale, bool smooth, double mx, double my, double cx, double cy);

// For i in 0..count-1 the source pixel at pos >> 16 (pos growing by step)
// goes into dst[dx + i] in the descriptor's way. 1-bit rows: kind 0 writes
// opaque black for a set and white for a clear bit, kinds 6 and 22 blend
// the descriptor colour where set (keeping / compositing alpha). 8-bit
// rows: kind 0 writes the colour with the value as alpha, kinds 6 and 22
// blend the colour at opacity x value. Other kinds write nothing.
void ScaledRow1To32(const TBltParam32& param, const uint8_t* src, uint32_t* dst, int dx, int count,
                    int64_t pos, int64_t step);
void ScaledRow8To32(const TBltParam32& param, const uint8_t* src, uint32_t* dst, int dx, int count,
                    int64_t pos, int64_t step);
// Kind 0 only: nearest-pixel magnification of a 32-bit row.
void GatherRowByStep(const TBltParam32& param, const uint32_t* src, uint32_t* dst, int dx,
                     int count, int64_t pos, int64_t step);

}  // namespace gesk
