/*
 * Drives the building and refreshing of the pyramids: it picks the source level, target level and
 * reduction for each step, and leaves the pixel work of the tiled pyramids to MipReduce.h, while
 * the flat pyramid loops over its own blocks. Levels are made in rising order because level k + 1
 * is read from level k, which must already be up to date. SetSource has to come first; without a
 * base the builds and refreshes return false. A missing level is skipped without turning the
 * result into a failure.
 */
#include "image/Mipmap.h"

#include "image/BlitClip.h"
#include "image/MipReduce.h"

namespace gesk {
namespace {

// Recomputes levels 1..levels under a rect of base pixels: the rect is
// clipped to the base and halved from level to level.
// step(k, x, y, w, h) refreshes level k + 1 from level k.
template <class TBase, class Step>
bool RefreshLevels(const TBase* base, int x, int y, int w, int h, int levels, int maxLevels,
                   Step step) {
  if (!base) return false;
  NRECT rc(x, y, w, h);
  if (!ClipRectToSize({base->Width(), base->Height()}, rc)) return false;
  if (levels <= 0) return true;
  if (levels > maxLevels) levels = maxLevels;
  // Made even once; each level then covers the halved rect, its far edge
  // rounded up so a block whose source changed is never left out.
  int x0 = rc.x & ~1, y0 = rc.y & ~1;
  int x1 = rc.x + rc.width, y1 = rc.y + rc.height;
  // With x = 5 and width 6 the span 5..11 becomes 4..12, which is 2..6 one level up, then 1..3,
  // then 0..2. On an odd-sized base the even far edge may lie one pixel outside the image.
  x1 += x1 & 1;
  y1 += y1 & 1;
  for (int k = 0; k < levels; ++k) {
    step(k, x0, y0, x1 - x0, y1 - y0);
    x0 /= 2;
    y0 /= 2;
    x1 = (x1 + 1) / 2;
    y1 = (y1 + 1) / 2;
  }
  return true;
}

// Sizes a level for its base side. A level of the right size keeps its
// tiles, for a build that writes or frees every cell: freeing them and making
// them again would cost the lazy level tiles their pages each time.
template <class TLevel>
void SizeKeepingTiles(TLevel* level, int w, int h) {
  if (!level || (level->Width() == w && level->Height() == h)) return;
  level->Resize(w, h);
  level->FreeAllTiles();
}

}  // namespace

// --- CMipmapTileSame ---

template <class TTile, class TLevel, int N, bool kLoop>
bool CMipmapTileSame<TTile, TLevel, N, kLoop>::BuildLevel(int k) {
  if (!this->base_) return false;
  TLevel* dst = this->Level(k + 1);
  // The generic lambda lets one call serve both the base and a reduced level, whose tile types may
  // differ. A k outside 0..N-1 finds no target and still returns true.
  if (dst) this->VisitLevel(k, [dst](const auto& src) { ReduceLevel(src, *dst); });
  return true;
}

template <class TTile, class TLevel, int N, bool kLoop>
bool CMipmapTileSame<TTile, TLevel, N, kLoop>::BuildAll() {
  if (!this->base_) return false;
  if constexpr (TTile::Depth::kIsGray) {
    // Levels that already fit can keep their old tiles here because ReduceLevelByTiles writes or
    // frees each target tile, so nothing stale is left.
    for (int k = 1; k <= N; ++k)
      SizeKeepingTiles(this->Level(k), MipLevelSide(this->base_->Width(), k, kLoop),
                       MipLevelSide(this->base_->Height(), k, kLoop));
    for (int k = 0; k < N; ++k)
      if (TLevel* dst = this->Level(k + 1))
        this->VisitLevel(k, [dst](const auto& src) { ReduceLevelByTiles(src, *dst); });
  } else {
    // Two levels at a time, the second reduced from the first while its
    // tiles are in the cache.
    int k = 0;
    // With seven levels the pairs are 1 and 2, 3 and 4, 5 and 6; the loop after this one makes
    // level 7 alone.
    for (; k + 1 < N; k += 2) {
      TLevel* mid = this->Level(k + 1);
      TLevel* dst = this->Level(k + 2);
      const bool both = mid && dst && this->VisitLevel(k, [mid, dst](const auto& src) {
        ReduceTwoLevels(src, *mid, *dst);
      });
      // Reached when one of the three levels is missing. The single steps then build what they
      // can: without dst, mid is still made; without mid, neither is, as level k + 2 has lost its
      // source.
      if (!both) {
        BuildLevel(k);
        BuildLevel(k + 1);
      }
    }
    for (; k < N; ++k) BuildLevel(k);
  }
  return true;
}

// --- CMipmapTile ---

template <class TTile, class TLevel, int N>
bool CMipmapTile<TTile, TLevel, N>::RefreshRect(int x, int y, int w, int h, int levels) {
  return RefreshLevels(this->base_, x, y, w, h, levels, N,
                       [this](int k, int rx, int ry, int rw, int rh) {
                         TLevel* target = this->Level(k + 1);
                         // A missing target ends this step alone; the next step still runs but
                         // finds no source in VisitLevel and leaves its own target as it was.
                         if (!target) return;
                         this->VisitLevel(k, [&](const auto& source) {
                           RefreshReducedRect(source, *target, rx, ry, rw, rh, this->base_->Width(),
                                              this->base_->Height());
                         });
                       });
}

// --- CMipmapTile2 ---

template <class TTile1, class TTile8, int N>
bool CMipmapTile2<TTile1, TTile8, N>::BuildLevel(int k) {
  if (!this->base_) return false;
  TTile8* dst = this->Level(k + 1);
  if (!dst) return true;
  // The base is 1-bit and the levels are 8-bit, so the argument types choose between the coverage
  // reduction and the mean.
  if (k == 0) {
    ReduceLevel(*this->base_, *dst);
  } else if (const TTile8* src = this->Level(k)) {
    ReduceLevel(*src, *dst);
  }
  return true;
}

template <class TTile1, class TTile8, int N>
bool CMipmapTile2<TTile1, TTile8, N>::BuildAll() {
  if (!this->base_) return false;
  for (int k = 0; k < N; ++k) BuildLevel(k);
  return true;
}

template <class TTile1, class TTile8, int N>
bool CMipmapTile2<TTile1, TTile8, N>::BuildLevels() {
  if (!this->base_) return false;
  // The false rounds odd sides up, as this pyramid does not loop. Levels that already fit keep
  // their tiles, which the quadrant builds below overwrite or free.
  for (int k = 1; k <= N; ++k)
    SizeKeepingTiles(this->Level(k), MipLevelSide(this->base_->Width(), k, false),
                     MipLevelSide(this->base_->Height(), k, false));
  if (TTile8* first = this->Level(1)) ReduceLevelByTiles(*this->base_, *first);
  for (int k = 1; k < N; ++k) {
    const TTile8* src = this->Level(k);
    TTile8* dst = this->Level(k + 1);
    if (src && dst) ReduceLevelByTiles(*src, *dst);
  }
  return true;
}

template <class TTile1, class TTile8, int N>
void CMipmapTile2<TTile1, TTile8, N>::RefreshLevel1(TTile8* target, const TTile1* source, int x,
                                                    int y, int w, int h) const {
  // Null levels are accepted here, so RefreshRect can pass on what Level returns without checking
  // it.
  if (!target || !source || !this->base_) return;
  RefreshReducedRect(*source, *target, x, y, w, h, this->base_->Width(), this->base_->Height());
}

template <class TTile1, class TTile8, int N>
void CMipmapTile2<TTile1, TTile8, N>::RefreshLevel(TTile8* target, const TTile8* source, int x,
                                                   int y, int w, int h) const {
  if (!target || !source || !this->base_) return;
  RefreshReducedRect(*source, *target, x, y, w, h, this->base_->Width(), this->base_->Height());
}

template <class TTile1, class TTile8, int N>
bool CMipmapTile2<TTile1, TTile8, N>::RefreshRect(int x, int y, int w, int h, int levels) {
  return RefreshLevels(this->base_, x, y, w, h, levels, N,
                       [this](int k, int rx, int ry, int rw, int rh) {
                         if (k == 0) {
                           RefreshLevel1(this->Level(1), this->base_, rx, ry, rw, rh);
                         } else {
                           RefreshLevel(this->Level(k + 1), this->Level(k), rx, ry, rw, rh);
                         }
                       });
}

// --- CMipmap (flat) ---

template <class TImage, int N, class TBpp>
CMipmap<TImage, N, TBpp>::CMipmap() {
  // Each slot is filled here and not emptied later, which lets SetSource use the pointers
  // unchecked.
  for (auto& level : levels_) level = std::make_unique<TImage>();
}

template <class TImage, int N, class TBpp>
bool CMipmap<TImage, N, TBpp>::SetSource(TImage* base) {
  base_ = base;
  const int w = base ? base->Width() : 0, h = base ? base->Height() : 0;
  for (int k = 1; k <= N; ++k) {
    levels_[k - 1]->Resize(MipLevelSide(w, k, false), MipLevelSide(h, k, false));
    levels_[k - 1]->Fill(0);
  }
  return true;
}

template <class TImage, int N, class TBpp>
TImage* CMipmap<TImage, N, TBpp>::GetLevel(int k) const {
  if (k == 0) return base_;
  return k >= 1 && k <= N ? levels_[k - 1].get() : nullptr;
}

template <class TImage, int N, class TBpp>
bool CMipmap<TImage, N, TBpp>::BuildLevel(int k) {
  if (!base_) return false;
  const TImage* src = GetLevel(k);
  TImage* dst = GetLevel(k + 1);
  if (!src || !dst) return true;
  // Zero means are not stored below, so this fill is what clears pixels left from an earlier
  // build.
  dst->Fill(0);
  // Blocks must lie wholly inside the source: with width 5, x takes 0 and 2, and target column 2
  // keeps the 0 from the fill.
  for (int y = 0; y + 1 < src->Height(); y += 2)
    for (int x = 0; x + 1 < src->Width(); x += 2)
      if (const uint8_t v = src->Average2x2(x, y)) dst->SetPixel(x / 2, y / 2, v);
  return true;
}

template <class TImage, int N, class TBpp>
bool CMipmap<TImage, N, TBpp>::BuildAll() {
  if (!base_) return false;
  for (int k = 0; k < N; ++k) BuildLevel(k);
  return true;
}

// The template bodies live in this file, so a combination used elsewhere needs a line here and its
// extern twin in the header. Instantiating CMipmapTile does not instantiate its base class's
// members, hence the separate CMipmapTileSame lines.
template class CMipmapTileSame<CImageTile32, CLevelTile32, kMipLevels, false>;
template class CMipmapTileSame<CImageTile8, CLevelTile8, kMipLevels, false>;
template class CMipmapTileSame<CImageTile32, CImageTile32, kMipLevels, true>;
template class CMipmapTileSame<CImageTile8, CImageTile8, kMipLevels, true>;
template class CMipmapTile<CImageTile32, CLevelTile32, kMipLevels>;
template class CMipmapTile<CImageTile8, CLevelTile8, kMipLevels>;
template class CMipmapTileSame<CImageTile8, CImageTile8, kMipLevels, false>;
template class CMipmapTile<CImageTile8, CImageTile8, kMipLevels>;
template class CMipmapTile2<CImageTile1, CLevelTile8, kMipLevels>;
template class CMipmapTile2<CImageTile1, CImageTile8, kMipLevels>;
template class CMipmap<CImage8, kMipLevels, TBpp8>;

}  // namespace gesk
