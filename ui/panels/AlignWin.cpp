#include "ui/panels/AlignWin.h"

namespace gesk {

TFormAlign* FormAlign = nullptr;

TFormAlign::TFormAlign() : TPanelForm("TFormAlign", "スナップ: off", "AlignWindow") {}

void TFormAlign::RefreshPanel() {
  Record("RefreshPanel");
  const int32_t s = align_.GetSnapMode();
  const bool settable = s == CMangaAlign::kSnapParallel || s >= CMangaAlign::kSnapPerspective;
  if (!settable) align_.editing = 0;
  if (s == CMangaAlign::kSnapCurve && align_.curvePoints.size() < 2) align_.editing = 1;
}

}  // namespace gesk
