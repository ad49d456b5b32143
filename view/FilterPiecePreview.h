#pragma once

// The filter dialogs' own previews, drawn without Qt: a piece of the current
// layer in a small box (as it is, or through the filter), the direction
// dial of the motion blur, and the radial blur's thumbnail of the layer with
// its centre marker.

#include <cstdint>
#include <functional>

#include "filters/FilterArea.h"
#include "image/Image32.h"
#include "image/Image8.h"
#include "image/ImageTile.h"

namespace gesk {

class CMangaEngine;
class CMangaLayer;

// The box's background: 4 x 4-pixel squares of these.
inline constexpr uint32_t kPieceCheckerLight = 0xFFFFFFFF, kPieceCheckerDark = 0xFFE8E8E8;

// The centre of the bounding rectangle of the selection's non-zero pixels,
// in layer pixels; false when the selection's mask has no tile.
bool SelectionCentreInLayer(const CMangaEngine& document, const CMangaLayer& layer, int32_t& x,
                            int32_t& y);
// The piece offset that shows the point of interest in the middle of a
// w x h box: the selection's centre, else the first present tile's centre.
void CentrePieceOffset(const CMangaEngine& document, const CMangaLayer& layer, int w, int h,
                       int32_t& ox, int32_t& oy);

// A filter run on a box-sized piece of the layer (area: the whole box, no
// mask, no progress). A depth without a function is not drawn at all.
struct TPieceFilter {
  std::function<void(const TFilterArea& area, CImageTile32& piece)> run32;
  std::function<void(const TFilterArea& area, CImageTile8& piece)> run8;
  std::function<void(const TFilterArea& area, CImageTile1& piece)> run1;
};

// The checkerboard; the layer's pixels of a depth the filter handles with
// (0, 0) at (ox, oy), filtered when `filtered`, composited with the normal
// blend (8- and 1-bit pixels in black); a frame in black at opacity 128.
void DrawLayerPiece(CImage32& view, CMangaLayer& layer, int ox, int oy, const TPieceFilter& filter,
                    bool filtered);

// The motion blur's dial: white, a grey disc, the direction as a line
// through the centre (0 to the right, pi / 2 down), the frame.
void DrawDirectionDial(CImage32& dial, double angle);
// The dial angle of a mouse position (radians).
double DialAngleAt(const CImage32& dial, int x, int y);

// The radial blur's thumbnail: the layer fitted into the box.
struct TRadialThumb {
  CImage32 thumb32{0, 0};
  CImage8 thumb8{0, 0};
  int kind = -1;
  int ox = 0, oy = 0;
  double scale = 1.0;  // thumbnail width / layer width
};
void PrepareRadialThumb(CMangaLayer& layer, int boxW, int boxH, TRadialThumb& thumb);
// The default centre: the canvas centre, or the selection's centre.
void RadialCentre(const CMangaEngine& document, const CMangaLayer& layer, int32_t& cx, int32_t& cy);
// The checkerboard, the thumbnail blurred at strength x scale around the
// scaled centre (32- and 8-bit layers), the marker (black dot in a white
// ring with a black rim).
void DrawRadialPreview(CImage32& view, const TRadialThumb& thumb, double strength, int32_t cx,
                       int32_t cy);
// The layer pixel under a box position (not limited to the layer).
void RadialCentreAt(const TRadialThumb& thumb, int x, int y, int32_t& cx, int32_t& cy);

}  // namespace gesk
