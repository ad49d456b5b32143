/*
 * Lets the user set up a star polygon and previews it. The constructor builds the widgets, binds
 * the diameter edit and its unit box to diameter_, and paints once. Edits to the count, the slider
 * or the diameter end in PaintBoxPaint, which reads the fields back through GetShape and draws
 * into preview_. The count lives in two widgets, an edit and an up-down, which copy to each other
 * inside Quietly so that one change does not bounce back. Both the preview and GetShape take the
 * count through TypedCount.
 */
#include "ui/dialogs/ObjectAddPolygonWin.h"

#include <QGridLayout>

#include "base/NumberParse.h"
#include "document/MangaControl.h"
#include "image/PolyFill.h"
#include "image/Shape.h"

namespace gesk {

TFormObjectAddPolygon* FormObjectAddPolygon = nullptr;

TFormObjectAddPolygon::TFormObjectAddPolygon() : TDialogForm("TFormObjectAddPolygon", "多角形") {
  PageControl = new QTabWidget(this);
  PageControl->setObjectName("PageControl");
  TabSheetGear = new QWidget;
  TabSheetGear->setObjectName("TabSheetGear");
  PageControl->addTab(TabSheetGear, QString::fromUtf8("歯車"));
  auto* grid = new QGridLayout(TabSheetGear);
  PaintBox = new TPaintBox(TabSheetGear, "PaintBox", 100, 100);
  const auto label = [this](const char* name, const char* text) {
    auto* l = new QLabel(QString::fromUtf8(text), TabSheetGear);
    l->setObjectName(name);
    return l;
  };
  EditR = new QLineEdit("100", TabSheetGear);
  EditR->setObjectName("EditR");
  ComboBox = new QComboBox(TabSheetGear);
  ComboBox->setObjectName("ComboBox");
  for (const char* unit : {"pixel", "cm", "inch"}) ComboBox->addItem(unit);
  TrackBar = new QSlider(Qt::Horizontal, TabSheetGear);
  TrackBar->setObjectName("TrackBar");
  TrackBar->setRange(1, 100);
  TrackBar->setValue(50);
  TrackBar->setTickInterval(10);
  TrackBar->setTickPosition(QSlider::TicksBelow);
  // The slider is not connected yet, so setting it to 50 updates no label; this text has to match
  // by hand.
  LabelPer = label("LabelPer", "50%");
  EditNum = new QLineEdit("5", TabSheetGear);
  EditNum->setObjectName("EditNum");
  UpDown = new QSpinBox(TabSheetGear);
  UpDown->setObjectName("UpDown");
  UpDown->setRange(3, 200);
  UpDown->setValue(5);
  // Narrow enough to leave little but the arrows, since the number itself is shown in EditNum.
  UpDown->setFixedWidth(18);
  UpDown->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  grid->addWidget(PaintBox, 0, 0, 3, 1);
  grid->addWidget(label("LabelR", "直径"), 0, 1);
  grid->addWidget(EditR, 0, 2);
  grid->addWidget(ComboBox, 0, 3, 1, 2);
  grid->addWidget(label("LabelRound", "丸み"), 1, 1);
  grid->addWidget(TrackBar, 1, 2, 1, 2);
  grid->addWidget(LabelPer, 1, 4);
  grid->addWidget(label("LabelNum", "角数"), 2, 1);
  grid->addWidget(EditNum, 2, 2);
  grid->addWidget(UpDown, 2, 3);
  layout()->addWidget(PageControl);
  AddButtons();

  connect(TrackBar, &QSlider::valueChanged, this, [this] { TrackBarChange(); });
  OnEdited(EditR, [this] { EditRKeyUp(); });
  OnEdited(EditNum, [this] { EditNumKeyUp(); });
  OnSelected(ComboBox, [this] { ComboBoxSelect(); });
  // The up-down shows its position in the count edit.
  connect(UpDown, &QSpinBox::valueChanged, this, [this](int value) {
    // setValue also emits valueChanged when EditNumKeyUp moves the up-down. Stopping here keeps
    // the text being typed, such as "07", from being rewritten as "7".
    if (Filling()) return;
    Quietly([this, value] { EditNum->setText(QString::number(value)); });
    UpDownMouseUp();
  });

  // FormCreate.
  Quietly([this] {
    // A single length is edited, so the second pair is null and the diameter is read from Width.
    diameter_.Bind(EditR, ComboBox, nullptr, nullptr);
    diameter_.SetUnitsAndSizes(CUnitSizeEdit::kPixel, 100, CUnitSizeEdit::kPixel, 0, dpi_);
  });
  PaintBox->SetImage(&preview_);
  PaintBoxPaint();
  setFixedSize(sizeHint());
}

bool TFormObjectAddPolygon::TypedCount(int32_t& count) const {
  int32_t n = 0;
  const std::string text = EditNum->text().trimmed().toStdString();
  // The limits come from the up-down, so changing its range changes what may be typed: 3 and 200
  // pass, 2 and 201 fail. On failure count keeps its old value.
  if (!TryParseInt32(text, n) || text.empty() || n < UpDown->minimum() || n > UpDown->maximum())
    return false;
  count = n;
  return true;
}

// Writes the outputs only once the count has passed. The starting fields, 100 pixels, 50% and 5,
// give radius 50, ratio 0.5 and count 5.
bool TFormObjectAddPolygon::GetShape(double& radius, double& ratio, int32_t& count) const {
  int32_t n = 0;
  if (!TypedCount(n)) return false;
  radius = diameter_.Width() * 0.5;
  ratio = TrackBar->value() * 0.01;
  count = n;
  return true;
}

void TFormObjectAddPolygon::SetResolution(int32_t dpi) {
  dpi_ = dpi;
  Quietly([this] { diameter_.Redisplay(dpi_); });
}

void TFormObjectAddPolygon::PaintBoxPaint() {
  // Clearing before the count is checked leaves a bare checkerboard for a bad count instead of the
  // previous star.
  preview_.FillCheckerOffset(0xFFFFFFFF, 0xFFE8E8E8, 5, 0, 0);
  double radius = 0, ratio = 0;
  int32_t count = 0;
  if (GetShape(radius, ratio, count)) {
    CShape star;
    // The size is fixed at 45 in a 100-pixel image, which leaves a margin of 5. The radius from
    // GetShape is not used, so the preview shows roundness and count but not the diameter.
    star.SetStar(50, 50, 45, ratio, count);
    TPolyFillOptions options;
    InitPolyFillOptions(options);
    options.superSample = control != nullptr && control->GetOptions().fillAA != 0;
    options.fractionalEnds = options.superSample;
    FillPolygon(preview_, star.points, control ? control->GetForeColor() : 0xFF000000u, 255,
                options);
  }
  PaintBox->update();
}

void TFormObjectAddPolygon::TrackBarChange() {
  LabelPer->setText(QString::number(TrackBar->value()) + "%");
  PaintBoxPaint();
}

void TFormObjectAddPolygon::EditRKeyUp() {
  diameter_.OnWidthTextChange(dpi_);
  PaintBoxPaint();
}

void TFormObjectAddPolygon::UpDownMouseUp() { PaintBoxPaint(); }

void TFormObjectAddPolygon::EditNumKeyUp() {
  int32_t n = 0;
  // Typing 12 passes through "1", which is out of range: the up-down stays where it was and the
  // preview is empty until the 2 arrives.
  if (TypedCount(n)) Quietly([this, n] { UpDown->setValue(n); });
  PaintBoxPaint();
}

void TFormObjectAddPolygon::ComboBoxSelect() { diameter_.OnWidthUnitChange(dpi_); }

}  // namespace gesk
