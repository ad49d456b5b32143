// Grid lines across the canvas at render scale, noted first and drawn a
// few rows at a time.

#include "view/GridLines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "image/BlendMath.h"
#include "image/BlendPixel.h"
#include "image/ImageBuffer.h"
#include "image/NumericHelpers.h"
#include "image/PixelSimd.h"
#include "view/OverlayDrawing.h"

namespace gesk {

namespace {

int Trunc(double v) { return TruncToInt32Saturated(v); }

}  // namespace

CGridLines::CGridLines(CImage32& image, const NRECT& clip, const NRECT& part, double g, double ox,
                       double oy, int cw, int ch)
    : CGridLines(image, clip, part, g, ox, oy, cw, ch, 0, 0) {}

CGridLines::CGridLines(CImage32& image, const NRECT& clip, const NRECT& part, double g, double ox,
                       double oy, int cw, int ch, int fx, int fy)
    : image_(image), clip_(clip), fx_(fx), fy_(fy) {
  part_.Intersect(part, NRECT(0, 0, image.Width(), image.Height()));
  // The ends are found in the frame and moved with it.
  const auto moved = [](double v, int by) {
    return int(std::clamp<int64_t>(int64_t(Trunc(v)) + by, INT32_MIN, INT32_MAX));
  };
  top_ = moved(oy, fy);
  bottom_ = moved(oy + std::trunc(ch * g), fy);
  left_ = moved(ox, fx);
  right_ = moved(ox + std::trunc(cw * g), fx);
  rowLined_.assign(size_t(std::max(part_.height, 0)), 0);
}

void CGridLines::Column(int x, uint32_t colour, int opacity, bool twin) {
  const int64_t at = int64_t(x) + fx_;
  if (at < clip_.x || at >= int64_t(clip_.x) + clip_.width || at < 0 || at >= image_.Width())
    return;
  Note({true, int(at), colour, opacity});
  if (twin) Note({true, int(at) + 1, kOverlayWhite, opacity});
}

void CGridLines::Row(int y, uint32_t colour, int opacity, bool twin) {
  const int64_t at = int64_t(y) + fy_;
  if (at < clip_.y || at >= int64_t(clip_.y) + clip_.height || at < 0 || at >= image_.Height())
    return;
  Note({false, int(at), colour, opacity});
  if (twin) Note({false, int(at) + 1, kOverlayWhite, opacity});
}

inline uint32_t CGridLines::Blend(uint32_t pixel, const TLine& line) const {
  if (PixA(pixel) != 255) return BlendTranslucent(pixel, line);
  const TOpaqueTable& t = tables_[size_t(line.table)];
  return PackBGRA(t.channel[0][PixB(pixel)], t.channel[1][PixG(pixel)], t.channel[2][PixR(pixel)],
                  255);
}

uint32_t CGridLines::BlendTranslucent(uint32_t pixel, const TLine& line) const {
  return BlendPixelOver(pixel, line.colour, line.opacity);
}

void CGridLines::BlendRun(uint32_t* pixels, int n, const TLine& line) const {
  int x = 0;
#ifdef KV_PIXEL_SIMD
  const TOpaqueTable& t = tables_[size_t(line.table)];
  if (t.mixed) {
    using simd::V;
    const V colour = simd::Lo16(simd::Splat32(line.colour));
    const V weight = simd::Splat16(t.weight);
    const V alpha = simd::Splat32(simd::kAlphaBits);
    for (; x + 4 <= n; x += 4) {
      const V d = simd::Load4(pixels + x);
      if (simd::Match4(d, simd::kAlphaBits, simd::kAlphaBits) != 15) {
        for (int i = x; i < x + 4; ++i) pixels[i] = Blend(pixels[i], line);
        continue;
      }
      const V mixed = simd::Pack16(simd::MixDiv255(simd::Lo16(d), colour, weight),
                                   simd::MixDiv255(simd::Hi16(d), colour, weight));
      simd::Store4(pixels + x, _mm_or_si128(mixed, alpha));
    }
  }
#endif
  for (; x < n; ++x) pixels[x] = Blend(pixels[x], line);
}

void CGridLines::BlendColumns(uint32_t* row) const {
  size_t i = 0;
#ifdef KV_PIXEL_SIMD
  // Four lines at a time where they mix together and their four pixels
  // are opaque; the rest one line after another.
  using simd::V;
  const auto load = [](const uint16_t* p) { return _mm_load_si128(reinterpret_cast<const V*>(p)); };
  for (const TColumnQuad& q : quads_) {
    if (q.mixed) {
      const int a0 = q.at[0], a1 = q.at[1], a2 = q.at[2], a3 = q.at[3];
      const V d = _mm_setr_epi32(int(row[a0]), int(row[a1]), int(row[a2]), int(row[a3]));
      if (simd::Match4(d, simd::kAlphaBits, simd::kAlphaBits) == 15) {
        const auto mix = [&](V d16, int half) {
          return simd::MixDiv255(d16, load(q.colour[half]), load(q.weight[half]));
        };
        const V out = simd::Pack16(mix(simd::Lo16(d), 0), mix(simd::Hi16(d), 1));
        row[a0] = uint32_t(_mm_cvtsi128_si32(out));
        row[a1] = uint32_t(_mm_cvtsi128_si32(_mm_shuffle_epi32(out, 1)));
        row[a2] = uint32_t(_mm_cvtsi128_si32(_mm_shuffle_epi32(out, 2)));
        row[a3] = uint32_t(_mm_cvtsi128_si32(_mm_shuffle_epi32(out, 3)));
        i += 4;
        continue;
      }
    }
    for (const size_t end = i + 4; i < end; ++i)
      row[columns_[i].at] = Blend(row[columns_[i].at], columns_[i]);
  }
#endif
  for (; i < columns_.size(); ++i) row[columns_[i].at] = Blend(row[columns_[i].at], columns_[i]);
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

void CGridLines::DrawRows(int first, int end) { DrawRows(first, end, image_, 0); }

void CGridLines::DrawRows(int first, int end, CImage32& into, int intoTop) {
  first = std::max(first, part_.y), end = std::min(end, part_.y + part_.height);
  if (lines_.empty() || first >= end) return;
  const int top = std::min(top_, bottom_), bottom = std::max(top_, bottom_);
  // Rows are drawn from the left end to the right one, either order.
  const int x0 = std::max(std::min(left_, right_), part_.x);
  const int x1 = std::min(std::max(left_, right_), part_.x + part_.width - 1);
  // Row by row, each pixel blended by the lines that cross it in the order
  // they were noted, as line after line down the part would blend it.
  for (int y = first; y < end; ++y) {
    uint32_t* row = into.RowAddress(y - intoTop);
    const bool crossed = y >= top && y <= bottom;
    if (!rowLined_[size_t(y - part_.y)]) {
      if (crossed) BlendColumns(row);
      continue;
    }
    for (const TLine& line : lines_) {
      if (line.column) {
        if (crossed) row[line.at] = Blend(row[line.at], line);
      } else if (line.at == y && x0 <= x1) {
        BlendRun(row + x0, x1 - x0 + 1, line);
      }
    }
  }
}

void CGridLines::Note(TLine line) {
  const int at = line.column ? line.at - part_.x : line.at - part_.y;
  if (at < 0 || at >= (line.column ? part_.width : part_.height)) return;
  // An opaque pixel's channels each move by the channel alone: one table
  // of each per colour and opacity gives BlendPixelOverOpaque's values.
  const auto same = [&](const TOpaqueTable& t) {
    return t.colour == line.colour && t.opacity == line.opacity;
  };
  const auto found = std::find_if(tables_.begin(), tables_.end(), same);
  line.table = int(found - tables_.begin());
  if (found == tables_.end()) {
    TOpaqueTable t{line.colour, line.opacity, {}};
    for (int v = 0; v < 256; ++v) {
      const uint32_t p = BlendPixelOverOpaque(PackBGRA(v, v, v, 255), line.colour, line.opacity);
      t.channel[0][v] = uint8_t(PixB(p));
      t.channel[1][v] = uint8_t(PixG(p));
      t.channel[2][v] = uint8_t(PixR(p));
    }
    // The weight BlendPixelOverOpaque mixes by, taken where it gives the
    // table's every value.
    const int sa = PixA(line.colour), op = line.opacity;
    const int weight = op == 255 ? sa : div255(sa * op);
    t.mixed = weight >= 0 && weight <= 255;
    const int sc[3] = {PixB(line.colour), PixG(line.colour), PixR(line.colour)};
    for (int c = 0; c < 3 && t.mixed; ++c)
      for (int v = 0; v < 256 && t.mixed; ++v)
        t.mixed = t.channel[c][v] == div255(sc[c] * weight + v * (255 - weight));
    t.weight = weight;
    tables_.push_back(t);
  }
  lines_.push_back(line);
  if (!line.column) {
    rowLined_[size_t(at)] = 1;
    return;
  }
  columns_.push_back(line);
#ifdef KV_PIXEL_SIMD
  if (columns_.size() % 4 == 0) NoteQuad();
#endif
}

void CGridLines::NoteQuad() {
  const TLine* lines = columns_.data() + columns_.size() - 4;
  TColumnQuad quad{};
  quad.mixed = true;
  for (int i = 0; i < 4; ++i) {
    const TLine& line = lines[i];
    const TOpaqueTable& t = tables_[size_t(line.table)];
    quad.at[i] = line.at;
    // Two lines at one x blend it one after the other.
    quad.mixed = quad.mixed && t.mixed &&
                 std::none_of(lines, lines + i, [&](const TLine& l) { return l.at == line.at; });
    for (int c = 0; c < 4; ++c) {
      quad.colour[i / 2][i % 2 * 4 + c] = uint16_t(c < 3 ? (line.colour >> (8 * c)) & 0xFF : 255);
      quad.weight[i / 2][i % 2 * 4 + c] = uint16_t(t.weight);
    }
  }
  quads_.push_back(quad);
}

}  // namespace gesk
