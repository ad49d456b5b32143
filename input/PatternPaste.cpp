/*
 * Loads an image file as a repeating pattern, shows it on the view's preview tiles and fills it
 * into the current layer. The pattern holds a 1-bit, an 8-bit and a 32-bit image, and kind says
 * which is in use; tiles and reduced levels are built from that image, and preview and paste
 * sample these. Both start from the same record of the settings. The preview picks its level by
 * the view's scale, the paste by the pattern's zoom, except that a 1-bit pattern is pasted at full
 * size.
 */
#include "input/PatternPaste.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/NumberParse.h"
#include "base/PathHelpers.h"
#include "base/SysHelpers.h"
#include "base/TextHelpers.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaSelect.h"
#include "fileio/ImageImport.h"
#include "fileio/PatternLoad.h"
#include "image/BltParam.h"
#include "image/MipLevels.h"
#include "image/TileBlit.h"
#include "image/Vector2.h"
#include "ops/EditHost.h"
#include "ops/TextureFill.h"
#include "view/MangaView.h"

namespace gesk {

namespace {

constexpr uint32_t kCheckerLight = 0xFFE8E8E8;

template <class TImage>
void Shrink(TImage& image) {
  image.Resize(1, 1);
}

}  // namespace

TPastePattern::TPastePattern() {
  // Until a file is loaded the 32-bit pattern is a checker of 16-pixel squares, white at the top
  // left and bottom right, black elsewhere. Only its tiles are prepared.
  image32.Resize(32, 32);
  image32.Fill(0xFF000000);
  image32.FillRect(0, 0, 16, 16, 0xFFFFFFFF);
  image32.FillRect(16, 16, 16, 16, 0xFFFFFFFF);
  image8.Resize(32, 32);
  image8.Fill(0);
  image1.Resize(32, 32);
  image1.Fill(0);
  PrepareTiles(32);
}

TSize TPastePattern::ImageSize() const {
  if (kind == 1) return image1.Extent();
  if (kind == 8) return image8.Extent();
  return image32.Extent();
}

bool TPastePattern::PrepareTiles(int k) {
  // The order matters: the levels are built from the source set just before, which must already
  // hold the new tiles. If the tiles can't be prepared, the levels are left alone.
  switch (k) {
    case 1:
      if (!PreparePatternTiles(image1, tiles1)) return false;
      levels1.SetSource(&tiles1);
      return levels1.BuildLevels();
    case 8:
      if (!PreparePatternTiles(image8, tiles8)) return false;
      levels8.SetSource(&tiles8);
      return levels8.BuildAll();
    default:
      if (!PreparePatternTiles(image32, tiles32)) return false;
      levels32.SetSource(&tiles32);
      return levels32.BuildAll();
  }
}

void TPastePattern::KeepOnly(int k) {
  // Images of the other kinds shrink to one pixel, and their levels are set to the shrunk tiles.
  // The image of kind k is untouched, so it must be filled before this call.
  if (k != 32) {
    Shrink(image32);
    tiles32.Resize(1, 1);
    levels32.SetSource(&tiles32);
  }
  if (k != 8) {
    Shrink(image8);
    tiles8.Resize(1, 1);
    levels8.SetSource(&tiles8);
  }
  if (k != 1) {
    Shrink(image1);
    tiles1.Resize(1, 1);
    levels1.SetSource(&tiles1);
  }
}

namespace {

bool IsLargePattern(TSize s) {
  // Four times the picture both ways means that level 2, a quarter of the size, still covers the
  // whole picture.
  return s.width >= 4 * kPatternPictureWidth && s.height >= 4 * kPatternPictureHeight;
}

void DrawPicture(TPastePattern& p) {
  CImage32& picture = p.picture;
  const TSize s = p.ImageSize();
  TBltParam32 param;
  param.kind = 6;
  param.color = 0xFF000000;
  if (IsLargePattern(s)) {
    if (p.kind == 1) {
      if (CImageTile8* level = p.levels1.GetLevel8(2)) DrawInto32(param, picture, 0, 0, *level);
    } else if (p.kind == 8) {
      if (CImageTile8* level = p.levels8.GetLevel(2)) DrawInto32(param, picture, 0, 0, *level);
    } else if (CImageTile32* level = p.levels32.GetLevel(2)) {
      DrawInto32(param, picture, 0, 0, *level);
    }
    return;
  }
  // Keeps an empty image from reaching the remainders below, which would divide by zero.
  if (s.width <= 0 || s.height <= 0) return;
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) {
      // A small pattern repeats across the picture: with width 20, column 45 reads column 5.
      const int sx = x % s.width, sy = y % s.height;
      if (p.kind == 1) {
        if (p.image1.GetBit(sx, sy)) picture.BlendPixel(x, y, 0xFF000000, 255);
      } else if (p.kind == 8) {
        // An 8-bit pixel is the strength of black here, so 0 leaves the checker showing.
        picture.BlendPixel(x, y, 0xFF000000, p.image8.GetPixel(sx, sy));
      } else {
        picture.BlendPixel(x, y, p.image32.GetPixel(sx, sy), 255);
      }
    }
}

}  // namespace

bool LoadPastePattern(TPastePattern& p, const std::string& path) {
  // False means nothing was tried: no path, or the path of the last attempt. True says that the
  // picture was redrawn, not that the image could be read.
  if (path.empty() || path == p.loadedPath) return false;
  ++p.fileReads;
  // Read aside: a read that fails part way must not touch the pattern in
  // use (the stamp paints with it).
  CImage1 read1;
  CImage8 read8;
  const int k = LoadPatternImage(path, read1, read8);
  // The picture is cleared before the result is known. After a failed read it shows the bare
  // checker, while the earlier pattern stays in use.
  p.picture.FillCheckerOffset(0xFFFFFFFF, kCheckerLight, 5, 0, 0);
  bool shown = true;
  // A file that gives neither a 1-bit nor an 8-bit image, or whose copy fails, is tried below as
  // an ordinary 32-bit image.
  if ((k == 1 && p.image1.CopyFrom(read1)) || (k == 8 && p.image8.CopyFrom(read8))) {
    p.kind = k;
    p.KeepOnly(k);
    p.PrepareTiles(k);
  } else {
    std::string extension = GetFileExtension(path);
    ToLowerInPlace(extension);
    int dpi = 0;
    CImage32 image;
    if (LoadImageFile(image, path, extension, dpi) && p.image32.CopyFrom(image)) {
      p.kind = 32;
      p.KeepOnly(32);
      p.PrepareTiles(32);
    } else {
      shown = false;
    }
  }
  if (shown) DrawPicture(p);
  // Kept after a failed read too, so asking for the same path again doesn't read the file again.
  p.loadedPath = path;
  return true;
}

// Turns a percentage into 0 to 255: a density of 20 gives 51, 100 gives 255.
int32_t PasteOpacity(double density) { return int32_t(RoundToNearestInt(density * 255 * 0.01)); }

double ParsePasteZoom(const std::string& text) {
  double v = 0;
  const size_t first = text.find_first_not_of(" \t");
  const size_t last = text.find_last_not_of(" \t");
  const std::string bare =
      first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
  // Text that is blank, not a number or not finite means 100 percent. Otherwise "250" gives 2.5,
  // and "1" is raised from 0.01 to the lowest factor, 0.05.
  if (bare.empty() || !TryParseDouble(bare, v) || !std::isfinite(v)) return 1.0;
  return std::clamp(v * 0.01, 0.05, 100.0);
}

void DragPasteOffset(TPasteSettings& s, double dx, double dy, bool documentOpen, double viewZoom) {
  CVector2<double> d{dx, dy};
  // The drag is turned back by the pattern's angle, given in degrees, so that it runs along the
  // pattern's own axes.
  d.Rotate(-s.angle / 180 * std::numbers::pi);
  // View pixels become pattern pixels: at view zoom 2 and pattern zoom 2.5, a drag of 10 changes
  // the offset by 2. The zoom tests also keep the divisions from zero.
  if (documentOpen && viewZoom > 0 && s.zoom > 0) {
    d.x /= viewZoom;
    d.y /= viewZoom;
    d.x /= s.zoom;
    d.y /= s.zoom;
  }
  s.offsetX -= d.x;
  s.offsetY -= d.y;
}

int PasteLevel(double scale, double& s) {
  s = 1.0;
  double residual = 1.0;
  // s receives the scale that belongs to the chosen level, which callers need for sizes and
  // offsets. A negative choice becomes level 0.
  return std::max(ChooseMipLevel(scale, s, residual), 0);
}

namespace {

TTextureMapParam BaseRecord(const TPasteSettings& s) {
  TTextureMapParam r;
  r.opacity = PasteOpacity(s.density);
  r.hueShift = s.hue;
  // Degrees become radians: 90 gives half of pi.
  r.angle = s.angle / 360 * 2 * std::numbers::pi;
  r.scale = s.zoom;
  r.offsetX = int32_t(RoundToNearestInt(s.offsetX));
  r.offsetY = int32_t(RoundToNearestInt(s.offsetY));
  return r;
}

}  // namespace

bool PreviewPatternPaste(CMangaView& view, const TPastePattern& p, const TPasteSettings& s,
                         bool fast, CDitherRef dither) {
  CMangaEngine* doc = view.GetEngine();
  if (doc == nullptr) return false;
  // The preview begins before the layer is checked, so a false result further down can still leave
  // it begun.
  view.BeginPreview();
  CMangaLayer* layer = doc->GetCurrentLayer();
  if (layer == nullptr) return false;
  const int32_t type = layer->GetType();
  if (type != kLayer32 && type != kLayer8 && type != kLayer1) return false;
  const NRECT rect = view.GetPreviewRect();
  const CMangaSelect* selection = doc->GetCurrentSelection();
  // The selection limits the preview only if the setting asks for it and its mask has a tile.
  const bool masked = s.previewThroughSelection && selection && selection->GetMask().HasAnyTile();
  const CImageTile8* mask = masked ? view.GetSelectionMaskForPreview() : nullptr;
  const double z = view.GetViewInfo().GetScale();
  double ls = 1.0;
  const int level = PasteLevel(z, ls);

  TTextureMapParam r = BaseRecord(s);
  r.protectAlpha = layer->IsProtectAlpha();
  // The preview works at the level's scale, so offsets and pattern sizes are multiplied by ls:
  // with ls 0.25 a pattern 400 wide counts as 100.
  r.offsetScale = ls;
  r.maskOffsetX = int32_t(RoundToNearestInt(layer->GetOffsetX() * ls));
  r.maskOffsetY = int32_t(RoundToNearestInt(layer->GetOffsetY() * ls));
  r.smooth = !fast;

  CImageTile32* t32 = type == kLayer32 ? &view.GetPreviewTile32() : nullptr;
  CImageTile8* t8 = type == kLayer8 ? &view.GetPreviewTile8() : nullptr;
  CImageTile1* t1 = nullptr;
  if (type == kLayer1) {
    // At half size or below, a 1-bit layer is previewed on the 8-bit tile, which can hold the
    // greys of reduced pixels.
    if (z <= 0.5)
      t8 = &view.GetPreviewTile8();
    else
      t1 = &view.GetPreviewTile1();
  }
  if (p.kind == 32) {
    const CImageTile32* texture = p.levels32.GetLevel(level);
    if (texture == nullptr) return false;
    MapTexture32(t32, t8, t1, rect, mask, *texture, float(p.tiles32.Width() * ls),
                 float(p.tiles32.Height() * ls), r, dither);
  } else if (p.kind == 8) {
    const CImageTile8* texture = p.levels8.GetLevel(level);
    if (texture == nullptr) return false;
    MapTexture8(t32, t8, t1, rect, mask, *texture, float(p.tiles8.Width() * ls),
                float(p.tiles8.Height() * ls), r, dither);
  } else if (level >= 1) {
    const CImageTile8* texture = p.levels1.GetLevel8(level);
    if (texture == nullptr) return false;
    // A reduced 1-bit pattern comes as 8-bit levels, so it goes to the 8-bit tile unless the layer
    // is 32-bit.
    if (t32 == nullptr) t8 = &view.GetPreviewTile8(), t1 = nullptr;
    MapTexture8(t32, t8, nullptr, rect, mask, *texture, float(p.tiles1.Width() * ls),
                float(p.tiles1.Height() * ls), r, dither);
  } else {
    MapTexture1(t32, t8, t1, rect, mask, p.tiles1, float(p.tiles1.Width()),
                float(p.tiles1.Height()), r);
  }
  return true;
}

bool CanPastePattern(const CMangaEngine* doc) {
  const CMangaLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
  return layer && layer->GetType() != kLayerVector && layer->IsVisible() && !layer->IsLocked();
}

TSize PastePatternArea(const CMangaEngine& doc) {
  const CMangaLayer* layer = doc.GetCurrentLayer();
  // The layer's size, or 0 by 0 without a layer; a selection with content replaces it by the size
  // of its bounds.
  TSize area{layer ? layer->GetWidth() : 0, layer ? layer->GetHeight() : 0};
  const CMangaSelect* selection = doc.GetCurrentSelection();
  if (selection && selection->GetMask().HasAnyTile()) {
    const NRECT bounds = selection->GetMask().GetContentBounds();
    if (!bounds.IsEmpty()) area = {bounds.width, bounds.height};
  }
  return area;
}

TTextureMapParam PastePatternRecord(const TPastePattern& p, const TPasteSettings& s, int& level,
                                    TProgressCallback progress) {
  TTextureMapParam r = BaseRecord(s);
  r.progress = progress;
  level = 0;
  // A 1-bit pattern keeps level 0 and the full zoom, as PastePatternInto fills from its full-size
  // tiles.
  if (p.kind == 1) return r;
  double ls = 1.0;
  level = PasteLevel(s.zoom, ls);
  // The level already carries part of the zoom, and the record keeps the rest. If zoom 0.2 picks a
  // level of scale 0.25, the scale left is 0.8 and an offset of 100 becomes 25.
  const double rest = s.zoom / ls;
  r.scale = s.zoom / ls;
  r.offsetX = int32_t(RoundToNearestInt(ls * r.offsetX));
  r.offsetY = int32_t(RoundToNearestInt(ls * r.offsetY));
  // Smoothing is left off when the level fits the zoom exactly and nothing is turned, as pixels
  // then map one to one.
  r.smooth = rest != 1.0 || r.angle != 0;
  return r;
}

void PastePatternInto(CEditHost* host, IWindow* window, TPastePattern& p, const TPasteSettings& s,
                      TProgressCallback progress) {
  int level = 0;
  TTextureMapParam r = PastePatternRecord(p, s, level, progress);
  // A layer that protects its alpha keeps it under the paste too.
  const CMangaEngine* doc = host ? host->EditDocument() : nullptr;
  const CMangaLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
  r.protectAlpha = layer && layer->IsProtectAlpha();
  if (p.kind == 32) {
    // If the level is missing, nothing is filled and the caller isn't told.
    if (const CImageTile32* texture = p.levels32.GetLevel(level))
      FillTexture(host, window, texture, nullptr, nullptr, r);
  } else if (p.kind == 8) {
    if (const CImageTile8* texture = p.levels8.GetLevel(level))
      FillTexture(host, window, nullptr, texture, nullptr, r);
  } else {
    FillTexture(host, window, nullptr, nullptr, &p.tiles1, r);
  }
}

std::string PatternStatusText(const TPastePattern& p) {
  const TSize s = p.ImageSize();
  const char* depth = p.kind == 1   ? " pixel (1bpp)"
                      : p.kind == 8 ? " pixel (8bpp)"
                                    : " pixel (32bpp)";
  // An 8-bit pattern of 64 by 32 reads "64 * 32 pixel (8bpp)".
  return std::to_string(s.width) + " * " + std::to_string(s.height) + depth;
}

}  // namespace gesk
