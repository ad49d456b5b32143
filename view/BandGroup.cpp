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
  return ready_;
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
  TBltRect r{dirty_.x, dirty_.y, dirty_.width, dirty_.height, area_.x + dirty_.x,
             area_.y + dirty_.y};
  const bool shown = ClipBlitRect(image_.Extent(), target.Extent(), r);
  const auto rows = [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      uint32_t* row = image_.RowAddress(y);
      if (shown && y >= r.sy && y < r.sy + r.h)
        CompositeRow32To32(param, row, r.sx, target.RowAddress(y - r.sy + r.dy), r.dx, r.w);
      std::memset(row + dirty_.x, 0, size_t(dirty_.width) * sizeof(uint32_t));
    }
  };
  ForRowPieces(dirty_.y, dirty_.y + dirty_.height, dirty_.width, true, rows);
  dirty_.Clear();
}

}  // namespace gesk
