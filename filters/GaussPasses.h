#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "filters/GaussLine.h"

namespace gesk {

// The two passes of the separable blur, shared by every image kind. An image
// kind supplies a Lines policy that reads and writes one line (row or column)
// of its pixels and reads the mask weights of a line; the passes own the rules
// that do not depend on storage: skipping all-zero lines, blurring, and the
// blend of each result under the mask.
//
// Lines policy (P is uint32_t or uint8_t):
//   bool HasMask() const;
//   void ReadInput(bool rows, int line, int from, int len, P* buf);   // pass input
//   void ReadOutput(bool rows, int line, int from, int len, P* buf);  // pass output
//   void WriteOutput(bool rows, int line, int from, int len, const P* buf);
//   void ReadMask(bool rows, int line, int from, int len, uint8_t* buf);
//   void Skipped(bool rows, int line);  // the line's input was all zero
//   void EndPass(bool rows);             // after the last line of a pass
// "rows" is true in the horizontal pass (line = y, from = x0) and false in the
// vertical one (line = x, from = y0).

struct TGaussRegion {
  int x0, y0, x1, y1;  // inclusive, already clipped to the image
};

using TGaussProgress = std::function<void(double percent)>;

template <class P>
struct TGaussBuffers {
  std::vector<P> in, result, current;
  std::vector<uint8_t> mask;
  void Reserve(int len) {
    in.resize(len);
    result.resize(len);
    current.resize(len);
    mask.resize(len);
  }
};

// A column that the first pass left all zero blurs to all zero, and is skipped.
// Its pixels in the image are transparent too, but may still carry colour bits
// (a transparent pixel whose row held nothing else opaque): those are cleared
// as a blurred pixel would be, except where the mask keeps the pixel.
template <class P, class Lines>
void ClearHiddenColour(Lines& lines, int line, int from, int len, TGaussBuffers<P>& b) {
  lines.ReadOutput(false, line, from, len, b.current.data());
  if (std::all_of(b.current.begin(), b.current.begin() + len, [](P v) { return v == 0; })) return;
  if (lines.HasMask()) lines.ReadMask(false, line, from, len, b.mask.data());
  bool changed = false;
  for (int i = 0; i < len; ++i) {
    if (b.current[i] == 0 || (lines.HasMask() && b.mask[i] == 0)) continue;
    b.current[i] = 0;
    changed = true;
  }
  if (changed) lines.WriteOutput(false, line, from, len, b.current.data());
}

// One line: returns false when the input was all zero and nothing was written.
template <class P, class Lines>
bool GaussOneLine(CGaussLine& blur, Lines& lines, bool rows, int line, int from, int len,
                  TGaussBuffers<P>& b) {
  lines.ReadInput(rows, line, from, len, b.in.data());
  if (std::all_of(b.in.begin(), b.in.begin() + len, [](P v) { return v == 0; })) {
    if constexpr (sizeof(P) == 4) {
      if (!rows) ClearHiddenColour(lines, line, from, len, b);
    }
    return false;
  }
  const uint8_t* mask = nullptr;
  if (lines.HasMask()) {
    lines.ReadMask(rows, line, from, len, b.mask.data());
    mask = b.mask.data();
  }
  if constexpr (sizeof(P) == 4) {
    blur.Blur32(b.in.data(), mask, len, b.result.data());
  } else {
    blur.Blur8(b.in.data(), mask, len, b.result.data());
  }
  if (mask == nullptr) {
    lines.WriteOutput(rows, line, from, len, b.result.data());
    return true;
  }
  // Under a mask: 255 stores the result, 0 keeps what the output holds, values
  // between blend toward it. 32 bpp blends with the pass input; 8 bpp with the
  // output's own value, which in the vertical pass is the untouched original.
  lines.ReadOutput(rows, line, from, len, b.current.data());
  for (int i = 0; i < len; ++i) {
    const int m = mask[i];
    if (m == 255) {
      b.current[i] = b.result[i];
    } else if (m != 0) {
      if constexpr (sizeof(P) == 4) {
        b.current[i] = BlendUnderMask32(b.result[i], b.in[i], m);
      } else {
        b.current[i] = BlendUnderMask8(b.result[i], b.current[i], m);
      }
    }
  }
  lines.WriteOutput(rows, line, from, len, b.current.data());
  return true;
}

// The horizontal pass runs over the rows of the region, the vertical pass over
// its columns. Progress: 32 bpp reports the row's place in the unclipped
// region, 8 bpp the count of rows blurred so far among the clipped rows (each
// pass is half of the whole).
template <class P, class Lines>
void GaussPass(CGaussLine& blur, Lines& lines, bool rows, const TGaussRegion& r, int rectStart,
               int rectLen, const TGaussProgress& progress) {
  const int first = rows ? r.y0 : r.x0;
  const int last = rows ? r.y1 : r.x1;
  const int from = rows ? r.x0 : r.y0;
  const int len = rows ? r.x1 - r.x0 + 1 : r.y1 - r.y0 + 1;
  const double base = rows ? 0.0 : 50.0;
  TGaussBuffers<P> b;
  b.Reserve(len);
  int done = 0;
  for (int line = first; line <= last; ++line) {
    if (!GaussOneLine<P>(blur, lines, rows, line, from, len, b)) {
      lines.Skipped(rows, line);
      continue;
    }
    ++done;
    if (!progress) continue;
    if constexpr (sizeof(P) == 4) {
      progress(base + double(line - rectStart) / rectLen * 50.0);
    } else {
      progress(base + double(done) / (last - first + 1) * 50.0);
    }
  }
  lines.EndPass(rows);
}

}  // namespace gesk
