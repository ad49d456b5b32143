#pragma once

// The tiles of composited canvas a canvas view's cached paints are made
// from while the hand tool drags or the view turns.

#include <cstdint>
#include <memory>
#include <vector>

#include "image/Image32.h"
#include "image/NRect.h"
#include "view/ComposeStamp.h"

namespace gesk {

// One tile of the scroll cache: 256 x 256 composited pixels of the canvas
// at (x, y) and mip scale `scale`, vector layers left out.
struct TScrollCacheEntry {
  int stamp = 0;     // the cache clock at the last use
  int useCount = 0;  // hits since the entry was filled
  int x = -999;
  int y = -999;
  double scale = 0.99;
  std::unique_ptr<CImage32> image;
};

// Holds: a fixed number of entries, each empty or a tile of the canvas at a
// place and mip scale, stamped with the clock of its last use; the compose
// stamp of the document the tiles show; the history's change counter last
// given.
// Stale: every tile, once anything a composite shows changed since the
// stamp (Renew), or the history's counter moved (ClearOnChange): the cache
// is then emptied whole, never used in part.
// Written by: the view alone: its sizing (Alloc), its cached renders (Find,
// Claim, Drop, Renew) and the document window through the view.
class CScrollCache {
 public:
  static constexpr int kTile = 256;

  // n empty entries, the clock at 0; the same count only empties them. A
  // list that cannot be had keeps the old one.
  void Alloc(int n);
  // Every entry emptied, the clock at 0.
  void Reset();
  // Empties the cache when the counter differs from the last one given.
  void ClearOnChange(int32_t changeCounter);
  int Count() const { return int(entries_.size()); }

  // The entry holding the tile of the rect's top-left at scale s, its use
  // noted; null when none does.
  TScrollCacheEntry* Find(const NRECT& rect, double s);
  // The entry that is to hold that tile: the first empty one, else the
  // least recently used (the first of equals), given a fresh 256 x 256
  // image that the caller fills. Null without entries or memory (the
  // entry is then emptied).
  TScrollCacheEntry* Claim(const NRECT& rect, double s);
  // A tile that could not be made whole is not kept.
  void Drop(TScrollCacheEntry& entry) { entry = TScrollCacheEntry(); }

  // The stamp of what a composite shows now: a different one from the
  // tiles' (or `force`) empties the cache and takes it (`now` gets the old
  // one). True when it did.
  bool Renew(TComposeStamp& now, bool force);
  // Another document: the next Renew empties the cache.
  void ForgetStamp() { stamp_.clear(); }

  // The last cached render's hits in percent of its tiles.
  void SetHitPercent(int percent) { hitPercent_ = percent; }
  int HitPercent() const { return hitPercent_; }

 private:
  std::vector<TScrollCacheEntry> entries_;
  int clock_ = 0;
  int hitPercent_ = 0;
  int32_t lastChangeCounter_ = 0;
  TComposeStamp stamp_;
};

}  // namespace gesk
