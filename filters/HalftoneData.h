#pragma once

#include <array>
#include <memory>

namespace gesk {

class CImage1;

// Screen tone: turns an ink density (grey 0..255) at a pixel into ink or no
// ink, so that an area of one grey prints as round dots at 45 degrees or as
// lines along x or y, at a given number of lines per inch.
//
// Setup builds one 1-bit cell per grey; IsPixelOn tiles the cells over the
// plane and, where several greys share one cell pattern, dithers neighbouring
// cells between the two nearest patterns with an 8 x 8 order table.
class CHalftoneData {
 public:
  // Screen types.
  static constexpr int kNone = 0;
  static constexpr int kCircle = 1;  // round dots at 45 degrees
  static constexpr int kXLine = 2;   // lines along x
  static constexpr int kYLine = 3;   // lines along y

  CHalftoneData();
  ~CHalftoneData();
  CHalftoneData(const CHalftoneData&) = delete;
  CHalftoneData& operator=(const CHalftoneData&) = delete;

  // Builds the cells of a screen. Lines below 5 (or not a number) count as 5
  // and a dpi of 0 or less as 600, so the cell pitch dpi / lines stays finite.
  // Type 0 (or an unknown type) leaves 256 empty 1 x 1 cells. Without
  // memory for every cell it throws std::bad_alloc and keeps the screen it
  // had.
  void Setup(int type, double lines, int dpi);
  // Exchanges the screens, allocating nothing.
  void Swap(CHalftoneData& other) noexcept;

  // 1 for ink, 0 for none. Grey 0 never inks and grey 255 always does;
  // negative positions continue the screen (floor division and modulo).
  int IsPixelOn(int x, int y, int grey) const;

  // Allocates both sets of 256 cells as 1 x 1; FreeCells drops them and
  // returns to type 0.
  void AllocCells();
  void FreeCells();

  const CImage1* GetBaseCell(int i) const;
  const CImage1* GetScreenCell(int i) const;
  int GetType() const { return type_; }
  int GetCellWidth() const { return cellWidth_; }
  int GetCellHeight() const { return cellHeight_; }

  // The run of greys that share g's ink count: [start, end) and g's place in
  // it in 64ths (-1 when the run has no room for dithering).
  int GetRunStart(int g) const { return runStart_[g & 255]; }
  int GetRunEnd(int g) const { return runEnd_[g & 255]; }
  int GetRunFraction(int g) const { return runFraction_[g & 255]; }

  // The largest cell side: a resolution beyond any print keeps the cells
  // (256 of them per set) within a few megabytes.
  static constexpr int kMaxCellSide = 512;

 private:
  void Build(int type, double lines, int dpi);
  void BuildLineCellsX(int size);
  void BuildLineCellsY(int size);
  void BuildLineCells(int size, bool alongX);
  void BuildDotCells(int size);
  void BuildRunTables();
  void ResetRunTables();
  int CellBit(int cell, int cx, int cy) const;

  std::array<int, 256> runStart_{};
  std::array<int, 256> runEnd_{};
  std::array<int, 256> runFraction_{};
  std::unique_ptr<CImage1[]> baseCells_;
  std::unique_ptr<CImage1[]> screenCells_;
  int cellWidth_ = 1;
  int cellHeight_ = 1;
  int type_ = kNone;
};

}  // namespace gesk
