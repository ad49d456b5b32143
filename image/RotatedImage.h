#pragma once

// Rotated and scaled resampling of one 32-bit image into another (the
// rotate dialog's preview), nearest or bilinear.

#include <cstdint>

#include "base/Progress.h"
#include "image/Vector2.h"

namespace gesk {

class CImage8;
class CImage32;

// Draws the source rotated by angle and scaled by scale about (cx, cy) into
// the rectangle (x, y, w, h) of the target: the target's centre shows the
// source point (cx + 0.5, cy + 0.5). axisScale stretches each axis. Non-zero
// samples are blended in at full opacity. Nothing for scale 0.
void DrawRotatedImageRect(CImage32& target, const CImage32& source, double angle, double scale,
                          bool smooth, const Vector2d* axisScale, int x, int y, int w, int h,
                          double cx, double cy, TProgressCallback progress);
// The same mapping, but each pixel of the rect becomes the sample itself
// (bilinear, alpha-weighted), or with nearest sampling the source pixel
// under the point when the point lies in the source (else it keeps its
// value). Nothing for scale 0 or an angle or scale that is not finite.
void RotateImage32Rect(CImage32& target, const CImage32& source, double angle, double scale,
                       bool smooth, const Vector2d* axisScale, int x, int y, int w, int h,
                       double cx, double cy);
// Over the whole target.
void RotateImage32(CImage32& target, const CImage32& source, double angle, double scale,
                   bool smooth, double cx, double cy);
void DrawRotatedImage(CImage32& target, const CImage32& source, double angle, double scale,
                      bool smooth, const Vector2d* axisScale, double cx, double cy,
                      TProgressCallback progress);

// Fills the whole target with the source turned by angle and scaled by
// scale about their centres: target pixel (i, j) shows the source point
// ((i - W/2) / scale, (j - H/2) / scale) turned by the angle plus
// (w/2 + 0.5, h/2 + 0.5), W/2 and w/2 the integer halves of the target and
// source widths (heights alike). Smooth samples bilinearly; otherwise the
// source pixel under the point is copied when the point lies in the source.
// Target pixels the source does not reach keep their value. Nothing for a
// scale of 0 or a scale or angle that is not finite. The bitmap brush draws
// its tip with it.
void DrawRotatedImage8(CImage8& target, const CImage8& source, double angle, double scale,
                       bool smooth);

// Alpha-weighted bilinear sample at a 16.16 position; pixels outside the
// source count as transparent.
void SampleBilinear32(const CImage32& source, int64_t fx, int64_t fy, uint32_t& out);

}  // namespace gesk
