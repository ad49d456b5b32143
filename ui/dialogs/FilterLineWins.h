#pragma once

// The concentration ("集中線"), speed ("流線") and flash ("ウニフラッシュ")
// line dialogs: their controls, how the controls fill the generators'
// records, reset values and presets, and the preview and apply of each.

#include <QCheckBox>
#include <QComboBox>

#include "filters/ConcentLine.h"
#include "filters/RyusenLine.h"
#include "filters/UniLine.h"
#include "ui/dialogs/FilterLineForm.h"

namespace gesk {

enum class EEffectApply;

class TFormFilterConcent : public TFormFilterLines {
 public:
  TFormFilterConcent();
  void ReadParams(CConcentLine& line) const;
  // The centre of this opening (canvas pixels).
  void SetCentre(double x, double y) { centreX_ = x, centreY_ = y; }
  double CentreX() const { return centreX_; }
  double CentreY() const { return centreY_; }
  EEffectApply Apply();
  void ButtonResetClick();
  void CheckBoxAADrawClick() { UpdatePreview(false); }

  QSlider* TrackBarAspect;
  QCheckBox* CheckBoxAADraw;
  QLabel* LabelAspectValue;

 protected:
  void DrawPreview(const TLineDocument& target, bool fastMode) override;
  void UpdateLabels() override;
  std::vector<int> SnapshotValues() const override;
  void EnableForLayer(int32_t kind) override;

 private:
  double centreX_ = 0, centreY_ = 0;
};

class TFormFilterRyusen : public TFormFilterLines {
 public:
  TFormFilterRyusen();
  void ReadParams(CRyusenLine& line) const;
  // Radians of the angle box; 0 when its text is not an integer.
  double GetAngle() const;
  int SnapshotAngle() const { return snapshotAngle_; }
  EEffectApply Apply();
  // Applies the preset selected in ComboBoxType (also ComboBoxTypeSelect).
  void ButtonResetClick();
  void CheckBoxNukiClick();
  void ComboBoxRadSelect();
  void CheckBoxHalftoneMouseUp();
  void TakeAngleSnapshot();

  QComboBox *ComboBoxRad, *ComboBoxType;
  QCheckBox *CheckBoxNuki, *CheckBoxAADraw, *CheckBoxHalftone;

 protected:
  void DrawPreview(const TLineDocument& target, bool fastMode) override;
  void UpdateLabels() override;
  std::vector<int> SnapshotValues() const override;
  void EnableForLayer(int32_t kind) override;

 private:
  int snapshotAngle_ = 90;
};

class TFormFilterUni : public TFormFilterLines {
 public:
  TFormFilterUni();
  void ReadParams(CUniLine& line) const;
  void SetCentre(double x, double y) { centreX_ = x, centreY_ = y; }
  EEffectApply Apply();
  void ButtonResetClick();
  void CheckBoxOutsideClick();
  void CheckBoxAADrawClick() { UpdatePreview(false); }

  QSlider *TrackBarOffsetRandom, *TrackBarCenter;
  QCheckBox *CheckBoxOutside, *CheckBoxInside, *CheckBoxAADraw;
  QLabel* LabelOffsetRandomValue;

 protected:
  void DrawPreview(const TLineDocument& target, bool fastMode) override;
  void UpdateLabels() override;
  std::vector<int> SnapshotValues() const override;
  void EnableForLayer(int32_t kind) override;

 private:
  double centreX_ = 0, centreY_ = 0;
};

}  // namespace gesk
