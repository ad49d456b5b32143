#pragma once

// The tool-option panel: one page of options for the current tool under a
// band that shows the tool's icon and name. The panel holds no values of
// its own: its update timer (250 ms) and the option handlers copy every
// control into the tool state's options, which the drawing tools read.
// Its section of the settings is "ControlWindow".

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>

#include <array>
#include <memory>

#include "filters/MultiTrackBar.h"
#include "image/ImageView.h"
#include "ui/HookMessage.h"
#include "ui/UnitSizeEdit.h"
#include "ui/UpDown.h"
#include "ui/panels/PanelForm.h"

namespace gesk {

class CMangaControl;
class CPanelSurface;

class TFormControl : public TPanelForm {
 public:
  // The pages, in the order of the stack.
  enum TPage {
    kPageBrush,
    kPageErase,
    kPageDot,
    kPageStamp,
    kPageFill,
    kPageBucket,
    kPageGrad,
    kPagePath,
    kPageSelect,
    kPageWand,
    kPageRange,
    kPageSelectPen,
    kPageSpoit,
    kPageNone,
    kPageCount
  };

  TFormControl();
  ~TFormControl() override;

  // Copies every option control into the tool state (the opacity excepted,
  // which only its own handlers write). In pattern mode with the stamp
  // current it also loads the chosen pattern and redraws the previews.
  void ApplyToControl();
  void TimerUpdateTimer() { ApplyToControl(); }
  // ApplyToControl, then the enabling rules of the current tool.
  void UpdateOptions();
  // Shows the page of the current tool and fits the panel to it.
  void ShowToolPage();
  // Under the snap panel.
  void PlaceDefault();
  void SaveSettings();

  // The line width in pixels from the width text in its unit, at the
  // active document's resolution (600 without one); a text that is not a
  // number keeps the width.
  void UpdateFillWidth();
  void DrawFillAlpha();
  void DrawStampPreview();
  // Shows the toolbar's picture of the current tool in the band.
  void DrawToolIcon();
  // Lets the active document rebuild its status texts.
  void RefreshCanvasStatus();

  // Handlers.
  void EditFillWidthKeyUp() { UpdateFillWidth(); }
  void ComboBoxFillWidthSelect();
  void UpDownFillWidthClick(bool up);
  void PaintBoxFillAlphaMouseDown(int x, int y);
  void PaintBoxFillAlphaMouseMove(int x, int y);
  void PaintBoxFillAlphaMouseUp();
  void EditFillAlphaKeyUp();
  void UpDownFillAlphaClick();
  void ComboBoxStampModeSelect();
  void PaintBoxStampClick();
  void PathRadioClick(int subTool);

  int Page() const { return page_; }
  QWidget* PageWidget(int page) const { return pages_[size_t(page)]; }
  double FillWidthPixels() const { return widthEdit_.Width(); }
  int FillWidthUnit() const { return widthEdit_.WidthUnit(); }
  CMultiTrackBar& FillAlphaSlider() { return fillAlpha_; }
  const CImageView& StampPreview(int i) const { return i == 0 ? stamp1_ : stamp2_; }

  QTimer* TimerUpdate;
  CPanelSurface* PaintBoxTool;
  QLabel* LabelTool;
  QStackedWidget* Pages;
  QWidget *PanelBrush, *PanelErase, *PanelDot, *PanelStamp, *PanelFill, *PanelBucket, *PanelGrad,
      *PanelPath, *PanelSelect, *PanelWand, *PanelRange, *PanelSelectPen, *PanelSpoit, *PanelNone;
  // Brush.
  QComboBox* ComboBoxBrushBuffer;
  QCheckBox *CheckBoxBrushBezier, *CheckBoxBrushPress, *CheckBoxBrushAA, *CheckBoxBrushDither;
  // Eraser.
  QCheckBox *CheckBoxErasePressureSize, *CheckBoxErasePressureTrans, *CheckBoxEraseFade,
      *CheckBoxEraseDither;
  // Dot.
  QLineEdit* EditDot;
  CUpDown* UpDownDot;
  // Stamp.
  QComboBox *ComboBoxStampMode, *ComboBoxStampType;
  CPanelSurface *PaintBoxStamp, *PaintBoxStamp2;
  // Shape fill.
  CPanelSurface* PaintBoxFillAlpha;
  QLineEdit* EditFillAlpha;
  CUpDown* UpDownFillAlpha;
  QCheckBox *CheckBoxFillAA, *CheckBoxFillCenter, *CheckBoxFillOddEven, *CheckBoxFillAspect,
      *CheckBoxFillRound;
  QComboBox* ComboBoxFillRound;
  CUpDown* UpDownFillRound;
  QLabel *LabelFillRoundRate, *LabelFillRoundRatePercent;
  QLineEdit* EditFillWidth;
  CUpDown* UpDownFillWidth;
  QComboBox* ComboBoxFillWidth;
  QLabel* LabelFillWidth;
  // Bucket.
  QComboBox* ComboBoxBucketType;
  QLineEdit* EditBucketExtend;
  CUpDown* UpDownBucketExtend;
  QCheckBox *CheckBoxBucketAA, *CheckBoxBucketProtect;
  // Gradation.
  QComboBox *ComboBoxGradType, *ComboBoxGradWrap, *ComboBoxGradFill;
  // Path.
  std::array<QRadioButton*, 6> PathRadios;
  QRadioButton *RadioButtonVertex, *RadioButtonAdd, *RadioButtonDelete, *RadioButtonPick,
      *RadioButtonWidth, *RadioButtonDiv;
  // Selection.
  QCheckBox *CheckBoxSelectAA, *CheckBoxSelectCenter, *CheckBoxSelectOddEven, *CheckBoxSelectAspect,
      *CheckBoxSelectRound;
  QComboBox* ComboBoxSelectRound;
  CUpDown* UpDownSelectRound;
  QLabel *LabelSelectRoundRate, *LabelSelectRoundRatePercent;
  // Wand.
  QComboBox* ComboBoxWandType;
  QLineEdit* EditWandExtend;
  CUpDown* UpDownWandExtend;
  QCheckBox *CheckBoxWandAA, *CheckBoxWandRef;
  // Colour range.
  QLineEdit* EditRange;
  CUpDown* UpDownRange;
  // Selection pen.
  QCheckBox* CheckBoxSelectPenAA;
  // Eyedropper.
  QCheckBox *CheckBoxSpoitIgnore, *CheckBoxSpoitDraft;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  void ReadSettings();
  CMangaControl* Control() const;
  int ActiveDpi() const;
  void SetFillAlphaFromPercent(double percent);
  void DrawStampCopy(int which, int sx, int sy, int dx, int dy);

  std::array<QWidget*, kPageCount> pages_{};
  int page_ = -1;
  CUnitSizeEdit widthEdit_;
  CMultiTrackBar fillAlpha_;
  CImageView fillAlphaImage_;
  CImageView stamp1_{50, 50}, stamp2_{50, 50};
  std::array<CHookMessage, 25> hooks_;
};

extern TFormControl* FormControl;

}  // namespace gesk
