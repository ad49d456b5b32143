#pragma once

// The hand tool's scroll image drawn in parts: which part of it is made, how
// a drag grows that part, and the drawing of a part as a whole render of the
// image draws it there.

#include <array>
#include <cstdint>

#include "image/Image32.h"
#include "image/NRect.h"
#include "view/RenderScales.h"
#include "view/ScrollImage.h"

namespace gesk {

// Holds: the scroll image (see CScrollImage: its pixels, origin, the view
// state it was made at and its made part), whether it is drawn in parts or
// whole, and how many of its parts were composited from the view's kept
// composite.
// Stale: as CScrollImage; turning parts on or off forgets it. Drawn in
// parts, it holds the picture of the scroll it was made at inside Made()
// alone: one rect, empty once made anew, grown by each draw of a window to
// the bounds of the rect and the window, the strips around the old rect
// drawn; a draw with a part refused leaves the rect as it was (the strips
// drawn again by the next).
// Written by: the view's cached renders (DrawWindow, whose parts count the
// kept composite's use, and the whole drawing between BeginDraw and
// EndDraw), the view's sizing (Resize), and the view's ForgetScrollImage
// and SetScrollImageInParts (Forget, SetInParts).
class CScrollParts : public CScrollImage {
 public:
  // How the image shows the canvas: the scales of its zoom, its turn and
  // mirror, the scroll it was made at, the canvas size, and whether its
  // work image is reduced smoothly.
  struct TView {
    TRenderScales t;
    double zoom = 1, angle = 0, mx = 1, my = 1, sx = 0, sy = 0;
    int cw = 0, ch = 0;
    bool smooth = false;
  };
  // The view's steps a part is drawn with, those that know the document,
  // each over the work image a whole render of the image draws in.
  class ICanvas {
   public:
    // How a part was placed.
    enum class TPlaced { kDone, kMissing, kRefused };
    // The work image sized for the whole image; null when it cannot be had.
    virtual CImage32* WorkImage() = 0;
    // The canvas placed from origin (originX, originY) in the work image;
    // the canvas rect the whole render composites (empty when none).
    virtual NRECT WholeRect(double originX, double originY) = 0;
    // Canvas rect I composited and placed there, with what a whole render
    // draws over it; `placed` its rect in the work image. kMissing when a
    // part of it could not be had (drawn in the colour around the canvas),
    // kRefused when nothing could be drawn.
    virtual TPlaced PlaceCanvas(const NRECT& I, double originX, double originY, NRECT& placed) = 0;
    // Work rect r showing what lies around the canvas there.
    virtual void FillAround(const NRECT& r, const NRECT& whole) = 0;
    // What a whole render draws over the image, within its rect V.
    virtual void DrawOver(const NRECT& V) = 0;

   protected:
    ~ICanvas() = default;
  };

  // Drawn in parts (the default) or whole; either forgets the image.
  void SetInParts(bool on) {
    inParts_ = on;
    Forget();
  }
  bool InParts() const { return inParts_; }
  // The part of it drawn since it was made (all of it when drawn whole).
  NRECT MadeOrAll() const {
    return inParts_ ? Made() : NRECT(0, 0, Image().Width(), Image().Height());
  }
  void NoteFromKept() { ++fromKept_; }
  int64_t FromKeptCount() const { return fromKept_; }

  // The rects to draw so that the image is made where a view of viewW x
  // viewH shifted so shows it: none when it is made there already, else
  // the window itself while nothing is made, or the strips around the made
  // part within the bounds of both (`grown`).
  struct TWindowParts {
    NRECT grown;
    std::array<NRECT, 4> parts;
    int count = 0;
  };
  TWindowParts PartsFor(int shiftX, int shiftY, int viewW, int viewH) const;
  // Those parts drawn (DrawPart) and the made part grown; false when a part
  // was refused (the made part then stays as it was).
  bool DrawWindow(int shiftX, int shiftY, int viewW, int viewH, const TView& view, ICanvas& canvas);
  // The image's pixels in V as a whole render of it draws them: the work
  // image made only where V reads it, then turned into V. No pixel of V
  // reads the work image outside that rect, so nothing of an earlier part
  // or render is read. False when the part, or some of it, was refused.
  bool DrawPart(const NRECT& V, const TView& view, ICanvas& canvas);

  // The work pixels of a ww x wh work image that the image's rect V reads:
  // its corners taken back through the mirror, the turn and the scale,
  // grown by what the filter and the mirror's half-pixel move reach, within
  // the work image.
  NRECT WorkRectRead(const NRECT& V, const TView& view, int ww, int wh) const;
  // The canvas under work rect B, within the whole render's rect and, below
  // zoom 1, on its mip grid.
  static NRECT CanvasRectUnder(const NRECT& B, const NRECT& whole, double originX, double originY,
                               const TView& view);
  // The work image into the image's rect V, as the whole render of a
  // cached paint turns it.
  void TurnInto(const NRECT& V, const CImage32& work, const TView& view);

 private:
  bool inParts_ = true;
  int64_t fromKept_ = 0;
};

}  // namespace gesk
