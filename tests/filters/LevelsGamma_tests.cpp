#include "filters/LevelsGamma.h"

#include <gtest/gtest.h>

namespace gesk {
namespace {

TEST(GammaOfKnobs, FromTheMidKnobsPlace) {
  const struct {
    double low, mid, high, gamma;
  } cases[] = {
      {0, 128, 255, 1.0},          // centred
      {0, 127, 255, 1.0},          // within 1 of the centre
      {0, 129, 255, 1.0},          // ... either way
      {0, 64, 255, 0.5},           // a quarter of the way
      {0, 126, 255, 126.0 / 128},  // just outside: 2t
      {0, 192, 255, 3.0},          // three quarters: (0.75 - 0.5) x 8 + 1
      {0, 254, 255, (254.0 / 256 - 0.5) * 8 + 1},
      {100, 150, 199, 1.0},  // centre of 100 .. 200 is 150
      {10, 20, 109, 2 * (10.0 / 100)},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(GammaOfKnobs(c.low, c.mid, c.high), c.gamma)
        << c.low << " " << c.mid << " " << c.high;
}

}  // namespace
}  // namespace gesk
