/*
 * Builds the tool option window and carries its settings between the widgets, the settings file
 * and the control's options. FormCreate makes one page per kind of tool, connects the handlers,
 * reads the stored settings and shows the page of the current tool. The widgets hold most of the
 * values: UpdateOptions copies them to the control through ApplyToControl and then enables those
 * that suit the tool. The fill opacity takes its own way, from the slider or its edit straight
 * into the options. The stamp previews are drawn from the control's options and the active canvas,
 * not from the combo boxes.
 */
#include "ui/panels/ControlWin.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/ConfigFile.h"
#include "base/SysHelpers.h"
#include "document/MangaControl.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/ToolState.h"
#include "image/Image1.h"
#include "image/Image8.h"
#include "ui/panels/PanelHost.h"
#include "ui/panels/PanelLinks.h"
#include "ui/panels/PanelSurface.h"
#include "view/MangaView.h"

namespace gesk {

TFormControl* FormControl = nullptr;

namespace {

// Height of the strip above the pages that holds the tool icon and name. Pages start at this y,
// and the window is as high as its page plus this: 84 + 32 = 116 for the brush page.
constexpr int kBand = 32;
constexpr int kPageWidth = 185;
// Indexed by page number, like kPageNames below and pages_. A new page needs its entry at the same
// place in both tables, or the pages after it get the wrong height and name.
constexpr int kPageHeights[TFormControl::kPageCount] = {84,  93, 37,  117, 129, 110, 85,
                                                        130, 81, 111, 37,  33,  59,  33};
constexpr const char* kPageNames[TFormControl::kPageCount] = {
    "PanelBrush",  "PanelErase",     "PanelDot",   "PanelStamp",  "PanelFill",
    "PanelBucket", "PanelGrad",      "PanelPath",  "PanelSelect", "PanelWand",
    "PanelRange",  "PanelSelectPen", "PanelSpoit", "PanelNone"};

QCheckBox* Check(QWidget* page, const char* name, const char* text, int x, int y, bool checked) {
  auto* box = new QCheckBox(QString::fromUtf8(text), page);
  box->setObjectName(name);
  box->setChecked(checked);
  box->move(x, y);
  box->adjustSize();
  return box;
}

QLabel* Label(QWidget* page, const char* name, const char* text, int x, int y) {
  auto* label = new QLabel(QString::fromUtf8(text), page);
  label->setObjectName(name);
  label->move(x, y);
  label->adjustSize();
  return label;
}

// The order of the items matters: the index of the chosen one is what ApplyToControl passes on and
// SaveSettings stores, so a reordered list would change the meaning of settings already saved.
QComboBox* Combo(QWidget* page, const char* name, std::initializer_list<const char*> items, int x,
                 int y, int w, bool editable = false) {
  auto* box = new QComboBox(page);
  box->setObjectName(name);
  box->setEditable(editable);
  for (const char* item : items) box->addItem(QString::fromUtf8(item));
  box->setGeometry(x, y, w, 22);
  return box;
}

QLineEdit* Edit(QWidget* page, const char* name, const char* text, int x, int y, int w) {
  auto* edit = new QLineEdit(QString::fromUtf8(text), page);
  edit->setObjectName(name);
  edit->setGeometry(x, y, w, 22);
  // Keeps the input method out of the number fields, so typed digits arrive directly instead of
  // being composed first.
  edit->setAttribute(Qt::WA_InputMethodEnabled, false);
  return edit;
}

// The 16 pixel wide arrows are placed by the caller right behind their edit: an edit at x 8 with
// width 40 takes its arrows at x 48. The buddy may be null, as for the line width.
CUpDown* Spin(QWidget* page, const char* name, int minimum, int maximum, int position, int x, int y,
              QLineEdit* buddy) {
  auto* spin = new CUpDown(page, name, minimum, maximum, position);
  spin->setGeometry(x, y, 16, 22);
  spin->SetBuddy(buddy);
  return spin;
}

CPanelSurface* PaintBox(QWidget* parent, const char* name, int x, int y, int w, int h) {
  auto* box = new CPanelSurface(parent);
  box->setObjectName(name);
  box->setGeometry(x, y, w, h);
  return box;
}

uint8_t Flag(const QCheckBox* box) { return box->isChecked() ? 1 : 0; }

// Drops the fraction, so 49.7 gives 49. NaN, the one value that differs from itself, gives 0, and
// values beyond the int32 range are held at its ends, because converting them directly would be
// undefined.
int32_t Truncate(double v) {
  if (!(v == v)) return 0;
  return int32_t(std::clamp(v, double(std::numeric_limits<int32_t>::min()),
                            double(std::numeric_limits<int32_t>::max())));
}

// Maps 0 to 100 percent onto 0 to 255, rounded to the nearest: 20 gives 51 and 100 gives 255.
int32_t PercentToAlpha(double percent) {
  return int32_t(RoundToNearestInt(percent * 255.0 / 100.0));
}

}  // namespace

TFormControl::TFormControl() : TPanelForm("TFormControl", "ツールオプション", "ControlWindow") {
  FormCreate();
}

TFormControl::~TFormControl() = default;

// Null when there is no panel host, or when the host has no control; callers test for it before
// use.
CMangaControl* TFormControl::Control() const {
  return PanelHost() ? PanelHost()->Control() : nullptr;
}

// The resolution used to convert line widths between pixels, cm and inches. Without an open view
// or engine it falls back to 600, the value the width editor is also set up with in FormCreate.
int TFormControl::ActiveDpi() const {
  CMangaView* view = PanelHost() ? PanelHost()->ActiveView() : nullptr;
  CMangaEngine* engine = view ? view->GetEngine() : nullptr;
  return engine ? engine->GetDpi() : 600;
}

// The order of the steps counts. The widgets must exist before they are connected and hooked, the
// defaults are set before ReadSettings so that a missing key leaves them standing, and the page is
// chosen last, when everything it shows is ready.
void TFormControl::FormCreate() {
  TimerUpdate = new QTimer(this);
  TimerUpdate->setObjectName("TimerUpdate");
  TimerUpdate->setInterval(250);
  connect(TimerUpdate, &QTimer::timeout, this, [this] { TimerUpdateTimer(); });

  PaintBoxTool = PaintBox(this, "PaintBoxTool", 4, 4, 24, 22);
  LabelTool = Label(this, "LabelTool", "", 36, 8);
  LabelTool->resize(145, 16);
  Pages = new QStackedWidget(this);
  Pages->setObjectName("Pages");
  for (int i = 0; i < kPageCount; ++i) {
    // Made without a parent; addWidget hands the page to the stack, which owns and deletes it from
    // then on.
    auto* page = new QWidget;
    page->setObjectName(kPageNames[i]);
    page->resize(kPageWidth, kPageHeights[i]);
    pages_[size_t(i)] = page;
    Pages->addWidget(page);
  }
  PanelBrush = pages_[kPageBrush];
  PanelErase = pages_[kPageErase];
  PanelDot = pages_[kPageDot];
  PanelStamp = pages_[kPageStamp];
  PanelFill = pages_[kPageFill];
  PanelBucket = pages_[kPageBucket];
  PanelGrad = pages_[kPageGrad];
  PanelPath = pages_[kPagePath];
  PanelSelect = pages_[kPageSelect];
  PanelWand = pages_[kPageWand];
  PanelRange = pages_[kPageRange];
  PanelSelectPen = pages_[kPageSelectPen];
  PanelSpoit = pages_[kPageSpoit];
  PanelNone = pages_[kPageNone];

  // Brush.
  Label(PanelBrush, "LabelBrushBuffer", "補正", 8, 6);
  ComboBoxBrushBuffer = Combo(PanelBrush, "ComboBoxBrushBuffer", {}, 40, 2, 50);
  // Item i shows the number i, so the current index can be used directly as the value, from 0 to
  // 20.
  for (int i = 0; i <= 20; ++i) ComboBoxBrushBuffer->addItem(QString::number(i));
  CheckBoxBrushBezier = Check(PanelBrush, "CheckBoxBrushBezier", "曲線補完", 100, 4, false);
  CheckBoxBrushPress = Check(PanelBrush, "CheckBoxBrushPress", "筆圧適用", 8, 28, true);
  CheckBoxBrushAA = Check(PanelBrush, "CheckBoxBrushAA", "アンチエイリアシング", 8, 46, true);
  CheckBoxBrushAA->setToolTip(QString::fromUtf8("アンチエイリアシングを適用します"));
  CheckBoxBrushDither = Check(PanelBrush, "CheckBoxBrushDither", "ディザ", 8, 64, false);
  // Eraser.
  CheckBoxErasePressureSize =
      Check(PanelErase, "CheckBoxErasePressureSize", "筆圧サイズ", 8, 4, true);
  CheckBoxErasePressureTrans =
      Check(PanelErase, "CheckBoxErasePressureTrans", "筆圧透明度", 8, 26, false);
  CheckBoxEraseFade = Check(PanelErase, "CheckBoxEraseFade", "ソフトエッジ", 8, 48, false);
  CheckBoxEraseDither = Check(PanelErase, "CheckBoxEraseDither", "ディザ合成", 8, 70, false);
  // Dot.
  EditDot = Edit(PanelDot, "EditDot", "1", 8, 8, 40);
  UpDownDot = Spin(PanelDot, "UpDownDot", 1, 3, 1, 48, 8, EditDot);
  Label(PanelDot, "LabelDot", "pixel", 70, 12);
  // Stamp.
  Label(PanelStamp, "LabelStampMode", "モード", 8, 6);
  ComboBoxStampMode = Combo(PanelStamp, "ComboBoxStampMode", {"コピー", "パターン"}, 60, 2, 110);
  Label(PanelStamp, "LabelStampType", "タイプ", 8, 32);
  ComboBoxStampType =
      Combo(PanelStamp, "ComboBoxStampType", {"ソリッド", "なめらか", "ディザ合成"}, 60, 28, 110);
  PaintBoxStamp = PaintBox(PanelStamp, "PaintBoxStamp", 48, 58, 50, 50);
  PaintBoxStamp2 = PaintBox(PanelStamp, "PaintBoxStamp2", 104, 58, 50, 50);
  PaintBoxStamp->installEventFilter(this);
  // Shape fill.
  Label(PanelFill, "LabelFillAlpha", "濃度", 8, 6);
  PaintBoxFillAlpha = PaintBox(PanelFill, "PaintBoxFillAlpha", 40, 6, 73, 18);
  PaintBoxFillAlpha->installEventFilter(this);
  EditFillAlpha = Edit(PanelFill, "EditFillAlpha", "100", 118, 4, 36);
  UpDownFillAlpha = Spin(PanelFill, "UpDownFillAlpha", 1, 100, 100, 154, 4, EditFillAlpha);
  Label(PanelFill, "LabelFillAlphaPercent", "%", 172, 8);
  EditFillAlpha->installEventFilter(this);
  CheckBoxFillAA = Check(PanelFill, "CheckBoxFillAA", "アンチエイリアシング", 8, 28, true);
  CheckBoxFillCenter = Check(PanelFill, "CheckBoxFillCenter", "中央", 8, 46, false);
  CheckBoxFillOddEven = Check(PanelFill, "CheckBoxFillOddEven", "奇偶規則", 90, 46, false);
  CheckBoxFillAspect = Check(PanelFill, "CheckBoxFillAspect", "縦横比固定", 8, 64, false);
  CheckBoxFillRound = Check(PanelFill, "CheckBoxFillRound", "丸める", 8, 84, false);
  LabelFillRoundRate = Label(PanelFill, "LabelFillRoundRate", "曲率", 70, 86);
  ComboBoxFillRound =
      Combo(PanelFill, "ComboBoxFillRound", {"100", "80", "60", "40", "20"}, 100, 82, 50, true);
  UpDownFillRound =
      Spin(PanelFill, "UpDownFillRound", 0, 100, 100, 150, 82, ComboBoxFillRound->lineEdit());
  UpDownFillRound->SetIncrement(5);
  LabelFillRoundRatePercent = Label(PanelFill, "LabelFillRoundRatePercent", "%", 170, 86);
  LabelFillWidth = Label(PanelFill, "LabelFillWidth", "線幅", 8, 108);
  EditFillWidth = Edit(PanelFill, "EditFillWidth", "15", 40, 104, 50);
  // Has no buddy, because the edit may hold a width in cm or inches. Its own position, starting
  // halfway at 5000, is not read anywhere here; UpDownFillWidthClick uses only the direction of
  // the click.
  UpDownFillWidth = Spin(PanelFill, "UpDownFillWidth", 0, 10000, 5000, 90, 104, nullptr);
  ComboBoxFillWidth = Combo(PanelFill, "ComboBoxFillWidth", {"pixel", "cm", "inch"}, 110, 104, 70);
  EditFillWidth->installEventFilter(this);
  // Bucket.
  Label(PanelBucket, "LabelBucketType", "参照", 8, 6);
  ComboBoxBucketType =
      Combo(PanelBucket, "ComboBoxBucketType", {"統合画像", "アクティブレイヤー"}, 50, 2, 130);
  Label(PanelBucket, "LabelBucketExtend", "拡張", 8, 32);
  EditBucketExtend = Edit(PanelBucket, "EditBucketExtend", "0", 50, 28, 40);
  UpDownBucketExtend = Spin(PanelBucket, "UpDownBucketExtend", 0, 32, 0, 90, 28, EditBucketExtend);
  Label(PanelBucket, "LabelBucketExtendPx", "px", 110, 32);
  CheckBoxBucketAA = Check(PanelBucket, "CheckBoxBucketAA", "アンチエイリアシング", 8, 56, false);
  CheckBoxBucketProtect = Check(PanelBucket, "CheckBoxBucketProtect", "線の保護", 8, 80, true);
  CheckBoxBucketProtect->setToolTip(QString::fromUtf8("黒い部分を保護します"));
  // Gradation.
  Label(PanelGrad, "LabelGradType", "形状", 8, 6);
  ComboBoxGradType = Combo(PanelGrad, "ComboBoxGradType", {"線形", "円形 ", "円形２"}, 50, 2, 130);
  Label(PanelGrad, "LabelGradWrap", "ラップ", 8, 32);
  ComboBoxGradWrap =
      Combo(PanelGrad, "ComboBoxGradWrap", {"クランプ", "繰り返し", "ミラー"}, 50, 28, 130);
  Label(PanelGrad, "LabelGradFill", "塗り", 8, 58);
  ComboBoxGradFill =
      Combo(PanelGrad, "ComboBoxGradFill", {"前景～背景", "前景色のみ"}, 50, 54, 130);
  // Path.
  const char* radioNames[6] = {"RadioButtonVertex", "RadioButtonAdd",   "RadioButtonDelete",
                               "RadioButtonPick",   "RadioButtonWidth", "RadioButtonDiv"};
  const char* radioTexts[6] = {"頂点の操作", "(+) 頂点の追加",       "(-) 頂点の削除",
                               "線の変形",   "ストロークの太さ調整", "フレームの分割"};
  const char* radioHints[6] = {"", "+Shift", "+Control", "", "", ""};
  // The button's index is also the sub-tool number that PathRadioClick selects, so the order of
  // the three tables must follow the sub-tools. The buttons share one parent, which makes them
  // exclude each other.
  for (int i = 0; i < 6; ++i) {
    auto* radio = new QRadioButton(QString::fromUtf8(radioTexts[i]), PanelPath);
    radio->setObjectName(radioNames[i]);
    if (*radioHints[i]) radio->setToolTip(radioHints[i]);
    radio->move(8, 4 + 21 * i);
    radio->adjustSize();
    connect(radio, &QRadioButton::clicked, this, [this, i] { PathRadioClick(i); });
    PathRadios[size_t(i)] = radio;
  }
  PathRadios[0]->setChecked(true);
  RadioButtonVertex = PathRadios[0];
  RadioButtonAdd = PathRadios[1];
  RadioButtonDelete = PathRadios[2];
  RadioButtonPick = PathRadios[3];
  RadioButtonWidth = PathRadios[4];
  RadioButtonDiv = PathRadios[5];
  // Selection.
  CheckBoxSelectAA = Check(PanelSelect, "CheckBoxSelectAA", "アンチエイリアシング", 8, 4, true);
  CheckBoxSelectCenter = Check(PanelSelect, "CheckBoxSelectCenter", "中央", 8, 22, false);
  CheckBoxSelectOddEven = Check(PanelSelect, "CheckBoxSelectOddEven", "奇偶規則", 90, 22, false);
  CheckBoxSelectAspect = Check(PanelSelect, "CheckBoxSelectAspect", "縦横比固定", 8, 40, false);
  CheckBoxSelectRound = Check(PanelSelect, "CheckBoxSelectRound", "丸める", 8, 58, false);
  LabelSelectRoundRate = Label(PanelSelect, "LabelSelectRoundRate", "曲率", 70, 60);
  ComboBoxSelectRound =
      Combo(PanelSelect, "ComboBoxSelectRound", {"100", "80", "60", "40", "20"}, 100, 56, 50, true);
  UpDownSelectRound =
      Spin(PanelSelect, "UpDownSelectRound", 0, 100, 100, 150, 56, ComboBoxSelectRound->lineEdit());
  UpDownSelectRound->SetIncrement(5);
  LabelSelectRoundRatePercent = Label(PanelSelect, "LabelSelectRoundRatePercent", "%", 170, 60);
  // Wand.
  Label(PanelWand, "LabelWandType", "参照", 8, 6);
  ComboBoxWandType =
      Combo(PanelWand, "ComboBoxWandType", {"統合画像", "アクティブレイヤー"}, 50, 2, 130);
  Label(PanelWand, "LabelWandExtend", "拡張", 8, 32);
  EditWandExtend = Edit(PanelWand, "EditWandExtend", "0", 50, 28, 40);
  UpDownWandExtend = Spin(PanelWand, "UpDownWandExtend", 0, 32, 0, 90, 28, EditWandExtend);
  Label(PanelWand, "LabelWandExtendPx", "px", 110, 32);
  CheckBoxWandAA = Check(PanelWand, "CheckBoxWandAA", "アンチエイリアシング", 8, 56, false);
  CheckBoxWandRef = Check(PanelWand, "CheckBoxWandRef", "選択範囲も参照する", 8, 80, true);
  // Colour range.
  Label(PanelRange, "LabelRange", "色域", 8, 12);
  EditRange = Edit(PanelRange, "EditRange", "8", 50, 8, 40);
  UpDownRange = Spin(PanelRange, "UpDownRange", 1, 255, 8, 90, 8, EditRange);
  // Selection pen.
  CheckBoxSelectPenAA =
      Check(PanelSelectPen, "CheckBoxSelectPenAA", "アンチエイリアシング", 8, 6, true);
  // Eyedropper.
  CheckBoxSpoitIgnore =
      Check(PanelSpoit, "CheckBoxSpoitIgnore", "レイヤーカラーを無視する", 8, 6, false);
  CheckBoxSpoitDraft =
      Check(PanelSpoit, "CheckBoxSpoitDraft", "下書きレイヤーを無視する", 8, 32, true);
  // None.
  Label(PanelNone, "LabelNone", "ツール設定はありません", 8, 8);

  // Handlers.
  connect(ComboBoxFillWidth, QOverload<int>::of(&QComboBox::activated), this,
          [this] { ComboBoxFillWidthSelect(); });
  // The direction is passed on here, since the handler changes the text of the edit itself. The
  // opacity arrows below ignore it and read the position they have reached.
  UpDownFillWidth->onClick = [this](bool up) { UpDownFillWidthClick(up); };
  UpDownFillAlpha->onClick = [this](bool) { UpDownFillAlphaClick(); };
  for (QCheckBox* box : {CheckBoxFillRound, CheckBoxSelectRound})
    connect(box, &QCheckBox::clicked, this, [this] { UpdateOptions(); });
  connect(ComboBoxWandType, QOverload<int>::of(&QComboBox::activated), this,
          [this] { UpdateOptions(); });
  // Choosing a rounding rate also turns rounding on. A setChecked from code does not emit clicked,
  // so the connection above would not fire and UpdateOptions has to be called here.
  auto tickFill = [this] {
    CheckBoxFillRound->setChecked(true);
    UpdateOptions();
  };
  auto tickSelect = [this] {
    CheckBoxSelectRound->setChecked(true);
    UpdateOptions();
  };
  connect(ComboBoxFillRound, QOverload<int>::of(&QComboBox::activated), this, tickFill);
  UpDownFillRound->onMouseDown = tickFill;
  connect(ComboBoxSelectRound, QOverload<int>::of(&QComboBox::activated), this, tickSelect);
  UpDownSelectRound->onMouseDown = tickSelect;
  for (QComboBox* box : {ComboBoxGradType, ComboBoxGradWrap, ComboBoxGradFill})
    connect(box, QOverload<int>::of(&QComboBox::activated), this, [this] { DrawStampPreview(); });
  connect(ComboBoxStampMode, QOverload<int>::of(&QComboBox::activated), this,
          [this] { ComboBoxStampModeSelect(); });

  // Keys and wheel turns of the check boxes reach the form.
  QCheckBox* hooked[25] = {CheckBoxBrushPress,
                           CheckBoxBrushAA,
                           CheckBoxBrushDither,
                           CheckBoxBrushBezier,
                           CheckBoxErasePressureSize,
                           CheckBoxErasePressureTrans,
                           CheckBoxEraseFade,
                           CheckBoxEraseDither,
                           CheckBoxSelectAA,
                           CheckBoxSelectOddEven,
                           CheckBoxSelectCenter,
                           CheckBoxSelectAspect,
                           CheckBoxSelectRound,
                           CheckBoxSelectPenAA,
                           CheckBoxWandRef,
                           CheckBoxWandAA,
                           CheckBoxFillAA,
                           CheckBoxFillOddEven,
                           CheckBoxFillCenter,
                           CheckBoxFillAspect,
                           CheckBoxFillRound,
                           CheckBoxBucketAA,
                           CheckBoxBucketProtect,
                           CheckBoxSpoitIgnore,
                           CheckBoxSpoitDraft};
  // The count comes from hooks_, so hooked must hold at least that many boxes; change both sizes
  // together when a check box is added.
  for (size_t i = 0; i < hooks_.size(); ++i) HookControl(hooks_[i], hooked[i]);

  // Defaults the widgets do not hold by themselves.
  CheckBoxBrushBezier->setChecked(true);
  for (QComboBox* box : {ComboBoxGradType, ComboBoxGradWrap, ComboBoxWandType, ComboBoxBucketType,
                         ComboBoxGradFill, ComboBoxBrushBuffer})
    box->setCurrentIndex(0);
  ComboBoxStampMode->setCurrentIndex(1);
  ComboBoxStampType->setCurrentIndex(1);

  // Only one edit and one unit box are bound, as a line has a single width. It starts at 15
  // pixels, the same number the edit was created with.
  widthEdit_.Bind(EditFillWidth, ComboBoxFillWidth, nullptr, nullptr);
  widthEdit_.SetUnitsAndSizes(CUnitSizeEdit::kPixel, 15.0, CUnitSizeEdit::kPixel, 1.0, 600);

  fillAlpha_.SetBounds(0, 0, PaintBoxFillAlpha->width(), PaintBoxFillAlpha->height());
  fillAlpha_.SetRange(0, 100);
  // Adds the slider's single value, which GetValue and SetValue address as index 0 from here on.
  fillAlpha_.AddValue(100);

  Pages->setGeometry(0, kBand, kPageWidth, kPageHeights[kPageBrush]);
  setFixedSize(kPageWidth, kPageHeights[kPageBrush]);

  // The default place is used only when no stored one could be read. Without a host neither is
  // tried.
  if (PanelHost() && !ReadPlacement(false)) PlaceDefault();
  ReadSettings();

  // The preview images take the size of their paint boxes, 50 by 50. DrawStampCopy finds the
  // centre from this size and DrawStampPreview loops over it, so both need it set first.
  stamp1_.Resize(PaintBoxStamp->width(), PaintBoxStamp->height());
  stamp2_.Resize(PaintBoxStamp2->width(), PaintBoxStamp2->height());
  stamp1_.Fill(0xFFFFFFFF);
  stamp2_.Fill(0xFFFFFFFF);
  // Replaces the brush page size set above by the size of the page that belongs to the current
  // tool, with the strip included.
  ShowToolPage();
  DrawToolIcon();
}

// Runs once the widgets have their defaults, and leaves them alone without a settings file.
// Setting a box or a list from code emits neither clicked nor activated, so the values read do not
// reach the control through those handlers; ApplyToControl has to carry them over.
void TFormControl::ReadSettings() {
  CConfigFile* c = PanelHost() ? PanelHost()->Config() : nullptr;
  if (c == nullptr) return;
  const std::string& s = Section();
  // A stored value outside its control's range is taken as a mistyped key:
  // the control keeps its default.
  auto flag = [&](const char* key, QCheckBox* box) {
    bool v = false;
    if (c->GetBool(s, key, v)) box->setChecked(v);
  };
  auto index = [&](const char* key, QComboBox* box) {
    int32_t v = 0;
    if (c->GetNum(s, key, v) && v >= 0 && v < box->count()) box->setCurrentIndex(v);
  };
  // Checked against the limits of the arrows themselves: the dot size allows 1 to 3, so a stored 7
  // is ignored and the default 1 stays.
  auto spin = [&](const char* key, CUpDown* upDown) {
    int32_t v = 0;
    if (c->GetNum(s, key, v) && v >= upDown->Minimum() && v <= upDown->Maximum())
      upDown->SetPosition(v);
  };
  // Unlike the whole numbers above, a real outside its range is moved to the nearest end instead
  // of being ignored: an eraser radius of 900 becomes 500. Infinity and NaN are ignored and leave
  // out as it was.
  auto real = [&](const char* key, double lo, double hi, double& out) {
    double v = 0;
    if (c->GetReal(s, key, v) && std::isfinite(v)) out = std::clamp(v, lo, hi);
  };
  flag("FillAA", CheckBoxFillAA);
  spin("FillBucketExtend", UpDownBucketExtend);
  index("FillBucketType", ComboBoxBucketType);
  flag("FillBucketAA", CheckBoxBucketAA);
  flag("FillBucketProtect", CheckBoxBucketProtect);
  int32_t width = 0;
  if (c->GetNum(s, "FillWidth", width)) {
    EditFillWidth->setText(QString::number(width));
    // Hands the new text to widthEdit_, from which ApplyToControl and SaveSettings take the width.
    // The unit is still the pixel set in FormCreate, so the stored number is read as pixels.
    UpdateFillWidth();
  }
  flag("FillOddEven", CheckBoxFillOddEven);
  flag("SelectAA", CheckBoxSelectAA);
  flag("SelectOddEven", CheckBoxSelectOddEven);
  index("SelectWandType", ComboBoxWandType);
  spin("SelectWandExtend", UpDownWandExtend);
  flag("SelectWandRef", CheckBoxWandRef);
  flag("SelectWandAA", CheckBoxWandAA);
  spin("SelectRangeThreshold", UpDownRange);
  flag("SelectPenAA", CheckBoxSelectPenAA);
  index("GradType", ComboBoxGradType);
  index("GradWrap", ComboBoxGradWrap);
  index("GradFill", ComboBoxGradFill);
  flag("BrushAA", CheckBoxBrushAA);
  flag("BrushBezier", CheckBoxBrushBezier);
  spin("BrushDot", UpDownDot);
  index("BrushStamp", ComboBoxStampType);
  index("BrushStampMode", ComboBoxStampMode);
  index("BrushBuffer", ComboBoxBrushBuffer);
  flag("ErasePressureSize", CheckBoxErasePressureSize);
  flag("ErasePressureTrans", CheckBoxErasePressureTrans);
  flag("EraseSoftEdge", CheckBoxEraseFade);
  if (CMangaControl* control = Control()) {
    CBrushInfo* eraser = control->GetEraserBrush();
    // Starts from the present width, so a missing key keeps it. The result goes into both width
    // and R, which leaves the two equal even when nothing was stored.
    double r = eraser->width;
    real("EraserR", 1.0, 500.0, r);
    eraser->width = eraser->R = r;
    real("EraserMinR", 0.0, 1.0, eraser->minR);
    real("EraserAlpha", 0.0, 1.0, eraser->alpha);
  }
  flag("SpoitIgnoreColor", CheckBoxSpoitIgnore);
  flag("SpoitIgnoreDraft", CheckBoxSpoitDraft);
}

// Uses the same section and keys as ReadSettings, so a key added here must be read there as well.
// Pen pressure, the two dither boxes, rounding, aspect, centre and the fill opacity are not
// stored.
void TFormControl::SaveSettings() {
  CConfigFile* c = PanelHost() ? PanelHost()->Config() : nullptr;
  if (c == nullptr) return;
  const std::string& s = Section();
  WritePlacement(false);
  c->SetBool(s, "BrushAA", CheckBoxBrushAA->isChecked());
  c->SetBool(s, "BrushBezier", CheckBoxBrushBezier->isChecked());
  c->SetNum(s, "BrushDot", UpDownDot->Position());
  c->SetNum(s, "BrushStamp", ComboBoxStampType->currentIndex());
  c->SetNum(s, "BrushStampMode", ComboBoxStampMode->currentIndex());
  c->SetNum(s, "BrushBuffer", ComboBoxBrushBuffer->currentIndex());
  c->SetBool(s, "ErasePressureSize", CheckBoxErasePressureSize->isChecked());
  c->SetBool(s, "ErasePressureTrans", CheckBoxErasePressureTrans->isChecked());
  c->SetBool(s, "EraseSoftEdge", CheckBoxEraseFade->isChecked());
  // Without a control the values of a newly made brush are written, so the eraser keys are present
  // in either case.
  CBrushInfo fallback;
  const CBrushInfo* eraser = Control() ? Control()->GetEraserBrush() : &fallback;
  c->SetReal(s, "EraserR", eraser->width);
  c->SetReal(s, "EraserMinR", eraser->minR);
  c->SetReal(s, "EraserAlpha", eraser->alpha);
  c->SetBool(s, "FillAA", CheckBoxFillAA->isChecked());
  // Only the whole part is kept: a width of 15.7 is stored as 15, matching the integer that
  // ReadSettings expects.
  c->SetNum(s, "FillWidth", Truncate(widthEdit_.Width()));
  c->SetBool(s, "FillOddEven", CheckBoxFillOddEven->isChecked());
  c->SetNum(s, "FillBucketExtend", UpDownBucketExtend->Position());
  c->SetNum(s, "FillBucketType", ComboBoxBucketType->currentIndex());
  c->SetBool(s, "FillBucketAA", CheckBoxBucketAA->isChecked());
  c->SetBool(s, "FillBucketProtect", CheckBoxBucketProtect->isChecked());
  c->SetBool(s, "SelectAA", CheckBoxSelectAA->isChecked());
  c->SetBool(s, "SelectOddEven", CheckBoxSelectOddEven->isChecked());
  c->SetNum(s, "SelectWandExtend", UpDownWandExtend->Position());
  c->SetNum(s, "SelectWandType", ComboBoxWandType->currentIndex());
  c->SetNum(s, "SelectRangeThreshold", UpDownRange->Position());
  c->SetBool(s, "SelectPenAA", CheckBoxSelectPenAA->isChecked());
  c->SetBool(s, "SelectWandRef", CheckBoxWandRef->isChecked());
  c->SetBool(s, "SelectWandAA", CheckBoxWandAA->isChecked());
  c->SetNum(s, "GradType", ComboBoxGradType->currentIndex());
  c->SetNum(s, "GradWrap", ComboBoxGradWrap->currentIndex());
  c->SetNum(s, "GradFill", ComboBoxGradFill->currentIndex());
  c->SetBool(s, "SpoitIgnoreColor", CheckBoxSpoitIgnore->isChecked());
  c->SetBool(s, "SpoitIgnoreDraft", CheckBoxSpoitDraft->isChecked());
}

// Copies the widgets one way, into the control's options and its eraser and stamp brushes; nothing
// is read back. The fill opacity is not among them, as SetFillAlphaFromPercent and the slider's
// release write it themselves.
void TFormControl::ApplyToControl() {
  CMangaControl* control = Control();
  if (control == nullptr) return;
  TToolOptions& o = control->GetOptions();
  o.brushAA = Flag(CheckBoxBrushAA);
  o.brushPress = Flag(CheckBoxBrushPress);
  o.brushDither = Flag(CheckBoxBrushDither);
  o.eraseDither = Flag(CheckBoxEraseDither);
  o.bezier = CheckBoxBrushBezier->isChecked() ? 1 : 0;
  o.dotSize = UpDownDot->Position();
  o.brushBuffer = ComboBoxBrushBuffer->currentIndex();
  o.stampMode = ComboBoxStampMode->currentIndex();
  o.stampType = ComboBoxStampType->currentIndex();
  // The pattern is fetched only for the stamp tool in pattern mode; otherwise the options keep the
  // pattern they had.
  if (GetToolState().IsStampTool() && o.stampMode == 1) {
    const TStampPattern pattern = PanelLinks().BrushStampPattern();
    // All three are cleared before one is set by depth. DrawStampPreview takes the first that is
    // not null, in the order 32, 8, 1, so a 32 bpp pattern left over would hide a newly chosen 8
    // bpp one.
    o.pattern32 = nullptr;
    o.pattern8 = nullptr;
    o.pattern1 = nullptr;
    if (pattern.depth == 32) o.pattern32 = pattern.image32;
    if (pattern.depth == 8) o.pattern8 = pattern.image8;
    if (pattern.depth == 1) o.pattern1 = pattern.image1;
    // Must come after the mode and the pattern have been stored, because the preview reads them
    // from the options.
    DrawStampPreview();
  }
  o.spoitIgnore = Flag(CheckBoxSpoitIgnore);
  o.spoitDraft = Flag(CheckBoxSpoitDraft);
  CBrushInfo* eraser = control->GetEraserBrush();
  eraser->pressWidth = Flag(CheckBoxErasePressureSize);
  eraser->pressTrans = Flag(CheckBoxErasePressureTrans);
  eraser->softEdge = Flag(CheckBoxEraseFade);
  // Type 0 is the solid stamp with a hard edge; types 1 and 2, smooth and dithered, both use the
  // soft edge.
  control->GetStampBrush()->softEdge = ComboBoxStampType->currentIndex() != 0 ? 1 : 0;
  o.fillAA = Flag(CheckBoxFillAA);

  o.bucketType = ComboBoxBucketType->currentIndex();
  o.bucketExtend = UpDownBucketExtend->Position();
  o.bucketAA = Flag(CheckBoxBucketAA);
  o.bucketProtect = Flag(CheckBoxBucketProtect);
  o.fillRound = Flag(CheckBoxFillRound);
  // The arrows count in percent while the option is a fraction, so 80 becomes 0.8. The selection's
  // rate below is converted in the same way.
  o.fillRoundRate = UpDownFillRound->Position() * 0.01;
  o.fillWidth = widthEdit_.Width();
  o.fillOddEven = Flag(CheckBoxFillOddEven);
  o.fillAspect = Flag(CheckBoxFillAspect);
  o.fillCenter = Flag(CheckBoxFillCenter);

  o.gradType = ComboBoxGradType->currentIndex();
  o.gradWrap = ComboBoxGradWrap->currentIndex();
  o.gradFill = ComboBoxGradFill->currentIndex();
  o.selectAA = Flag(CheckBoxSelectAA);
  o.wandType = ComboBoxWandType->currentIndex();
  o.wandExtend = UpDownWandExtend->Position();
  o.wandRef = Flag(CheckBoxWandRef);
  o.wandAA = Flag(CheckBoxWandAA);
  o.selectPenAA = Flag(CheckBoxSelectPenAA);
  o.selectOddEven = Flag(CheckBoxSelectOddEven);
  o.selectAspect = Flag(CheckBoxSelectAspect);
  o.selectCenter = Flag(CheckBoxSelectCenter);
  o.range = UpDownRange->Position();
  o.selectRound = Flag(CheckBoxSelectRound);
  o.selectRoundRate = UpDownSelectRound->Position() * 0.01;
}

// Called after a change of an option that affects others. It first passes all values on and then
// enables only the widgets with an effect on the current sub-tool; a disabled box keeps its tick,
// and ApplyToControl still copies it.
void TFormControl::UpdateOptions() {
  ApplyToControl();
  const TToolState& tool = GetToolState();
  if (tool.IsDrawTool() && tool.GetSubTool() == 0) {
    CMangaControl* control = Control();
    const CBrushInfo* brush = control ? control->GetCurrentBrush() : nullptr;
    // Dithering cannot be chosen while a program brush is current. With no brush to ask, the box
    // stays enabled.
    CheckBoxBrushDither->setEnabled(brush == nullptr || brush->IsNotProgram());
  }
  if (tool.kind == TToolState::kShapeKind) {
    const bool lineWidth = tool.IsFillLine() || tool.IsFillFrame() || tool.IsFillRectFrame();
    for (QWidget* w : {static_cast<QWidget*>(EditFillWidth), static_cast<QWidget*>(LabelFillWidth),
                       static_cast<QWidget*>(ComboBoxFillWidth)})
      w->setEnabled(lineWidth);
    const bool round = tool.IsFillPolygon() || tool.IsFillRect();
    for (QWidget* w :
         {static_cast<QWidget*>(CheckBoxFillRound), static_cast<QWidget*>(ComboBoxFillRound),
          static_cast<QWidget*>(UpDownFillRound), static_cast<QWidget*>(LabelFillRoundRate),
          static_cast<QWidget*>(LabelFillRoundRatePercent)})
      w->setEnabled(round);
    const bool box = tool.IsFillRect() || tool.IsFillEllipse() || tool.IsFillRectFrame();
    CheckBoxFillAspect->setEnabled(box);
    CheckBoxFillCenter->setEnabled(box);
    // A plain rectangle has no slanted or curved edge to smooth, so the box is off for it until
    // rounding is ticked. The selection rectangle follows the same rule further down.
    CheckBoxFillAA->setEnabled(!(tool.IsFillRect() && !CheckBoxFillRound->isChecked()));
    CheckBoxFillOddEven->setEnabled(tool.IsFillPolygon());
  } else if (tool.kind == TToolState::kSelectKind) {
    CheckBoxSelectOddEven->setEnabled(tool.IsSelectPolygon() || tool.IsSelectRope());
    const bool box = tool.IsSelectRect() || tool.IsSelectEllipse();
    CheckBoxSelectAspect->setEnabled(box);
    CheckBoxSelectCenter->setEnabled(box);
    const bool round = tool.IsSelectPolygon() || tool.IsSelectRect();
    CheckBoxSelectRound->setEnabled(round);
    ComboBoxSelectRound->setEnabled(round);
    UpDownSelectRound->setEnabled(round);
    CheckBoxSelectAA->setEnabled(!(tool.IsSelectRect() && !CheckBoxSelectRound->isChecked()));
    // Index 0 is the merged image; with the active layer as reference the option is turned off.
    CheckBoxWandRef->setEnabled(ComboBoxWandType->currentIndex() == 0);
  }
}

// Finds the page from the tool's kind and sub-tool, then makes it the only enabled page and fits
// the window to it. Kinds not listed, and sub-tools without options, get the page that says there
// are none.
void TFormControl::ShowToolPage() {
  const TToolState& tool = GetToolState();
  const int sub = tool.GetSubTool();
  int page = kPageNone;
  switch (tool.kind) {
    case TToolState::kBrushKind:
      // Sub-tool 1 is the dot pen, 2 the stamp and 3 the eraser; 0 and any other number show the
      // brush page.
      page = sub == 2 ? kPageStamp : sub == 3 ? kPageErase : sub == 1 ? kPageDot : kPageBrush;
      break;
    case TToolState::kShapeKind:
      page = sub == 5 ? kPageBucket : kPageFill;
      break;
    case TToolState::kMaterialKind:
      page = sub == 0 ? kPageGrad : kPageNone;
      break;
    case TToolState::kPathKind:
      page = kPagePath;
      break;
    case TToolState::kSelectKind:
      // The wand is 4, the colour range 5, and the two selection pens 6 and 7 share a page. The
      // remaining sub-tools use the common selection page, where UpdateOptions enables what fits.
      page = sub == 4               ? kPageWand
             : sub == 5             ? kPageRange
             : sub == 6 || sub == 7 ? kPageSelectPen
                                    : kPageSelect;
      break;
    case TToolState::kViewKind:
      page = sub == 2 ? kPageSpoit : kPageNone;
      break;
    default:
      break;
  }
  for (QWidget* p : pages_) {
    if (p->isEnabled()) p->setEnabled(false);
  }
  page_ = page;
  QWidget* shown = pages_[size_t(page)];
  // The size is read before the page becomes current, because a stacked widget fits its current
  // page to its own rectangle, which still has the size of the page shown before.
  const int w = shown->width(), h = shown->height();
  Pages->setCurrentWidget(shown);
  Pages->setGeometry(0, kBand, w, h);
  setFixedSize(w, h + kBand);
  shown->setEnabled(true);
}

void TFormControl::PlaceDefault() {
  MoveBeside(PanelLinks().Panel(IPanelLinks::kAlign), ESide::kBelow, 0);
  ShowShown();
}

// Gives the edit's text to widthEdit_ at the resolution of the active document; needed after each
// change of the text made from code.
void TFormControl::UpdateFillWidth() { widthEdit_.OnWidthTextChange(ActiveDpi()); }

void TFormControl::ComboBoxFillWidthSelect() {
  widthEdit_.OnWidthUnitChange(ActiveDpi());
  // The arrows step by whole pixels, so they are off while the width is given in cm or inches.
  UpDownFillWidth->setEnabled(widthEdit_.WidthUnit() == CUnitSizeEdit::kPixel);
}

// Steps the line width by one pixel, working from the text of the edit and not from the position
// of the arrows. In another unit, or when the text is not a whole number, nothing changes.
void TFormControl::UpDownFillWidthClick(bool up) {
  if (widthEdit_.WidthUnit() != CUnitSizeEdit::kPixel) return;
  bool ok = false;
  int v = EditFillWidth->text().trimmed().toInt(&ok);
  if (!ok) return;
  // Counting up stops at the largest int instead of overflowing, and a result below 1 becomes 1,
  // so a click down at 1 stays at 1.
  v = up ? (v < std::numeric_limits<int>::max() ? v + 1 : v) : v - 1;
  if (v < 1) v = 1;
  EditFillWidth->setText(QString::number(v));
  UpdateFillWidth();
}

void TFormControl::DrawFillAlpha() {
  fillAlpha_.Render();
  fillAlpha_.PaintToWindow(*PaintBoxFillAlpha);
}

void TFormControl::PaintBoxFillAlphaMouseDown(int x, int y) {
  fillAlpha_.MouseDown(x, y);
  DrawFillAlpha();
}

void TFormControl::PaintBoxFillAlphaMouseMove(int x, int y) {
  fillAlpha_.MouseMove(x, y);
  // Redraws only during a drag; a pointer merely passing over the slider changes nothing to show.
  if (fillAlpha_.IsDragging()) DrawFillAlpha();
}

// Ends the drag and only now writes the opacity to the options. The arrows get the whole percent
// while the option keeps the fraction: 49.7 shows as 49 but is stored as 127 of 255.
void TFormControl::PaintBoxFillAlphaMouseUp() {
  fillAlpha_.MouseUp();
  DrawFillAlpha();
  const double v = fillAlpha_.GetValue(0);
  UpDownFillAlpha->SetPosition(Truncate(v));
  if (CMangaControl* control = Control()) control->GetOptions().fillAlpha = PercentToAlpha(v);
}

// Sets the slider, the option and the picture together for a value that did not come from
// dragging. The caller has already set the arrows.
void TFormControl::SetFillAlphaFromPercent(double percent) {
  fillAlpha_.SetValue(0, percent);
  if (CMangaControl* control = Control()) control->GetOptions().fillAlpha = PercentToAlpha(percent);
  DrawFillAlpha();
}

void TFormControl::EditFillAlphaKeyUp() {
  bool ok = false;
  const int v = EditFillAlpha->text().trimmed().toInt(&ok);
  if (!ok) return;
  UpDownFillAlpha->SetPosition(v);
  // Reads the position back instead of using v, so that the slider and the option get the value
  // the arrows really hold.
  SetFillAlphaFromPercent(UpDownFillAlpha->Position());
}

void TFormControl::UpDownFillAlphaClick() { SetFillAlphaFromPercent(UpDownFillAlpha->Position()); }

void TFormControl::ComboBoxStampModeSelect() {
  DrawStampPreview();
  TPanelForm* brush = PanelLinks().Panel(IPanelLinks::kBrush);
  // Pattern mode needs a pattern from the brush panel, so the panel is opened if it is hidden. Its
  // shown flag is set together with the call of show to keep the two in step.
  if (ComboBoxStampMode->currentIndex() == 1 && brush && !brush->isVisible()) {
    brush->shown = true;
    brush->show();
  }
}

// In pattern mode, a click on the preview asks for an image file as long as no pattern has been
// loaded. With a pattern present, or in copy mode, the click does nothing.
void TFormControl::PaintBoxStampClick() {
  if (ComboBoxStampMode->currentIndex() == 1 && PanelLinks().BrushPatternPathEmpty())
    PanelLinks().BrushAddPatternFromFile();
}

void TFormControl::PathRadioClick(int subTool) {
  GetToolState().SetSubTool(subTool);
  RefreshCanvasStatus();
}

void TFormControl::RefreshCanvasStatus() {
  if (PanelHost()) PanelHost()->RefreshCanvasStatus();
}

void TFormControl::DrawToolIcon() {
  // Without a current icon the box keeps what it shows.
  if (const CImageView* icon = PanelLinks().ToolbarCurrentIcon()) icon->DrawToWindow(*PaintBoxTool);
}

// Draws the part of the current layer around the point (sx + dx, sy + dy) into the first preview
// when which is 0, otherwise into the second. Without a layer the checker drawn by the caller
// stays.
void TFormControl::DrawStampCopy(int which, int sx, int sy, int dx, int dy) {
  CMangaView* view = PanelHost() ? PanelHost()->ActiveView() : nullptr;
  CMangaEngine* engine = view ? view->GetEngine() : nullptr;
  const CMangaLayer* layer = engine ? engine->GetCurrentLayer() : nullptr;
  if (layer == nullptr) return;
  CImageView& preview = which == 0 ? stamp1_ : stamp2_;
  const int w = preview.Width(), h = preview.Height();
  // The layer is placed at (ox, oy) of the preview; outside the layer the
  // copy is white (32 bpp) or empty (8 and 1 bpp).
  const int ox = w / 2 - sx - dx, oy = h / 2 - sy - dy;
  const int type = layer->GetType();
  // Layers of 8 and 1 bpp hold only coverage, so they are drawn in the layer's colour, made opaque
  // here. The coverage then serves as the strength: the pixel's value for 8 bpp, full for 1 bpp.
  const uint32_t colour = layer->GetColor() | 0xFF000000u;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int lx = x - ox, ly = y - oy;
      if (type == kLayer32) {
        const CImageTile32& tiles = layer->GetTile32();
        const bool inside = lx >= 0 && ly >= 0 && lx < tiles.Width() && ly < tiles.Height();
        preview.BlendPixelOverOpaque(x, y, inside ? tiles.GetPixel(lx, ly) : 0xFFFFFFFFu, 255);
      } else if (type == kLayer8) {
        const int v = layer->GetTile8().GetPixel(lx, ly);
        if (v) preview.BlendPixelOverOpaque(x, y, colour, v);
      } else if (type == kLayer1) {
        if (layer->GetTile1().GetPixel(lx, ly)) preview.BlendPixelOverOpaque(x, y, colour, 255);
      }
    }
  }
}

// Redraws whatever preview the current tool's page has: the opacity slider for shapes, the two
// stamp pictures for the stamp. Other tools return early. Both pictures begin as a checker, which
// stays visible wherever nothing is drawn over it.
void TFormControl::DrawStampPreview() {
  const TToolState& tool = GetToolState();
  if (tool.kind == TToolState::kShapeKind) DrawFillAlpha();
  if (!tool.IsStampTool()) return;
  stamp1_.FillChecker(0xFFFFFFFF, 0xFFD0D0D0, 8);
  stamp2_.FillChecker(0xFFFFFFFF, 0xFFD0D0D0, 8);
  CMangaControl* control = Control();
  const TToolOptions* o = control ? &control->GetOptions() : nullptr;
  // The mode comes from the control's options and not from the combo box, so the preview shows
  // what ApplyToControl last stored.
  if (o && o->stampMode == 1) {
    const int w = stamp1_.Width(), h = stamp1_.Height();
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        uint32_t c;
        if (o->pattern32) {
          // Coordinates past the pattern's edge wrap around, so a pattern smaller than the preview
          // appears repeated.
          c = o->pattern32->GetPixelWrap(x, y);
        } else if (o->pattern8) {
          // An 8 bpp pattern stores ink, where 255 is black, so it is inverted for display: 200
          // gives a grey of 55, or 0xFF373737.
          const uint32_t g = 255u - o->pattern8->GetPixelWrap(x, y);
          c = 0xFF000000u | g << 16 | g << 8 | g;
        } else if (o->pattern1) {
          c = o->pattern1->GetBitWrap(x, y) ? 0xFF000000u : 0xFFFFFFFFu;
        } else {
          // Leaves the current row only; with no pattern set, each row ends at its first pixel and
          // the checker remains.
          break;
        }
        stamp1_.BlendPixel(x, y, c, 255);
      }
    }
  } else if (o && o->stampMode == 0 && PanelHost()) {
    IPanelHost::TStampState stamp;
    // Nothing is copied until a source point has been set. The first picture then shows the source
    // itself.
    if (PanelHost()->ActiveStampState(stamp) && stamp.sourceSet) {
      DrawStampCopy(0, stamp.sourceX, stamp.sourceY, 0, 0);
      // Once a stroke has fixed its start, the second picture shows the source moved by as much as
      // the pointer has moved. The fraction is cut towards zero: from 20 to 30.8 gives 10, from
      // 30.8 to 20 gives -10.
      if (!stamp.awaitingStart)
        DrawStampCopy(1, stamp.sourceX, stamp.sourceY,
                      int(std::trunc(stamp.canvasX - stamp.startX)),
                      int(std::trunc(stamp.canvasY - stamp.startY)));
    }
  }
  stamp1_.DrawToWindow(*PaintBoxStamp);
  stamp2_.DrawToWindow(*PaintBoxStamp2);
}

// Handles the mouse on the opacity slider and the stamp picture, which are plain surfaces, and the
// keys of the two edits. Only widgets given this filter in FormCreate or by the base class arrive
// here.
bool TFormControl::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
                     type == QEvent::MouseButtonRelease;
  if (watched == PaintBoxFillAlpha && mouse) {
    const auto* m = static_cast<QMouseEvent*>(event);
    const int x = int(m->position().x()), y = int(m->position().y());
    // Only the left button starts a drag, but a release of any button ends it. All three kinds of
    // mouse event on the slider are consumed, including presses of other buttons.
    if (type == QEvent::MouseButtonPress && m->button() == Qt::LeftButton)
      PaintBoxFillAlphaMouseDown(x, y);
    else if (type == QEvent::MouseMove)
      PaintBoxFillAlphaMouseMove(x, y);
    else if (type == QEvent::MouseButtonRelease)
      PaintBoxFillAlphaMouseUp();
    return true;
  } else if (watched == PaintBoxStamp && type == QEvent::MouseButtonRelease) {
    PaintBoxStampClick();
    return true;
  } else if (type == QEvent::KeyRelease && watched == EditFillAlpha) {
    EditFillAlphaKeyUp();
  } else if (type == QEvent::KeyRelease && watched == EditFillWidth) {
    EditFillWidthKeyUp();
  }
  return TPanelForm::eventFilter(watched, event);
}

}  // namespace gesk
