#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "filters/GaussKernel.h"

namespace gesk {

// One line (a row or a column) of the separable Gaussian blur. The line holds
// only the pixels of the blurred region: the kernel is cut at both ends and
// renormalised by the weights that remain, so nothing from outside the region
// enters.
//
// With a mask, the weight of each sample is w x s / 255 for its mask value s,
// so pixels outside a selection do not bleed into it. The results are the
// plain blurred values; how they are blended back under the mask is the
// caller's (see BlendUnderMask32 / BlendUnderMask8).
// The line-across walk of CGaussLine::BlurColumns: row(i) gives pixel i of
// every line, put(i, first, count, results) takes pixel i of lines first ..
// first + count - 1.
template <class P>
using TRowIn = std::function<const P*(int)>;
template <class P>
using TRowOut = std::function<void(int, int, int, const P*)>;

class CGaussLine {
 public:
  explicit CGaussLine(double sigma);

  int HalfWidth() const { return kernel_.n; }
  // The last k whose weight is not 0, and the weights w[0..n].
  int Taps() const { return taps_; }
  const int* Half() const { return kernel_.half.data(); }
  // Sum of the kernel weights that fall inside a line of len pixels around x.
  int WeightSumAt(int x, int len) const { return WeightSum(x, len); }

  // 32 bpp, straight alpha: colours weighted by alpha, alpha the plain
  // weighted mean; a zero alpha sum gives 0.
  void Blur32(const uint32_t* in, const uint8_t* mask, int len, uint32_t* out);
  // 8 bpp: the weighted mean, 0 when the weighted sum is 0.
  void Blur8(const uint8_t* in, const uint8_t* mask, int len, uint8_t* out);

  // The same blur of `width` neighbouring unmasked lines of len pixels each,
  // walked across them a band of lines at a time: row(i) gives pixel i of
  // every line (width values, or null for zeros) and put(i, ...) takes pixel
  // i of a band's results, for i = 0 .. len - 1 in order within the band.
  // Each row of a band is read before the results of the same index are
  // put, so put may overwrite what row read.
  // 32 bpp only where ColumnsInOneWord(len) (the sums fit 32 bits, as Blur32
  // takes them); each line comes out as Blur32 / Blur8 gives it.
  bool ColumnsInOneWord(int len) const;
  // One result row of that walk over rows already split into sums: rows[k],
  // k = 0 .. 2 Taps(), holds the row k - Taps() below the current one as
  // four planes of width values (alpha, then alpha x B, G and R, as
  // ExpandRow32 gives them; zeros for a row outside the line), and
  // weightSum is the row's WeightSumAt. 32 bpp only where ColumnsInOneWord.
  void BlurAcross32(const int32_t* const* rows, int width, int32_t weightSum, uint32_t* out);
  static void ExpandRow32(const uint32_t* px, int width, int32_t* planes);
  void BlurColumns32(int len, int width, const TRowIn<uint32_t>& row, const TRowOut<uint32_t>& put);
  void BlurColumns8(int len, int width, const TRowIn<uint8_t>& row, const TRowOut<uint8_t>& put);

 private:
  template <class Sum>
  void Blur32With(const uint8_t* mask, int len, uint32_t* out);
  void Blur32Unmasked(const uint32_t* in, int len, uint32_t* out);
  void Blur32ByPairs(const uint32_t* in, int len, uint32_t* out);
  void BlurColumns32ByPairs(int len, int width, const TRowIn<uint32_t>& row,
                            const TRowOut<uint32_t>& put);
  void Blur8Unmasked(const uint8_t* in, int len, uint8_t* out);
  void PreparePlanes(int len, int planes);
  void PrepareWeightSums(int len);
  // The samples around x inside a line of len pixels: pixels lo .. lo + count - 1,
  // weighted from kernel_.full[first] on.
  struct TWindow {
    int lo, count, first;
  };
  TWindow Window(int x, int len) const;
  // Sum of the kernel weights that fall inside a line of len pixels around x.
  int WeightSum(int x, int len) const;

  TGaussKernel kernel_;
  int taps_ = 0;                 // the last k with a non-zero weight
  std::vector<int> prefix_;      // prefix_[j] = sum of kernel_.full[0..j)
  std::vector<int32_t> terms_;   // per pixel: alpha, alpha x B, alpha x G, alpha x R
  std::vector<int32_t> planes_;  // the same as planes, with n zeros at both ends
  int planeStride_ = 0;
  std::vector<int32_t> weightSums_;  // WeightSum(x, len) for the current line length
  std::vector<int32_t> ring_;        // BlurColumns: the rows around the current one
  std::vector<int32_t> rowSums_;     // BlurColumns: the current row's sums
  // 32 bpp sums by pairs of taps (see ConvolvePairs): the weights of the
  // taps two by two, what the offset values take off the sums, and whether
  // the kernel's weights are few enough for them.
  std::vector<uint32_t> pairWeights_;
  int32_t pairBias_ = 0;
  bool byPairs_ = false;
  std::vector<uint16_t> words_;            // planes of offset values
  std::vector<uint32_t> pairs_;            // the same, neighbours paired
  std::vector<const uint32_t*> pairRows_;  // where each pair of taps starts
};

// The mask blend of one written pixel, t(a, b) = ((u >> 8) + u) >> 8 with
// u = a m + b (255 - m) + 1, per channel. For 32 bpp a transparent base first
// takes the result's colour, so a half-selected pixel at the edge of a shape
// gets no dark fringe.
uint32_t BlendUnderMask32(uint32_t result, uint32_t base, int m);
uint8_t BlendUnderMask8(uint8_t result, uint8_t base, int m);

}  // namespace gesk
