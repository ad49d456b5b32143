/*
 * Collects the size, resolution, layer type and background of a new image, or a template file to
 * start from, on two tabs. Typed sides, units, presets and recent styles all go into sizes, which
 * holds both sides with their units. The handlers update it at the resolution GetDpi reads, call
 * Remember to record the shown texts and, where the page itself changes, redraw the preview.
 * LoadSettings and SaveSettings carry the same state from and to the config section and style.xml.
 * ShowModal sets pixelWidth and pixelHeight on OK only.
 */
#include "ui/dialogs/NewWin.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "base/ConfigFile.h"
#include "base/FilesNotSaved.h"
#include "base/MessageText.h"
#include "base/NumberParse.h"
#include "base/SysHelpers.h"
#include "docfile/PackedDocument.h"
#include "image/RectHelpers.h"
#include "image/Units.h"
#include "input/WaitCursor.h"
#include "ui/ColorDialog.h"
#include "ui/dialogs/DialogSettings.h"
#include "ui/dialogs/ModalSeam.h"

namespace gesk {

TFormNew* FormNew = nullptr;

namespace {

constexpr const char* kSection = "NewWindow";

// The sides are centimetres kept as text, so that the edits can show them exactly as listed;
// ComboBoxTypeSelect parses them when it needs numbers.
struct TPreset {
  const char* name;
  const char* width;
  const char* height;
};

// The order is that of the items in ComboBoxType, whose index is used directly as the index here.
const TPreset kPresets[] = {
    {"投稿漫画 ( 25.8 x 36.4 cm )", "25.8", "36.4"},
    {"同人漫画 ( 21.0 x 29.8 cm )", "21.0", "29.8"},
    {"投稿漫画・見開き", "51.6", "36.4"},
    {"同人漫画・見開き", "42.0", "29.8"},
    {"はがき ( 10.0 x 14.8 cm )", "10.0", "14.8"},
    {"A0 ( 84.1 x 118.9 cm )", "84.1", "118.9"},
    {"A1 ( 59.4 x 84.1 cm )", "59.4", "84.1"},
    {"A2 ( 42.0 x 59.4 cm )", "42.0", "59.4"},
    {"A3 ( 29.7 x 42.0 cm )", "29.7", "42.0"},
    {"A4 ( 21.0 x 29.7 cm )", "21.0", "29.7"},
    {"A5 ( 14.8 x 21.0 cm )", "14.8", "21.0"},
    {"A6 ( 10.5 x 14.8 cm )", "10.5", "14.8"},
    {"A7 ( 7.4 x 10.5 cm )", "7.4", "10.5"},
    {"A8 ( 5.2 x 7.4 cm )", "5.2", "7.4"},
    {"B0 ( 103.0 x 145.6 cm )", "103.0", "145.6"},
    {"B1 ( 72.8 x 103.0 cm )", "72.8", "103.0"},
    {"B2 ( 51.5 x 72.8 cm )", "51.5", "72.8"},
    {"B3 ( 36.4 x 51.5 cm )", "36.4", "51.5"},
    {"B4 ( 25.7 x 36.4 cm )", "25.7", "36.4"},
    {"B5 ( 18.2 x 25.7 cm )", "18.2", "25.7"},
    {"B6 ( 12.8 x 18.2 cm )", "12.8", "18.2"},
    {"B7 ( 9.1 x 12.8 cm )", "9.1", "12.8"},
    {"B8 ( 6.4 x 9.1 cm )", "6.4", "9.1"},
};

// Units 1 and 2 get two decimals, so 21 in unit 1 becomes "21.00 cm". Any other unit counts as
// pixels and drops the fraction: 2000.9 becomes "2000 pixel".
QString StyleSide(double value, int32_t unit) {
  if (unit == 1) return QString::number(value, 'f', 2) + " cm";
  if (unit == 2) return QString::number(value, 'f', 2) + " inch";
  return QString::number(static_cast<long long>(std::trunc(value))) + " pixel";
}

// The result keeps its dot and is lower case, so "Page.KVP" gives ".kvp" and compares equal
// whatever the case on disk.
QString LowerExtension(const std::string& name) {
  return QString::fromStdString(std::filesystem::path(name).extension().string()).toLower();
}

// Deletes the chosen style on the Delete key.
class TStyleList : public QListWidget {
 public:
  TStyleList(QWidget* parent, TFormNew* form) : QListWidget(parent), form_(form) {}

 protected:
  // Delete is used up here; other keys go on to the base class, which keeps the arrow keys moving
  // through the list.
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Delete) {
      form_->ButtonDeleteClick();
      return;
    }
    QListWidget::keyPressEvent(event);
  }

 private:
  TFormNew* form_;
};

}  // namespace

// The order matters here: controls exist before sizes is bound to them, the images have their
// sizes before the paint boxes get them, and the signals are connected after the starting values
// are in. FillTemplateList and DrawPreview come last because they use the finished controls and
// images.
TFormNew::TFormNew() : TDialogForm("TFormNew", "画像の新規作成") {
  setFixedSize(597, 300);
  PageControl = new QTabWidget(this);
  PageControl->setObjectName("PageControl");
  TabSheetSize = new QWidget;
  TabSheetSize->setObjectName("TabSheetSize");
  TabSheetTemplate = new QWidget;
  TabSheetTemplate->setObjectName("TabSheetTemplate");
  PageControl->addTab(TabSheetSize, QString::fromUtf8("サイズ指定"));
  PageControl->addTab(TabSheetTemplate, QString::fromUtf8("テンプレートから"));
  layout()->addWidget(PageControl);

  auto* grid = new QGridLayout(TabSheetSize);
  EditWidth = AddNumberEdit("EditWidth", "2000");
  EditHeight = AddNumberEdit("EditHeight", "2000");
  ComboBoxX = AddComboBox("ComboBoxX", {"pixel", "cm", "inch"}, 0);
  ComboBoxY = AddComboBox("ComboBoxY", {"pixel", "cm", "inch"}, 0);
  ComboBoxType = AddComboBox("ComboBoxType", {}, -1);
  for (const TPreset& preset : kPresets) ComboBoxType->addItem(QString::fromUtf8(preset.name));
  // Adding the first item to an empty combo box makes it current, so the index goes back to -1:
  // the starting 2000 by 2000 pixels is no preset.
  ComboBoxType->setCurrentIndex(-1);
  ComboBoxDpi =
      AddComboBox("ComboBoxDpi", {"1200", "720", "600", "350", "300", "150", "96"}, 2, true);
  // The field is read as a number, so text composed through an input method has no use in it.
  ComboBoxDpi->lineEdit()->setAttribute(Qt::WA_InputMethodEnabled, false);
  ComboBoxLayer = AddComboBox(
      "ComboBoxLayer", {"1bpp (モノクロ)", "8bpp (グレースケール)", "32bpp (カラー)", "Vector"}, 2);
  ComboBoxAlpha = AddComboBox("ComboBoxAlpha", {"透明", "カラー指定"}, 0);
  PaintBoxColor = new TPaintBox(TabSheetSize, "PaintBoxColor", 29, 21);
  PaintBoxColor->setToolTip(QString::fromUtf8("クリックで色指定"));
  PaintBoxPreview = new TPaintBox(TabSheetSize, "PaintBoxPreview", 121, 153);
  ListBoxStyle = new TStyleList(TabSheetSize, this);
  ListBoxStyle->setObjectName("ListBoxStyle");
  ButtonDelete = new QPushButton(QString::fromUtf8("スタイルの削除"), TabSheetSize);
  ButtonDelete->setObjectName("ButtonDelete");
  const auto label = [](const char* text) { return new QLabel(QString::fromUtf8(text)); };
  grid->addWidget(label("幅"), 0, 0);
  grid->addWidget(EditWidth, 0, 1);
  grid->addWidget(ComboBoxX, 0, 2);
  grid->addWidget(label("高さ"), 1, 0);
  grid->addWidget(EditHeight, 1, 1);
  grid->addWidget(ComboBoxY, 1, 2);
  grid->addWidget(label("定型"), 2, 0);
  grid->addWidget(ComboBoxType, 2, 1, 1, 2);
  grid->addWidget(label("解像度"), 3, 0);
  grid->addWidget(ComboBoxDpi, 3, 1);
  grid->addWidget(label("dpi"), 3, 2);
  grid->addWidget(label("レイヤー"), 4, 0);
  grid->addWidget(ComboBoxLayer, 4, 1, 1, 2);
  grid->addWidget(label("背景"), 5, 0);
  grid->addWidget(ComboBoxAlpha, 5, 1);
  grid->addWidget(PaintBoxColor, 5, 2);
  grid->addWidget(PaintBoxPreview, 0, 3, 6, 1);
  grid->addWidget(label("最近使ったスタイル"), 0, 4);
  grid->addWidget(ListBoxStyle, 1, 4, 4, 1);
  grid->addWidget(ButtonDelete, 5, 4);

  auto* grid2 = new QGridLayout(TabSheetTemplate);
  PaintBoxPreview2 = new TPaintBox(TabSheetTemplate, "PaintBoxPreview2", 121, 153);
  ListBoxTemplate = new QListWidget(TabSheetTemplate);
  ListBoxTemplate->setObjectName("ListBoxTemplate");
  ButtonTemplate =
      new QPushButton(QString::fromUtf8("テンプレートフォルダを開く"), TabSheetTemplate);
  ButtonTemplate->setObjectName("ButtonTemplate");
  grid2->addWidget(PaintBoxPreview2, 0, 0, 3, 1);
  grid2->addWidget(label("テンプレートファイル"), 0, 1);
  grid2->addWidget(ListBoxTemplate, 1, 1);
  grid2->addWidget(ButtonTemplate, 2, 1);

  AddButtons();
  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName("StatusBar");
  StatusBar->setSizeGripEnabled(false);
  layout()->addWidget(StatusBar);

  swatch.Resize(29, 21);
  preview.Resize(121, 153);
  preview2.Resize(121, 153);
  preview2.Fill(0xFF707070);
  thumbnail.Resize(1, 1);
  // The paint boxes get pointers to these member images. Drawing therefore means changing the
  // image and then calling update on its box.
  PaintBoxColor->SetImage(&swatch);
  PaintBoxPreview->SetImage(&preview);
  PaintBoxPreview2->SetImage(&preview2);
  sizes.Bind(EditWidth, ComboBoxX, EditHeight, ComboBoxY);
  sizes.SetUnitsAndSizes(CUnitSizeEdit::kPixel, 2000, CUnitSizeEdit::kPixel, 2000, 600);
  Remember();

  // textEdited and activated report user input only. The code can thus set texts and indexes in
  // these controls without starting the handlers, which would otherwise convert a size again while
  // it is being replaced.
  QObject::connect(EditWidth, &QLineEdit::textEdited, this, [this] { EditWidthKeyUp(); });
  QObject::connect(EditHeight, &QLineEdit::textEdited, this, [this] { EditHeightKeyUp(); });
  QObject::connect(ComboBoxX, &QComboBox::activated, this, [this] { ComboBoxXSelect(); });
  QObject::connect(ComboBoxY, &QComboBox::activated, this, [this] { ComboBoxYSelect(); });
  QObject::connect(ComboBoxDpi, &QComboBox::activated, this, [this] { ApplyDpi(); });
  QObject::connect(ComboBoxDpi->lineEdit(), &QLineEdit::textEdited, this, [this] { ApplyDpi(); });
  QObject::connect(ComboBoxType, &QComboBox::activated, this, [this] { ComboBoxTypeSelect(); });
  // Unlike the boxes above, this one reports changes made by code too, so LoadSettings and the
  // colour choice also redraw.
  QObject::connect(ComboBoxAlpha, &QComboBox::currentIndexChanged, this, [this] { DrawPreview(); });
  QObject::connect(ListBoxStyle, &QListWidget::itemClicked, this, [this] { ListBoxStyleClick(); });
  QObject::connect(ButtonDelete, &QPushButton::clicked, this, [this] { ButtonDeleteClick(); });
  QObject::connect(ListBoxTemplate, &QListWidget::itemClicked, this,
                   [this] { ListBoxTemplateClick(); });
  QObject::connect(ListBoxTemplate, &QListWidget::itemDoubleClicked, this, [this] {
    if (ListBoxTemplate->currentRow() >= 0) accept();
  });
  QObject::connect(ButtonTemplate, &QPushButton::clicked, this, [] {
    CWaitCursorScope wait;
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(DialogTemplateFolder())));
  });
  QObject::connect(PageControl, &QTabWidget::currentChanged, this, [this] { PageControlChange(); });
  PaintBoxColor->onDown = [this](QMouseEvent*) { PaintBoxColorMouseDown(); };
  FillTemplateList();
  DrawPreview();
}

// Gives false for blank or unparsable text. Callers then leave sizes as it was, with two
// exceptions: LoadSettings falls back to 600, and DrawPreview just omits the centimetre grid.
bool TFormNew::GetDpi(int32_t& dpi) const {
  // A cleared box (the user is about to type another resolution) is no
  // number: it must not turn the centimetre sizes into 0 pixels.
  const std::string text = ComboBoxDpi->currentText().trimmed().toStdString();
  return !text.empty() && TryParseInt32(text, dpi);
}

void TFormNew::LoadSettings() {
  if (const CConfigFile* config = DialogConfig()) {
    int32_t width = 2000, height = 2000, dpi = 600, layer = 2, alpha = 0, unitX = 0, unitY = 0;
    int32_t red = 255, green = 255, blue = 255;
    config->GetNum(kSection, "Width", width);
    config->GetNum(kSection, "Height", height);
    if (config->GetNum(kSection, "Dpi", dpi)) ComboBoxDpi->setEditText(QString::number(dpi));
    config->GetNum(kSection, "Layer", layer);
    config->GetNum(kSection, "Alpha", alpha);
    config->GetNum(kSection, "ColorR", red);
    config->GetNum(kSection, "ColorG", green);
    config->GetNum(kSection, "ColorB", blue);
    config->GetNum(kSection, "UnitX", unitX);
    config->GetNum(kSection, "UnitY", unitY);
    // The stored numbers may be out of range after a hand edit, so they are held to the items the
    // boxes have: four layer types and two backgrounds.
    ComboBoxLayer->setCurrentIndex(std::clamp(layer, 0, 3));
    ComboBoxAlpha->setCurrentIndex(std::clamp(alpha, 0, 1));
    // Each part is cut to 8 bits and the alpha is full: red 255, green 128 and blue 0 give
    // 0xFFFF8000.
    color = 0xFF000000u | (uint32_t(red & 255) << 16) | (uint32_t(green & 255) << 8) |
            uint32_t(blue & 255);
    int32_t readDpi = 600;
    if (!GetDpi(readDpi)) readDpi = 600;
    // Width and Height are stored in pixels whatever unit was shown. They are therefore set as
    // pixels first, and only then are the units switched to the stored ones; setting the units at
    // once would read 2000 pixels as 2000 cm.
    sizes.SetUnitsAndSizes(CUnitSizeEdit::kPixel, width, CUnitSizeEdit::kPixel, height, readDpi);
    sizes.SetWidthUnit(std::clamp(unitX, 0, 2), readDpi);
    sizes.SetHeightUnit(std::clamp(unitY, 0, 2), readDpi);
    Remember();
  }
  const std::string& folder = DialogSettingsFolder();
  if (!folder.empty()) {
    styles.Clear();
    bool damaged = false;
    const std::string path = folder + "style.xml";
    styles.Load(path, damaged);
    if (damaged) {
      // The next save would replace it: keep what could not be read.
      std::error_code error;
      // The error_code overload reports a failed copy instead of throwing, and the result is
      // ignored, so loading goes on either way. An earlier .bak is replaced.
      std::filesystem::copy_file(path, path + ".bak",
                                 std::filesystem::copy_options::overwrite_existing, error);
    }
  }
  DrawPreview();
}

void TFormNew::SaveSettings() {
  if (CConfigFile* config = DialogConfig()) {
    // Fractions of a pixel are dropped: A4 at 600 dpi is about 4960.6 pixels wide and is stored as
    // 4960. The unit is stored on its own below.
    config->SetNum(kSection, "Width", int32_t(std::trunc(sizes.Width())));
    config->SetNum(kSection, "Height", int32_t(std::trunc(sizes.Height())));
    int32_t dpi = 0;
    // An unreadable resolution is not written, so the number stored before stays.
    if (GetDpi(dpi)) config->SetNum(kSection, "Dpi", dpi);
    config->SetNum(kSection, "Layer", ComboBoxLayer->currentIndex());
    config->SetNum(kSection, "Alpha", ComboBoxAlpha->currentIndex());
    config->SetNum(kSection, "ColorR", int32_t((color >> 16) & 255));
    config->SetNum(kSection, "ColorG", int32_t((color >> 8) & 255));
    config->SetNum(kSection, "ColorB", int32_t(color & 255));
    config->SetNum(kSection, "UnitX", sizes.WidthUnit());
    config->SetNum(kSection, "UnitY", sizes.HeightUnit());
  }
  const std::string path = DialogSettingsFolder() + "style.xml";
  // The file name is appended directly, so the folder must end with a separator. An empty folder
  // means no style file and no message; a failed save is shown to the user.
  if (!DialogSettingsFolder().empty() && !styles.Save(path)) ShowFilesNotSaved({path});
}

int TFormNew::ShowModal() {
  const int result = TDialogForm::ShowModal();
  if (result == mrOk) {
    // After Cancel pixelWidth and pixelHeight keep what they held. On OK the controls are
    // synchronised first, since text set by code does not reach the typing handlers; with an
    // unreadable resolution the sizes are taken as they stand.
    int32_t dpi = 0;
    if (GetDpi(dpi)) SyncUnitSize(sizes, shown_, EditWidth, ComboBoxX, EditHeight, ComboBoxY, dpi);
    pixelWidth = sizes.Width();
    pixelHeight = sizes.Height();
  }
  return result;
}

// The template list is read again here, so files put into the folder since the last fill appear,
// and FillTemplateList keeps the chosen one if it is still there.
void TFormNew::FormActivate() {
  FillTemplateList();
  if (PageControl->currentWidget() == TabSheetSize) {
    EditWidth->setFocus();
    EditWidth->selectAll();
  }
  UpdateOk();
  UpdateStatus();
}

void TFormNew::PageControlChange() {
  if (PageControl->currentWidget() == TabSheetSize)
    EditWidth->setFocus();
  else
    ListBoxTemplate->setFocus();
  // DrawPreview draws the template picture only while its tab is current, so a change of tab has
  // to draw again.
  DrawPreview();
  UpdateOk();
  UpdateStatus();
}

void TFormNew::EditWidthKeyUp() {
  int32_t dpi = 0;
  if (GetDpi(dpi)) sizes.OnWidthTextChange(dpi);
  Remember();
  // A typed side no longer stands for the chosen preset. Setting the index by code does not emit
  // activated, so ComboBoxTypeSelect does not run and overwrite the typed text.
  ComboBoxType->setCurrentIndex(-1);
  DrawPreview();
  UpdateStatus();
}

void TFormNew::EditHeightKeyUp() {
  int32_t dpi = 0;
  if (GetDpi(dpi)) sizes.OnHeightTextChange(dpi);
  Remember();
  ComboBoxType->setCurrentIndex(-1);
  DrawPreview();
  UpdateStatus();
}

void TFormNew::ComboBoxXSelect() {
  int32_t dpi = 0;
  if (GetDpi(dpi)) sizes.OnWidthUnitChange(dpi);
  // Without a readable resolution the side cannot be converted and sizes keeps its old unit. The
  // box is then put back to match: choosing cm while the dpi field is empty returns it to the
  // former unit.
  ComboBoxX->setCurrentIndex(sizes.WidthUnit());
  Remember();
}

void TFormNew::ComboBoxYSelect() {
  int32_t dpi = 0;
  if (GetDpi(dpi)) sizes.OnHeightUnitChange(dpi);
  ComboBoxY->setCurrentIndex(sizes.HeightUnit());
  Remember();
}

// Runs on every keystroke in the field as well as on a choice from its list, so typing 350 applies
// 3, 35 and 350 in turn. An empty field on the way is skipped, which leaves the sizes from the
// last readable number.
void TFormNew::ApplyDpi() {
  int32_t dpi = 0;
  if (!GetDpi(dpi)) return;
  sizes.ApplyResolution(dpi);
  Remember();
  UpdateStatus();
  DrawPreview();
  ComboBoxType->setCurrentIndex(-1);
}

void TFormNew::ComboBoxTypeSelect() {
  const int index = ComboBoxType->currentIndex();
  // The index is -1 when no preset is chosen.
  if (index < 0 || index >= int(std::size(kPresets))) return;
  // Set by code, these indexes emit no activated, so the unit handlers do not convert the old size
  // to centimetres over the preset.
  ComboBoxX->setCurrentIndex(CUnitSizeEdit::kCm);
  ComboBoxY->setCurrentIndex(CUnitSizeEdit::kCm);
  EditWidth->setText(kPresets[index].width);
  EditHeight->setText(kPresets[index].height);
  int32_t dpi = 0;
  if (GetDpi(dpi)) {
    double w = 0, h = 0;
    TryParseDouble(kPresets[index].width, w);
    TryParseDouble(kPresets[index].height, h);
    // Both units and both sides go in together, so no old value is converted on the way. A4 at 600
    // dpi, for example, comes to about 4960.6 by 7015.7 pixels.
    sizes.SetUnitsAndSizes(CUnitSizeEdit::kCm, w, CUnitSizeEdit::kCm, h, dpi);
    // The preset's own texts stay, one decimal as listed.
    EditWidth->setText(kPresets[index].width);
    EditHeight->setText(kPresets[index].height);
  }
  Remember();
  DrawPreview();
  UpdateStatus();
}

// Row i always shows style i, and ListBoxStyleClick and ButtonDeleteClick use the row as the
// style's index. The list must therefore be filled again after any change to styles, and must not
// be sorted. A row reads like "21.00 cm * 29.70 cm / 600 dpi".
void TFormNew::FillStyleList() {
  ListBoxStyle->clear();
  for (int32_t i = 0; i < styles.GetCount(); ++i) {
    const TMangaStyle& s = styles.GetItem(i);
    ListBoxStyle->addItem(StyleSide(s.width, s.widthUnit) + " * " +
                          StyleSide(s.height, s.heightUnit) + " / " + QString::number(s.dpi) +
                          " dpi");
  }
}

void TFormNew::ListBoxStyleClick() {
  const int index = ListBoxStyle->currentRow();
  if (index < 0 || index >= styles.GetCount()) return;
  ButtonDelete->setEnabled(true);
  const TMangaStyle s = styles.GetItem(index);
  // setEditText emits no textEdited, so ApplyDpi does not run on the old size before the style's
  // own size is set below.
  ComboBoxDpi->setEditText(QString::number(s.dpi));
  // The units come from a file, so they are held to the three the combo boxes offer.
  sizes.SetUnitsAndSizes(std::clamp(s.widthUnit, 0, 2), s.width, std::clamp(s.heightUnit, 0, 2),
                         s.height, s.dpi);
  Remember();
  ComboBoxType->setCurrentIndex(-1);
  UpdateStatus();
  DrawPreview();
}

void TFormNew::ButtonDeleteClick() {
  styles.Remove(ListBoxStyle->currentRow());
  FillStyleList();
  // Refilling the list leaves no current row, so the button waits for the next click on a style.
  ButtonDelete->setEnabled(false);
}

// The colour is held as 0xAARRGGBB, so red and blue change places on the way to the dialog and
// back. Orange 0xFFFF8000 goes in as 0x000080FF and returns as 0xFFFF8000. Cancelling the choice
// leaves colour and background mode alone.
void TFormNew::PaintBoxColorMouseDown() {
  // Windows colour references hold red in the low byte.
  uint32_t ref = ((color >> 16) & 255) | (color & 0xFF00) | ((color & 255) << 16);
  if (PickColorDialog(this, 0, ref)) {
    color = 0xFF000000u | ((ref & 255) << 16) | (ref & 0xFF00) | ((ref >> 16) & 255);
    ComboBoxAlpha->setCurrentIndex(1);
  }
  // Choosing a colour redraws through ComboBoxAlpha only if its index changes; when it already was
  // 1, this call shows the new colour.
  DrawPreview();
}

// Redraws the swatch and the page preview each time, and the template picture only while the
// template tab is current. It reads sizes, color and the thumbnail, so whoever changes those calls
// it afterwards.
void TFormNew::DrawPreview() {
  const bool coloured = ComboBoxAlpha->currentIndex() == 1;
  if (coloured)
    swatch.Fill(color);
  else
    swatch.FillCheckerOffset(0xFFFFFFFF, 0xFFE0E0E0, 5, 0, 0);
  swatch.DrawRectFrame(0, 0, swatch.Width(), swatch.Height(), 0xFF000000, 128);
  PaintBoxColor->update();

  if (PageControl->currentWidget() == TabSheetTemplate) {
    preview2.Fill(0xFF707070);
    if (ListBoxTemplate->currentRow() >= 0 && hasThumbnail)
      preview2.CopyImage((preview2.Width() - thumbnail.Width()) / 2,
                         (preview2.Height() - thumbnail.Height()) / 2, thumbnail);
    PaintBoxPreview2->update();
  }

  preview.Fill(0xFF707070);
  const double w = sizes.Width(), h = sizes.Height();
  // The clamp comes before the cast because converting a double outside the range of int is
  // undefined; 1e9 still fits. Sides below one pixel become 0 and are not fitted.
  const int pw = int(std::trunc(std::clamp(w, 0.0, 1e9)));
  const int ph = int(std::trunc(std::clamp(h, 0.0, 1e9)));
  NRECT page;
  if (pw > 0 && ph > 0) FitAspectRect(preview.Width(), preview.Height(), pw, ph, page);
  const int pageW = page.width, pageH = page.height;
  const int left = (preview.Width() - pageW) / 2, top = (preview.Height() - pageH) / 2;
  if (coloured)
    preview.FillRect(left, top, pageW, pageH, color);
  else
    preview.FillCheckerRect(left, top, pageW, pageH, 0xFFFFFFFF, 0xFFE0E0E0, 8, 0, 0);
  int32_t dpi = 0;
  if (GetDpi(dpi) && dpi > 0 && pageW > 0 && pageH > 0) {
    const double scale = pw == 0 ? 1.0 : double(pageW) / pw;
    const double step = CmToPixel(1.0, dpi) * scale;
    const int columns = int(PixelToCm(w, dpi));
    const int rows = int(PixelToCm(h, dpi));
    for (int i = 0; i <= columns && step > 0; ++i) {
      const int x = int(left + step * i);
      preview.BlendVLine(x, top, top + pageH - 1, 0xFF0000FF, 64);
    }
    for (int i = 0; i <= rows && step > 0; ++i) {
      const int y = int(top + step * i);
      preview.BlendHLine(left, left + pageW - 1, y, 0xFF0000FF, 64);
    }
  }
  PaintBoxPreview->update();
}

void TFormNew::UpdateStatus() {
  QString text;
  if (PageControl->currentWidget() == TabSheetSize) {
    // The size is rounded here but truncated when saved, so a side of 4960.6 pixels reads 4961
    // while 4960 goes to the settings.
    text = QString::number(int64_t(RoundToNearestInt(sizes.Width()))) + " * " +
           QString::number(int64_t(RoundToNearestInt(sizes.Height()))) + " pixel";
  } else if (ListBoxTemplate->currentRow() >= 0) {
    // These are the document's own dimensions as read by ListBoxTemplateClick, not those of the
    // thumbnail.
    text = QString::number(templateWidth) + " * " + QString::number(templateHeight) + " pixel";
  } else if (GetLanguageIndex(GetLanguageOption()) == 0) {
    text = QString::fromUtf8("テンプレートフォルダに置いたkvp形式のファイルを元に、新規作成します");
  }
  StatusBar->showMessage(text);
}

// The size tab can always be accepted, whereas the template tab needs a chosen row. Whatever
// changes the tab or the row has to call this.
void TFormNew::UpdateOk() {
  BitBtnOk->setEnabled(PageControl->currentWidget() == TabSheetSize ||
                       ListBoxTemplate->currentRow() >= 0);
}

void TFormNew::FillTemplateList() {
  CWaitCursorScope wait;
  // Clearing the list loses the current row, so the choice is remembered by file name and looked
  // up again afterwards. If that file is gone, nothing is selected.
  const QString chosen =
      ListBoxTemplate->currentItem() ? ListBoxTemplate->currentItem()->text() : QString();
  ListBoxTemplate->clear();
  std::error_code error;
  const std::string& folder = DialogTemplateFolder();
  if (!folder.empty()) {
    // Both the constructor and increment report through error instead of throwing. A folder that
    // cannot be opened gives an empty list, and a failure part way keeps the names found so far.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
      // A separate code for the file test lets one unreadable entry be skipped; sharing error
      // would end the whole loop.
      std::error_code kind;
      if (!it->is_regular_file(kind)) continue;
      const std::string name = it->path().filename().string();
      if (LowerExtension(name) == ".kvp") ListBoxTemplate->addItem(QString::fromStdString(name));
    }
  }
  if (!chosen.isEmpty()) {
    const auto found = ListBoxTemplate->findItems(chosen, Qt::MatchExactly);
    if (!found.isEmpty()) ListBoxTemplate->setCurrentItem(found.front());
  }
}

// The file is tested again because it may have been deleted or renamed since the list was filled;
// the path is then empty. The name is appended directly, so the template folder must end with a
// separator.
std::string TFormNew::GetTemplatePath() const {
  const QListWidgetItem* item = ListBoxTemplate->currentItem();
  if (!item || ListBoxTemplate->currentRow() < 0) return {};
  const std::string path = DialogTemplateFolder() + item->text().toStdString();
  std::error_code error;
  return std::filesystem::is_regular_file(path, error) ? path : std::string();
}

void TFormNew::ListBoxTemplateClick() {
  const std::string path = GetTemplatePath();
  // Cleared before the read, so the former template's picture is not drawn for a file that gives
  // none.
  hasThumbnail = false;
  if (!path.empty() && LowerExtension(path) == ".kvp") {
    CImage32 stored;
    int32_t width = 1, height = 1;
    // A template whose thumbnail cannot be read shows none, and the size
    // its document gives as far as that was read, never the template
    // chosen before.
    hasThumbnail = ReadPackedDocumentThumbnail(stored, path, width, height) && stored.Width() > 0;
    templateWidth = width;
    templateHeight = height;
    if (hasThumbnail) {
      NRECT fit;
      FitAspectRect(preview2.Width(), preview2.Height(), stored.Width(), stored.Height(), fit);
      // The picture is scaled once here, and DrawPreview only copies it. The minimum of 1 matters
      // for extreme shapes: 2000 by 3 fitted to a width of 121 would be about 0.18 high.
      thumbnail.Resize(std::max(1, fit.width), std::max(1, fit.height));
      thumbnail.StretchFromImage(stored, 1, nullptr);
    }
    DrawPreview();
  }
  UpdateOk();
  UpdateStatus();
}

}  // namespace gesk
