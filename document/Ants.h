#pragma once

#include <cstdint>
#include <vector>

namespace gesk {

// One pixel-long edge of the selection outline between pixel corners:
// direction 0 runs from (x, y) to (x + 1, y), direction 1 from (x, y) to
// (x, y + 1).
struct TAntsData {
  int32_t x;
  int32_t y;
  uint8_t direction;
  friend bool operator==(const TAntsData&, const TAntsData&) = default;
};

// The marching-ants outline of a tiled coverage mask: every pixel edge
// between a selected (non-zero) and an unselected pixel, plus the canvas
// border of selected pixels. The view sets the clip and placement fields
// before it draws.
template <class TMask>
class CAnts {
 public:
  // Recomputes the outline. Only cells near present tiles are visited, and a
  // cell whose tile and left and upper neighbours are uniform with the same
  // coverage is skipped, so a large selection costs in proportion to its
  // border. Edges along the canvas border may appear twice; drawing a
  // segment twice changes nothing.
  void Build(const TMask& mask);
  // The four edges of a rectangle, for a plain rectangular selection.
  // Built from the rectangle alone, in time proportional to its perimeter.
  void BuildRect(const TMask& mask, int32_t x, int32_t y, int32_t width, int32_t height);
  // The border of the whole mask.
  void BuildFull(const TMask& mask) { BuildRect(mask, 0, 0, mask.Width(), mask.Height()); }

  void Clear() { segments_.clear(); }
  void AddSegment(int32_t x, int32_t y, uint8_t direction) {
    segments_.push_back({x, y, direction});
  }
  const std::vector<TAntsData>& GetSegments() const { return segments_; }
  int32_t GetCount() const { return int32_t(segments_.size()); }
  int32_t GetMaskWidth() const { return maskWidth_; }
  int32_t GetMaskHeight() const { return maskHeight_; }

  void SetClip(int32_t x, int32_t y, int32_t w, int32_t h) {
    clipX_ = x, clipY_ = y, clipWidth_ = w, clipHeight_ = h;
  }
  void SetPlacement(int32_t originX, int32_t originY, double angle, double scale, bool mirror) {
    originX_ = originX, originY_ = originY, angle_ = angle, scale_ = scale, mirror_ = mirror;
  }
  int32_t GetClipX() const { return clipX_; }
  int32_t GetClipY() const { return clipY_; }
  int32_t GetClipWidth() const { return clipWidth_; }
  int32_t GetClipHeight() const { return clipHeight_; }
  int32_t GetOriginX() const { return originX_; }
  int32_t GetOriginY() const { return originY_; }
  double GetAngle() const { return angle_; }
  double GetScale() const { return scale_; }
  bool IsMirror() const { return mirror_ != 0; }

 private:
  // Adds the segments of the pixel at (X, Y) from its own, left and upper
  // coverage.
  void Edge(int32_t X, int32_t Y, bool c, bool l, bool u) {
    if (l != c) AddSegment(X, Y, 1);
    if (u != c) AddSegment(X, Y, 0);
  }

  std::vector<TAntsData> segments_;
  int32_t clipX_ = 0, clipY_ = 0, clipWidth_ = 99999, clipHeight_ = 99999;
  int32_t maskWidth_ = 0, maskHeight_ = 0;
  int32_t originX_ = 0, originY_ = 0;
  double angle_ = 0.0;
  double scale_ = 1.0;
  int32_t mirror_ = 0;
};

template <class TMask>
void CAnts<TMask>::Build(const TMask& mask) {
  constexpr int32_t kSide = TMask::kTileSide;
  Clear();
  const auto bounds = mask.GetTileBounds();
  const int32_t W = mask.Width(), H = mask.Height();
  maskWidth_ = W;
  maskHeight_ = H;
  if (bounds.IsEmpty()) return;

  auto on = [&mask](int32_t x, int32_t y) { return mask.GetPixel(x, y) != 0; };
  auto uniform = [](const auto* tile, bool& value) {
    const auto first = tile->GetPixel(0, 0);
    value = first != 0;
    return tile->IsAll(first);
  };

  const int32_t i0 = bounds.y / kSide, i1 = i0 + bounds.height / kSide + 1;
  const int32_t j0 = bounds.x / kSide, j1 = j0 + bounds.width / kSide + 1;
  for (int32_t i = i0; i <= i1; ++i) {
    for (int32_t j = j0; j <= j1; ++j) {
      const auto* T = mask.GetTile(j, i);
      const auto* L = mask.GetTile(j - 1, i);
      const auto* A = mask.GetTile(j, i - 1);
      if (!T && !L && !A) continue;
      if (T && L && A) {
        bool t, l, a;
        if (uniform(T, t) && uniform(L, l) && uniform(A, a) && t == l && l == a) continue;
      }
      const int32_t ox = j * kSide, oy = i * kSide;
      if (T) {
        for (int32_t y = 1; y < kSide; ++y) {
          const uint8_t* row = T->PixelAddress(0, y);
          const uint8_t* up = T->PixelAddress(0, y - 1);
          bool left = row[0] != 0;
          for (int32_t x = 1; x < kSide; ++x) {
            const bool c = row[x] != 0;
            const bool u = up[x] != 0;
            if (left != c) AddSegment(ox + x, oy + y, 1);
            if (u != c) AddSegment(ox + x, oy + y, 0);
            left = c;
          }
        }
      }
      for (int32_t y = 0; y < kSide; ++y) {
        const int32_t X = ox, Y = oy + y;
        Edge(X, Y, on(X, Y), on(X - 1, Y), on(X, Y - 1));
      }
      for (int32_t x = 1; x < kSide; ++x) {
        const int32_t X = ox + x, Y = oy;
        Edge(X, Y, on(X, Y), on(X - 1, Y), on(X, Y - 1));
      }
    }
  }

  for (int32_t x = 0; x < W; ++x) {
    if (on(x, 0)) AddSegment(x, 0, 0);
    if (on(x, H - 1)) AddSegment(x, H, 0);
  }
  for (int32_t y = 0; y < H; ++y) {
    if (on(0, y)) AddSegment(0, y, 1);
    if (on(W - 1, y)) AddSegment(W, y, 1);
  }
}

template <class TMask>
void CAnts<TMask>::BuildRect(const TMask& mask, int32_t x, int32_t y, int32_t width,
                             int32_t height) {
  Clear();
  maskWidth_ = mask.Width();
  maskHeight_ = mask.Height();
  for (int32_t i = x; i < x + width; ++i) {
    AddSegment(i, y, 0);
    AddSegment(i, y + height, 0);
  }
  for (int32_t j = y; j < y + height; ++j) {
    AddSegment(x, j, 1);
    AddSegment(x + width, j, 1);
  }
}

}  // namespace gesk
