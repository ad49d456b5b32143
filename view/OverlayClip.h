#pragma once

// How a canvas view draws its overlays over part of its picture alone, each
// pixel as a whole render draws it there: the work-image frame the grid and
// snap guides take their places from, the reach of the object handles and
// the transform box with a copy of the picture under it, and what the last
// whole render drew over the canvas.

#include <cmath>
#include <cstdint>
#include <functional>

#include "image/Image32.h"
#include "image/NRect.h"
#include "image/ReusedImage32.h"

namespace gesk {

struct TRenderScales;

// Holds: a copy of the picture's pixels under the handles' reach while the
// handles and the transform box are drawn again over part of the picture
// (reserved for the largest work image the view's zoom steps make); whether
// the last whole picture has anything drawn over its canvas, and the grid it
// was drawn with.
// Stale: the copy holds nothing between draws: each takes it anew. The
// record is the last whole picture's: a whole render that has its
// composite notes the grid it draws, and once the picture is made what it
// drew over the canvas (a redraw of the changed parts alone draws nothing
// over them); until the first it says something was drawn, so that no
// redraw of changed parts builds on a picture it does not know.
// Written by: the view's partial renders (the copy), its whole renders (the
// record) and the sizing of its render images (the reserve).
class COverlayClip {
 public:
  // The grid a whole render draws over its composite, besides the view
  // state: a picture drawn with the same one shows the same grid lines.
  struct TGrid {
    bool shown = false;
    int unit = 0, pixelX = 0, pixelY = 0, zoom = 0, dpi = 0;
    double cmX = 0, cmY = 0;
    bool zoomEnabled = false;
    double g = 0, originX = 0, originY = 0;
    bool operator==(const TGrid&) const = default;
  };

  // Where a whole render draws grid and snap guides in the work image: up
  // to zoom 1 in place, cut to the composite's rect; over an enlarged
  // canvas as into a copy of the work image's rect of it, their places
  // found from that rect's corner (`framed`) and cut to it.
  struct TFrame {
    NRECT rect;  // empty when the canvas lies out of view
    bool framed = false;
  };
  // The frame of a whole render at scales t that composites canvas rect I
  // placed from canvas origin (originX, originY) in a workW x workH work
  // image (as the view places it).
  static TFrame WholeFrame(const NRECT& I, const TRenderScales& t, double originX, double originY,
                           int workW, int workH);
  // Grid and guides over work rect r alone, drawn in place: `part` the
  // pixels drawn (r within the frame; empty, none), (fx, fy) the corner
  // their places are found from, `guideFrame` and `guideClip` the snap
  // guides' target frame and their clip in its places. Drawn so, part after
  // part, they are the lines of the whole frame.
  struct TPart {
    NRECT part;
    int fx = 0, fy = 0;
    NRECT guideFrame, guideClip;
  };
  static TPart PartOf(const NRECT& r, const TFrame& frame, int workW, int workH);

  // A handle at (x, y) of a picture: a black 6 x 6 square around a white
  // 4 x 4 one (the colours exchanged when swapped), its squares reaching 3
  // pixels left of and above the point (rounded) and 4 right of and below.
  static void DrawHandle(CImage32& picture, double x, double y, bool swapped);
  // The edge between two handles: a two-tone guide line, its second line a
  // pixel right of or below the first.
  static void DrawHandleEdge(CImage32& picture, double x0, double y0, double x1, double y1);
  // The pixels of a w x h picture that handles at the points added, and
  // edges between them, may draw on: the whole picture once a point lies
  // at no finite place, none before a point is added.
  class TReach {
   public:
    TReach(int w, int h) : w_(w), h_(h) {}
    void Add(double x, double y);
    NRECT Rect() const;

   private:
    int w_, h_;
    double left_ = HUGE_VAL, top_ = HUGE_VAL, right_ = -HUGE_VAL, bottom_ = -HUGE_VAL;
    bool finite_ = true;
  };
  // The picture's rect V drawn again with what `draw` draws over the whole
  // picture, within `reach` (the pixels it may change): inside V it goes
  // over the picture as it is, outside V the picture stays as it was,
  // though `draw` draws there too (over a picture that shows it already, a
  // second blend would darken it). Nothing when V misses the reach, or the
  // copy cannot be had.
  void DrawWithin(CImage32& picture, const NRECT& V, const NRECT& reach,
                  const std::function<void()>& draw);

  // The grid a whole render draws taken as the last whole picture's; true
  // when it is the one the picture before was drawn with.
  bool NoteWholeGrid(const TGrid& grid);
  // What a whole render that ended drew over the canvas.
  void NoteWholeOverlays(bool drawn) { wholeOverlays_ = drawn; }
  bool WholeHasOverlays() const { return wholeOverlays_; }

  // The copy reserved for a picture of w x h; failing is no failure.
  void Reserve(int w, int h) { under_.Reserve(w, h); }
  int64_t CapacityBytes() const { return int64_t(under_.CapacityBytes()); }

 private:
  CReusedImage32 under_;
  bool wholeOverlays_ = true;
  TGrid wholeGrid_;
};

}  // namespace gesk
