#include "filters/HalftoneData.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <new>
#include <numeric>
#include <utility>
#include <vector>

#include "base/SysHelpers.h"
#include "filters/DrawDab1.h"
#include "image/Image1.h"

namespace gesk {

namespace {

// The standard 8 x 8 ordered-dither matrix, row by row.
constexpr std::array<int, 64> kOrder = {
    0,  32, 8,  40, 2,  34, 10, 42, 48, 16, 56, 24, 50, 18, 58, 26,  //
    12, 44, 4,  36, 14, 46, 6,  38, 60, 28, 52, 20, 62, 30, 54, 22,  //
    3,  35, 11, 43, 1,  33, 9,  41, 51, 19, 59, 27, 49, 17, 57, 25,  //
    15, 47, 7,  39, 13, 45, 5,  37, 63, 31, 55, 23, 61, 29, 53, 21};

constexpr double kMinLines = 5.0;
constexpr int kDefaultDpi = 600;
constexpr int kLargeCellPixels = 256;  // cells of this many pixels or more draw discs
constexpr int kDiscSteps = 1024;
constexpr int kDiscSamples = 20;

int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int FloorMod(int64_t a, int b) { return static_cast<int>(a - FloorDiv(a, b) * b); }

// Squared distance of pixel (x, y)'s centre from the cell centre (s/2, s/2),
// in doubled coordinates so that it stays exact.
int CentreDistance2(int index, int s) {
  const int dx = 2 * (index % s) + 1 - s;
  const int dy = 2 * (index / s) + 1 - s;
  return dx * dx + dy * dy;
}

// The pixels of an s x s cell in the order a dot grown from the centre takes
// them: each step adds the empty pixel nearest the centre, the first in
// reading order on ties.
std::vector<int> GrowDotFromCentre(int s) {
  std::vector<int> order(static_cast<size_t>(s) * s);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [s](int a, int b) { return CentreDistance2(a, s) < CentreDistance2(b, s); });
  return order;
}

// The same grown from the corners: each step takes the farthest empty pixel.
std::vector<int> GrowDotFromCorners(int s) {
  std::vector<int> order(static_cast<size_t>(s) * s);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [s](int a, int b) { return CentreDistance2(a, s) > CentreDistance2(b, s); });
  return order;
}

// A cell without room for its pixels refuses the whole screen.
void ClearCell(CImage1& cell, int s) {
  if (!cell.Resize(s, s)) throw std::bad_alloc();
  cell.Fill(0);
}

void CopyCell(CImage1& cell, const CImage1& from) {
  if (!cell.CopyFrom(from)) throw std::bad_alloc();
}

// Inks the first k pixels of a growth order.
void InkFirst(CImage1& cell, int s, const std::vector<int>& order, int k) {
  ClearCell(cell, s);
  for (int i = 0; i < k; ++i) cell.SetBit(order[i] % s, order[i] / s, 1);
}

// Ink pixels of a cell, counted a byte at a time; the padding bits past the
// last pixel of a row do not count.
int CountInk(const CImage1& cell) {
  const int w = cell.Extent().width;
  const int fullBytes = w / 8;
  const unsigned lastMask = (1u << (w % 8)) - 1;
  int count = 0;
  for (int y = 0; y < cell.Extent().height; ++y) {
    const uint8_t* row = cell.RowAddress(y);
    for (int b = 0; b < fullBytes; ++b) count += std::popcount(unsigned{row[b]});
    if (lastMask != 0) count += std::popcount(row[fullBytes] & lastMask);
  }
  return count;
}

// Inks the first `count` pixels of row y (bits are least significant first).
void InkRowPrefix(CImage1& cell, int y, int count) {
  uint8_t* row = cell.RowAddress(y);
  if (row == nullptr || count <= 0) return;
  std::fill_n(row, count / 8, uint8_t{0xFF});
  if (count % 8) row[count / 8] |= static_cast<uint8_t>((1u << (count % 8)) - 1);
}

void DrawDisc(CImage1& cell, int s, int step) {
  ClearCell(cell, s);
  const double r = std::sqrt(2.0) * (step / double(kDiscSteps - 1) * 0.5) * 1.1 * s;
  DrawDab1(cell, s * 0.5 + 0.25, s * 0.5 + 1.0 / 6.0, r, 1, kDiscSamples);
}

}  // namespace

CHalftoneData::CHalftoneData() { ResetRunTables(); }

CHalftoneData::~CHalftoneData() = default;

void CHalftoneData::AllocCells() {
  baseCells_ = std::make_unique<CImage1[]>(256);
  screenCells_ = std::make_unique<CImage1[]>(256);
}

void CHalftoneData::FreeCells() {
  baseCells_.reset();
  screenCells_.reset();
  cellWidth_ = cellHeight_ = 1;
  type_ = kNone;
  ResetRunTables();
}

const CImage1* CHalftoneData::GetBaseCell(int i) const {
  return baseCells_ && i >= 0 && i < 256 ? &baseCells_[i] : nullptr;
}

const CImage1* CHalftoneData::GetScreenCell(int i) const {
  return screenCells_ && i >= 0 && i < 256 ? &screenCells_[i] : nullptr;
}

void CHalftoneData::ResetRunTables() {
  for (int g = 0; g < 256; ++g) {
    runStart_[g] = g;
    runEnd_[g] = g;
    runFraction_[g] = -1;
  }
}

void CHalftoneData::Setup(int type, double lines, int dpi) {
  // The new screen is built aside and taken over only once every cell has
  // its pixels, so a refusal leaves the screen in use as it was.
  CHalftoneData fresh;
  fresh.Build(type, lines, dpi);
  Swap(fresh);
}

void CHalftoneData::Swap(CHalftoneData& other) noexcept {
  std::swap(runStart_, other.runStart_);
  std::swap(runEnd_, other.runEnd_);
  std::swap(runFraction_, other.runFraction_);
  std::swap(baseCells_, other.baseCells_);
  std::swap(screenCells_, other.screenCells_);
  std::swap(cellWidth_, other.cellWidth_);
  std::swap(cellHeight_, other.cellHeight_);
  std::swap(type_, other.type_);
}

void CHalftoneData::Build(int type, double lines, int dpi) {
  AllocCells();
  if (!(lines >= kMinLines)) lines = kMinLines;  // also NaN
  if (dpi <= 0) dpi = kDefaultDpi;
  const double pitch = dpi / lines;
  auto cellSize = [](double v) {
    return static_cast<int>(std::clamp(RoundToNearestInt(v), 2.0, double(kMaxCellSide)));
  };
  switch (type) {
    case kCircle:
      BuildDotCells(cellSize(pitch / std::sqrt(2.0)));
      break;
    case kXLine:
      BuildLineCellsX(cellSize(pitch));
      break;
    case kYLine:
      BuildLineCellsY(cellSize(pitch));
      break;
    default:
      type = kNone;
      break;
  }
  // Cells the builders leave alone keep the 1 x 1 they were made with,
  // which needs their pixels too.
  for (int i = 0; i < 256; ++i)
    if (!baseCells_[i].Bits() || !screenCells_[i].Bits()) throw std::bad_alloc();
  type_ = type;
  cellWidth_ = screenCells_[0].Width();
  cellHeight_ = screenCells_[0].Height();
}

void CHalftoneData::BuildLineCellsX(int size) { BuildLineCells(size, true); }
void CHalftoneData::BuildLineCellsY(int size) { BuildLineCells(size, false); }

void CHalftoneData::BuildLineCells(int s, bool alongX) {
  s = std::max(s, 2);
  const int n = s * s;
  ClearCell(screenCells_[0], s);
  for (int i = 1; i < 256; ++i) {
    CImage1& cell = screenCells_[i];
    ClearCell(cell, s);
    // Pixel a of the reading order (rows for lines along x, columns for lines
    // along y) is inked when i x 100 / 256 >= a x 100 / n, which holds for
    // the first k pixels: a band grows from the top or from the left.
    const int q = i * 100 / 256;
    const int k = std::min(n, ((q + 1) * n + 99) / 100);
    const int whole = k / s, rest = k % s;
    for (int y = 0; y < s; ++y) {
      if (alongX) {
        InkRowPrefix(cell, y, y < whole ? s : y == whole ? rest : 0);
      } else {
        InkRowPrefix(cell, y, whole + (y < rest ? 1 : 0));
      }
    }
  }
  screenCells_[255].Fill(1);
  BuildRunTables();
}

void CHalftoneData::BuildDotCells(int s) {
  s = std::max(s, 2);
  const int n = s * s;
  if (n < kLargeCellPixels) {
    // Greys below 128 grow a dot from the centre, greys from 128 one from the
    // corners (drawn on the other half of the checkerboard of cells).
    const std::vector<int> fromCentre = GrowDotFromCentre(s);
    const std::vector<int> fromCorners = GrowDotFromCorners(s);
    for (int g = 0; g < 128; ++g) {
      const int k = static_cast<int>(g * (1.0 / 128.0) * n);
      InkFirst(baseCells_[g], s, fromCentre, k);
      InkFirst(baseCells_[128 + g], s, fromCorners, k);
    }
    for (int g = 0; g < 256; ++g) CopyCell(screenCells_[g], baseCells_[g]);
  } else {
    // Large cells: discs of growing radius; each grey below 128 takes the disc
    // whose coverage is nearest g / 127, and the greys above take the inverse
    // of their mirror grey's cell.
    std::vector<double> coverage(kDiscSteps);
    CImage1 disc;
    for (int i = 0; i < kDiscSteps; ++i) {
      DrawDisc(disc, s, i);
      coverage[i] = CountInk(disc) / double(n);
    }
    for (int g = 0; g < 128; ++g) {
      const double want = g / 127.0;
      int best = 0;
      for (int i = 1; i < kDiscSteps; ++i) {
        if (std::abs(coverage[i] - want) < std::abs(coverage[best] - want)) best = i;
      }
      DrawDisc(baseCells_[g], s, best);
      CopyCell(screenCells_[g], baseCells_[g]);
    }
    for (int g = 128; g < 256; ++g) {
      const CImage1& mirror = baseCells_[255 - g];
      CImage1& cell = screenCells_[g];
      ClearCell(cell, s);
      for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x) cell.SetBit(x, y, mirror.GetBit(x, y) ^ 1);
    }
  }
  BuildRunTables();
}

void CHalftoneData::BuildRunTables() {
  std::array<int, 256> count{};
  for (int g = 0; g < 256; ++g) count[g] = CountInk(screenCells_[g]);
  int start = 0;
  for (int g = 0; g < 256; ++g) {
    if (count[g] != count[start]) start = g;
    runStart_[g] = start;
  }
  runEnd_[255] = 255;
  for (int i = 0; i < 255;) {
    int j = i + 1;
    while (j < 256 && count[j] == count[i]) ++j;
    for (int k = i; k < j; ++k) runEnd_[k] = std::min(j, 255);
    i = j;
  }
  for (int g = 0; g < 256; ++g) {
    const int len = runEnd_[g] - runStart_[g];
    runFraction_[g] = len > 1 ? ((g - runStart_[g]) * 64) / len : -1;
  }
}

int CHalftoneData::CellBit(int cell, int cx, int cy) const {
  return screenCells_[cell].GetBit(cx, cy);
}

int CHalftoneData::IsPixelOn(int x, int y, int grey) const {
  if (grey <= 0 || !screenCells_) return 0;
  if (grey >= 255) return 1;
  const int w = cellWidth_, h = cellHeight_;
  const int64_t c = FloorDiv(x, w), r = FloorDiv(y, h);
  const int cx = FloorMod(x, w), cy = FloorMod(y, h);
  const int f = runFraction_[grey];
  if (type_ != kCircle) {
    int cell = grey;
    if (f > 0) cell = f < kOrder[(r & 7) * 8 + (c & 7)] ? runStart_[grey] : runEnd_[grey];
    return CellBit(cell, cx, cy);
  }
  // Dot screen: a checkerboard of cells. Even cells carry the dots of greys
  // below 128 and are full above; odd cells are empty below 128 and fill
  // from their corners above.
  const bool odd = ((c + r) & 1) != 0;
  if (odd && grey < 128) return 0;
  if (!odd && grey > 127) return 1;
  if (f <= 0) return CellBit(grey, cx, cy);
  const int64_t s = (c + r) / 2;  // truncating toward zero
  const int64_t c2 = c + s, r2 = r - c2;
  const int k = kOrder[(r2 & 7) * 8 + (c2 & 7)];
  const int end = runEnd_[grey];
  if (end == 128 || end == 255) return f >= k ? 1 : CellBit(runStart_[grey], cx, cy);
  return CellBit(f >= k ? end : runStart_[grey], cx, cy);
}

}  // namespace gesk
