#pragma once

// The star-shaped polygon add: a diameter in pixels, centimetres or inches,
// the roundness (the inner corners' radius in per cent of the outer) and
// the number of points, with a preview of the outline. Made once; keeps its
// values between uses.

#include <QSlider>
#include <QTabWidget>

#include "image/Image32.h"
#include "ui/UnitSizeEdit.h"
#include "ui/dialogs/DialogForm.h"
#include "ui/dialogs/PaintBox.h"

namespace gesk {

class CMangaControl;

class TFormObjectAddPolygon : public TDialogForm {
 public:
  TFormObjectAddPolygon();

  // The radius in pixels (half the diameter), the ratio (the track bar in
  // hundredths) and the count; false when the count is no number in 3..200.
  bool GetShape(double& radius, double& ratio, int32_t& count) const;
  void SetResolution(int32_t dpi);
  int32_t Resolution() const { return dpi_; }

  void PaintBoxPaint();
  void TrackBarChange();
  void EditRKeyUp();
  // A count typed in range also moves the up-down, so its arrows step from
  // what the edit shows.
  void EditNumKeyUp();
  void UpDownMouseUp();
  void ComboBoxSelect();

  // The tool settings whose foreground colour and fill anti-aliasing the
  // preview uses; null draws black, aliased.
  const CMangaControl* control = nullptr;
  const CImage32& Preview() const { return preview_; }

  QTabWidget* PageControl;
  QWidget* TabSheetGear;
  TPaintBox* PaintBox;
  QLineEdit *EditR, *EditNum;
  QComboBox* ComboBox;
  QSlider* TrackBar;
  QLabel* LabelPer;
  QSpinBox* UpDown;

 private:
  // The count edit's number when it lies in the up-down's range.
  bool TypedCount(int32_t& count) const;

  int32_t dpi_ = 600;
  CUnitSizeEdit diameter_;
  CImage32 preview_{100, 100};
};

extern TFormObjectAddPolygon* FormObjectAddPolygon;

}  // namespace gesk
