#pragma once

// Grid lines across the canvas at render scale, noted first and drawn a
// few rows at a time.

#include <cstdint>
#include <vector>

#include "image/Image32.h"
#include "image/NRect.h"

namespace gesk {

// Grid lines across the canvas at render scale, each skipped when it lies
// outside the clip rect's columns (rows) or the image. The lines are noted
// first and drawn by Draw: the image's rows go over the threads in pieces,
// and each piece draws its part of every line in the order noted, so every
// pixel is blended by the same lines in the same order as one line after
// another would blend it. Only the pixels inside `part` are drawn (lines
// outside it are skipped too); each is drawn as without it.
class CGridLines {
 public:
  // The canvas (cw x ch) at scale g with its top-left at (ox, oy).
  CGridLines(CImage32& image, const NRECT& clip, const NRECT& part, double g, double ox, double oy,
             int cw, int ch);
  // The same with (ox, oy) and the places Column and Row take in a frame
  // whose (0, 0) is the image's pixel (fx, fy): the lines a copy of the
  // image from there would get, drawn in place.
  CGridLines(CImage32& image, const NRECT& clip, const NRECT& part, double g, double ox, double oy,
             int cw, int ch, int fx, int fy);
  // Column x; with a twin, the same in white one pixel to the right.
  void Column(int x, uint32_t colour, int opacity, bool twin);
  // Row y; with a twin, the same in white one pixel below.
  void Row(int y, uint32_t colour, int opacity, bool twin);
  // Every row of the part, over the threads.
  void Draw();
  // The rows [first, end) of the part alone, on this thread; rows drawn so
  // in any pieces and order are drawn as Draw draws them.
  void DrawRows(int first, int end);
  // The same rows drawn into `into` instead, an image of the same width
  // whose row 0 is row `intoTop` of the image (it must hold the rows).
  void DrawRows(int first, int end, CImage32& into, int intoTop);

 private:
  struct TLine {
    bool column;
    int at;
    uint32_t colour;
    int opacity;
    int table = 0;  // index into tables_
  };
  // The channels an opaque pixel's channel values become when a line's
  // colour is blended over it at the line's opacity.
  struct TOpaqueTable {
    uint32_t colour;
    int opacity;
    uint8_t channel[3][256];  // blue, green, red
    // Whether each channel is div255(colour's * weight + pixel's * (255 -
    // weight)), which runs of pixels are mixed by four at a time.
    bool mixed = false;
    int weight = 0;
  };
  // Four column lines after one another in the order noted. Where they
  // lie at four different x and their opaque tables are all mixed, a row's
  // four pixels under them, when opaque, are mixed together by MixDiv255:
  // in 16-bit lanes, two pixels to a half, each line's colour and weight
  // in its pixel's four lanes (alpha 255 mixed into an opaque pixel's 255
  // stays 255).
  struct TColumnQuad {
    alignas(16) uint16_t colour[2][8];
    alignas(16) uint16_t weight[2][8];
    int at[4];
    bool mixed;
  };
  void Note(TLine line);
  void NoteQuad();
  uint32_t Blend(uint32_t pixel, const TLine& line) const;
  uint32_t BlendTranslucent(uint32_t pixel, const TLine& line) const;
  // Pixels [0, n) of a row blended by a row line, as Blend blends each.
  void BlendRun(uint32_t* pixels, int n, const TLine& line) const;
  // A row's pixels under the column lines, as Blend blends each in the
  // order noted.
  void BlendColumns(uint32_t* row) const;

  CImage32& image_;
  NRECT clip_;
  NRECT part_;
  int fx_ = 0, fy_ = 0;
  int top_, bottom_, left_, right_;
  std::vector<TLine> lines_;
  // The column lines in the order noted, and for each row of the part
  // whether a row line lies on it.
  std::vector<TLine> columns_;
  std::vector<char> rowLined_;
  // Each whole four of columns_ in turn, as BlendColumns mixes them.
  std::vector<TColumnQuad> quads_;
  std::vector<TOpaqueTable> tables_;
};

}  // namespace gesk
