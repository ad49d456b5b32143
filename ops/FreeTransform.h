#pragma once

// The free transform: tiled images drawn into tiled images through a scale,
// a rotation and a translation, scanned as textured quads, and the command
// that writes the canvas view's transformed floating pixels into the layer.

#include <cstdint>

#include "document/RefreshFlags.h"
#include "image/ImageTile.h"
#include "image/QuadScan.h"
#include "image/Vector2.h"

namespace gesk {

class CEditHost;
class IWindow;

// x and y multiplied by their own factors, in place.
inline Vector2d& ScaleComponents(Vector2d& v, double fx, double fy) {
  v.x *= fx;
  v.y *= fy;
  return v;
}

struct TTransformParam {
  uint32_t colour = 0xFF000000u;
  uint8_t opacity = 255;
  // Bilinear samples (8 and 32 bits); 1-bit sources are never smoothed.
  uint8_t interpolate = 0;

  void Init() { *this = TTransformParam(); }
};

// The quad drawn into the destination: each row between its crossings of two
// edges, sampled at 16.16 steps. 32 bits are blended over the destination,
// 8 bits stored, 1 bit sets bits (a 0 sample never clears one). 0 for fewer
// than three vertices or a vertex that is not a finite number; else 1.
int FillQuad1(CImageTile1& dst, const CImageTile1& src, const TQuadPoints& quad,
              const TTransformParam& param);
int FillQuad8(CImageTile8& dst, const CImageTile8& src, const TQuadPoints& quad,
              const TTransformParam& param);
int FillQuad32(CImageTile32& dst, const CImageTile32& src, const TQuadPoints& quad,
               const TTransformParam& param);

// The source rect (sx, sy, w, h) around its centre, scaled by (scaleX,
// scaleY), turned by angle (radians) and centred on (cx, cy) of the
// destination. 1 when drawn; 0 when nothing was (an unusable angle or scale).
int TransformImageRect1(CImageTile1& dst, int32_t cx, int32_t cy, double angle, double scaleX,
                        double scaleY, const CImageTile1& src, const TTransformParam& param,
                        int32_t sx, int32_t sy, int32_t w, int32_t h);
int TransformImageRect8(CImageTile8& dst, int32_t cx, int32_t cy, double angle, double scaleX,
                        double scaleY, const CImageTile8& src, const TTransformParam& param,
                        int32_t sx, int32_t sy, int32_t w, int32_t h);
int TransformImageRect32(CImageTile32& dst, int32_t cx, int32_t cy, double angle, double scaleX,
                         double scaleY, const CImageTile32& src, const TTransformParam& param,
                         int32_t sx, int32_t sy, int32_t w, int32_t h);

// The same over the whole source.
void TransformImage1(CImageTile1& dst, int32_t cx, int32_t cy, double angle, double scaleX,
                     double scaleY, const CImageTile1& src, const TTransformParam& param);
void TransformImage8(CImageTile8& dst, int32_t cx, int32_t cy, double angle, double scaleX,
                     double scaleY, const CImageTile8& src, const TTransformParam& param);
void TransformImage32(CImageTile32& dst, int32_t cx, int32_t cy, double angle, double scaleX,
                      double scaleY, const CImageTile32& src, const TTransformParam& param);

// Writes the view's transformed floating pixels into the current raster
// layer as one "Layer Transform" step (interpolate: the filtering box).
// 0x123, or 0 when the layer is hidden or locked, or there is no transform.
TRefreshFlags TransformLayer(CEditHost* host, IWindow* window, uint8_t interpolate);

}  // namespace gesk
