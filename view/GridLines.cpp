// Grid lines across the canvas at render scale, noted first and drawn a
// few rows at a time.

#include "view/GridLines.h"

#include <algorithm>
#include <cmath>

#include "image/ImageBuffer.h"
#include "image/NumericHelpers.h"
#include "view/OverlayDrawing.h"

namespace gesk {

namespace {

int Trunc(double v) { return TruncToInt32Saturated(v); }

}  // namespace

CGridLines::CGridLines(CImage32& image, const NRECT& clip, const NRECT& part, double g, double ox,
                       double oy, int cw, int ch)
    : image_(image), clip_(clip) {
  part_.Intersect(part, NRECT(0, 0, image.Width(), image.Height()));
  top_ = Trunc(oy);
  bottom_ = Trunc(oy + std::trunc(ch * g));
  left_ = Trunc(ox);
  right_ = Trunc(ox + std::trunc(cw * g));
}

void CGridLines::Column(int x, uint32_t colour, int opacity, bool twin) {
  if (x < clip_.x || x >= clip_.x + clip_.width || x < 0 || x >= image_.Width()) return;
  Note({true, x, colour, opacity});
  if (twin) Note({true, x + 1, kOverlayWhite, opacity});
}

void CGridLines::Row(int y, uint32_t colour, int opacity, bool twin) {
  if (y < clip_.y || y >= clip_.y + clip_.height || y < 0 || y >= image_.Height()) return;
  Note({false, y, colour, opacity});
  if (twin) Note({false, y + 1, kOverlayWhite, opacity});
}

void CGridLines::Draw() {
  if (lines_.empty()) return;
  // A column walks down every row of its piece: the pieces one thread
  // takes are crossed a few hundred kilobytes at a time, so that every
  // line meets rows still in the cache.
  const int span = std::max(8, (1 << 16) / std::max(image_.Width(), 1));
  ForRowPieces(part_.y, part_.y + part_.height, image_.Width(), true, [&](int first, int end) {
    for (int y = first; y < end; y += span) DrawRows(y, std::min(end, y + span));
  });
}

void CGridLines::DrawRows(int first, int end) {
  first = std::max(first, part_.y), end = std::min(end, part_.y + part_.height);
  if (lines_.empty() || first >= end) return;
  const int top = std::min(top_, bottom_), bottom = std::max(top_, bottom_);
  // Rows are drawn from the left end to the right one, either order.
  const int x0 = std::max(std::min(left_, right_), part_.x);
  const int x1 = std::min(std::max(left_, right_), part_.x + part_.width - 1);
  for (const TLine& line : lines_) {
    if (line.column) {
      const int y0 = std::max(top, first), y1 = std::min(bottom, end - 1);
      if (y0 <= y1) image_.BlendVLine(line.at, y0, y1, line.colour, line.opacity);
    } else if (line.at >= first && line.at < end && x0 <= x1) {
      image_.BlendHLine(x0, x1, line.at, line.colour, line.opacity);
    }
  }
}

void CGridLines::Note(const TLine& line) {
  const int at = line.column ? line.at - part_.x : line.at - part_.y;
  if (at >= 0 && at < (line.column ? part_.width : part_.height)) lines_.push_back(line);
}

}  // namespace gesk
