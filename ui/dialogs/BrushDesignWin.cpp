/*
 * Edits a copy of a brush, called working, and shows its effect as the user changes it. SetBrush
 * fills the controls from a brush, handlers write changes into working and redraw, and GetBrush
 * builds the result from the controls once the dialog is done. RenderPreview draws the sample
 * stroke and PaintDesigner the pressure graph, sliders and percentages, so a handler that changes
 * the stroke calls them in that order. A script or bitmap picked from disk is held by its full
 * path and copied into the library folder when ApplyKindPreset runs.
 */
#include "ui/dialogs/BrushDesignWin.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMouseEvent>
#include <QStyle>

#include <cmath>
#include <filesystem>

#include "base/NumberParse.h"
#include "base/SysHelpers.h"
#include "base/TextConvert.h"
#include "base/TextHelpers.h"
#include "brush/BrushCommands.h"
#include "brush/BrushDesign.h"
#include "brush/MangaBrush.h"
#include "fileio/SideFiles.h"
#include "input/WaitCursor.h"

namespace gesk {

TFormBrushDesign* FormBrushDesign = nullptr;

namespace {

// The same sizes stand again in the table of PlaceControls; an image and its paint box have to be
// changed together.
constexpr int kCurveSide = 80, kPreviewW = 390, kPreviewH = 160, kSliderW = 100, kSliderH = 17;

std::string Sjis(const char* utf8) { return Utf8ToSjis(utf8); }
QString FromSjis(const std::string& s) { return QString::fromStdString(SjisToUtf8(s)); }
std::string FileNameOf(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}
// Tells the two kinds of file entry apart: a bare name lies in the library folder, a name with a
// folder is a file elsewhere that is still to be copied there. Both separators count.
bool HasFolder(const std::string& name) {
  return name.find('/') != std::string::npos || name.find('\\') != std::string::npos;
}
bool ParseSize(const QString& text, double& v) {
  return TryParseDouble(text.trimmed().toStdString(), v);
}

}  // namespace

TFormBrushDesign::TFormBrushDesign() : TDialogForm("TFormBrushDesign", "ブラシのデザイン") {
  AddLabel("LabelName", "名前");
  AddLabel("LabelStyle", "スタイル");
  AddLabel("LabelSize", "サイズ");
  EditName = AddEdit("EditName", "");
  // The item order is the style number handed to ApplyBrushStylePreset. Items 7 and 8, script and
  // bitmap, are also tested by number in several methods, so new items cannot simply be inserted
  // before them.
  ComboBoxType = AddComboBox("ComboBoxType",
                             {"ペン", "消しゴム", "水彩", "エアブラシ", "ふちペン", "丸筆",
                              "ぼかし", "プログラム", "ビットマップ"},
                             0);
  ComboBoxWidth = AddComboBox(
      "ComboBoxWidth", {"3", "5", "10", "20", "35", "50", "75", "100", "200", "300", "400", "500"},
      2, true);
  UpButton = new QPushButton("▲", this);
  UpButton->setObjectName("UpDownSizeUp");
  DownButton = new QPushButton("▼", this);
  DownButton->setObjectName("UpDownSizeDown");
  layout()->addWidget(UpButton);
  layout()->addWidget(DownButton);
  AddLabel("LabelPixle", "pixel");
  AddLabel("LabelMin", "最小幅");
  PaintBoxMin = new TPaintBox(this, "PaintBoxMin", kSliderW, kSliderH);
  layout()->addWidget(PaintBoxMin);
  LabelMinValue = AddLabel("LabelMinValue", "---%");
  AddLabel("LabelAlpha", "不透明度");
  PaintBoxAlpha = new TPaintBox(this, "PaintBoxAlpha", kSliderW, kSliderH);
  layout()->addWidget(PaintBoxAlpha);
  LabelAlphaValue = AddLabel("LabelAlphaValue", "---%");
  AddLabel("LabelPressure", "筆圧調整");
  PaintBoxPress = new TPaintBox(this, "PaintBoxPress", kCurveSide, kCurveSide);
  PaintBoxPress->setCursor(Qt::CrossCursor);
  layout()->addWidget(PaintBoxPress);
  CheckBoxPressSize = AddCheckBox("CheckBoxPressSize", "筆圧サイズ", false);
  CheckBoxPressTrans = AddCheckBox("CheckBoxPressTrans", "筆圧透明度", false);
  CheckBoxSoft = AddCheckBox("CheckBoxSoft", "ソフトエッジ", false);
  PaintBoxPrev = new TPaintBox(this, "PaintBoxPrev", kPreviewW, kPreviewH);
  layout()->addWidget(PaintBoxPrev);
  Button = new QPushButton("xxxxx", this);
  Button->setObjectName("Button");
  layout()->addWidget(Button);
  LabelFile = AddLabel("LabelFile", "xxxxx");
  AddButtons();
  // Has to follow the creation of all controls, because it finds them by object name and uses the
  // buttons that AddButtons made.
  PlaceControls();

  // FormCreate
  curveImage.Resize(kCurveSide, kCurveSide);
  previewImage.Resize(kPreviewW, kPreviewH);
  minImage.Resize(kSliderW, kSliderH);
  alphaImage.Resize(kSliderW, kSliderH);
  // Both sliders work in percent with a single value at index 0, while the brush holds fractions
  // of 1.
  for (CMultiTrackBar* s : {&minSlider, &alphaSlider}) {
    s->SetBounds(0, 0, kSliderW, kSliderH);
    s->SetRange(0, 100);
    s->AddValue(100);
  }
  // The paint boxes are given the form's own images once; afterwards drawing into an image and
  // calling update is enough to show it.
  PaintBoxPress->SetImage(&curveImage);
  PaintBoxPrev->SetImage(&previewImage);
  PaintBoxMin->SetImage(&minImage);
  PaintBoxAlpha->SetImage(&alphaImage);

  // A replaceable function, so the file choice can be supplied without the system dialog. An empty
  // string means that the user cancelled.
  chooseFile = [this](const QString& filter) {
    return QFileDialog::getOpenFileName(this, QString(), QString(), filter).toStdString();
  };
  connect(UpButton, &QPushButton::clicked, this, [this] { UpDownSizeClick(1); });
  connect(DownButton, &QPushButton::clicked, this, [this] { UpDownSizeClick(-1); });
  // The activated signal comes from the user's choice and not from setCurrentIndex, so filling the
  // form in SetBrush applies no preset.
  connect(ComboBoxType, qOverload<int>(&QComboBox::activated), this,
          [this](int) { ComboBoxTypeSelect(); });
  connect(ComboBoxWidth, qOverload<int>(&QComboBox::activated), this,
          [this](int) { ApplyWidthText(); });
  // This signal fires for text set by code as well, so Filling is asked before the text is taken
  // as input.
  connect(ComboBoxWidth, &QComboBox::editTextChanged, this, [this] {
    if (!Filling()) ApplyWidthText();
  });
  // textEdited is not sent for setText, so names filled in by code do not reach this handler.
  connect(EditName, &QLineEdit::textEdited, this, [this] { EditNameKeyUp(); });
  for (QCheckBox* box : {CheckBoxPressSize, CheckBoxPressTrans, CheckBoxSoft})
    connect(box, &QCheckBox::clicked, this, [this] { CheckBoxClick(); });
  connect(Button, &QPushButton::clicked, this, [this] { ButtonClick(); });
  PaintBoxPress->onDown = [this](QMouseEvent* e) {
    FormMouseDown(int(e->position().x()), int(e->position().y()),
                  e->button() == Qt::LeftButton ? 0 : 1);
  };
  PaintBoxPress->onMove = [this](QMouseEvent* e) {
    FormMouseMove(int(e->position().x()), int(e->position().y()),
                  (e->buttons() & Qt::LeftButton) != 0);
  };
  PaintBoxPress->onUp = [this](QMouseEvent*) { FormMouseUp(); };
  // Gives both sliders the same three mouse phases: 0 press, 1 move, 2 release. The release phase
  // does not use its coordinates, so zeros are passed.
  const auto hook = [this](TPaintBox* box, CMultiTrackBar* slider) {
    box->onDown = [this, slider](QMouseEvent* e) {
      SliderEvent(*slider, 0, int(e->position().x()), int(e->position().y()));
    };
    box->onMove = [this, slider](QMouseEvent* e) {
      SliderEvent(*slider, 1, int(e->position().x()), int(e->position().y()));
    };
    box->onUp = [this, slider](QMouseEvent*) { SliderEvent(*slider, 2, 0, 0); };
  };
  hook(PaintBoxMin, &minSlider);
  hook(PaintBoxAlpha, &alphaSlider);
}

void TFormBrushDesign::PlaceControls() {
  // The layout would override the fixed positions set below. Deleting it leaves the widgets alive,
  // since the form is their parent.
  delete layout();
  setFixedSize(408, 372);
  auto* buttons = findChild<QDialogButtonBox*>("ButtonBox");
  // removeButton takes a button out of its box without deleting it and leaves it without a parent,
  // so it is given to the form and shown again. The box no longer reports its clicks, hence the
  // direct connections to accept and reject.
  for (QPushButton* b : {BitBtnOk, BitBtnCancel}) {
    buttons->removeButton(b);
    b->setParent(this);
    b->show();
  }
  buttons->hide();
  connect(BitBtnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  BitBtnOk->setDefault(true);
  // The strip below the preview that holds the file button and its label.
  auto* bottom = new QWidget(this);
  bottom->setObjectName("PanelBottom");
  bottom->setGeometry(0, 324, 408, 48);
  // From here on the table's coordinates for these two count from the strip's corner: the button's
  // (8, 6) lies at (8, 330) on the form. The search by name still finds them, as it goes through
  // nested children.
  Button->setParent(bottom);
  LabelFile->setParent(bottom);
  struct TPlace {
    const char* name;
    int x, y, w, h;
  };
  static constexpr TPlace kPlaces[] = {
      {"LabelName", 8, 16, 54, 16},
      {"EditName", 64, 13, 233, 20},
      {"LabelStyle", 8, 42, 54, 16},
      {"ComboBoxType", 64, 39, 133, 20},
      {"LabelSize", 8, 71, 54, 16},
      {"ComboBoxWidth", 64, 68, 57, 20},
      {"UpDownSizeUp", 123, 68, 17, 10},
      {"UpDownSizeDown", 123, 78, 17, 10},
      {"LabelPixle", 146, 72, 40, 16},
      {"LabelMin", 8, 97, 54, 16},
      {"PaintBoxMin", 64, 96, 100, 17},
      {"LabelMinValue", 170, 100, 40, 16},
      {"LabelAlpha", 8, 121, 54, 16},
      {"PaintBoxAlpha", 64, 120, 100, 17},
      {"LabelAlphaValue", 170, 124, 40, 16},
      {"LabelPressure", 216, 44, 80, 16},
      {"PaintBoxPress", 216, 64, 80, 80},
      {"CheckBoxPressSize", 312, 71, 92, 18},
      {"CheckBoxPressTrans", 312, 91, 92, 18},
      {"CheckBoxSoft", 312, 124, 92, 18},
      {"BitBtnOk", 312, 11, 88, 24},
      {"BitBtnCancel", 312, 39, 88, 24},
      {"PaintBoxPrev", 8, 152, 390, 160},
      {"Button", 8, 6, 89, 25},
      {"LabelFile", 107, 12, 296, 16},
  };
  // A name without a widget is skipped.
  for (const TPlace& p : kPlaces)
    if (auto* w = findChild<QWidget*>(p.name)) {
      w->setGeometry(p.x, p.y, p.w, p.h);
      w->show();
    }
  // Icons replace the arrow characters, as the buttons are only 17 x 10 pixels.
  UpButton->setText(QString());
  DownButton->setText(QString());
  UpButton->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
  DownButton->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
  UpButton->setIconSize(QSize(8, 8));
  DownButton->setIconSize(QSize(8, 8));
}

void TFormBrushDesign::SetBrush(const CBrushInfo& b) {
  working = b;
  // Filling the controls must not be taken for user input, or the size text would come back
  // through ApplyWidthText and draw the preview in between.
  Quietly([&] {
    CheckBoxPressSize->setChecked(b.pressWidth != 0);
    CheckBoxPressTrans->setChecked(b.pressTrans != 0);
    CheckBoxSoft->setChecked(b.softEdge != 0);
    CheckBoxSoft->setEnabled(b.HasSoftEdge());
    LabelFile->setText("ファイルが読み込まれていません");
    const int style = BrushStyleOfKind(b.kind);
    if (b.kind == kBrushProgram || b.kind == kBrushBitmap) {
      // Refers to the working copy, so clearing it below does not touch the caller's brush.
      std::string& file = b.kind == kBrushProgram ? working.scriptFile : working.bitmapFile;
      const std::string f = SjisToUtf8(file);
      if (!f.empty()) {
        LabelFile->setText(QString::fromStdString(FileNameOf(f)));
        // A bare name is looked up in the library folder for its kind. The parts are simply
        // joined, so the folder strings have to end in a separator.
        const std::string path =
            HasFolder(f)
                ? f
                : (b.kind == kBrushProgram ? library.scriptFolder : library.bitmapFolder) + f;
        // With an error code the check does not throw; a path that cannot be examined counts as
        // missing.
        std::error_code error;
        if (!std::filesystem::exists(path, error)) {
          LabelFile->setText("ファイルが存在しません [" + QString::fromStdString(f) + "]");
          // The missing file is forgotten, so ApplyKindPreset later finds no folder in the name
          // and tries no copy.
          file.clear();
        }
      }
    }
    ComboBoxType->setCurrentIndex(style);
    EditName->setText(FromSjis(b.name));
    minSlider.SetLowerLimit(b.GetMinMinR() * 100);
    // The brush's fraction becomes a whole percentage: 0.25 is shown as 25.
    minSlider.SetValue(0, RoundToNearestInt(b.minR * 100));
    alphaSlider.SetValue(0, RoundToNearestInt(b.alpha * 100));
    ComboBoxWidth->setEditText(QString::fromStdString(RealToFixedString(b.width, 1)));
  });
  // Reads the style box, so it has to come after the index has been set.
  UpdateFileControls();
}

// The brush may be working itself, when the style is changed, or the caller's result in GetBrush;
// the file name comes from working in both cases. Returns false when a chosen file could not be
// copied, but the rest of the preset is still applied.
bool TFormBrushDesign::ApplyKindPreset(CBrushInfo& b) {
  const int style = ComboBoxType->currentIndex();
  ApplyBrushStylePreset(b, style);
  bool copied = true;
  if (style == 7 || style == 8) {
    const bool script = style == 7;
    const std::string from = SjisToUtf8(script ? working.scriptFile : working.bitmapFile);
    if (HasFolder(from)) {
      const std::string name = FileNameOf(from);
      const std::string folder = script ? library.scriptFolder : library.bitmapFolder;
      // A chosen "/tmp/dots.bs" is copied into the script folder and the brush then holds just
      // "dots.bs". On failure the brush's file name is not replaced.
      if (CopyFileReplacing(from, folder + name)) {
        (script ? b.scriptFile : b.bitmapFile) = Utf8ToSjis(name);
      } else {
        ShowMessageBox(this, Sjis("ファイルをコピーできませんでした\n\n") + Utf8ToSjis(name), 2, 0);
        copied = false;
      }
    }
    if (!script) b.bitmap = library.bitmap;
  }
  minSlider.SetLowerLimit(b.GetMinMinR() * 100);
  UpdateFileControls();
  return copied;
}

bool TFormBrushDesign::GetBrush(CBrushInfo& b) {
  // The preset comes first, because the lines below put the user's own settings over the values it
  // sets.
  const bool copied = ApplyKindPreset(b);
  if (b.kind != kBrushProgram) b.scriptFile.clear();
  b.pressWidth = CheckBoxPressSize->isChecked();
  b.pressTrans = CheckBoxPressTrans->isChecked();
  // A disabled box says nothing about this kind of brush, so the value left by the preset stands.
  if (CheckBoxSoft->isEnabled()) b.softEdge = CheckBoxSoft->isChecked();
  b.name = Utf8ToSjis(EditName->text().toStdString());
  b.minR = minSlider.GetValue(0) * 0.01;
  b.alpha = alphaSlider.GetValue(0) * 0.01;
  // These two have no control to read them from; the mouse handlers and the script loading keep
  // them in working.
  b.control = working.control;
  b.property = working.property;
  double v = 0;
  // Width and R are kept equal throughout the form. Text that is no number leaves both as they
  // were.
  if (ParseSize(ComboBoxWidth->currentText(), v)) b.width = b.R = v;
  return copied;
}

int TFormBrushDesign::ShowModal() {
  // Draws the images first, so the dialog does not open with empty boxes.
  FormShow();
  return TDialogForm::ShowModal();
}

void TFormBrushDesign::FormShow() {
  // Chosen once per showing and passed to every preview, so the seed stays the same while settings
  // are compared.
  previewSeed = GetTickMs();
  CWaitCursorScope wait;
  RenderPreview();
  PaintDesigner();
}

void TFormBrushDesign::UpdateFileControls() {
  const int i = ComboBoxType->currentIndex();
  Button->setEnabled(i == 7 || i == 8);
  LabelFile->setVisible(i == 7 || i == 8);
  Button->setText(i == 7 ? "Install Script" : i == 8 ? "Load Bitmap" : "");
}

void TFormBrushDesign::ApplyWidthText() {
  double v = 0;
  // Unreadable text keeps the last width. The clamped width goes to the brush only; the text is
  // left alone, since the user may still be typing in it.
  if (ParseSize(ComboBoxWidth->currentText(), v))
    working.width = working.R = ClampBrushSize(v, working.GetMinWidth());
  RenderPreview();
  PaintDesigner();
}

void TFormBrushDesign::UpDownSizeClick(int d) {
  double v = 0;
  if (ParseSize(ComboBoxWidth->currentText(), v)) {
    v = StepBrushSize(v, d, working.GetMinWidth());
    working.width = working.R = v;
    // Set quietly, because the brush already has the new width and the preview is drawn once
    // below.
    Quietly([&] { ComboBoxWidth->setEditText(QString::fromStdString(RealToFixedString(v, 1))); });
  }
  RenderPreview();
  PaintDesigner();
}

void TFormBrushDesign::FormMouseDown(int x, int y, int button) {
  // Cleared first, so a press outside the graph cannot carry on an earlier drag.
  curveDrag = false;
  if (x < 0 || x >= curveImage.Width() || y < 0 || y >= curveImage.Height()) return;
  // Any button other than the left one resets the curve to 1.0 and starts no drag.
  if (button != 0) {
    working.control = 1.0;
    PaintDesigner();
    return;
  }
  curveDrag = true;
  // Treats the press as a first move, so a plain click already sets the curve.
  FormMouseMove(x, y, true);
}

void TFormBrushDesign::FormMouseMove(int x, int, bool leftHeld) {
  // Beyond the left or right edge the last value stays. The height is ignored, because the control
  // depends on x alone.
  if (x < 0 || x >= curveImage.Width() || !curveDrag || !leftHeld) return;
  working.control = CurveControlAt(x, curveImage.Width());
  // Only the graph follows the drag; the slower preview waits for FormMouseUp.
  PaintDesigner();
}

void TFormBrushDesign::FormMouseUp() {
  if (curveDrag) {
    RenderPreview();
    PaintDesigner();
  }
  curveDrag = false;
}

void TFormBrushDesign::SliderEvent(CMultiTrackBar& slider, int phase, int x, int y) {
  if (phase == 0) {
    slider.MouseDown(x, y);
    // A press goes straight on as a move at the same point, so it is handled and drawn at once.
    phase = 1;
  }
  if (phase == 1) {
    slider.MouseMove(x, y);
    if (slider.IsDragging()) PaintDesigner();
    // During a drag just the slider and its percentage change; working gets the value on release,
    // where 40 becomes 0.4.
    return;
  }
  slider.MouseUp();
  // The slider is told apart by its address, as both share this handler.
  if (&slider == &minSlider)
    working.minR = slider.GetValue(0) * 0.01;
  else
    working.alpha = slider.GetValue(0) * 0.01;
  RenderPreview();
  PaintDesigner();
}

void TFormBrushDesign::CheckBoxClick() {
  // One handler serves all three boxes, so it reads them all instead of asking which was clicked.
  working.pressWidth = CheckBoxPressSize->isChecked();
  working.pressTrans = CheckBoxPressTrans->isChecked();
  working.softEdge = CheckBoxSoft->isChecked();
  RenderPreview();
  PaintDesigner();
}

void TFormBrushDesign::ComboBoxTypeSelect() {
  ApplyKindPreset(working);
  // The preset may have changed the kind, and with it whether a soft edge is possible.
  CheckBoxSoft->setEnabled(working.HasSoftEdge());
  RenderPreview();
  PaintDesigner();
}

void TFormBrushDesign::RenderPreview() {
  CWaitCursorScope wait;
  // Starts from white each time, so nothing of the previous stroke remains; the frame goes on
  // last, over the stroke.
  previewImage.Fill(0xFFFFFFFFu);
  CMangaBrush::DrawPreview(&working, previewImage, previewSeed, false);
  previewImage.DrawRectFrame(0, 0, previewImage.Width(), previewImage.Height(), 0xFF000000u, 128);
}

void TFormBrushDesign::PaintDesigner() {
  DrawPressureGraph(curveImage, working);
  // A slider is rendered first and then copied into its image, which the paint box shows after
  // update.
  minSlider.Render();
  minSlider.PaintToImage(minImage);
  alphaSlider.Render();
  alphaSlider.PaintToImage(alphaImage);
  LabelMinValue->setText(QString::number(int(minSlider.GetValue(0))) + "%");
  LabelAlphaValue->setText(QString::number(int(alphaSlider.GetValue(0))) + "%");
  for (QWidget* w : {PaintBoxPress, PaintBoxPrev, PaintBoxMin, PaintBoxAlpha})
    static_cast<QWidget*>(w)->update();
}

void TFormBrushDesign::ButtonClick() {
  const int i = ComboBoxType->currentIndex();
  if (i == 7) InstallScript();
  if (i == 8) LoadBrushBitmap();
}

bool TFormBrushDesign::MayReplace(const std::string& folder, const std::string& name) {
  std::error_code error;
  // No question is needed when the name is free. A check that fails with an error also counts as
  // free.
  if (!std::filesystem::exists(folder + name, error)) return true;
  // An answer of 1 lets the file be replaced; any other keeps it.
  return ShowMessageBox(this, Sjis("上書きしますか？\n\n") + Utf8ToSjis(name), 1, 1) == 1;
}

void TFormBrushDesign::InstallScript() {
  const std::string path = chooseFile("ブラシスクリプト (*.bs)");
  if (path.empty()) return;
  // The script is tried out before working changes, so a refused one leaves the current brush
  // alone and OK disabled.
  const bool ok = TestBrushScript(path);
  BitBtnOk->setEnabled(ok);
  if (!ok) {
    ShowMessageBox(this, Sjis("正しく動作しないスクリプトです\n\n") + Utf8ToSjis(path), 2, 0);
    return;
  }
  const std::string name = FileNameOf(path);
  if (!MayReplace(library.scriptFolder, name)) return;
  LabelFile->setText(QString::fromStdString(name));
  // The full path is kept on purpose: its folder part is what makes ApplyKindPreset copy the file.
  working.scriptFile = Utf8ToSjis(path);
  // Needs the new script file in place, so it cannot move above the assignment.
  CMangaBrush::RefreshScriptParams(working, true);
  // The file name without its extension becomes the brush name: "dots.bs" gives "dots".
  Quietly([&] { EditName->setText(QString::fromStdString(std::filesystem::path(name).stem())); });
  RenderPreview();
  PaintDesigner();
}

void TFormBrushDesign::LoadBrushBitmap() {
  const std::string path = chooseFile("ブラシ画像 (*.bmp *.png *.jpg *.jpeg)");
  if (path.empty()) return;
  const std::string name = FileNameOf(path);
  // Asked before loading, so a refusal leaves both the library's bitmap and the brush unchanged.
  if (!MayReplace(library.bitmapFolder, name)) return;
  LabelFile->setText(QString::fromStdString(name));
  // The callback is optional. It has to run before library.bitmap is read below, so that the brush
  // gets the picture just chosen.
  if (library.loadBitmap) library.loadBitmap(path);
  working.bitmapFile = Utf8ToSjis(path);
  working.bitmap = library.bitmap;
  Quietly([&] { EditName->setText(QString::fromStdString(std::filesystem::path(name).stem())); });
  RenderPreview();
  PaintDesigner();
}

// A brush needs a name: OK is disabled while the edit is empty.
void TFormBrushDesign::EditNameKeyUp() { BitBtnOk->setEnabled(!EditName->text().isEmpty()); }

}  // namespace gesk
