/*
 * Checks the falloff table BuildDabProfile makes from a radius, an opacity and a hardness, and
 * then the defaults and sampling of TDabParam. Table entries lie a quarter pixel apart, so a
 * radius of 10 is reached at index 40 of the 60. The caller owns the returned table.
 */
#include "image/Dab.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace gesk {
namespace {

// The table has to go back through free; unique_ptr would call delete by default.
struct FreeDeleter {
  void operator()(int* p) const { std::free(p); }
};
using Profile = std::unique_ptr<int, FreeDeleter>;

TEST(BuildDabProfile, RadiusTenFallsToOneAtTheEdge) {
  ASSERT_EQ(DabProfileLength(10), 60);
  Profile p(BuildDabProfile(10, 255, 1.0));
  ASSERT_TRUE(p);
  EXPECT_EQ(p.get()[0], 255);
  EXPECT_EQ(p.get()[40], 1);  // the radius, 40 quarter pixels
  EXPECT_EQ(p.get()[59], 0);
  for (int i = 1; i < 60; ++i) EXPECT_LE(p.get()[i], p.get()[i - 1]) << i;
}

TEST(BuildDabProfile, HardnessKeepsTheCentreLonger) {
  Profile soft(BuildDabProfile(10, 200, 1.0));
  Profile hard(BuildDabProfile(10, 200, 4.0));
  EXPECT_EQ(hard.get()[0], 200);
  // Index 20 is 5 pixels out, half the radius.
  EXPECT_GT(hard.get()[20], soft.get()[20]);
  Profile low(BuildDabProfile(10, 200, 0.1));  // raised to 1
  for (int i = 0; i < 60; ++i) EXPECT_EQ(low.get()[i], soft.get()[i]);
}

TEST(BuildDabProfile, TinyRadiusUsesAnInnerOfOne) {
  ASSERT_EQ(DabProfileLength(0.25), 21);
  Profile p(BuildDabProfile(0.25, 255, 1.0));
  EXPECT_EQ(p.get()[0], 255);
  EXPECT_EQ(p.get()[1], 1);  // one quarter pixel is already the radius
}

TEST(TDabParam, InitAndSampling) {
  TDabParam p;
  p.opacity = 3;
  p.samples = 0;
  p.Init();
  // Init replaces what was set before it: 3 becomes 255.
  EXPECT_EQ(p.opacity, 255);
  EXPECT_EQ(p.samples, 5);
  EXPECT_EQ(p.antiAlias, 1);
  EXPECT_EQ(p.fullBlend, 1);
  EXPECT_EQ(p.hardness, 1.0);
  TDabSampling s;
  s.samples = 8;
  s.stepX = 2;
  p.SetSampling(s);
  EXPECT_EQ(p.samples, 8);
  EXPECT_EQ(p.stepX, 2);
  EXPECT_EQ(p.stepY, 1);
}

}  // namespace
}  // namespace gesk
