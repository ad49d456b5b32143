#pragma once

// The picture a clip group is drawn into while one band of a canvas
// composite is made.

#include <array>
#include <utility>

#include "image/BltParam.h"
#include "image/NRect.h"
#include "image/ReusedImage32.h"

namespace gesk {

// Covers the band's area of the target only; positions are the target's,
// moved by the area's top-left. Like the flatten's group picture it keeps
// the bounds its layers may have written, and only they are cleared and
// flushed: every other pixel is transparent, which changes nothing in the
// modes that flush a group.
class CBandGroup {
 public:
  // Sized to the area (target pixels) and wholly transparent; false (and
  // every draw skipped) when the picture cannot be had.
  bool Begin(const NRECT& area);
  bool IsReady() const { return ready_; }
  // Whether a Begin could not have the picture since the last call: what
  // was composited with it lacks its groups.
  bool TakeRefused() { return std::exchange(refused_, false); }
  CImage32& Image() { return image_; }
  size_t CapacityBytes() const { return image_.CapacityBytes(); }
  // Makes the picture hold width x height pixels, or any area of no more,
  // without allocating when a band begins; false when it cannot be had.
  bool Reserve(int width, int height) { return image_.Reserve(width, height); }
  int OriginX() const { return area_.x; }
  int OriginY() const { return area_.y; }
  // Grows the written bounds (picture pixels, clipped to the picture).
  void AddDirty(const NRECT& rect);
  // The written bounds blitted onto the target with param, then cleared:
  // the picture is wholly transparent again. With parts, only the parts.
  void FlushOnto(CImage32& target, const TBltParam32& param);

  // The parts of the picture (picture pixels) outside which every pixel is
  // known to stay transparent until the flush, when the caller draws only
  // inside them; none known after Begin, until StartParts.
  static constexpr int kMostParts = 64;
  void StartParts() { parts_ = 0, partsKnown_ = true; }
  // Adds a part; with too many, the parts are no longer known.
  void AddPart(const NRECT& part);
  void ForgetParts() { partsKnown_ = false; }
  bool PartsKnown() const { return partsKnown_; }
  int PartCount() const { return parts_; }
  const NRECT& Part(int i) const { return partList_[size_t(i)]; }

 private:
  CReusedImage32 image_;
  NRECT area_;
  NRECT dirty_;
  std::array<NRECT, kMostParts> partList_;
  int parts_ = 0;
  bool partsKnown_ = false;
  bool ready_ = false;
  bool refused_ = false;
};

}  // namespace gesk
