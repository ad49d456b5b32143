// The brush panels' preview of a brush: its sample stroke rendered by the
// real stroke renderer on private images, over a light checkerboard.
#include "base/CrtRandom.h"
#include "brush/BrushInfo.h"
#include "brush/MangaBrush.h"
#include "brush/Stroke.h"
#include "image/BlendKinds.h"
#include "image/TileBlit.h"
#include "image/TileImageCopy.h"

namespace gesk {

namespace {

void AddPreviewPoint(CBrushStroke& stroke, double x, double y, double pressure) {
  TStrokePoint s;
  s.x = x;
  s.y = y;
  s.pressure = pressure;
  stroke.AddPoint(s, 1.0, true, false);
}

}  // namespace

void CMangaBrush::DrawPreview(CBrushInfo* brush, CImage32& image, uint32_t seed, bool fit) {
  const int w = image.Width(), h = image.Height();
  CImageTile32 layer, beforeEdit, strokeImage, effect;
  CImageTile8 mask, mask2;
  for (CImageTile32* t : {&layer, &beforeEdit, &strokeImage, &effect}) t->Resize(w, h);
  mask.Resize(w, h);
  mask2.Resize(w, h);
  if (brush != nullptr) {
    CrtSrand(seed);
    if (brush->kind == kBrushErase) {
      // Grey to be erased.
      gesk::FillRect(layer, 0, 0, w, h, 0xFFB0B0B0u);
      gesk::FillRect(beforeEdit, 0, 0, w, h, 0xFFB0B0B0u);
    } else if (brush->kind == kBrushBlur) {
      // A fine dark checkerboard to be softened.
      CImage32 checker(w, h);
      checker.FillChecker(0xFFFFFFFFu, 0xFF404040u, 4);
      CopyImage32(layer, 0, 0, checker);
      CopyImage32(beforeEdit, 0, 0, checker);
    }
    CBrushStroke stroke;
    stroke.SetBrush(brush);
    CMangaBrush renderer;
    renderer.MarkStrokeStart();
    // The bristles of a round brush follow the stroke's start time; in the
    // preview they follow the seed, so that one seed always shows the same
    // picture and a new one another.
    renderer.strokeStartTick = seed;
    renderer.SetCanvasInfo(w, h, 150, 0);
    TBrushDrawParams params;
    InitBrushDrawParams(params);
    params.colour = 0xFF000000u;
    params.wideFirstRect = 0;
    params.antiAlias = 1;
    params.width = brush->WidthAtPressure(1.0);
    if (fit && 1.3 * h < params.width) params.width = 1.3 * h;
    const int c = h / 2, q = h / 4;
    AddPreviewPoint(stroke, 0.05 * w, c, 0);
    AddPreviewPoint(stroke, 0.4 * w, c - q, 0.6);
    AddPreviewPoint(stroke, 0.75 * w, c + q / 2, 1.0);
    AddPreviewPoint(stroke, w, c, 0);
    renderer.SetKind(brush->kind);
    renderer.SetTarget32(&layer, &beforeEdit, &mask, &mask2, &strokeImage, nullptr, &effect);
    NRECT rect;
    renderer.RenderSegment(stroke, rect, params, 0, 3);
  }
  image.FillChecker(0xFFFFFFFFu, 0xFFE8E8E8u, 8);
  if (brush != nullptr) {
    TBltParam32 over;
    over.kind = BltKind::kNormal;
    CompositeTileImage32(over, image, 0, 0, layer);
  }
}

}  // namespace gesk
