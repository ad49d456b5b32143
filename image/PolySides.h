#pragma once

#include <cstdint>
#include <vector>

#include "image/NRect.h"
#include "image/Vector2.h"

namespace gesk {

// Every scanline is moved down by this much so that it never passes exactly
// through a vertex at a whole, half or quarter coordinate.
inline constexpr double kPolyCrossOffset = 0.00123456789;
// A scanline holds at most 255 crossings; the 256th gives up.
inline constexpr int kPolyMaxCrossings = 256;
// Rows look only at the edges of their 16-row band.
inline constexpr int kPolyBandHeight = 16;
// Anti-aliased rows are sampled on 4 sub-scanlines.
inline constexpr int kPolySubRows = 4;

// The edges of one or more closed polygons. The edges point into the
// caller's point lists, which must outlive the list and must not move.
class CPolySides {
 public:
  struct TPolySide {
    const Vector2d* p0 = nullptr;  // the edge runs from p0 to p1
    const Vector2d* p1 = nullptr;
    double slope = 0;       // dx / dy, 0 for a horizontal edge
    bool steep = false;     // |dx| > |dy|
    bool downward = false;  // p1.y > p0.y
  };

  CPolySides() = default;
  ~CPolySides() = default;

  void Clear() { sides_.clear(); }
  // Appends the edge with slope and flags still zero (see Prepare).
  bool Add(const Vector2d* p0, const Vector2d* p1);
  // Fills in slope, steep and downward of every edge.
  void Prepare();
  // Appends to target every edge whose y range meets the closed band
  // [y, y + h]; the copies are unprepared.
  void CollectBand(CPolySides& target, double y, double h) const;

  int Count() const { return static_cast<int>(sides_.size()); }
  const TPolySide& GetSide(int i) const { return sides_[i]; }
  bool IsDownward(int i) const { return sides_[i].downward; }
  bool IsSteep(int i) const { return sides_[i].steep; }
  // Where prepared edge i crosses the scanline y + kPolyCrossOffset (both
  // end heights included); false for a horizontal edge or when the scanline
  // misses it.
  bool CrossX(int i, double y, double& x) const;

 private:
  std::vector<TPolySide> sides_;
};

// The switches of a fill and the area it changed.
struct TPolyFillOptions {
  bool fractionalEnds = false;  // span ends keep their covered fraction
  bool superSample = false;     // 4 sub-scanlines per row
  bool skipOddRows = false;     // rows with an odd index are not drawn
  NRECT dirty;                  // grown by every fill, never shrunk
};

void InitPolyFillOptions(TPolyFillOptions& options);

}  // namespace gesk
