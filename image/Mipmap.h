#pragma once

// Pyramids of seven reduced copies of an image, each level half the size of
// the one before, so views can draw a large image at a small zoom from few
// pixels. A pyramid points to its base (level 0), which it does not own, and
// owns its seven levels. Nothing marks a pyramid stale: its owner rebuilds it
// (or refreshes a rect of it) after changing the base, and calls SetSource
// again after resizing the base.

#include <memory>
#include <type_traits>

#include "image/ImageTile.h"
#include "image/MipLevels.h"

namespace gesk {

// What every tiled pyramid shares: the base pointer, the owned levels and
// their sizes. Loop pyramids (repeating patterns) round odd level sides down
// instead of up so a level still tiles seamlessly.
template <class TBase, class TLevel, int N, bool kLoop>
class CMipmapTileLevels {
 public:
  CMipmapTileLevels() {
    for (auto& level : levels_) level = std::make_unique<TLevel>();
  }
  CMipmapTileLevels(const CMipmapTileLevels&) = delete;
  CMipmapTileLevels& operator=(const CMipmapTileLevels&) = delete;

  // Binds the base and sizes every level for it, empty; builds nothing.
  bool SetSource(TBase* base) {
    base_ = base;
    SizeLevels();
    return true;
  }
  TBase* GetBase() const { return base_; }
  // Level k (1..N), else null (also 0: the base is GetBase).
  TLevel* GetLevelTiles(int k) const { return Level(k); }
  // Calls f with level k as it is stored: the base for 0, a reduced level
  // for 1..N; false, without calling f, when there is none.
  template <class F>
  bool VisitLevel(int k, F&& f) const {
    if (k == 0) {
      if (!base_) return false;
      f(*base_);
      return true;
    }
    TLevel* level = Level(k);
    if (level) f(*level);
    return level != nullptr;
  }
  static int ChooseLevel(double scale, double& levelScale, double& residual) {
    return ChooseMipLevel(scale, levelScale, residual);
  }

 protected:
  void SizeLevels() {
    const int w = base_ ? base_->Width() : 0, h = base_ ? base_->Height() : 0;
    for (int k = 1; k <= N; ++k)
      if (TLevel* level = levels_[k - 1].get()) {
        level->Resize(MipLevelSide(w, k, kLoop), MipLevelSide(h, k, kLoop));
        level->FreeAllTiles();
      }
  }
  // Level k (1..N) or null.
  TLevel* Level(int k) const { return k >= 1 && k <= N ? levels_[k - 1].get() : nullptr; }

  TBase* base_ = nullptr;
  std::unique_ptr<TLevel> levels_[N];
};

// A pyramid whose levels have the base's depth (32-bit and 8-bit images and
// patterns); the levels' tiles may be smaller than the base's.
template <class TTile, class TLevel, int N, bool kLoop>
class CMipmapTileSame : public CMipmapTileLevels<TTile, TLevel, N, kLoop> {
 public:
  // Where the levels keep the base's tiles: k = 0 is the base, 1..N the
  // levels, anything else null.
  // (A member template, so an explicit instantiation of the class leaves it
  // out where the levels' tiles differ.)
  template <class T = TTile>
  requires std::is_same_v<T, TLevel>
  T* GetLevel(int k) const {
    return k == 0 ? this->base_ : this->Level(k);
  }
  // Rebuilds every level from the base. 8-bit pyramids build by tile
  // quadrants; the result equals BuildLevel(0..N-1) pixel for pixel.
  bool BuildAll();
  // Rebuilds level k + 1 from level k pixel by pixel.
  bool BuildLevel(int k);
};

// Pyramid of a 32-bit or 8-bit tiled image. Its levels are kept in 64-pixel
// tiles, so each 128-pixel tile of the base reduces to one whole level tile.
template <class TTile, class TLevel, int N>
class CMipmapTile : public CMipmapTileSame<TTile, TLevel, N, false> {
 public:
  // Level i + 1 for i = 0..N-1, else null.
  TLevel* GetReducedLevel(int i) const { return this->Level(i + 1); }
  // Recomputes levels 1..levels under a rect of base pixels, in place.
  bool RefreshRect(int x, int y, int w, int h, int levels);
  // Drops the levels; a pyramid without levels skips them everywhere.
  void ClearLevels() requires(TTile::Depth::kIsGray) {
    for (auto& level : this->levels_) level.reset();
  }
};

// Pyramid of a 1-bit tiled image: level 1 turns 2 x 2 bits into an 8-bit
// coverage, the levels above are 8-bit.
template <class TTile1, class TTile8, int N>
class CMipmapTile2 : public CMipmapTileLevels<TTile1, TTile8, N, false> {
 public:
  // 1..N the 8-bit level, else null (also 0: the base is GetBase).
  TTile8* GetLevel8(int k) const { return this->Level(k); }
  TTile8* GetReducedLevel(int i) const { return this->Level(i + 1); }
  // Pixel by pixel, level after level.
  bool BuildAll();
  bool BuildLevel(int k);
  // Sizes and empties the levels, then rebuilds them by tile quadrants.
  bool BuildLevels();
  bool RefreshRect(int x, int y, int w, int h, int levels);
  void RefreshLevel1(TTile8* target, const TTile1* source, int x, int y, int w, int h) const;
  void RefreshLevel(TTile8* target, const TTile8* source, int x, int y, int w, int h) const;
};

// Pyramid of a repeating pattern: small, so its levels keep the base's
// tiles.
template <class TTile, int N>
class CMipmapTileLoop : public CMipmapTileSame<TTile, TTile, N, true> {};

// Pyramid of a flat image (the brush engine's bitmap brushes). Levels start
// as 1 x 1 images.
template <class TImage, int N, class TBpp>
class CMipmap {
 public:
  CMipmap();
  CMipmap(const CMipmap&) = delete;
  CMipmap& operator=(const CMipmap&) = delete;

  bool SetSource(TImage* base);
  TImage* GetBase() const { return base_; }
  TImage* GetLevel(int k) const;
  bool BuildAll();
  // Level k + 1 from level k: the 2 x 2 means, blocks reaching past the edge
  // giving 0, zeros left unstored over the cleared level.
  bool BuildLevel(int k);
  static int ChooseLevel(double scale, double& levelScale, double& residual) {
    return ChooseMipLevel(scale, levelScale, residual);
  }

 private:
  TImage* base_ = nullptr;
  std::unique_ptr<TImage> levels_[N];
};

using CMangaMipmap32 = CMipmapTile<CImageTile32, CLevelTile32, kMipLevels>;
using CMangaMipmap8 = CMipmapTile<CImageTile8, CLevelTile8, kMipLevels>;
using CMangaMipmap1 = CMipmapTile2<CImageTile1, CLevelTile8, kMipLevels>;
// A selection's pyramid keeps 128-pixel tiles: its levels serve the filters
// as masks in the tiles of the images they filter.
using CMangaMaskMipmap = CMipmapTile<CImageTile8, CImageTile8, kMipLevels>;
using CMangaMipmapLoop32 = CMipmapTileLoop<CImageTile32, kMipLevels>;
using CMangaMipmapLoop8 = CMipmapTileLoop<CImageTile8, kMipLevels>;
// A 1-bit pattern's pyramid: small, so its levels keep 128-pixel tiles as
// the other patterns' do.
using CMangaPatternMipmap1 = CMipmapTile2<CImageTile1, CImageTile8, kMipLevels>;
using CMangaMipmapImage8 = CMipmap<CImage8, kMipLevels, TBpp8>;

extern template class CMipmapTileSame<CImageTile32, CLevelTile32, kMipLevels, false>;
extern template class CMipmapTileSame<CImageTile8, CLevelTile8, kMipLevels, false>;
extern template class CMipmapTileSame<CImageTile32, CImageTile32, kMipLevels, true>;
extern template class CMipmapTileSame<CImageTile8, CImageTile8, kMipLevels, true>;
extern template class CMipmapTile<CImageTile32, CLevelTile32, kMipLevels>;
extern template class CMipmapTile<CImageTile8, CLevelTile8, kMipLevels>;
extern template class CMipmapTileSame<CImageTile8, CImageTile8, kMipLevels, false>;
extern template class CMipmapTile<CImageTile8, CImageTile8, kMipLevels>;
extern template class CMipmapTile2<CImageTile1, CLevelTile8, kMipLevels>;
extern template class CMipmapTile2<CImageTile1, CImageTile8, kMipLevels>;
extern template class CMipmap<CImage8, kMipLevels, TBpp8>;

}  // namespace gesk
