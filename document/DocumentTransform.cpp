// Operations that change every layer and selection of a document at once:
// resampling to a new pixel size, a new canvas size around an anchor or to a
// rect, and quarter turns and mirrors of the whole canvas. Each keeps the
// reshaping flag set while it works and leaves the document consistent.

#include <vector>

#include "base/Progress.h"
#include "document/LayerTiles.h"
#include "document/MangaEngine.h"
#include "document/PyramidLevels.h"
#include "image/ImageFlip.h"
#include "image/ImageRotate.h"
#include "image/TileRemap.h"

namespace gesk {

namespace {

TRemap RemapOf(int32_t code) {
  switch (code) {
    case kCanvasRotateCW:
      return TRemap::kCW90;
    case kCanvasRotateCCW:
      return TRemap::kCCW90;
    case kCanvasMirror:
      return TRemap::kMirrorX;
    case kCanvasFlip:
      return TRemap::kMirrorY;
    default:
      return TRemap::k180;
  }
}

void TurnImage(CImage32& image, int32_t code) {
  switch (code) {
    case kCanvasRotateCW:
      RotateCW90(image);
      break;
    case kCanvasRotateCCW:
      RotateCCW90(image);
      break;
    case kCanvasMirror:
      FlipImageHorizontal32(image, nullptr);
      break;
    case kCanvasFlip:
      FlipImageVertical32(image, nullptr);
      break;
    case kCanvasRotate180:
      Rotate180(image);
      break;
  }
}

// Objects turn about the canvas as it is before the turn changes it.
void TurnObject(CMangaVector& object, int32_t code, int32_t W, int32_t H) {
  switch (code) {
    case kCanvasRotateCW:
      object.RotateCanvasCW90(W, H);
      break;
    case kCanvasRotateCCW:
      object.RotateCanvasCCW90(W, H);
      break;
    case kCanvasMirror:
      object.MirrorCanvas(W, H);
      break;
    case kCanvasFlip:
      object.FlipCanvas(W, H);
      break;
    case kCanvasRotate180:
      object.RotateCanvas180(W, H);
      break;
  }
}

// The turn that takes a turn back.
int32_t InverseTurn(int32_t code) {
  return code == kCanvasRotateCW    ? kCanvasRotateCCW
         : code == kCanvasRotateCCW ? kCanvasRotateCW
                                    : code;
}

// One layer turned with a canvas of W x H (the size before the turn): its
// place, its pixels or objects, and the caches that follow them. `turned`
// is set once the pixels or objects have moved (the caches may still run
// out of memory after).
void TurnLayer(CMangaLayer& layer, int32_t code, int32_t W, int32_t H, bool& turned) {
  const int32_t lw = layer.GetWidth(), lh = layer.GetHeight();
  const int32_t ox = layer.GetOffsetX(), oy = layer.GetOffsetY();
  // Raster layers move with the canvas; objects carry their own places.
  if (layer.IsRaster()) switch (code) {
      case kCanvasRotateCW:
        layer.SetOffset(H - lh - oy, ox);
        break;
      case kCanvasRotateCCW:
        layer.SetOffset(oy, W - lw - ox);
        break;
      case kCanvasMirror:
        layer.SetOffset(W - lw - ox, oy);
        break;
      case kCanvasFlip:
        layer.SetOffset(ox, H - lh - oy);
        break;
      case kCanvasRotate180:
        layer.SetOffset(W - lw - ox, H - lh - oy);
        break;
    }
  const bool quarter = code == kCanvasRotateCW || code == kCanvasRotateCCW;
  const TRemap map = RemapOf(code);
  if (layer.IsRaster()) {
    try {
      VisitLayerTiles(layer, [&](auto& tiles) {
        using D = LayerTilesOf<decltype(tiles)>;
        RemapTiles(tiles, map, nullptr);
        turned = true;
        D::Mipmap(layer).SetSource(&tiles);
        D::BuildLevels(D::Mipmap(layer));
      });
    } catch (...) {
      // Pixels that could not move keep their place: nothing turns them back.
      if (!turned) layer.SetOffset(ox, oy);
      throw;
    }
    if (layer.GetType() == kLayer8) {
      // The screen follows the new place of every pixel.
      layer.SetHalftoneFromProperties();
      layer.RebuildHalftone();
    }
  } else if (layer.GetType() == kLayerVector) {
    CVectorList& objects = layer.GetVectorList();
    for (int32_t i = 0; i < objects.GetCount(); ++i) TurnObject(*objects.GetItem(i), code, W, H);
    if (quarter) layer.SetSize(lh, lw);
    turned = true;
    TurnImage(layer.GetVectorPreview(), code);
  }
  // (A layer without pixels or objects turns by its place alone.)
  turned = true;
  layer.ResizeThumbnails();
  layer.UpdateThumbnail();
  layer.NoteRedrawn();
}

// Frees the pyramids of a layer and an 8-bit layer's screen bits, which
// TurnLayer builds again.
void FreeTurnedCaches(CMangaLayer& layer) {
  FreeLevels(layer.GetMipmap32());
  FreeLevels(layer.GetMipmap8());
  FreeLevels(layer.GetMipmap1());
  if (layer.GetType() == kLayer8) layer.GetTile1().FreeAllTiles();
}

// The caches of a layer whose pixels turned back but whose caches could not
// be built with them (an 8-bit layer's screen bits and their pyramid would
// otherwise show nothing of its pixels): built again now that the buffers
// the refused steps held are given back, or, when they still cannot be had,
// left empty.
void RebuildTurnedBackCaches(CMangaLayer& layer) {
  try {
    if (layer.GetType() == kLayer8) {
      // The screen's bits take the size of the pixels again; the screen
      // itself is the one the layer has.
      CImageTile1& bits = layer.GetTile1();
      if (bits.Width() != layer.GetTile8().Width() || bits.Height() != layer.GetTile8().Height())
        bits.Resize(layer.GetTile8().Width(), layer.GetTile8().Height());
      layer.GetMipmap1().SetSource(&bits);
    }
    layer.RefreshAll();
  } catch (...) {
    FreeTurnedCaches(layer);
  }
}

void TurnSelection(CMangaSelect& selection, int32_t code, bool& turned) {
  CImageTile8& mask = selection.GetMask();
  RemapTiles(mask, RemapOf(code), nullptr);
  turned = true;
  mask.FreeEmptyTiles();
  selection.GetAnts().Clear();
  selection.GetAnts().Build(mask);
  selection.GetMipmap().SetSource(&mask);
  selection.ResizePreview();
  selection.RebuildCaches();
}

}  // namespace

void GetCanvasAnchorOffset(const CMangaCore& canvas, int32_t w, int32_t h, int32_t anchor,
                           int32_t& x, int32_t& y) {
  const int32_t W = canvas.GetWidth(), H = canvas.GetHeight();
  const int32_t column = anchor % 3, row = anchor / 3;
  x = column == 0 ? 0 : column == 1 ? W / 2 - w / 2 : W - w;
  y = row == 0 ? 0 : row == 1 ? H / 2 - h / 2 : H - h;
}

bool CMangaEngine::ResampleDocument(int32_t width, int32_t height, TProgressCallback progress) {
  SetReshaping(true);
  const int32_t oldW = width_, oldH = height_;
  SetCanvasSize(width, height);
  // The factors come from the sizes asked for; the masks take the canvas's.
  const double sx = double(width) / oldW, sy = double(height) / oldH;
  for (int32_t i = 0; i < GetLayerCount(); ++i) GetLayer(i)->Scale(sx, sy, true, progress);
  for (int32_t j = 0; j < GetSelectionCount(); ++j)
    GetSelection(j)->Resample(width_, height_, progress);
  SetCurrentLayer(GetCurrentLayerIndex());
  SetReshaping(false);
  return true;
}

bool CMangaEngine::ResizeCanvas(int32_t width, int32_t height, int32_t anchor,
                                TProgressCallback progress) {
  int32_t x, y;
  GetCanvasAnchorOffset(*this, width, height, anchor, x, y);
  return ResizeCanvasToRect(NRECT(x, y, width, height), progress);
}

bool CMangaEngine::ResizeCanvasToRect(const NRECT& rect, TProgressCallback progress) {
  SetReshaping(true);
  SetCanvasSize(rect.width, rect.height);
  // Layers and masks take the canvas size as clamped.
  const NRECT area(rect.x, rect.y, width_, height_);
  const int32_t n = GetLayerCount(), m = GetSelectionCount();
  for (int32_t i = 0; i < n; ++i) {
    GetLayer(i)->CropToRect(area);
    ReportProgressSteps(progress, i, n + m);
  }
  for (int32_t j = 0; j < m; ++j) {
    GetSelection(j)->CropToRect(area);
    ReportProgressSteps(progress, n + j, n + m);
  }
  SetCurrentLayer(GetCurrentLayerIndex());
  SetReshaping(false);
  return true;
}

bool CMangaEngine::TrimToRect(const NRECT& rect, TProgressCallback progress) {
  if (rect.width < 1 || rect.height < 1) return false;
  return ResizeCanvasToRect(rect, progress);
}

bool CMangaEngine::RotateCanvas(int32_t code, TProgressCallback progress) {
  if (code < kCanvasRotateCW || code > kCanvasRotate180) return true;
  SetReshaping(true);
  const int32_t n = GetLayerCount(), m = GetSelectionCount();
  const bool quarter = code == kCanvasRotateCW || code == kCanvasRotateCCW;
  // What has turned: when memory runs out part way it is turned back, so
  // that the document is either turned whole or as it was.
  std::vector<bool> layers(size_t(n), false), selections(size_t(m), false);
  try {
    for (int32_t i = 0; i < n; ++i) {
      ReportProgressSteps(progress, i, n + m);
      bool turned = false;
      try {
        TurnLayer(*GetLayer(i), code, width_, height_, turned);
      } catch (...) {
        layers[size_t(i)] = turned;
        throw;
      }
      layers[size_t(i)] = true;
    }
    for (int32_t j = 0; j < m; ++j) {
      ReportProgressSteps(progress, n + j, n + m);
      bool turned = false;
      try {
        TurnSelection(*GetSelection(j), code, turned);
      } catch (...) {
        selections[size_t(j)] = turned;
        throw;
      }
      selections[size_t(j)] = true;
    }
  } catch (...) {
    const int32_t back = InverseTurn(code);
    const int32_t tw = quarter ? height_ : width_, th = quarter ? width_ : height_;
    // Turning back builds the caches of what turned anew: freed first, what
    // they held makes room for the way back.
    for (int32_t i = 0; i < n; ++i)
      if (layers[size_t(i)]) FreeTurnedCaches(*GetLayer(i));
    for (int32_t j = 0; j < m; ++j)
      if (selections[size_t(j)]) GetSelection(j)->ClearCaches();
    // Each on its own: one that cannot be turned back stays as it is, and
    // the rest still turn back.
    for (int32_t i = 0; i < n; ++i) {
      if (!layers[size_t(i)]) continue;
      bool turned = false;
      try {
        TurnLayer(*GetLayer(i), back, tw, th, turned);
      } catch (...) {
        if (turned) RebuildTurnedBackCaches(*GetLayer(i));
      }
    }
    for (int32_t j = 0; j < m; ++j) {
      if (!selections[size_t(j)]) continue;
      bool turned = false;
      try {
        TurnSelection(*GetSelection(j), back, turned);
      } catch (...) {
        // The mask stays as it is left.
      }
    }
    SetReshaping(false);
    throw;
  }
  SetCanvasSize(quarter ? height_ : width_, quarter ? width_ : height_);
  SetCurrentLayer(GetCurrentLayerIndex());
  SetReshaping(false);
  return true;
}

}  // namespace gesk
