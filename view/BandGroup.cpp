#include "view/BandGroup.h"

#include <cstring>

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

void CBandGroup::FlushOnto(CImage32& target, const TBltParam32& param) const {
  if (ready_ && !dirty_.IsEmpty())
    target.BlitRect(param, area_.x + dirty_.x, area_.y + dirty_.y, image_, dirty_.x, dirty_.y,
                    dirty_.width, dirty_.height);
}

}  // namespace gesk
