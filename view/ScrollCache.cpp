// The scroll cache's tiles: found by place and scale, the least recently
// used given up for a new one, all emptied when the document changes.

#include "view/ScrollCache.h"

#include <algorithm>
#include <utility>

namespace gesk {

void CScrollCache::Alloc(int n) {
  n = std::max(n, 0);
  if (n == int(entries_.size())) {
    Reset();
    return;
  }
  // Made before the old list goes: a list that cannot be had keeps the old.
  std::vector<TScrollCacheEntry> entries(static_cast<size_t>(n));
  entries_.swap(entries);
  clock_ = 0;
}

void CScrollCache::Reset() {
  for (TScrollCacheEntry& e : entries_) e = TScrollCacheEntry();
  clock_ = 0;
}

void CScrollCache::ClearOnChange(int32_t changeCounter) {
  if (changeCounter == lastChangeCounter_) return;
  lastChangeCounter_ = changeCounter;
  Reset();
}

TScrollCacheEntry* CScrollCache::Find(const NRECT& rect, double s) {
  for (TScrollCacheEntry& e : entries_) {
    if (e.image && e.x == rect.x && e.y == rect.y && e.scale == s) {
      e.stamp = ++clock_;
      ++e.useCount;
      return &e;
    }
  }
  return nullptr;
}

TScrollCacheEntry* CScrollCache::Claim(const NRECT& rect, double s) {
  if (entries_.empty()) return nullptr;
  TScrollCacheEntry* victim = nullptr;
  for (TScrollCacheEntry& e : entries_) {
    if (!e.image) {
      victim = &e;
      break;
    }
  }
  if (!victim) {
    victim = &entries_[0];
    for (TScrollCacheEntry& e : entries_)
      if (e.stamp < victim->stamp) victim = &e;
  }
  victim->image.reset();
  auto image = std::make_unique<CImage32>();
  if (!image->Resize(kTile, kTile)) {
    Drop(*victim);
    return nullptr;
  }
  victim->image = std::move(image);
  victim->x = rect.x;
  victim->y = rect.y;
  victim->scale = s;
  victim->stamp = ++clock_;
  victim->useCount = 0;
  return victim;
}

bool CScrollCache::Renew(TComposeStamp& now, bool force) {
  if (!force && now == stamp_) return false;
  Reset();
  std::swap(stamp_, now);
  return true;
}

}  // namespace gesk
