#pragma once

// Pattern paste: the selected pattern file loaded at the depth that suits
// it, copied or repeated into a tiled image with seven reduced levels, the
// dialog's picture of it; its live preview in the canvas view's preview
// tiles; and the paste into the current layer, one "Fill (Texture)" step.

#include <cstdint>
#include <string>

#include "base/Progress.h"
#include "image/BlitClip.h"
#include "image/DitherRef.h"
#include "image/Image1.h"
#include "image/Image32.h"
#include "image/Image8.h"
#include "image/ImageTile.h"
#include "image/Mipmap.h"
#include "image/TextureMap.h"

namespace gesk {

class CEditHost;
class CMangaEngine;
class CMangaView;
class IWindow;

inline constexpr int kPatternPictureWidth = 300, kPatternPictureHeight = 256;
// Pastes of this many pixels or more are confirmed first.
inline constexpr int64_t kLargePasteArea = 0x400000;

// One loaded pattern; only the data of its kind are kept.
struct TPastePattern {
  // A 32 x 32 black pattern with two white 16 x 16 squares, as colour.
  TPastePattern();
  TPastePattern(const TPastePattern&) = delete;
  TPastePattern& operator=(const TPastePattern&) = delete;

  int32_t kind = 32;  // 32, 8 or 1
  std::string loadedPath;
  CImage32 image32;
  CImage8 image8;
  CImage1 image1;
  CImageTile32 tiles32;
  CImageTile8 tiles8;
  CImageTile1 tiles1;
  CMangaMipmapLoop32 levels32;
  CMangaMipmapLoop8 levels8;
  CMangaPatternMipmap1 levels1;
  // The dialog's picture of the pattern.
  CImage32 picture{kPatternPictureWidth, kPatternPictureHeight};
  // Files read by LoadPastePattern so far.
  int32_t fileReads = 0;

  // Fills the tiled image of the kind from its image and rebuilds its levels.
  bool PrepareTiles(int k);
  // Shrinks the images of the other kinds to 1 x 1 and frees their tiles.
  void KeepOnly(int k);
  // Width and height of the loaded image of the kind.
  TSize ImageSize() const;
};

// Loads the pattern file unless it is the one loaded: the kind by the file
// (ink bits, density, else colour read with the image readers), the tiles,
// the levels and the picture (a white and light grey checker, the pattern
// repeated over it, or its level 2 when it is four times the picture or
// more each way). A colour file that cannot be read keeps the previous
// pattern and shows only the checker. The path counts as loaded either way.
// False when nothing was read because the path was already loaded.
bool LoadPastePattern(TPastePattern& p, const std::string& path);

// The dialog's settings.
struct TPasteSettings {
  double density = 100;             // per cent
  double hue = 0;                   // degrees
  double angle = 0;                 // degrees
  double zoom = 1;                  // factor
  double offsetX = 0, offsetY = 0;  // pattern pixels
  bool previewThroughSelection = true;
};

// round(density x 2.55), halves away from zero.
int32_t PasteOpacity(double density);
// The zoom box's text as a factor: per cent x 0.01 held to 0.05..100; 1.0
// for a text that is no number.
double ParsePasteZoom(const std::string& text);
// One step of the offset drag by (dx, dy) pointer pixels: turned back by
// the angle, then, with a document open, divided by the canvas zoom and
// the pattern zoom.
void DragPasteOffset(TPasteSettings& s, double dx, double dy, bool documentOpen, double viewZoom);

// The level shown for a scale: 0 (s = 1) above 0.5, else the first i in
// 1..6 with scale > 0.5^(i + 1) and s = 0.5^i.
int PasteLevel(double scale, double& s);

// Draws the paste into the view's preview tiles of the current layer over
// the visible part (fast: without interpolation). False without a raster
// layer.
bool PreviewPatternPaste(CMangaView& view, const TPastePattern& p, const TPasteSettings& s,
                         bool fast, CDitherRef dither);

// Whether the current layer can take a paste: a raster layer, visible and
// not locked.
bool CanPastePattern(const CMangaEngine* doc);
// The pasted area: the current layer's size, or the bounds of the
// selection's non-zero pixels when it has any.
TSize PastePatternArea(const CMangaEngine& doc);
inline bool IsLargePaste(TSize area) {
  return int64_t(area.width) * area.height >= kLargePasteArea;
}

// The paste record: the dialog's zoom taken from the pattern level whose
// scale is at least it and below twice it (colour and density), offsets at
// that level; ink patterns at full size. level gets the level index.
TTextureMapParam PastePatternRecord(const TPastePattern& p, const TPasteSettings& s, int& level,
                                    TProgressCallback progress);
// The paste itself through the texture fill ("Fill (Texture)").
void PastePatternInto(CEditHost* host, IWindow* window, TPastePattern& p, const TPasteSettings& s,
                      TProgressCallback progress);

// "w * h pixel (32bpp)" and the like.
std::string PatternStatusText(const TPastePattern& p);

}  // namespace gesk
