#pragma once

// The concentration ("集中線"), speed ("流線") and flash ("ウニフラッシュ")
// line dialogs: their controls, how the controls fill the generators'
// records, reset values and presets, and the preview and apply of each.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "image/Image32.h"
#include "ui/HookMessage.h"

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
  void ButtonResetClick() override;
  void CheckBoxAADrawClick() { UpdatePreview(false); }
  // The page at thumbnail size, made once per opening.
  void PrepareThumbnail();
  // Checkerboard, page and the red and white centre marker into the
  // thumbnail view, shown in the paint box.
  void DrawThumbnail();
  // Dragging with the left button moves the centre; releasing marks the
  // snapshot dirty so the timer runs a full preview.
  void PaintBoxMouseMove(int x, int y, bool leftHeld);
  void PaintBoxMouseUp() { dirty_ = true; }
  const CImage32& ThumbnailView() const { return thumbView_; }

  QLabel* PaintBox;
  QSlider* TrackBarAspect;
  QCheckBox* CheckBoxAADraw;
  QLabel* LabelAspectValue;

 protected:
  void DrawPreview(const TLineDocument& target, bool fastMode) override;
  void UpdateLabels() override;
  std::vector<int> SnapshotValues() const override;
  void EnableForLayer(int32_t kind) override;
  bool ApplyLines() override;
  void OnOpening() override;

 private:
  double centreX_ = 0, centreY_ = 0;
  CImage32 thumbView_, pageImage_;
  int thumbX_ = 0, thumbY_ = 0;
  double thumbScale_ = 1.0;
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
  void ButtonResetClick() override;
  void CheckBoxNukiClick();
  // A choice from the angle box's list, or a key let go in its edit.
  void ComboBoxRadSelect();
  void ComboBoxRadKeyUp() { ComboBoxRadSelect(); }
  void CheckBoxHalftoneMouseUp();
  void TakeAngleSnapshot();
  // The arrow of the direction over the checkerboard, shown in the paint
  // box; dragging with the left button sets the angle box.
  void DrawArrow();
  void PaintBoxMouseMove(int x, int y, bool leftHeld);
  void PaintBoxMouseUp() { dirty_ = true; }
  const CImage32& ArrowView() const { return arrowView_; }

  QLabel* PaintBox;

  QComboBox *ComboBoxRad, *ComboBoxType;
  QCheckBox *CheckBoxNuki, *CheckBoxAADraw, *CheckBoxHalftone;

 protected:
  void DrawPreview(const TLineDocument& target, bool fastMode) override;
  void UpdateLabels() override;
  std::vector<int> SnapshotValues() const override;
  void EnableForLayer(int32_t kind) override;
  bool ApplyLines() override;
  void OnOpening() override { DrawArrow(); }
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int snapshotAngle_ = 90;
  CImage32 arrowView_;
  // The preset box's wheel and keys go to the form.
  CHookMessage typeHook_;
};

class TFormFilterUni : public TFormFilterLines {
 public:
  TFormFilterUni();
  void ReadParams(CUniLine& line) const;
  void SetCentre(double x, double y) { centreX_ = x, centreY_ = y; }
  EEffectApply Apply();
  void ButtonResetClick() override;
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
  bool ApplyLines() override;
  void OnOpening() override;

 private:
  double centreX_ = 0, centreY_ = 0;
};

extern TFormFilterConcent* FormFilterConcent;
extern TFormFilterRyusen* FormFilterRyusen;
extern TFormFilterUni* FormFilterUni;

}  // namespace gesk
