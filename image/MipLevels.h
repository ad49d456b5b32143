#pragma once

namespace gesk {

// Every pyramid keeps seven reduced levels below its base.
inline constexpr int kMipLevels = 7;

// Side of reduced level k (1..7) of a base side: base x 0.5^k truncated, then
// made even (ordinary pyramids round an odd side up, repeating patterns round
// it down so the pattern still tiles), and at least 1.
int MipLevelSide(int baseSide, int level, bool loop);

// The level that shows a display scale (1.0 = 100 %) best: 0 above 0.5, else
// the first k in 1..6 with scale > 0.5^(k+1). levelScale gets 0.5^k and
// residual the scale left to apply to that level (0.5 < residual <= 1 below
// level 0). Scales of 1/128 and less (and NaN) give -1 and leave both outputs
// alone. Level 7 is kept but never chosen.
int ChooseMipLevel(double scale, double& levelScale, double& residual);

}  // namespace gesk
