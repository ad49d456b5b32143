/*
 * Runs one modal dialog that either adds a text object or edits the selected ones. AddText and
 * EditTexts set document_, fill the widgets and call Show; while the dialog is up, Preview writes
 * the form straight into the document's current object, so both keep a way to undo that: a scratch
 * object to delete, or a copy to restore. Choices preview at once, while typing only marks a
 * change as pending and the timer previews it after a pause. On OK, StoreTo writes the final
 * values and the undo step is recorded. With several objects flagged there is no preview and their
 * texts stay untouched.
 */
#include "ui/dialogs/ObjectTextWin.h"

#include <QCursor>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QPainter>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include "base/ConfigFile.h"
#include "base/FontList.h"
#include "base/MessageText.h"
#include "base/NumberParse.h"
#include "base/SysHelpers.h"
#include "base/TextConvert.h"
#include "document/MangaControl.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaUndo.h"
#include "input/WaitCursor.h"
#include "platform/MessageBoxHost.h"
#include "ui/ColorDialog.h"
#include "ui/dialogs/DialogSettings.h"

namespace gesk {

TFormObjectText* FormObjectText = nullptr;

namespace {

// Document strings, font names and messages are Shift-JIS while the widgets hold Unicode, so text
// crossing between them goes through this pair.
QString FromSjis(const std::string& sjis) { return QString::fromStdString(SjisToUtf8(sjis)); }
std::string ToSjis(const QString& text) { return Utf8ToSjis(text.toStdString()); }

// Windows colour references (red in the low byte) and our ARGB.
uint32_t ToColorRef(uint32_t argb) {
  // 0xFF3366CC becomes 0x00CC6633; the alpha byte is dropped.
  return (argb >> 16 & 0xFF) | (argb & 0xFF00) | (argb & 0xFF) << 16;
}
// The alpha byte comes back as fully opaque, so a transparent colour doesn't survive a trip
// through the chooser.
uint32_t FromColorRef(uint32_t ref) {
  return 0xFF000000u | (ref & 0xFF) << 16 | (ref & 0xFF00) | (ref >> 16 & 0xFF);
}

QComboBox* Numbers(QComboBox* box, std::initializer_list<const char*> items, const char* text) {
  box->clear();
  for (const char* item : items) box->addItem(item);
  // The box must be editable before its text is set, since a combo box without a line edit ignores
  // setEditText.
  box->setEditable(true);
  box->setEditText(text);
  return box;
}

// Null when there is no document, no current layer, or a current layer that isn't a vector layer.
CMangaVector* CurrentObject(CMangaEngine* document) {
  CMangaLayer* layer = document ? document->GetCurrentLayer() : nullptr;
  if (layer == nullptr || layer->GetType() != kLayerVector) return nullptr;
  return layer->GetVectorList().GetCurrent();
}

}  // namespace

// Moves the name to the front: adding C to A, B, C gives C, A, B. A name not yet in the list
// pushes out the last entry. The name must not refer to an entry of the same list, because the
// shift would overwrite it before it is stored.
void AddRecentFont(TRecentFonts& fonts, const std::string& name) {
  size_t at = fonts.size() - 1;
  for (size_t i = 0; i < fonts.size(); ++i) {
    if (fonts[i] == name) {
      at = i;
      break;
    }
  }
  for (size_t i = at; i > 0; --i) fonts[i] = fonts[i - 1];
  fonts[0] = name;
}

// One list for the whole run, built on first use and shared by the font menu and both ways of
// opening the dialog.
TRecentFonts& RecentFonts() {
  static TRecentFonts fonts;
  return fonts;
}

std::string FormatDecimals(double value, int decimals, bool exact) {
  char buffer[64];
  // to_chars ignores the locale, so the decimal mark is a point everywhere. A number too long for
  // the buffer is reported as an error and shown as "0".
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (error != std::errc()) return "0";
  std::string text(buffer, end);
  // Trims 10.50 to "10.5" and 12.00 to "12"; with exact set, the zeros stay. The search for a
  // point protects whole numbers, as "10" would otherwise lose its zero.
  if (!exact && text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  // A small negative such as -0.001 at two decimals prints as "-0.00" and is trimmed to "-0",
  // which is shown as plain zero.
  return text == "-0" ? "0" : text;
}

TFormObjectText::TFormObjectText() : TDialogForm("TFormObjectText", "テキストオブジェクト") {
  resize(523, 316);
  setSizeGripEnabled(true);
  Memo = new QPlainTextEdit(this);
  Memo->setObjectName("Memo");
  layout()->addWidget(Memo);
  QLabel* labelFont = AddLabel("LabelFont", "フォント名");
  ComboBoxFont = AddComboBox("ComboBoxFont", {}, -1);
  UpDownFont = new CUpDown(this, "UpDownFont", 1, 10000, 5000);
  SpeedButton = new QPushButton(">>", this);
  SpeedButton->setObjectName("SpeedButton");
  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName("PopupMenu");
  // The ten items are created once without text; SpeedButton's handler names them each time the
  // menu opens. The index i ties an item to its place in RecentFonts().
  for (int i = 0; i < 10; ++i) {
    QAction* item = PopupMenu->addAction(QString());
    item->setObjectName(QString("RecentFontItem%1").arg(i));
    connect(item, &QAction::triggered, this, [this, i] {
      int index = -1;
      const std::string& name = RecentFonts()[size_t(i)];
      if (fonts == nullptr || !fonts->Find(name, index)) return;
      // setCurrentIndex doesn't raise activated, so the selection handler is called by hand.
      ComboBoxFont->setCurrentIndex(ComboBoxFont->findText(FromSjis(name)));
      ComboBoxFontSelect();
    });
  }
  QLabel* labelSize = AddLabel("LabelSize", "サイズ");
  ComboBoxSize = Numbers(
      AddComboBox("ComboBoxSize", {}, -1),
      {"3", "6", "8", "9", "10", "11", "12", "14", "18", "24", "30", "36", "48", "60", "72"}, "10");
  // The size and spacing arrows are read only for their direction.
  UpDownSize = new CUpDown(this, "UpDownSize", 1, 10000, 5000);
  QLabel* labelUnit = AddLabel("LabelUnit", "単位");
  ComboBoxUnit = AddComboBox("ComboBoxUnit", {"pt", "pixel"}, 0);
  CheckBoxBold = AddCheckBox("CheckBoxBold", "太字", false);
  CheckBoxItalic = AddCheckBox("CheckBoxItalic", "イタリック", false);
  CheckBoxUnder = AddCheckBox("CheckBoxUnder", "下線", false);
  CheckBoxStrike = AddCheckBox("CheckBoxStrike", "打ち消し", false);
  CheckBoxColumn = AddCheckBox("CheckBoxColumn", "縦書き", false);
  QLabel* labelCharMargin = AddLabel("LabelCharMargin", "字間");
  ComboBoxCharMargin =
      Numbers(AddComboBox("ComboBoxCharMargin", {}, -1), {"0", "1", "2", "3", "4", "5"}, "0");
  UpDownCM = new CUpDown(this, "UpDownCM", 1, 10000, 5000);
  QLabel* labelLineMargin = AddLabel("LabelLineMargin", "行間");
  ComboBoxLineMargin = Numbers(AddComboBox("ComboBoxLineMargin", {}, -1),
                               {"0", "1", "2", "3", "4", "5", "6", "7", "8"}, "0");
  UpDownLM = new CUpDown(this, "UpDownLM", 1, 10000, 5000);
  QLabel* labelAlign = AddLabel("LabelAlign", "文字揃え");
  ComboBoxAlign = AddComboBox("ComboBoxAlign", {"左揃え", "中央揃え", "右揃え"}, 0);
  QLabel* labelColor = AddLabel("LabelColor", "文字色");
  PaintBoxColor = new QPushButton(this);
  PaintBoxColor->setObjectName("PaintBoxColor");
  CheckBoxAA = AddCheckBox("CheckBoxAA", "AntiAliasing", false);
  CheckBoxEdge = AddCheckBox("CheckBoxEdge", "ふち取り", false);
  PanelEdge = new QWidget(this);
  PanelEdge->setObjectName("PanelEdge");
  auto* edgeRow = new QHBoxLayout(PanelEdge);
  edgeRow->setContentsMargins(0, 0, 0, 0);
  // The range starts at 1 because a stored width of 0 means no edge, which CheckBoxEdge stands
  // for.
  UpDownEdge = AddUpDown("UpDownEdge", 1, 64, 1);
  PaintBoxEdge = new QPushButton(this);
  PaintBoxEdge->setObjectName("PaintBoxEdge");
  edgeRow->addWidget(new QLabel(QString::fromUtf8("ふち幅"), PanelEdge));
  edgeRow->addWidget(UpDownEdge);
  edgeRow->addWidget(new QLabel("pixel", PanelEdge));
  edgeRow->addWidget(new QLabel(QString::fromUtf8("ふち色"), PanelEdge));
  edgeRow->addWidget(PaintBoxEdge);
  PanelEdge->hide();
  QLabel* labelRot = AddLabel("LabelRot", "回転");
  UpDownRot = AddUpDown("UpDownRot", -180, 180, 0);
  UpDownRot->setSuffix(QString::fromUtf8(" 度"));
  CheckBoxPreview = AddCheckBox("CheckBoxPreview", "プレビュー", true);
  StatusBar = AddLabel("StatusBar", "");

  // The settings in rows below the text, each control beside its caption
  // and each entry beside its arrows.
  auto* rows = new QVBoxLayout;
  // Widgets made by the Add helpers are taken out of the dialog's own layout before they go into a
  // row, so that no widget sits in two layouts.
  const auto row = [&](std::initializer_list<QWidget*> cells) {
    auto* line = new QHBoxLayout;
    for (QWidget* cell : cells) {
      layout()->removeWidget(cell);
      line->addWidget(cell);
    }
    line->addStretch();
    rows->addLayout(line);
  };
  for (CUpDown* arrows : {UpDownFont, UpDownSize, UpDownCM, UpDownLM})
    arrows->setFixedSize(16, ComboBoxSize->sizeHint().height());
  ComboBoxFont->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  ComboBoxFont->setMinimumContentsLength(24);
  row({labelFont, ComboBoxFont, UpDownFont, SpeedButton});
  row({labelSize, ComboBoxSize, UpDownSize, labelUnit, ComboBoxUnit, labelCharMargin,
       ComboBoxCharMargin, UpDownCM, labelLineMargin, ComboBoxLineMargin, UpDownLM});
  row({CheckBoxBold, CheckBoxItalic, CheckBoxUnder, CheckBoxStrike, CheckBoxColumn, labelAlign,
       ComboBoxAlign});
  row({labelColor, PaintBoxColor, CheckBoxAA, CheckBoxEdge, PanelEdge});
  row({labelRot, UpDownRot, CheckBoxPreview});
  // Index 1 puts the rows right after Memo. The cast relies on the base dialog's layout being a
  // QVBoxLayout.
  static_cast<QVBoxLayout*>(layout())->insertLayout(1, rows);
  // Taken out here and added again after the buttons, so the status text ends up at the bottom.
  layout()->removeWidget(StatusBar);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  BitBtnOk = buttons->button(QDialogButtonBox::Ok);
  BitBtnOk->setObjectName("BitBtnOk");
  BitBtnCancel = buttons->button(QDialogButtonBox::Cancel);
  BitBtnCancel->setObjectName("BitBtnCancel");
  layout()->addWidget(buttons);
  layout()->addWidget(StatusBar);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  Timer = new QTimer(this);
  Timer->setObjectName("Timer");
  Timer->setInterval(100);
  // The timer runs for the dialog's whole life, so ticks while it is hidden are skipped.
  connect(Timer, &QTimer::timeout, this, [this] {
    if (isVisible()) TimerTimer();
  });
  Timer->start();

  // Typing holds the preview back; switches and choices preview at once.
  connect(Memo, &QPlainTextEdit::textChanged, this, [this] { MarkPending(); });
  // clicked fires for the user but not for setChecked, so LoadFrom and UpdateColumnFromFont can
  // set these boxes without starting a preview.
  for (QCheckBox* box : {CheckBoxBold, CheckBoxItalic, CheckBoxUnder, CheckBoxStrike,
                         CheckBoxColumn, CheckBoxAA, CheckBoxEdge})
    connect(box, &QCheckBox::clicked, this, [this] { Preview(); });
  connect(CheckBoxPreview, &QCheckBox::clicked, this, [this](bool on) {
    if (on) Preview();
  });
  connect(ComboBoxAlign, &QComboBox::activated, this, [this] { Preview(); });
  connect(ComboBoxUnit, &QComboBox::activated, this, [this] {
    CheckSize();
    Preview();
  });
  connect(ComboBoxFont, &QComboBox::activated, this, [this] { ComboBoxFontSelect(); });
  connect(ComboBoxSize, &QComboBox::currentTextChanged, this, [this] {
    CheckSize();
    MarkPending();
  });
  for (QComboBox* box : {ComboBoxCharMargin, ComboBoxLineMargin})
    connect(box, &QComboBox::currentTextChanged, this, [this] { MarkPending(); });
  for (QSpinBox* box : {UpDownEdge, UpDownRot})
    connect(box, &QSpinBox::valueChanged, this, [this] { MarkPending(); });
  UpDownFont->onClick = [this](bool up) { UpDownFontClick(up); };
  UpDownSize->onClick = [this](bool up) { UpDownSizeChangingEx(up); };
  UpDownCM->onClick = [this](bool up) { UpDownCMChangingEx(up); };
  UpDownLM->onClick = [this](bool up) { UpDownLMChangingEx(up); };
  // The member is passed by reference, so one handler serves both the text and the edge colour.
  connect(PaintBoxColor, &QPushButton::clicked, this, [this] { PickColor(textColor); });
  connect(PaintBoxEdge, &QPushButton::clicked, this, [this] { PickColor(edgeColor); });
  connect(SpeedButton, &QPushButton::clicked, this, [this] {
    for (int i = 0; i < 10; ++i) {
      QAction* item = PopupMenu->actions()[i];
      const std::string& name = RecentFonts()[size_t(i)];
      item->setText(FromSjis(name));
      // Unused entries are hidden, and the font already chosen is greyed out.
      item->setVisible(!name.empty());
      item->setEnabled(FromSjis(name) != ComboBoxFont->currentText());
    }
    PopupMenu->popup(QCursor::pos());
  });
  PaintSwatches();
}

TFormObjectText::~TFormObjectText() = default;

// Cancelling leaves the colour as it was. An accepted colour is always opaque, see FromColorRef.
void TFormObjectText::PickColor(uint32_t& colour) {
  uint32_t ref = ToColorRef(colour);
  if (PickColorDialog(this, 0, ref)) {
    colour = FromColorRef(ref);
    Preview();
  }
  PaintSwatches();
}

void TFormObjectText::PaintSwatches() {
  for (auto [button, colour] : {std::pair{PaintBoxColor, textColor}, {PaintBoxEdge, edgeColor}}) {
    QPixmap swatch(32, 16);
    swatch.fill(QColor::fromRgba(colour));
    QPainter painter(&swatch);
    painter.setPen(QColor(255, 0, 0));
    // With a one-pixel pen, drawRect covers one pixel more than the given size, so 31 by 15
    // follows the edge of the 32 by 16 picture. The second call makes the frame two pixels thick.
    painter.drawRect(0, 0, 31, 15);
    painter.drawRect(1, 1, 29, 13);
    button->setIcon(swatch);
    button->setIconSize(swatch.size());
  }
}

namespace {
constexpr const char* kSection = "ObjectTextWindow";
}  // namespace

// Without a stored width nothing else is read and the defaults stay. A negative font index becomes
// 0; the upper end is checked in FillFontList, where the number of fonts is known.
void TFormObjectText::LoadSettings() {
  const CConfigFile* config = DialogConfig();
  int32_t width = 0, height = 0, index = 0;
  if (config == nullptr || !config->GetNum(kSection, "ClientWidth", width)) return;
  resize(width, this->height());
  if (config->GetNum(kSection, "ClientHeight", height)) resize(this->width(), height);
  if (config->GetNum(kSection, "LastFontIndex", index)) lastFontIndex = std::max(0, index);
}

void TFormObjectText::SaveSettings() {
  CConfigFile* config = DialogConfig();
  if (config == nullptr) return;
  config->SetNum(kSection, "ClientWidth", width());
  config->SetNum(kSection, "ClientHeight", height());
  config->SetNum(kSection, "LastFontIndex", lastFontIndex);
}

// Fills the list once, so later openings keep the selected font. While fonts is null the flag
// stays unset and a later call can still fill it.
void TFormObjectText::FillFontList() {
  if (fontListFilled || fonts == nullptr) return;
  fontListFilled = true;
  ComboBoxFont->clear();
  for (int i = 0; i < fonts->Count(); ++i) ComboBoxFont->addItem(FromSjis(fonts->NameAt(i)));
  ComboBoxFont->setCurrentIndex(lastFontIndex < fonts->Count() ? lastFontIndex : -1);
}

// loading holds back MarkPending and Preview while the widgets change one after another; otherwise
// a half-filled form could be written into the object. pending is cleared at the end so that no
// earlier change triggers a preview.
void TFormObjectText::LoadFrom(const CMangaVector& object) {
  loading = true;
  Memo->clear();
  const CTextBalloon& b = object.GetTextBalloon();
  CheckBoxBold->setChecked(b.IsBold());
  CheckBoxItalic->setChecked(b.IsItalic());
  CheckBoxUnder->setChecked(b.IsUnderline());
  CheckBoxStrike->setChecked(b.IsStrike());
  CheckBoxColumn->setChecked(b.IsColumn());
  CheckBoxAA->setChecked(object.GetAntiAlias() != 0);
  ComboBoxUnit->setCurrentIndex(b.GetUnit() == 1 ? 1 : 0);
  ComboBoxAlign->setCurrentIndex(std::clamp(b.GetAlign(), 0, 2));
  ComboBoxSize->setEditText(QString::fromStdString(FormatDecimals(b.GetSize(), 2)));
  ComboBoxCharMargin->setEditText(QString::fromStdString(FormatDecimals(b.GetCharMargin(), 2)));
  ComboBoxLineMargin->setEditText(QString::fromStdString(FormatDecimals(b.GetLineMargin(), 2)));
  textColor = object.GetColor();
  edgeColor = b.GetEdgeColor();
  CheckBoxEdge->setChecked(b.GetEdgeWidth() != 0);
  // A width of 0 unchecks the edge box, and the spinner, whose range starts at 1, then shows 1.
  UpDownEdge->setValue(b.GetEdgeWidth() != 0 ? b.GetEdgeWidth() : 1);
  UpDownRot->setValue(int(b.GetRotation() * 180.0 / std::numbers::pi));
  int index = -1;
  if (fonts != nullptr && fonts->Find(b.GetFontName(), index))
    ComboBoxFont->setCurrentIndex(ComboBoxFont->findText(FromSjis(b.GetFontName())));
  for (int32_t i = 0; i < b.GetLineCount(); ++i) Memo->appendPlainText(FromSjis(b.GetLine(i)));
  PaintSwatches();
  loading = false;
  pending = false;
}

// withText is false when several objects are edited: each takes the style but keeps its own lines
// and name.
void TFormObjectText::StoreTo(CMangaVector& object, bool withText) {
  CTextBalloon& b = object.GetTextBalloon();
  if (withText) {
    const QString text = Memo->toPlainText();
    // Empty text returns before anything is written, so the style isn't stored either.
    if (text.isEmpty()) return;
    b.ClearLines();
    // Blank lines are kept, so "a", an empty line and "b" give three lines. The first line also
    // becomes the object's name.
    for (const QString& line : text.split('\n')) b.AddLine(ToSjis(line));
    object.SetName(b.GetLine(0));
  }
  b.SetBold(CheckBoxBold->isChecked());
  b.SetItalic(CheckBoxItalic->isChecked());
  b.SetStrike(CheckBoxStrike->isChecked());
  b.SetUnderline(CheckBoxUnder->isChecked());
  b.SetColumn(CheckBoxColumn->isChecked());
  b.SetUnit(ComboBoxUnit->currentIndex() == 1 ? 1 : 0);
  b.SetAlign(std::max(0, ComboBoxAlign->currentIndex()));
  object.SetAntiAlias(CheckBoxAA->isChecked() ? 1 : 0);
  object.SetColor(textColor);
  b.SetEdgeColor(edgeColor);
  b.SetEdgeWidth(CheckBoxEdge->isChecked() ? UpDownEdge->value() : 0);
  // The spinner holds degrees and the balloon radians: 90 is stored as about 1.5708.
  b.SetRotation(UpDownRot->value() * std::numbers::pi / 180.0);
  // The first entry that does not parse keeps it and the ones after it.
  double value = 0;
  if (TryParseDouble(ComboBoxSize->currentText().toStdString(), value)) {
    b.SetSize(value);
    if (TryParseDouble(ComboBoxCharMargin->currentText().toStdString(), value)) {
      b.SetCharMargin(value);
      if (TryParseDouble(ComboBoxLineMargin->currentText().toStdString(), value))
        b.SetLineMargin(value);
    }
  }
  const std::string face = ToSjis(ComboBoxFont->currentText());
  b.SetFont(face, fonts != nullptr ? fonts->CharSetOf(face) : 0);
}

// Writes into the real object in the document, not a copy; AddText and EditTexts undo that on
// Cancel. Outside those two document_ is null and nothing happens. A disabled OK button means
// there is no text to show, and with two or more flagged objects the form doesn't belong to a
// single one.
void TFormObjectText::Preview() {
  if (loading || !CheckBoxPreview->isChecked() || !BitBtnOk->isEnabled()) return;
  CMangaVector* object = CurrentObject(document_);
  if (object == nullptr || object->GetType() != 12) return;
  if (document_->GetCurrentLayer()->GetVectorList().CountFlagged() >= 2) return;
  CWaitCursorScope wait;
  StoreTo(*object, true);
  object->BuildTextImage(object->GetTextBalloon());
  if (onPreview) onPreview();
}

void TFormObjectText::MarkPending() {
  if (loading) return;
  pending = true;
  // Each change restarts the wait, so the timer counts from the latest one.
  lastChange = GetTickMs();
}

void TFormObjectText::TimerTimer() {
  PanelEdge->setVisible(CheckBoxEdge->isChecked());
  // A hidden memo counts as having text, which keeps OK usable when several objects are edited.
  // Otherwise at least one line must be non-empty; line breaks alone don't count.
  bool text = Memo->isHidden();
  for (const QString& line : Memo->toPlainText().split('\n')) text = text || !line.isEmpty();
  BitBtnOk->setEnabled(text);
  // The unsigned difference stays right when a 32-bit tick count wraps: from 0xFFFFFF00 to
  // 0x00000100 is 512 ms. pending is cleared first, so one pause gives one preview.
  if (pending && uint32_t(GetTickMs() - lastChange) > 500) {
    pending = false;
    Preview();
  }
}

void TFormObjectText::CheckSize() {
  const double dpi = document_ != nullptr ? document_->GetDpi() : 300;
  double size = 0;
  if (!TryParseDouble(ComboBoxSize->currentText().toStdString(), size)) size = 10;
  // A point is 1/72 inch, so 72 pt is 300 pixels at 300 dpi and 600 pixels at 600 dpi; the second
  // shows the warning. It only informs, and the size can still be stored.
  const double pixels = ComboBoxUnit->currentIndex() == 1 ? size : size / 72.0 * dpi;
  StatusBar->setText(pixels > 512 ? QString::fromUtf8("最大文字サイズ(512px) を越えています")
                                  : QString());
  // The memo shows a vertical-writing twin in the face it is the twin of.
  QString family = ComboBoxFont->currentText();
  if (family.startsWith(QChar(kVerticalFaceMark))) family.remove(0, 1);
  QFont face = Memo->font();
  face.setFamily(family);
  Memo->setFont(face);
}

// Vertical writing follows the chosen face: a name starting with the mark turns the box on, any
// other turns it off.
void TFormObjectText::UpdateColumnFromFont() {
  CheckBoxColumn->setChecked(ComboBoxFont->currentText().startsWith(QChar(kVerticalFaceMark)));
}

void TFormObjectText::ComboBoxFontSelect() {
  UpdateColumnFromFont();
  CheckSize();
  MarkPending();
  // Remembered for SaveSettings, so the next run can start with the same font.
  lastFontIndex = ComboBoxFont->currentIndex();
}

// Moves the number by 0.5 and not below lowest. The size uses 0.5 and exact, so 10.5 goes up to
// "11.0" and 0.5 down stays "0.5". The spacings have no lower limit, so 0 goes down to "-0.5", and
// zeros at the end are trimmed. Text that isn't a number is left alone.
bool TFormObjectText::StepEntry(QComboBox* box, bool up, double lowest, int decimals, bool exact) {
  double value = 0;
  if (!TryParseDouble(box->currentText().toStdString(), value)) return false;
  value = std::max(lowest, value + (up ? 0.5 : -0.5));
  box->setEditText(QString::fromStdString(FormatDecimals(value, decimals, exact)));
  CheckSize();
  MarkPending();
  return true;
}

void TFormObjectText::UpDownSizeChangingEx(bool up) { StepEntry(ComboBoxSize, up, 0.5, 1, true); }

void TFormObjectText::UpDownCMChangingEx(bool up) {
  StepEntry(ComboBoxCharMargin, up, -std::numeric_limits<double>::infinity(), 2, false);
}

void TFormObjectText::UpDownLMChangingEx(bool up) {
  StepEntry(ComboBoxLineMargin, up, -std::numeric_limits<double>::infinity(), 2, false);
}

void TFormObjectText::UpDownFontClick(bool up) {
  const int count = ComboBoxFont->count();
  if (count == 0) return;
  const int index = ComboBoxFont->currentIndex();
  // Up moves towards the top of the list, stopping at either end. With nothing selected the index
  // is -1 and both directions lead to the first font.
  ComboBoxFont->setCurrentIndex(up ? std::max(0, index - 1) : std::min(count - 1, index + 1));
  ComboBoxFontSelect();
}

void TFormObjectText::PrepareRecentButton() {
  bool any = false;
  for (const std::string& name : RecentFonts()) any = any || !name.empty();
  SpeedButton->setEnabled(any);
}

int TFormObjectText::Show() {
  CheckSize();
  // CheckSize is called for the memo's font; the size warning it may have set is cleared so that
  // the dialog opens without one.
  StatusBar->clear();
  if (Memo->isVisible() && Memo->isEnabled()) Memo->setFocus();
  return ShowModal();
}

// Previews on a scratch object that is deleted whatever the answer, and inserts a fresh object on
// OK. The preview therefore leaves nothing behind, and the undo step covers only the final object.
bool TFormObjectText::AddText(CMangaEngine& document, CMangaUndo* undo,
                              const CMangaControl* control, int32_t x, int32_t y) {
  CMangaLayer* layer = document.GetCurrentLayer();
  if (layer == nullptr || layer->GetType() != kLayerVector) return false;
  document_ = &document;
  std::optional<CWaitCursorScope> wait(std::in_place);
  Memo->show();
  setWindowTitle(FromSjis(GetMessageText(205)));
  Memo->clear();
  // Clearing the memo can mark a change as pending, so this comes after it.
  pending = false;
  FillFontList();
  UpdateColumnFromFont();
  if (control != nullptr) {
    textColor = control->GetForeColor();
    edgeColor = control->GetBackColor();
  }
  PaintSwatches();
  PrepareRecentButton();
  CVectorList& objects = layer->GetVectorList();
  const int32_t before = objects.GetCurrentIndex();
  CMangaVector* scratch = document.InsertVectorObject(layer, layer->GetVectorInsertIndex());
  if (scratch == nullptr) {
    document_ = nullptr;
    return false;
  }
  scratch->SetDocument(&document);
  scratch->SetText(GetMessageText(9));
  scratch->SetPosition(x, y);
  CheckBoxPreview->setEnabled(true);
  // Ends the wait cursor before the modal dialog opens.
  wait.reset();
  const bool ok = Show() == 1;

  for (int32_t i = 0; i < objects.GetCount(); ++i) {
    // The scratch object is found by its pointer, so its place in the list doesn't matter.
    if (objects.GetItem(i) == scratch) {
      objects.Delete(i);
      break;
    }
  }
  // Puts back the selection from before the scratch object; the check covers a list that had no
  // current object.
  if (before >= 0 && before < objects.GetCount()) objects.SetCurrent(before);
  if (ok) {
    CMangaVector* object = document.InsertVectorObject(layer, layer->GetVectorInsertIndex());
    if (object != nullptr) {
      if (undo != nullptr)
        undo->PushVectorAdd(document.GetCurrentLayerIndex(), objects.GetCurrentIndex(),
                            "Vector (Add Text)");
      object->SetDocument(&document);
      // Gives the object its first line as text; StoreTo then replaces it with all the lines and
      // sets the style. split returns at least one piece, so front() is valid.
      object->SetText(ToSjis(Memo->toPlainText().split('\n').front()));
      StoreTo(*object, true);
      object->BuildTextImage(object->GetTextBalloon());
      object->SetPosition(x, y);
      document.MarkModified();
      AddRecentFont(RecentFonts(), ToSjis(ComboBoxFont->currentText()));
    }
  }
  document_ = nullptr;
  return ok;
}

// Needs a current object of type 12. One object is edited with its text and a live preview; with
// two or more flagged, only the style is applied to them.
bool TFormObjectText::EditTexts(CMangaEngine& document, CMangaUndo* undo) {
  CMangaVector* object = CurrentObject(&document);
  if (object == nullptr || object->GetType() != 12) return false;
  CMangaLayer* layer = document.GetCurrentLayer();
  CVectorList& objects = layer->GetVectorList();
  const std::string face = object->GetTextBalloon().GetFontName();
  int index = -1;
  // Asks before going on when the object's font isn't in the list. Cancelling returns before the
  // document or the dialog has been touched.
  if (fonts == nullptr || !fonts->Find(face, index)) {
    if (ShowMessageBox(this, GetMessageText(92) + "\n\n" + face, kMessageIconWarning,
                       kMessageButtonsOkCancel) != kMessageAnswerOk)
      return false;
  }
  document_ = &document;
  const bool several = objects.CountFlagged() >= 2;
  std::optional<CWaitCursorScope> wait(std::in_place);
  FillFontList();
  LoadFrom(*object);
  CMangaVector working;
  // Preview changes the object itself, so this copy keeps its state from before the dialog.
  working.CopyFrom(*object, &document);
  CheckBoxPreview->setEnabled(!several);
  PrepareRecentButton();
  // Hiding the memo also tells TimerTimer to leave OK enabled, although the memo is empty.
  Memo->setVisible(!several);
  if (several) Memo->clear();
  setWindowTitle(FromSjis(GetMessageText(several ? 206 : 204)));
  wait.reset();
  const bool ok = Show() == 1;
  const int32_t layerIndex = document.GetCurrentLayerIndex();
  if (ok) {
    wait.emplace();
    if (several) {
      // The whole layer is recorded before the first object changes, so one undo step covers all
      // of them.
      if (undo != nullptr) undo->PushLayer(*layer, layerIndex, "Vector Property");
      for (int32_t i = 0; i < objects.GetCount(); ++i) {
        CMangaVector* each = objects.GetItem(i);
        // Flagged objects of other types are skipped.
        if (!objects.IsFlagged(i) || each->GetType() != 12) continue;
        StoreTo(*each, false);
        each->BuildTextImage(each->GetTextBalloon());
      }
    } else {
      // The object first goes back to its state before the previews, so that the undo step records
      // that state and not the last preview. Only then are the final values stored.
      object->CopyFrom(working, &document);
      if (undo != nullptr)
        undo->PushVectorObject(*object, layerIndex, objects.GetCurrentIndex(), "Vector Property");
      StoreTo(*object, true);
      object->BuildTextImage(object->GetTextBalloon());
    }
    document.MarkModified();
    AddRecentFont(RecentFonts(), ToSjis(ComboBoxFont->currentText()));
    wait.reset();
  } else if (!several) {
    // Cancel removes whatever the previews wrote. With several objects nothing was previewed, so
    // nothing needs restoring.
    object->CopyFrom(working, &document);
  }
  // The dialog object is used again, so the memo must be visible for the next opening, and a null
  // document_ stops further previews.
  Memo->show();
  document_ = nullptr;
  return ok;
}

}  // namespace gesk
