/*
 * Prints small documents through PrintDocument onto an in-memory page and compares the dots that
 * land there with positions taken from PlacePrint, whose own arithmetic is checked on worked
 * numbers. Each printing test loads a picture into a fresh engine, sets its resolution and then
 * prints it at 600 dpi: a 600 dpi document must come out unscaled, a 350 dpi one by nearest
 * sampling. The target also counts its calls, which shows whether a job was opened and closed once
 * and whether blank content sent bands.
 */
#include "ops/PrintBands.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/CrtRandom.h"
#include "document/MangaEngine.h"
#include "document/MangaSystem.h"

namespace gesk {
namespace {

// A page of printer dots the bands are laid onto, white where none fell.
class CPaperTarget : public IPrintTarget {
 public:
  CPaperTarget(int w, int h) : page(w, h) { page.Fill(0xFFFFFFFFu); }
  bool BeginDoc() override {
    ++begun;
    return true;
  }
  void DrawBand(int32_t x, int32_t y, const CImage32& band) override {
    ++bands;
    for (int by = 0; by < band.Height(); ++by)
      for (int bx = 0; bx < band.Width(); ++bx) {
        const int px = x + bx, py = y + by;
        // Dots beyond the page are dropped, so a band may overhang an edge; where bands overlap,
        // the later one wins.
        if (px >= 0 && py >= 0 && px < page.Width() && py < page.Height())
          page.SetPixel(px, py, band.GetPixel(bx, by));
      }
  }
  void EndDoc() override { ++ended; }

  CImage32 page;
  int begun = 0, ended = 0, bands = 0;
};

struct Doc {
  CMangaSystem system;
  // The engine takes the address of system, so system has to stay declared first: members are
  // built in order and destroyed in reverse.
  CMangaEngine engine{nullptr, &system};
};

// A document of random opaque blocks on white with a few transparent holes,
// so that white bands and picked colours both show.
CImage32 Picture(int w, int h, uint32_t seed) {
  CImage32 image(w, h);
  image.Fill(0xFFFFFFFFu);
  CCrtGenerator random(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (y < h / 3 || (x / 7 + y / 5) % 3 == 0) {
        // The two draws stand in separate statements because the operands of | have no fixed order
        // of evaluation, and the picture must be the same for a given seed.
        const uint32_t first = 0xFF000000u | uint32_t(random.Next()) << 9;
        const uint32_t second = uint32_t(random.Next());
        image.SetPixel(x, y, first | second);
      }
  return image;
}

TPrintPage A4At600() {
  TPrintPage page;
  page.dpiX = 600;
  page.offsetX = 100;
  page.offsetY = 100;
  page.printableWidth = 4961 - 200;
  page.printableHeight = 7016 - 200;
  return page;
}

TEST(PrintBands, PlacementAtTheMarginOrCentredWithIntegerHalves) {
  TPrintPage page;
  page.dpiX = 600;
  page.offsetX = 50;
  page.offsetY = 70;
  page.printableWidth = 4961;
  page.printableHeight = 7015;
  struct Case {
    // The fields from scale on are the expected results. For the 7x3 picture, 7 * 600 / 350 gives
    // 12 and 3 * 600 / 350 = 5.14 rounds to 5; centring halves page and picture separately in
    // integers, so x is 2480 - 6 and y is 3507 - 2.
    int w, h, dpi, position;
    double scale;
    int pw, ph, x, y;
  } cases[] = {
      {1000, 1000, 600, 1, 1.0, 1000, 1000, 1980, 3007},
      {1000, 1000, 600, 0, 1.0, 1000, 1000, 50, 70},
      {350, 700, 350, 0, 600.0 / 350.0, 600, 1200, 50, 70},
      {7, 3, 350, 1, 600.0 / 350.0, 12, 5, 2480 - 6, 3507 - 2},
      {1001, 1, 600, 1, 1.0, 1001, 1, 2480 - 500, 3507},
  };
  for (const Case& c : cases) {
    const TPrintPlacement p = PlacePrint(c.w, c.h, c.dpi, page, c.position);
    EXPECT_DOUBLE_EQ(p.scale, c.scale);
    EXPECT_EQ(p.width, c.pw) << c.w;
    EXPECT_EQ(p.height, c.ph) << c.h;
    EXPECT_EQ(p.x, c.x) << c.w;
    EXPECT_EQ(p.y, c.y) << c.h;
  }
}

TEST(PrintBands, SameResolutionPrintsTheFlattenedPictureOnWhite) {
  for (int position : {0, 1}) {
    Doc doc;
    const CImage32 picture = Picture(300, 600, 5);
    ASSERT_TRUE(doc.engine.CreateFromBitmap32(picture));
    doc.engine.SetDpi(600);
    CPaperTarget paper(4961, 7016);
    const TPrintPage page = A4At600();
    ASSERT_TRUE(PrintDocument(paper, doc.engine, page, position, nullptr));
    EXPECT_EQ(paper.begun, 1);
    EXPECT_EQ(paper.ended, 1);
    const TPrintPlacement at = PlacePrint(300, 600, 600, page, position);
    int mismatches = 0;
    for (int y = 0; y < paper.page.Height(); y += 3)
      for (int x = 0; x < paper.page.Width(); x += 3) {
        const int dx = x - at.x, dy = y - at.y;
        const bool inside = dx >= 0 && dy >= 0 && dx < 300 && dy < 600;
        const uint32_t want = inside ? picture.GetPixel(dx, dy) : 0xFFFFFFFFu;
        mismatches += paper.page.GetPixel(x, y) != want;
      }
    EXPECT_EQ(mismatches, 0) << position;
  }
}

TEST(PrintBands, OtherResolutionsPrintTheNearestSampleScaling) {
  Doc doc;
  const CImage32 picture = Picture(175, 300, 9);
  ASSERT_TRUE(doc.engine.CreateFromBitmap32(picture));
  doc.engine.SetDpi(350);
  CPaperTarget paper(4961, 7016);
  const TPrintPage page = A4At600();
  ASSERT_TRUE(PrintDocument(paper, doc.engine, page, 1, nullptr));
  const TPrintPlacement at = PlacePrint(175, 300, 350, page, 1);
  // Bands are laid from the top of the printable area's dots.
  const int64_t step = int64_t(350.0 / 600.0 * 65536.0);
  int mismatches = 0;
  for (int y = 0; y < paper.page.Height(); ++y)
    for (int x = 0; x < paper.page.Width(); x += 2) {
      // The step is 38229, cut from 38229.33, so samples can fall just short of the exact one: 12
      // dots in, 12 * 38229 >> 16 gives 6, not 7. Dots left of or above the picture get -1 and
      // count as outside.
      const int64_t sx = (x - at.x) >= 0 ? ((x - at.x) * step) >> 16 : -1;
      const int64_t sy = (y - at.y) >= 0 ? ((y - at.y) * step) >> 16 : -1;
      // A printer dot shows the picture when its top-left corner lies on it,
      // whatever the fixed-point step reaches at the far edges.
      const bool inside =
          sx >= 0 && sy >= 0 && (x - at.x) * 350 < 175 * 600 && (y - at.y) * 350 < 300 * 600;
      const uint32_t want = inside ? picture.GetPixel(int(sx), int(sy)) : 0xFFFFFFFFu;
      mismatches += paper.page.GetPixel(x, y) != want;
    }
  EXPECT_EQ(mismatches, 0);
  // Only the bands the picture meets go out.
  EXPECT_LE(paper.bands, (at.height + 255) / 256 + 1);
}

// Both the unscaled path (600) and the scaled one (350) have to open and close the job even though
// no band is sent.
TEST(PrintBands, AWhiteDocumentStillMakesABlankPage) {
  for (int dpi : {600, 350}) {
    Doc doc;
    CImage32 white(512, 512);  // a whole number of strips
    white.Fill(0xFFFFFFFFu);
    ASSERT_TRUE(doc.engine.CreateFromBitmap32(white));
    doc.engine.SetDpi(dpi);
    CPaperTarget paper(4961, 7016);
    ASSERT_TRUE(PrintDocument(paper, doc.engine, A4At600(), 0, nullptr));
    EXPECT_EQ(paper.begun, 1);
    EXPECT_EQ(paper.ended, 1);
    EXPECT_EQ(paper.bands, 0) << dpi;
  }
}

}  // namespace
}  // namespace gesk
