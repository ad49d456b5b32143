#pragma once

#include <vector>

namespace gesk {

// The integer Gaussian of the blur: half-width n = trunc(3 sigma) and weights
// w[i] = trunc(exp(-i^2 / (2 sigma^2)) x 64) for i = 0..n (so w[0] = 64). The
// weights are also kept mirrored over -n..n so the passes can walk them in
// memory order.
struct TGaussKernel {
  int n = 0;
  std::vector<int> half;  // w[0..n]
  std::vector<int> full;  // w[|k|] for k = -n..n, index k + n
};

// A sigma below 1/3 (or not a number) gives n = 0: the kernel is the single
// weight 64. n is held at kMaxGaussHalfWidth; a larger kernel reaches past
// every image this program opens, so holding it changes no result.
inline constexpr int kMaxGaussHalfWidth = 65535;
TGaussKernel MakeGaussKernel(double sigma);

}  // namespace gesk
