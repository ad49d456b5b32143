// The radial blur's rays worked out a row at a time equal the single-pixel
// rule on every vector width the processor has.

#include "filters/RadialRays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/CpuLevel.h"
#include "filters/RadialBlur.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

std::vector<TSimdLevel> MachineLevels() {
  std::vector<TSimdLevel> levels;
  for (int l = 0; l <= int(MachineSimdLevel()); ++l) levels.push_back(TSimdLevel(l));
  return levels;
}

TEST(RadialRays, RowsMatchThePixelRuleOnEveryVectorLevel) {
  struct TCase {
    double strength, diagonal;
    int cx, cy, x0, y, count;
  };
  // The centre on the row (a zero vector), far outside (t held at 1),
  // huge coordinates, a diagonal of a pixel, negative strength, a run that
  // ends between vector widths.
  std::vector<TCase> cases = {
      {25, 4000, 64, 10, 0, 10, 128},         {256, 8584.3, 2480, 3508, 2432, 3500, 128},
      {25, 50, -3000, 9000, 0, 0, 128},       {1, 1, 5, 5, 0, 5, 13},
      {-7, 300, 0, 0, -64, -9, 128},          {700, 46328.1, -2000000000, 1, 2147483000, 7, 128},
      {25.75, 123.456, 1000, -40, 900, 0, 77}};
  refrandom::Rng rng(65);
  for (int i = 0; i < 40; ++i)
    cases.push_back({rng.Int(1, 2560) / 10.0, double(rng.Int(1, 20000)), rng.Int(-500, 5000),
                     rng.Int(-500, 7000), rng.Int(-200, 5000), rng.Int(-200, 7000),
                     rng.Int(1, 128)});
  for (const TSimdLevel level : MachineLevels()) {
    SetSimdCap(level);
    for (const TCase& c : cases) {
      std::vector<int> n(size_t(c.count)), dx(n.size()), dy(n.size());
      RadialRaysOfRow(c.strength, c.diagonal, c.cx, c.cy, c.x0, c.y, c.count, n.data(), dx.data(),
                      dy.data());
      for (int k = 0; k < c.count; ++k) {
        const TRadialRay want = RadialRayAt(c.strength, c.diagonal, c.x0 + k, c.y, c.cx, c.cy);
        ASSERT_TRUE(n[k] == want.n && dx[k] == want.dx && dy[k] == want.dy)
            << SimdLevelName(level) << " strength " << c.strength << " centre " << c.cx << ","
            << c.cy << " pixel " << c.x0 + k << "," << c.y << ": " << n[k] << " " << dx[k] << " "
            << dy[k] << " want " << want.n << " " << want.dx << " " << want.dy;
      }
    }
  }
  ClearSimdCap();
}

}  // namespace
}  // namespace gesk
