#pragma once

// The levels dialog ("レベル補正"): the input slider (black, mid and white
// points) and the output slider (output black and white, which may cross)
// over a histogram of the current layer, previewed on the canvas as the
// knobs move. The mid knob gives the gamma.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "filters/LayerHistogram.h"
#include "filters/LookupTable.h"
#include "filters/MultiTrackBar.h"
#include "image/ImageView.h"
#include "ui/dialogs/FilterDrawnForm.h"

namespace gesk {

class TFormFilterLevel : public TFormFilterDrawn {
 public:
  TFormFilterLevel();

  // The histogram the next opening selects (0 default, 1 RGB); any other
  // value keeps the box as it is.
  void SetOpeningMode(int mode) { openingMode_ = mode; }
  // The gamma of the present knobs: 1.0 with the mid knob centred, else
  // from near 0 (mid on the black point) to 5.0 (mid on the white point).
  double GetGamma() const;
  // The filter's parameters from the knobs.
  TLevelParams GetParams() const;
  // The four histograms of the current layer (empty on other kinds than 32
  // and 8 bits).
  void ComputeHistograms();
  void ResetKnobs();
  void UpdateTexts();
  void DrawControls();
  void FormMouseDown(int x, int y, int button) override;
  void FormMouseMove(int x, int y, bool leftHeld) override;
  void FormMouseUp(int x, int y, int button) override;
  void ComboBoxHistChange() { DrawControls(); }
  void UpdatePreview() override;
  void Apply() override;

  CMultiTrackBar& InputBar() { return input_; }
  CMultiTrackBar& OutputBar() { return output_; }
  const TLayerHistograms& Histograms() const { return histograms_; }
  const CImageView& HistogramImage() const { return histogramImage_; }
  int PreviewCount() const { return previewCount_; }

  QLabel *LabelInput, *LabelOutput, *LabelHistogram, *LabelGamma;
  QComboBox* ComboBoxHist;
  QLineEdit *EditLow, *EditMid, *EditHigh, *EditLow2, *EditHigh2;

 protected:
  void ResetControls() override;
  void FormShow() override { DrawControls(); }

 private:
  void KeepMidCentred();

  CMultiTrackBar input_, output_;
  CImageView histogramImage_;
  TLayerHistograms histograms_;
  int openingMode_ = -1;
  int previewCount_ = 0;
};

extern TFormFilterLevel* FormFilterLevel;

}  // namespace gesk
