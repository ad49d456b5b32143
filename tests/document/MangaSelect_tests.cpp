/*
 * Checks the selection object and its outline builder. CAnts turns a mask into unit edges (x, y,
 * direction), which Segments flattens to tuples so a whole outline can be compared at once. The
 * CMangaSelect tests then change a mask and call the cache methods by hand, as the preview and the
 * mipmap levels take up a mask change only through those calls. Expected numbers follow from 128 x
 * 128 tiles, a preview at one eighth and a first reduced level at one half.
 */
#include "document/MangaSelect.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <vector>

#include "image/ClassArray.h"

namespace gesk {
namespace {

using Segment = std::tuple<int, int, int>;

std::vector<Segment> Segments(const CAnts<CImageTile8>& ants) {
  std::vector<Segment> s;
  for (const TAntsData& d : ants.GetSegments()) s.emplace_back(d.x, d.y, d.direction);
  return s;
}

void FillMask(CImageTile8& mask, int x0, int y0, int w, int h, uint8_t v) {
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) mask.SetPixel(x, y, v);
}

TEST(CAnts, EmptyMaskHasNoOutline) {
  CMangaSelect select;
  EXPECT_EQ(select.GetShapeKind(), CMangaSelect::kShapeNone);
  select.GetMask().Resize(300, 200);
  select.GetAnts().Build(select.GetMask());
  EXPECT_EQ(select.GetAnts().GetCount(), 0);
  EXPECT_EQ(select.GetAnts().GetMaskWidth(), 300);
}

// Direction 1 is a vertical edge running down from (x, y), 0 a horizontal one running right. Pixel
// (5, 7) gives left, top, right at x = 6 and bottom at y = 8; the vector comparison fixes this
// order too.
TEST(CAnts, SinglePixelGivesFourEdges) {
  CImageTile8 mask;
  mask.Resize(300, 200);
  mask.SetPixel(5, 7, 255);
  CAnts<CImageTile8> ants;
  ants.Build(mask);
  const std::vector<Segment> expected = {{5, 7, 1}, {5, 7, 0}, {6, 7, 1}, {5, 8, 0}};
  EXPECT_EQ(Segments(ants), expected);
}

// The border has 2 * (300 + 200) = 1000 unit edges, and Build lists each of them twice, hence 2000
// segments but 1000 distinct ones. The last bottom edge lies at y = 200 and the last right edge at
// x = 300, one past the final pixel.
TEST(CAnts, FullCanvasGivesEveryBorderEdgeTwice) {
  CImageTile8 mask;
  mask.Resize(300, 200);
  FillMask(mask, 0, 0, 300, 200, 255);
  CAnts<CImageTile8> ants;
  ants.Build(mask);
  const auto s = Segments(ants);
  EXPECT_EQ(s.size(), 2000u);
  const std::set<Segment> distinct(s.begin(), s.end());
  EXPECT_EQ(distinct.size(), 1000u);
  EXPECT_TRUE(distinct.count({299, 200, 0}));
  EXPECT_TRUE(distinct.count({300, 199, 1}));
}

TEST(CAnts, HoleOfOneTileIsOutlined) {
  CImageTile8 mask;
  mask.Resize(512, 512);
  mask.FillAll(255);
  // Tile (1, 1) covers pixels 128 to 255 both ways, so its outline is 4 * 128 = 512 edges. The far
  // sides sit at 256, which is why the filter below includes that coordinate.
  mask.GetTile(1, 1)->Fill(0);
  CAnts<CImageTile8> ants;
  ants.Build(mask);
  const auto s = Segments(ants);
  std::set<Segment> hole;
  for (const auto& [x, y, d] : s)
    if (x >= 128 && x <= 256 && y >= 128 && y <= 256) hole.insert({x, y, d});
  EXPECT_EQ(hole.size(), 512u);
  EXPECT_TRUE(hole.count({128, 128, 1}));
  EXPECT_TRUE(hole.count({256, 255, 1}));
  EXPECT_TRUE(hole.count({255, 256, 0}));
  // The canvas border, twice, and the hole.
  EXPECT_EQ(s.size(), 2u * 4 * 512 + 512);
}

// The builder skips uniform cells; a plain scan of every pixel must agree
// on the set of edges for any mask.
TEST(CAnts, AgreesWithAPlainScan) {
  CImageTile8 mask;
  mask.Resize(400, 300);
  // Covers four whole tiles with one value, the uniform case; the next fills cut a hole inside a
  // tile and cross tile borders. Where 200 meets 9 there must be no edge, since only zero against
  // nonzero counts.
  FillMask(mask, 0, 0, 256, 256, 200);
  FillMask(mask, 30, 40, 20, 10, 0);
  FillMask(mask, 250, 100, 140, 150, 9);
  mask.SetPixel(399, 299, 1);
  mask.GetOrCreateTile(2, 0);  // present but empty
  CAnts<CImageTile8> ants;
  ants.Build(mask);
  const auto s = Segments(ants);
  // Sets drop the order and the doubled border edges, neither of which the plain scan reproduces.
  const std::set<Segment> got(s.begin(), s.end());
  std::set<Segment> want;
  auto on = [&](int x, int y) { return mask.GetPixel(x, y) != 0; };
  // Both loops run one step past the mask to find the right and bottom borders, and count on
  // GetPixel giving 0 outside. The extra conditions keep edges from starting beyond the canvas.
  for (int y = 0; y <= 300; ++y)
    for (int x = 0; x <= 400; ++x) {
      if (on(x, y) != on(x - 1, y) && y < 300) want.insert({x, y, 1});
      if (on(x, y) != on(x, y - 1) && x < 400) want.insert({x, y, 0});
    }
  EXPECT_EQ(got, want);
}

TEST(CAnts, RectangleOutline) {
  CImageTile8 mask;
  mask.Resize(10, 10);
  CAnts<CImageTile8> ants;
  // BuildRect lists top and bottom for each column, then left and right for each row: 2 * 2 + 2 *
  // 1 = 6 edges.
  ants.BuildRect(mask, 2, 3, 2, 1);
  const std::vector<Segment> expected = {{2, 3, 0}, {2, 4, 0}, {3, 3, 0},
                                         {3, 4, 0}, {2, 3, 1}, {4, 3, 1}};
  EXPECT_EQ(Segments(ants), expected);
  ants.BuildFull(mask);
  // 2 * (10 + 10) = 40: BuildFull gives the border once, unlike Build on a full mask.
  EXPECT_EQ(ants.GetCount(), 40);
  EXPECT_EQ(ants.GetMaskHeight(), 10);
}

TEST(CMangaSelect, DocumentHoldsAtMost16Selections) {
  class_array2<CMangaSelect, 16> selections;
  for (int i = 0; i < 16; ++i) ASSERT_NE(selections.Add(), nullptr);
  EXPECT_EQ(selections.Add(), nullptr);
  EXPECT_EQ(selections.GetCount(), 16);
}

TEST(CMangaSelect, CachesFollowTheMask) {
  CMangaSelect select;
  select.GetMask().Resize(400, 200);
  select.GetMipmap().SetSource(&select.GetMask());
  select.ResizePreview();
  EXPECT_EQ(select.GetPreview().Width(), 50);
  EXPECT_EQ(select.GetPreview().Height(), 25);

  FillMask(select.GetMask(), 0, 0, 200, 200, 255);
  select.RebuildCaches();
  // Preview pixel (5, 5) stands for mask pixels 40 to 47, inside the filled square; x = 45 stands
  // for 360 to 367, outside it.
  EXPECT_EQ(select.GetPreview().GetPixel(5, 5), 255);
  EXPECT_EQ(select.GetPreview().GetPixel(45, 5), 0);
  EXPECT_EQ(select.GetMipmap().GetReducedLevel(0)->GetPixel(50, 50), 255);

  select.ClearCaches();
  EXPECT_EQ(select.GetPreview().GetPixel(5, 5), 0);
  EXPECT_EQ(select.GetMipmap().GetReducedLevel(0)->CountTiles(), 0);

  select.FillCaches();
  for (int k = 0; k < 7; ++k) {
    const CImageTile8* level = select.GetMipmap().GetReducedLevel(k);
    EXPECT_EQ(level->GetPixel(level->Width() - 1, level->Height() - 1), 255) << k;
  }
  EXPECT_EQ(select.GetPreview().GetPixel(45, 20), 255);
  EXPECT_EQ(select.GetMask().GetPixel(300, 100), 0);  // the mask itself is untouched

  FillMask(select.GetMask(), 296, 96, 16, 16, 255);
  select.ResetRect(296, 96, 16, 16);
  // The mask is still 255 at this spot, yet the preview reads 0: ResetRect leaves the caches empty
  // outside the given rect, so that rect has to hold all the content a caller wants shown.
  EXPECT_EQ(select.GetPreview().GetPixel(5, 5), 0);
  EXPECT_EQ(select.GetPreview().GetPixel(37, 12), 255);

  select.SetShapeKind(CMangaSelect::kShapeOther);
  select.Clear();
  EXPECT_EQ(select.GetShapeKind(), CMangaSelect::kShapeNone);
  EXPECT_EQ(select.GetMask().CountTiles(), 0);
}

TEST(CMangaSelect, ResampleAndCrop) {
  CMangaSelect empty;
  empty.GetMask().Resize(100, 100);
  empty.Resample(50, 40, nullptr);
  EXPECT_EQ(empty.GetMask().Width(), 50);
  EXPECT_EQ(empty.GetMask().Height(), 40);
  EXPECT_EQ(empty.GetAnts().GetCount(), 0);

  CMangaSelect select;
  select.GetMask().Resize(200, 200);
  FillMask(select.GetMask(), 20, 20, 40, 40, 255);
  select.Resample(100, 100, nullptr);
  // Halving the canvas halves position and size: 20 becomes 10 and 40 becomes 20.
  EXPECT_EQ(select.GetMask().GetContentBounds(), NRECT(10, 10, 20, 20));
  EXPECT_GT(select.GetAnts().GetCount(), 0);
  EXPECT_EQ(select.GetMipmap().GetReducedLevel(0)->Width(), 50);

  select.CropToRect(NRECT(5, 5, 30, 30));
  EXPECT_EQ(select.GetMask().Width(), 30);
  // The crop origin (5, 5) is subtracted from the content's (10, 10). The 20 x 20 square stays
  // clear of the canvas border, so its 4 * 20 = 80 edges are listed once.
  EXPECT_EQ(select.GetMask().GetContentBounds(), NRECT(5, 5, 20, 20));
  EXPECT_EQ(select.GetAnts().GetCount(), 80);
}

TEST(CMangaSelect, MemoryCountsMaskAndLevels) {
  CMangaSelect select;
  select.GetMask().Resize(300, 300);
  select.GetMipmap().SetSource(&select.GetMask());
  select.GetMask().SetPixel(0, 0, 255);
  select.GetMask().SetPixel(299, 299, 255);
  select.RebuildCaches();
  // Two mask tiles; level 1 (150 x 150) holds the two corners in two tiles,
  // levels 2 and 3 in one each, and the corners fade out below that.
  EXPECT_EQ(select.GetMemoryUse(), (2 + 2 + 1 + 1) * 16384);
}

}  // namespace
}  // namespace gesk
