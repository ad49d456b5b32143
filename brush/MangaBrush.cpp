/*
 * Holds the renderer's setup: which images it draws on, where the layer lies on the canvas, and
 * the canvas size, resolution and angle. The methods here store numbers and borrowed pointers and
 * draw nothing themselves. All three target setters pass through the same clearing step, so one
 * set is live at a time and the depth names it. Destroying the renderer also closes its script.
 */
#include "brush/MangaBrush.h"

#include "base/SysHelpers.h"
#include "brush/BrushInfo.h"

namespace gesk {

TBrushDrawParams& InitBrushDrawParams(TBrushDrawParams& params) {
  params = TBrushDrawParams();
  return params;
}

double ScaleByRatio(double value, double ratio, double pressure) {
  // Pressure 1 gives the full value and pressure 0 gives value times ratio. With value 40, ratio
  // 0.25 and pressure 0.5 the factor is 0.625 and the result 25.
  return value * (ratio + (1 - ratio) * pressure);
}

CMangaBrush::CMangaBrush() { SetLayerOffset(0, 0); }

CMangaBrush::~CMangaBrush() { CloseScript(); }

void CMangaBrush::SetLayerOffset(int32_t x, int32_t y) {
  layerOffsetX = x;
  layerOffsetY = y;
}

void CMangaBrush::MarkStrokeStart() { strokeStartTick = GetTickMs(); }

void CMangaBrush::SetPattern(const CImage32* image32, const CImage8* image8,
                             const CImage1* image1) {
  pattern32 = image32;
  pattern8 = image8;
  pattern1 = image1;
}

void CMangaBrush::SetCanvasInfo(int32_t w, int32_t h, int32_t dpi, double angle) {
  canvasWidth = w;
  canvasHeight = h;
  canvasDpi = dpi;
  canvasAngle = angle;
}

void CMangaBrush::ClearTargets() {
  depth = 0;
  target32 = TBrushTarget32();
  target8 = TBrushTarget8();
  target1 = TBrushTarget1();
}

void CMangaBrush::SetTarget32(CImageTile32* layer, CImageTile32* beforeEdit,
                              CImageTile8* strokeMask, CImageTile8* strokeMask2,
                              CImageTile32* strokeImage, CImageTile8* selection,
                              CImageTile32* effect) {
  // Clearing has to come first, as it also resets depth and the set filled below. The area
  // operations test the layer pointers, not depth, so a layer left over in another set would be
  // painted too.
  ClearTargets();
  depth = 32;
  target32 = {layer, beforeEdit, strokeMask, strokeMask2, strokeImage, selection, effect};
}

void CMangaBrush::SetTarget8(CImageTile8* layer, CImageTile8* beforeEdit, CImageTile8* strokeMask,
                             CImageTile8* strokeMask2, CImageTile8* selection,
                             CImageTile8* effect) {
  ClearTargets();
  depth = 8;
  target8 = {layer, beforeEdit, strokeMask, strokeMask2, selection, effect};
}

void CMangaBrush::SetTarget1(CImageTile1* layer, CImageTile1* beforeEdit, CImageTile8* strokeMask,
                             CImageTile8* strokeMask2, CImageTile8* selection) {
  ClearTargets();
  depth = 1;
  target1 = {layer, beforeEdit, strokeMask, strokeMask2, selection};
}

bool CMangaBrush::AllowedOnDepth(int32_t kind, int32_t depth) {
  if (depth != 1) return true;
  return kind != kBrushWatercolorOld && kind != kBrushBlur && kind != kBrushWatercolor;
}

}  // namespace gesk
