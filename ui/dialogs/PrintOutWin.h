#pragma once

// The print options: the printer, its paper and margins, a preview of the
// page with the document's footprint, the number of copies and whether the
// picture sits at the margin or in the middle.

#include <QComboBox>
#include <QLabel>
#include <QPrinter>
#include <QSpinBox>
#include <QStatusBar>

#include "image/Image32.h"
#include "image/ImageView.h"
#include "ops/PrintBands.h"
#include "ui/PrinterMetrics.h"
#include "ui/dialogs/DialogForm.h"

namespace gesk {

class CMangaEngine;
class TPaintBox;

class TFormPrintOut : public TDialogForm {
 public:
  TFormPrintOut();

  // Fills the dialog for the document on the printer; false, after the
  // message, when there is no printer to print on.
  bool Prepare(QPrinter* printer, CMangaEngine& engine);
  void PaintPreview();
  void ComboBoxPosChange();
  void FormActivate() override;

  // The preview area, the page scaled into it, and the document on the page.
  const CImageView& PreviewView() const { return previewView; }
  const TPageMetrics& Metrics() const { return metrics; }

  TPaintBox* PaintBox;
  QLabel* LabelPrinterName;
  QLabel* LabelDpi;
  QLabel* LabelPaperX;
  QLabel* LabelPaperY;
  QLabel* LabelMarginX;
  QLabel* LabelMarginY;
  QSpinBox* UpDownNum;  // copies, 1..1000
  QComboBox* ComboBoxPos;
  QStatusBar* StatusBar;

 private:
  CImageView previewView;
  CImage32 pageImage;
  CImage32 docThumb;
  TPageMetrics metrics{};
  double previewScaleX = 0, previewScaleY = 0;
};

extern TFormPrintOut* FormPrintOut;

// Whether the printer can be printed on: an installed printer, or a file
// to print into.
bool HasPrinter(const QPrinter& printer);

// The page figures the band loop needs.
TPrintPage PrintPageOf(const TPageMetrics& metrics);

// Bands onto a Qt printer: each one drawn at its printer dot without
// scaling and without lossy compression.
class CQtPrintTarget : public IPrintTarget {
 public:
  explicit CQtPrintTarget(QPrinter& printer) : printer_(printer) {}
  ~CQtPrintTarget() override;
  bool BeginDoc() override;
  void DrawBand(int32_t x, int32_t y, const CImage32& band) override;
  void EndDoc() override;
  // Drops the job begun: nothing of it is printed, and a file of the
  // printer's file name stays as it was.
  void Abort();

 private:
  // Removes the part written of a print into a file and gives the printer
  // its file name back.
  void DropFile();

  QPrinter& printer_;
  class QPainter* painter_ = nullptr;
  QString file_, target_, partFile_;
};

}  // namespace gesk
