#include "view/ScrollImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>

namespace gesk {
namespace {

// The view's move since the image was made, as the picture sees it: a drag
// moves the picture with the pointer whatever the turn or mirror.
TEST(CScrollImage, TheShiftFollowsTheTurnAndTheMirror) {
  const double pi = std::numbers::pi;
  const struct {
    double sx, sy, angle, mx;
    int x, y;
  } cases[] = {
      {100.9, 50.2, 0, 1, 0, 0},    // truncated like the origin
      {90, 50, 0, 1, 10, 0},        // scrolled left: the picture moves right
      {100, 70, 0, 1, 0, -20},      // scrolled down
      {90, 50, 0, -1, -10, 0},      // mirrored: x the other way
      {90, 50, pi / 2, 1, 0, -10},  // a quarter turn: x becomes -y
      {100, 40, pi / 2, 1, 10, 0},  // and y becomes x
      {90, 40, pi, 1, -10, -10},    // half a turn
  };
  CScrollImage image;
  image.MakeAt(100.7, 50.9);
  ASSERT_EQ(image.OriginX(), 100);
  ASSERT_EQ(image.OriginY(), 50);
  for (const auto& c : cases) {
    int x = 99, y = 99;
    image.ShiftSince(c.sx, c.sy, c.angle, c.mx, x, y);
    EXPECT_EQ(x, c.x) << c.sx << "," << c.sy << " turned " << c.angle << " mirror " << c.mx;
    EXPECT_EQ(y, c.y) << c.sx << "," << c.sy << " turned " << c.angle << " mirror " << c.mx;
  }
}

// Shown shifted while both directions stay under 256 view pixels.
TEST(CScrollImage, ReusedUnder256PixelsEachWay) {
  const struct {
    int x, y;
    bool reused;
  } cases[] = {{0, 0, true},      {255, 0, true},     {256, 0, false},
               {-255, 255, true}, {-256, 0, false},   {0, -256, false},
               {0, 256, false},   {-255, -255, true}, {INT32_MIN, 0, false}};
  for (const auto& c : cases)
    EXPECT_EQ(CScrollImage::Reuses(c.x, c.y), c.reused) << c.x << "," << c.y;
}

// The image serves only the view state it was made at, and only once a
// render drew it whole.
TEST(CScrollImage, AnotherViewStateOrAnUnfinishedDrawMakesItAnew) {
  CScrollImage image;
  ASSERT_TRUE(image.Resize(100, 80));
  EXPECT_EQ(image.Image().Width(), 612);
  EXPECT_EQ(image.Image().Height(), 592);
  EXPECT_TRUE(image.NoteState(1, 0, 1, 1, 100, 80));  // never made
  EXPECT_FALSE(image.NoteState(1, 0, 1, 1, 100, 80));
  const struct {
    double zoom, angle, mx, my;
    int w, h;
  } others[] = {{2, 0, 1, 1, 100, 80},  {1, 0.5, 1, 1, 100, 80}, {1, 0, -1, 1, 100, 80},
                {1, 0, 1, -1, 100, 80}, {1, 0, 1, 1, 102, 80},   {1, 0, 1, 1, 100, 82}};
  for (const auto& o : others) {
    EXPECT_TRUE(image.NoteState(o.zoom, o.angle, o.mx, o.my, o.w, o.h));
    EXPECT_TRUE(image.NoteState(1, 0, 1, 1, 100, 80));
  }
  // Resized, the image is another one.
  ASSERT_TRUE(image.Resize(102, 80));
  EXPECT_TRUE(image.NoteState(1, 0, 1, 1, 100, 80));

  // A draw left unfinished leaves it unmade; a finished one, made.
  image.BeginDraw();
  EXPECT_TRUE(image.NoteState(1, 0, 1, 1, 100, 80));
  image.BeginDraw();
  image.EndDraw();
  EXPECT_FALSE(image.NoteState(1, 0, 1, 1, 100, 80));

  image.Forget();
  EXPECT_EQ(image.OriginX(), -10000000);
  int x = 0, y = 0;
  image.ShiftSince(0, 0, 0, 1, x, y);
  EXPECT_FALSE(CScrollImage::Reuses(x, y));
}

}  // namespace
}  // namespace gesk
