#pragma once

#include <cstdint>
#include <type_traits>

#include "image/MipLevels.h"
#include "image/NRect.h"

namespace gesk {

// Helpers over the seven reduced levels of any tiled pyramid.

// Empties every level; sizes stay.
template <class TMip>
void FreeLevels(TMip& mip) {
  for (int k = 0; k < kMipLevels; ++k)
    if (auto* level = mip.GetReducedLevel(k)) level->FreeAllTiles();
}

// Exchanges every level's tiles and size with the matching level of other,
// without copying a pixel or needing memory.
template <class TMip>
void SwapLevels(TMip& mip, TMip& other) noexcept {
  for (int k = 0; k < kMipLevels; ++k) {
    auto* level = mip.GetReducedLevel(k);
    auto* theirs = other.GetReducedLevel(k);
    if (level && theirs) level->Swap(*theirs);
  }
}

// Makes every level a copy of the matching level of `from`.
template <class TMip>
void AssignLevels(TMip& mip, const TMip& from) {
  for (int k = 0; k < kMipLevels; ++k) {
    auto* level = mip.GetReducedLevel(k);
    const auto* source = from.GetReducedLevel(k);
    if (level && source) level->Assign(*source);
  }
}

template <class TMip>
int64_t CountLevelTiles(const TMip& mip) {
  int64_t n = 0;
  for (int k = 0; k < kMipLevels; ++k)
    if (const auto* level = mip.GetReducedLevel(k)) n += level->CountTiles();
  return n;
}

// Bytes of the levels' present tiles, each at its whole size.
template <class TMip>
int64_t LevelTileBytes(const TMip& mip) {
  int64_t n = 0;
  for (int k = 0; k < kMipLevels; ++k)
    if (const auto* level = mip.GetReducedLevel(k)) {
      using TLevel = std::remove_cvref_t<decltype(*level)>;
      n += int64_t(level->CountTiles()) * TLevel::kTileRowBytes * TLevel::kTileSide;
    }
  return n;
}

// A rectangle grown to whole 128-pixel tiles of the base, the unit in which
// the levels are refreshed.
inline NRECT GrownToTiles(int32_t x, int32_t y, int32_t w, int32_t h) {
  NRECT r(x, y, w, h);
  r.AlignToGrid(128);
  return r;
}

}  // namespace gesk
