/*
 * Copies the current snap guide between the align and a saved record. Both directions switch on
 * the guide's kind and touch only the fields it uses.
 */
#include "document/SnapData.h"

#include <algorithm>

#include "document/MangaAlign.h"

namespace gesk {

// Fields of other kinds keep their earlier values, and the name is not touched.
void CSnapData::Store(const CMangaAlign& align) {
  switch (align.GetSnapMode()) {
    case CMangaAlign::kSnapParallel:
      kind = kParallel;
      angle = align.parallelAngle;
      break;
    case CMangaAlign::kSnapRadial:
      kind = kRadial;
      radialKind = align.perspectiveReady;
      centreX = align.centreX;
      centreY = align.centreY;
      // The whole array is copied whatever the count says, so the record's array must be at least
      // as long.
      std::copy(std::begin(align.vanishPoints), std::end(align.vanishPoints), points);
      placedPoints = align.vanishCount;
      break;
    case CMangaAlign::kSnapConcentric:
      kind = kConcentric;
      centreX = align.centreX;
      centreY = align.centreY;
      break;
    case CMangaAlign::kSnapCurve:
      kind = kCurve;
      curvePoints = align.curvePoints;
      ellipse = align.ellipseMade;
      break;
    default:
      break;
  }
}

void CSnapData::Restore(CMangaAlign& align) const {
  align.editing = 0;
  switch (kind) {
    case kParallel:
      // The mode is set before the guide's values, so the saved ones stand whatever the switch
      // does to them.
      align.SetSnapMode(CMangaAlign::kSnapParallel);
      align.parallelAngle = angle;
      break;
    case kRadial:
      align.SetSnapMode(CMangaAlign::kSnapRadial);
      align.perspectiveReady = radialKind;
      align.centreX = centreX;
      align.centreY = centreY;
      std::copy(std::begin(points), std::end(points), align.vanishPoints);
      align.vanishCount = placedPoints;
      break;
    case kConcentric:
      align.SetSnapMode(CMangaAlign::kSnapConcentric);
      align.centreX = centreX;
      align.centreY = centreY;
      break;
    case kCurve:
      align.SetSnapMode(CMangaAlign::kSnapCurve);
      align.curvePoints = curvePoints;
      // Both copies of the curve receive the same points, so they agree after a restore.
      align.curveSaved = curvePoints;
      align.ellipseMade = ellipse;
      break;
    default:
      break;
  }
}

}  // namespace gesk
