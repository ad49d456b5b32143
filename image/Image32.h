#pragma once

#include <cstdint>

#include "base/Progress.h"
#include "image/BlitClip.h"
#include "image/BltParam.h"
#include "image/ImagePlane.h"

namespace gesk {

class IDeviceContext;

// A 32-bit image of straight-alpha 0xAARRGGBB pixels (bytes B, G, R, A),
// top row first, rows of exactly 4 x width bytes.
class CImage32 : public CPixelPlane<uint32_t, TBpp32> {
 public:
  CImage32();  // 1 x 1
  CImage32(int width, int height);
  CImage32(const CImage32& source);  // size and pixels of the source
  CImage32& operator=(const CImage32&) = delete;
  virtual ~CImage32();

  // Releases the pixels; the size is kept but every operation treats the
  // image as empty until the next successful Resize.
  virtual void Free();
  // Same size: true, pixels kept. Otherwise a new uninitialised buffer of at
  // least 1 x 1; false when it cannot be allocated (the image is then empty).
  virtual bool Resize(int width, int height);
  // Like Resize, but every byte is 0 afterwards (a view clears its own
  // buffer rather than taking one from the tile pool).
  virtual bool ResizeZeroed(int width, int height) {
    return CImagePlane<uint32_t, TBpp32>::ResizeZeroed(width, height);
  }
  bool CopyFrom(const CImage32& source);
  bool Assign(const CImage32& source) { return CopyFrom(source); }

  uint32_t* Pixels() { return plane_; }
  const uint32_t* Pixels() const { return plane_; }

  // Blends the colour at the opacity: a transparent pixel takes the colour
  // (alpha scaled by the opacity), an opaque one keeps alpha 255, others
  // composite with source-over.
  void BlendPixel(int x, int y, uint32_t color, int opacity);
  void BlendPixelOverOpaque(int x, int y, uint32_t color, int opacity);
  // Only where the pixel is not fully transparent.
  void BlendPixelInside(int x, int y, uint32_t color, int opacity);
  void AddPixel(int x, int y, uint32_t color, int opacity);
  // Alpha-weighted mean of the 2 x 2 block; 0 unless the block is inside.
  uint32_t Average2x2(int x, int y) const;
  uint32_t Average2x2Unchecked(int x, int y) const;
  int LumaAt(int x, int y) const;

  void Fill(uint32_t value);
  bool BlitRect(const TBltParam32& param, int dx, int dy, const CImage32& source, int sx, int sy,
                int w, int h);
  bool BlitImage(const TBltParam32& param, int dx, int dy, const CImage32& source);
  bool CopyImage(int dx, int dy, const CImage32& source);
  bool CopyRect(int dx, int dy, const CImage32& source, int sx, int sy, int w, int h);
  // op 0 AND, 1 OR, 2 XOR, 3 NOT, 4 the pixel over value, 5 value's colour
  // with alpha from the pixel's darkness; other ops leave the pixels.
  bool BitOpRect(int x, int y, int w, int h, int op, uint32_t value);
  bool BitOpAll(int op, uint32_t value);

  bool IsAll(uint32_t value) const;
  bool IsUniform(uint32_t& value) const;
  bool IsFullyTransparent() const;

  // Spans: pixels x0..x1 (either order, clipped) of row y, or y0..y1 of
  // column x; opaque pixels keep their alpha.
  bool BlendHLine(int x0, int x1, int y, uint32_t color, int opacity);
  bool BlendVLine(int x, int y0, int y1, uint32_t color, int opacity);
  // Anti-aliased span over [x0, x1] of row y.
  bool BlendHSpanAA(double x0, double x1, int y, uint32_t color, int opacity);

  bool PaintRect(const TBltParamColor32& param, int x, int y, int w, int h);
  bool FillRect(int x, int y, int w, int h, uint32_t color);
  bool BlendRect(int x, int y, int w, int h, uint32_t color, int opacity);  // alpha kept
  bool BlendAll(uint32_t color, int opacity);

  // Checkerboard of power-of-two cells; colourB where the row and column
  // parities differ. The offset shifts the pattern.
  bool FillCheckerRect(int x, int y, int w, int h, uint32_t colorA, uint32_t colorB, int cell,
                       int ox, int oy);
  bool FillChecker(uint32_t colorA, uint32_t colorB, int cell);
  bool FillCheckerOffset(uint32_t colorA, uint32_t colorB, int cell, int ox, int oy);

  // Makes every pixel opaque over the background; fully transparent pixels
  // become the background value whole (its alpha byte included).
  bool FlattenRectOntoColor(int x, int y, int w, int h, uint32_t color);
  bool FlattenOntoColor(uint32_t color);
  bool FlattenRectOntoChecker(int x, int y, int w, int h, uint32_t colorA, uint32_t colorB,
                              int cell, int ox, int oy);
  bool FlattenOntoChecker(uint32_t colorA, uint32_t colorB, int cell, int ox, int oy);

  // Nearest-pixel scaled blit; only kind 0 writes (other kinds change
  // nothing and still report true).
  bool StretchBlitRect(const TBltParam32& param, int dx, int dy, int dw, int dh,
                       const CImage32& source, int sx, int sy, int sw, int sh);
  bool StretchBlit(const TBltParam32& param, int x, int y, int w, int h, const CImage32& source);
  bool StretchImageTo(int x, int y, int w, int h, const CImage32& source);
  // What StretchImageTo writes in rows [first, end) of this image alone,
  // the same pixels there.
  bool StretchImageRowsTo(int x, int y, int w, int h, const CImage32& source, int first, int end);
  bool StretchImage(const CImage32& source);
  // Fills (x, y, w, h), clipped, with the whole source scaled: kind 0
  // nearest pixel, 1 area average, 3 six samples per pixel; enlargements by
  // two or more always take the nearest pixel. Reports progress per row.
  bool StretchRectFrom(const CImage32& source, int x, int y, int w, int h, int kind,
                       TProgressCallback progress);
  bool StretchFromImage(const CImage32& source, int kind, TProgressCallback progress);

  // Straight line, blended pixel by pixel with BlendPixel.
  bool DrawLine(double x0, double y0, double x1, double y1, uint32_t color, int opacity);
  // The line DrawLine draws into an image of frame's size whose pixel (0, 0)
  // is this one's (frame.x, frame.y), only its pixels inside `within` drawn:
  // a line drawn in pieces so, each piece within a part of the image, is
  // the same line.
  bool DrawLineWithin(double x0, double y0, double x1, double y1, uint32_t color, int opacity,
                      const NRECT& frame, const NRECT& within);
  // Frame whose corners are blended once; a width or height of 1 still
  // spans two pixels.
  bool DrawRectFrame(int x, int y, int w, int h, uint32_t color, int opacity);

  // Resizes to w x h (each at least 1) and copies that much of the surface
  // from its top-left corner, every pixel made opaque; what the surface does
  // not cover reads as black. False when the image cannot be sized or the
  // surface cannot be read (the image is then black).
  bool CaptureDC(const IDeviceContext& dc, int w, int h);

 protected:
  struct NoBuffer {};
  // For derived images that size themselves through their own Resize.
  explicit CImage32(NoBuffer) {}

 private:
  // StretchBlitRect writing only rows [firstRow, endRow) of this image.
  bool StretchBlitRows(const TBltParam32& param, int dx, int dy, int dw, int dh,
                       const CImage32& source, int sx, int sy, int sw, int sh, int firstRow,
                       int endRow);
};

}  // namespace gesk
