/*
 * Keeps two clean pictures, a hue strip and a square built from the strip's pixel at the hue row,
 * and copies each into a display image where the pick markers are drawn. Mouse presses set drag
 * flags, moves turn them into a new pick or hue row, and Refresh brings the images up to date.
 * Colours are read from the clean square, so the markers never leak into a result. Init sizes
 * everything, so the constructor runs it with defaults.
 */
#include "view/panels/ColorPalette.h"

#include <algorithm>

#include "image/BlendPixel.h"
#include "image/BltParam.h"
#include "image/ColorModel.h"

namespace gesk {

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;

// How much black darkens row i of a square h rows high.
int Darkness(int i, int h) { return int(double(i) / double(h) * 255.0); }

}  // namespace

CColorPalette::CColorPalette() { Init(128, 16, NRECT(), NRECT()); }

void CColorPalette::Init(int size, int stripWidth, const NRECT& squareRect,
                         const NRECT& stripRect) {
  // At least 1, because size_ divides in the hue sums and size_ - 1 is the upper bound of the
  // clamps.
  size_ = std::max(size, 1);
  stripWidth_ = std::max(stripWidth, 1);
  squareRect_ = squareRect;
  stripRect_ = stripRect;
  square_.Resize(size_, size_);
  squareDisplay_.Resize(size_, size_);
  search_.Resize(size_, size_);
  strip_.Resize(stripWidth_, size_);
  stripDisplay_.Resize(stripWidth_, size_);

  // A hollow white-and-black square on the transparent key.
  marker_.Resize(8, 8);
  marker_.Fill(kMarkerKey);
  marker_.DrawRectFrame(0, 0, 8, 8, kWhite, 255);
  marker_.DrawRectFrame(1, 1, 6, 6, kBlack, 255);

  squareDrag_ = stripDrag_ = false;

  // Red at the top, then magenta, blue, cyan, green, yellow, back to red.
  for (int j = 0; j < size_; ++j) {
    Pixel32 colour = kBlack;
    // Of 128 rows, row 0 asks for hue 360, row 64 for 180 and row 127 for about 2.8.
    HsvToRgb(360.0 - double(j) / double(size_) * 360.0, 1.0, 1.0, colour);
    uint32_t* row = strip_.Pixels() + size_t(j) * size_t(stripWidth_);
    std::fill(row, row + stripWidth_, colour);
  }
  Reset();
}

void CColorPalette::Reset() {
  hueRow_ = 0;
  pickX_ = 0;
  pickY_ = size_ - 1;
  Refresh(true);
}

void CColorPalette::BuildSquare(uint32_t hue, CImage32& image) {
  const int w = image.Width(), h = image.Height();
  uint32_t* p = image.Pixels();
  if (p == nullptr || w <= 0 || h <= 0) return;
  const size_t stride = size_t(w);
  for (int i = 0; i < h; ++i) {
    uint32_t* row = p + size_t(i) * stride;
    const int dark = i >= 1 ? Darkness(i, h) : 0;
    // The right column is written after the left one, so a one-pixel-wide
    // square shows the hue column; the bottom row is black and the top-left
    // corner white whatever the size.
    row[0] = i >= 1 ? BlendPixelOverOpaque(kWhite, kBlack, dark) : kWhite;
    row[w - 1] = i >= 1 ? BlendPixelOverOpaque(hue, kBlack, dark) : hue;
    // Darkness stops short of 255 (row 127 of 128 gives 253), so black has to be filled in.
    if (i == h - 1) std::fill(row, row + w, kBlack);
    if (i == 0) row[0] = kWhite;
    // Read after the fixes above, so the row blends between its final end colours.
    const uint32_t left = row[0], right = row[w - 1];
    for (int j = 1; j <= w - 2; ++j) row[j] = BlendPixelOverOpaque(left, right, j * 255 / w);
  }
}

void CColorPalette::Refresh(bool rebuild) {
  if (rebuild || stripDrag_) BuildSquare(strip_.GetPixel(0, hueRow_), square_);
  // A fresh copy wipes the marker of the previous pick.
  squareDisplay_.CopyFrom(square_);
  squareDisplay_.DrawRectFrame(pickX_ - 4, pickY_ - 4, 8, 8, kBlack, 255);
  squareDisplay_.DrawRectFrame(pickX_ - 3, pickY_ - 3, 6, 6, kWhite, 255);
  stripDisplay_.CopyFrom(strip_);
  TBltParam32 key;
  key.kind = 20;
  key.key = kMarkerKey;
  stripDisplay_.BlitImage(key, 2, hueRow_ - 3, marker_);
}

// A drag starts only inside a rect, and ending in MouseMove makes the press itself pick.
void CColorPalette::MouseDown(int x, int y) {
  if (squareRect_.Contains(x, y)) squareDrag_ = true;
  if (stripRect_.Contains(x, y)) stripDrag_ = true;
  MouseMove(x, y);
}

void CColorPalette::MouseMove(int x, int y) {
  // Clamped, so a drag that leaves the square keeps following along its nearest edge.
  const int sx = std::clamp(x - squareRect_.x, 0, size_ - 1);
  // The strip shares the square's top edge.
  const int sy = std::clamp(y - squareRect_.y, 0, size_ - 1);
  if (squareDrag_) {
    pickX_ = sx;
    pickY_ = sy;
    Refresh(false);
  }
  if (stripDrag_) {
    hueRow_ = sy;
    Refresh(true);
  }
}

uint32_t CColorPalette::GetColor() const { return square_.GetPixel(pickX_, pickY_) | 0xFF000000u; }

void CColorPalette::SetColor(uint32_t color) {
  double hue = 0, saturation = 0, value = 0;
  RgbToHsv(color, hue, saturation, value);
  // The strip runs from hue 360 downward, so the row is counted from the bottom: hue 120 of 128
  // rows gives 128 - 42 - 1 = 85.
  const int r0 = size_ - int(hue / 360.0 * size_) - 1;
  const int cr = RedOf(color), cg = GreenOf(color), cb = BlueOf(color);
  uint32_t best = 0xFFFFFFFFu;
  int bestRow = hueRow_, bestX = pickX_, bestY = pickY_;
  for (int d = -2; d <= 2; ++d) {
    int row = r0 + d;
    // Hues wrap: from row 127 of 128 the search goes on to rows 0 and 1.
    if (row < 0) row += size_;
    if (row >= size_) row -= size_;
    row = std::clamp(row, 0, size_ - 1);  // a one-row strip
    BuildSquare(strip_.GetPixel(std::min(1, stripWidth_ - 1), row), search_);
    const uint32_t* p = search_.Pixels();
    for (int y = 0; y < size_; ++y) {
      for (int x = 0; x < size_; ++x, ++p) {
        const int dr = int(RedOf(*p)) - cr, dg = int(GreenOf(*p)) - cg, db = int(BlueOf(*p)) - cb;
        const uint32_t distance = uint32_t(dr * dr + dg * dg + db * db);
        // A tie keeps the first pixel met. The search fills search_, leaving square_ untouched
        // until the Refresh below.
        if (distance < best) {
          best = distance;
          bestRow = row;
          bestX = x;
          bestY = y;
        }
      }
    }
  }
  hueRow_ = bestRow;
  pickX_ = bestX;
  pickY_ = bestY;
  Refresh(true);
}

}  // namespace gesk
