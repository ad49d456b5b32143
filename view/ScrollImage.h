#pragma once

// The picture a canvas view keeps, larger than the view, while the hand tool
// drags: shown shifted by the drag instead of rendered anew.

#include <cstdint>
#include <vector>

#include "image/ImageView.h"
#include "image/NRect.h"

namespace gesk {

// Holds: the image, 512 pixels wider and higher than the view (256 of
// margin each side), the truncated scroll it was made at (its origin), and
// the view state it was made at (zoom, angle, mirror, view and image sizes).
// Stale: once the view state differs from the one it was made at, or the
// view has scrolled 256 view pixels or more from its origin; it counts as
// made only once a render drew it whole (between BeginDraw and EndDraw),
// so that a render refused on the way leaves it to the next.
// Drawn in parts, it holds the scroll's picture only inside Made(): the
// part the view showed since it was made, grown as the drag shows more;
// a part refused on the way is left out of it, for the next paint to draw.
// Written by: the view's cached renders alone; the view's sizing sizes it.
class CScrollImage {
 public:
  static constexpr int kMargin = 512;
  // A drag shorter than this many view pixels in both directions shows it.
  static constexpr int kReuse = 256;

  CScrollImage() { Forget(); }
  // Sized for a view of w x h; false when it cannot be had.
  bool Resize(int viewW, int viewH) { return image_.Resize(viewW + kMargin, viewH + kMargin); }
  CImageView& Image() { return image_; }
  const CImageView& Image() const { return image_; }
  // The next cached paint makes it anew.
  void Forget() {
    originX_ = originY_ = kNone;
    made_ = NRECT();
  }
  int OriginX() const { return originX_; }
  int OriginY() const { return originY_; }

  // Takes the view state (zoom, angle, mirror, view size); true when it
  // differs from the one the image was made at.
  bool NoteState(double zoom, double angle, double mx, double my, int viewW, int viewH);
  // The view's move since the image was made, in the image's pixels: the
  // scroll (sx, sy) from the origin turned by -angle, its x negated when
  // mirrored (mx != 1), rounded.
  void ShiftSince(double sx, double sy, double angle, double mx, int& x, int& y) const;
  // Whether a shift that small shows the image.
  static bool Reuses(int shiftX, int shiftY) {
    return shiftX < kReuse && shiftX > -kReuse && shiftY < kReuse && shiftY > -kReuse;
  }
  // To be drawn anew for the scroll (sx, sy): its origin taken, nothing of
  // it made.
  void MakeAt(double sx, double sy);
  // The part of it a view of viewW x viewH shows after a shift (in its
  // pixels, as ShiftSince gives it), within it.
  NRECT Window(int shiftX, int shiftY, int viewW, int viewH) const;
  // The scroll it was made at, untruncated: its parts are drawn as the
  // view showed the canvas there.
  double MadeScrollX() const { return madeX_; }
  double MadeScrollY() const { return madeY_; }
  // The part drawn since it was made at its origin (drawn in parts).
  const NRECT& Made() const { return made_; }
  void SetMade(const NRECT& made) { made_ = made; }
  // Unmade from BeginDraw until EndDraw (a render that drew it whole).
  void BeginDraw() {
    pending_.clear();
    pending_.swap(state_);
  }
  void EndDraw() { state_.swap(pending_); }

 private:
  static constexpr int kNone = -10000000;
  CImageView image_;
  int originX_ = kNone;
  int originY_ = kNone;
  NRECT made_;
  double madeX_ = 0, madeY_ = 0;
  std::vector<uint64_t> state_, pending_, scratch_;
};

}  // namespace gesk
