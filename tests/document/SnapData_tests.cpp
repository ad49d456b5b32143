/*
 * Checks that CSnapData carries one snapping guide from one CMangaAlign to another. Store uses the
 * source's snap mode to choose which guide to copy; Restore writes that guide into a target,
 * switches the target's snap mode to match and clears editing. Both tests restore into a different
 * object from the one stored, so the values checked there must have come through the record.
 */
#include "document/SnapData.h"

#include <gtest/gtest.h>

#include "document/MangaAlign.h"

namespace gesk {
namespace {

TEST(CSnapData, ModesWithoutAGuideStoreNothingSoAFreshRecordRestoresParallelAtZero) {
  for (int32_t mode :
       {CMangaAlign::kSnapNone, CMangaAlign::kSnapAxis, CMangaAlign::kSnapPerspective}) {
    CMangaAlign source;
    source.SetSnapMode(mode);
    // Nonzero on purpose: a Store that copied the angle despite the mode would leave 1.0 in the
    // record, not 0.0.
    source.parallelAngle = 1.0;
    CSnapData snap;
    snap.Store(source);
    EXPECT_EQ(snap.kind, CSnapData::kParallel) << mode;
    EXPECT_EQ(snap.angle, 0.0) << mode;

    CMangaAlign target;
    target.SetSnapMode(CMangaAlign::kSnapCurve);
    target.editing = 1;
    snap.Restore(target);
    EXPECT_EQ(target.GetSnapMode(), CMangaAlign::kSnapParallel) << mode;
    EXPECT_EQ(target.parallelAngle, 0.0) << mode;
    EXPECT_EQ(target.editing, 0) << mode;
  }
}

TEST(CSnapData, EachGuideRoundTripsAndTheGridModeStays) {
  // The source holds data for all four guides at once, so only the mode set in the loop decides
  // which part is stored.
  CMangaAlign source;
  source.centreX = 120;
  source.centreY = -40;
  source.perspectiveReady = 1;
  source.vanishCount = 3;
  for (int i = 0; i < 4; ++i) source.vanishPoints[i] = CVector2<double>(i * 10.5, -i);
  source.parallelAngle = 0.25;
  source.curvePoints = {{1, 2}, {3, 4}, {5, 7}};
  source.ellipseMade = 1;

  const struct {
    int32_t mode, kind;
  } guides[] = {{CMangaAlign::kSnapParallel, CSnapData::kParallel},
                {CMangaAlign::kSnapRadial, CSnapData::kRadial},
                {CMangaAlign::kSnapConcentric, CSnapData::kConcentric},
                {CMangaAlign::kSnapCurve, CSnapData::kCurve}};
  for (const auto& g : guides) {
    source.SetSnapMode(g.mode);
    CSnapData snap;
    snap.Store(source);
    EXPECT_EQ(snap.kind, g.kind);

    CMangaAlign target;
    target.SetGridMode(CMangaAlign::kGridRulerMm);
    target.editing = 1;
    snap.Restore(target);
    EXPECT_EQ(target.GetSnapMode(), g.mode);
    EXPECT_EQ(target.GetGridMode(), CMangaAlign::kGridRulerMm);
    EXPECT_EQ(target.editing, 0);
    switch (g.kind) {
      case CSnapData::kParallel:
        EXPECT_EQ(target.parallelAngle, 0.25);
        break;
      case CSnapData::kRadial:
        EXPECT_EQ(target.perspectiveReady, 1);
        EXPECT_EQ(target.vanishCount, 3);
        EXPECT_EQ(target.vanishPoints[3].x, 31.5);
        EXPECT_EQ(target.vanishPoints[3].y, -3);
        // A radial guide carries a centre too, so it goes on to the concentric checks.
        [[fallthrough]];
      case CSnapData::kConcentric:
        EXPECT_EQ(target.centreX, 120);
        EXPECT_EQ(target.centreY, -40);
        break;
      case CSnapData::kCurve:
        ASSERT_EQ(target.curvePoints.size(), 3u);
        // The source leaves curveSaved unset, so three points here show that Restore fills both
        // lists from the one stored curve.
        ASSERT_EQ(target.curveSaved.size(), 3u);
        EXPECT_EQ(target.curveSaved[2].y, 7);
        EXPECT_EQ(target.ellipseMade, 1);
        break;
    }
  }
}

}  // namespace
}  // namespace gesk
