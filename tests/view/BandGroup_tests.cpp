#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "image/BlendKinds.h"
#include "view/BandGroup.h"

namespace gesk {
namespace {

// A group picture of a band drawn in part, flushed onto a target that it
// overhangs: the target gets what blitting the written part gives, and the
// next band begins with a wholly transparent picture, whichever part was
// written, for every kind a group is flushed with.
TEST(CBandGroup, FlushBlitsTheWrittenPartAndLeavesThePictureTransparent) {
  std::mt19937 rnd(4242);
  const auto random = [&](CImage32& image) {
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x) image.SetPixel(x, y, uint32_t(rnd()));
  };
  const int kinds[] = {BltKind::kNormal, BltKind::kMultiply, BltKind::kAdd, BltKind::kOverlay,
                       BltKind::kScreen, BltKind::kInverse};
  // Bands inside the target, and one hanging over its right and bottom edges.
  const NRECT areas[] = {NRECT(0, 0, 37, 9), NRECT(5, 11, 37, 9), NRECT(20, 30, 37, 9)};
  const NRECT written[] = {NRECT(0, 0, 37, 9), NRECT(3, 2, 17, 5), NRECT(30, 6, 7, 3)};
  CBandGroup group;
  for (const int kind : kinds) {
    for (const NRECT& area : areas) {
      for (const NRECT& part : written) {
        ASSERT_TRUE(group.Begin(area));
        CImage32 drawn(area.width, area.height);
        drawn.Fill(0);
        for (int y = part.y; y < part.y + part.height; ++y)
          for (int x = part.x; x < part.x + part.width; ++x) {
            const uint32_t p = uint32_t(rnd());
            group.Image().SetPixel(x, y, p);
            drawn.SetPixel(x, y, p);
          }
        group.AddDirty(part);
        CImage32 target(50, 36), want(50, 36);
        random(target);
        want.CopyImage(0, 0, target);
        TBltParam32 param;
        param.kind = kind;
        param.opacity = uint8_t(rnd());
        want.BlitRect(param, area.x + part.x, area.y + part.y, drawn, part.x, part.y, part.width,
                      part.height);
        group.FlushOnto(target, param);
        for (int y = 0; y < 36; ++y)
          for (int x = 0; x < 50; ++x)
            ASSERT_EQ(target.GetPixel(x, y), want.GetPixel(x, y))
                << "kind " << kind << " area " << area.x << " part " << part.x << " at " << x
                << "," << y;
        ASSERT_TRUE(group.Begin(area));
        for (int y = 0; y < area.height; ++y)
          for (int x = 0; x < area.width; ++x)
            ASSERT_EQ(group.Image().GetPixel(x, y), 0u) << "left at " << x << "," << y;
      }
    }
  }
}

// A group picture drawn only within parts is flushed and cleared within
// them: the target gets what blitting the written part gives (transparent
// outside the parts), and the next band begins transparent. With more parts
// than it holds, the group forgets them and flushes the whole written part.
TEST(CBandGroup, FlushWithinPartsBlitsThemAndTooManyPartsFlushTheWrittenPart) {
  std::mt19937 rnd(5151);
  const NRECT area(20, 30, 37, 9);  // hangs over the target's right and bottom
  const NRECT written(0, 0, 37, 9);
  std::vector<NRECT> many;
  for (int i = 0; i <= CBandGroup::kMostParts; ++i) many.push_back(NRECT(i % 37, i / 37, 1, 1));
  const std::vector<NRECT> cases[] = {
      {NRECT(3, 2, 17, 5)},
      {NRECT(0, 0, 5, 9), NRECT(9, 4, 28, 5)},
      many,
  };
  CBandGroup group;
  for (const auto& parts : cases) {
    ASSERT_TRUE(group.Begin(area));
    group.StartParts();
    for (const NRECT& part : parts) group.AddPart(part);
    const bool known = parts.size() <= size_t(CBandGroup::kMostParts);
    ASSERT_EQ(group.PartsKnown(), known);
    CImage32 drawn(area.width, area.height);
    drawn.Fill(0);
    const auto draw = [&](const NRECT& r) {
      for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) {
          const uint32_t p = uint32_t(rnd()) | 0x01000000u;
          group.Image().SetPixel(x, y, p);
          drawn.SetPixel(x, y, p);
        }
    };
    if (known) {
      for (const NRECT& part : parts) draw(part);
    } else {
      draw(written);
    }
    group.AddDirty(written);
    CImage32 target(50, 36), want(50, 36);
    for (int y = 0; y < 36; ++y)
      for (int x = 0; x < 50; ++x) target.SetPixel(x, y, uint32_t(rnd()));
    want.CopyImage(0, 0, target);
    TBltParam32 param;
    param.kind = BltKind::kNormal;
    param.opacity = 200;
    want.BlitRect(param, area.x, area.y, drawn, 0, 0, written.width, written.height);
    group.FlushOnto(target, param);
    for (int y = 0; y < 36; ++y)
      for (int x = 0; x < 50; ++x)
        ASSERT_EQ(target.GetPixel(x, y), want.GetPixel(x, y))
            << parts.size() << " parts, at " << x << "," << y;
    ASSERT_TRUE(group.Begin(area));
    EXPECT_FALSE(group.PartsKnown());
    for (int y = 0; y < area.height; ++y)
      for (int x = 0; x < area.width; ++x)
        ASSERT_EQ(group.Image().GetPixel(x, y), 0u) << "left at " << x << "," << y;
  }
}

}  // namespace
}  // namespace gesk
