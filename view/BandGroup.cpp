#include "view/BandGroup.h"

#include <cstring>

#include "image/BlitClip.h"
#include "image/ImageBuffer.h"
#include "image/RowCompositors.h"

namespace gesk {

bool CBandGroup::Begin(const NRECT& area) {
  if (!ready_ || image_.Width() != area.width || image_.Height() != area.height) {
    // Not ready until cleared whole: memory running out part way leaves it
    // to be made again, with no written bounds of the old picture.
    ready_ = false;
    dirty_.Clear();
    if (image_.Resize(area.width, area.height)) {
      image_.Fill(0);
      ready_ = true;
    }
    refused_ = refused_ || !ready_;
  } else if (!dirty_.IsEmpty()) {
    for (int32_t y = dirty_.y; y < dirty_.y + dirty_.height; ++y)
      std::memset(image_.RowAddress(y) + dirty_.x, 0, size_t(dirty_.width) * sizeof(uint32_t));
  }
  area_ = area;
  dirty_.Clear();
  partsKnown_ = false;
  return ready_;
}

void CBandGroup::AddPart(const NRECT& part) {
  if (!partsKnown_ || part.width < 1 || part.height < 1) return;
  if (parts_ == kMostParts) {
    partsKnown_ = false;
    return;
  }
  partList_[size_t(parts_++)] = part;
}

void CBandGroup::AddDirty(const NRECT& rect) {
  NRECT r;
  r.Intersect(rect, NRECT(0, 0, image_.Width(), image_.Height()));
  dirty_.Union(r);
}

void CBandGroup::FlushOnto(CImage32& target, const TBltParam32& param) {
  if (!ready_ || dirty_.IsEmpty()) return;
  // Each row goes onto the target and is cleared while it is in the core's
  // cache, so that the next Begin finds the picture transparent.
  const auto flush = [&](const NRECT& area) {
    TBltRect r{area.x, area.y, area.width, area.height, area_.x + area.x, area_.y + area.y};
    const bool shown = ClipBlitRect(image_.Extent(), target.Extent(), r);
    const auto rows = [&](int first, int last) {
      for (int y = first; y < last; ++y) {
        uint32_t* row = image_.RowAddress(y);
        if (shown && y >= r.sy && y < r.sy + r.h)
          CompositeRow32To32(param, row, r.sx, target.RowAddress(y - r.sy + r.dy), r.dx, r.w);
        std::memset(row + area.x, 0, size_t(area.width) * sizeof(uint32_t));
      }
    };
    ForRowPieces(area.y, area.y + area.height, area.width, true, rows);
  };
  if (partsKnown_) {
    // Outside the parts the picture is transparent, which the modes that
    // flush a group leave the target as it is.
    for (int i = 0; i < parts_; ++i) {
      NRECT part;
      part.Intersect(partList_[size_t(i)], dirty_);
      if (part.width > 0 && part.height > 0) flush(part);
    }
  } else {
    flush(dirty_);
  }
  dirty_.Clear();
}

}  // namespace gesk
