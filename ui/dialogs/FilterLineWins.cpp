/*
 * Builds three modal dialogs that draw concentration, speed and flash lines, and turns their
 * controls into generator records. In each, ReadParams is the single route from controls to
 * record, and both DrawPreview and Apply go through it with the same seed_, so the apply starts
 * from the values and seed the preview used. The base form drives the rest through the virtual
 * methods: OnOpening prepares the pictures and the centre, SnapshotValues feeds change detection,
 * and ApplyLines reports whether memory sufficed. Resets set resetting_ while they move sliders,
 * then run one full preview and take a new snapshot.
 */
#include "ui/dialogs/FilterLineWins.h"

#include <QEvent>
#include <QImage>
#include <QLayout>
#include <QLineEdit>
#include <QPixmap>

#include <algorithm>
#include <utility>

#include "base/ProgressWindow.h"
#include "document/MangaControl.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "image/AALine.h"
#include "image/NumericHelpers.h"
#include "image/RectHelpers.h"
#include "ops/EffectLineApply.h"
#include "view/EffectLinePreview.h"
#include "view/MangaNaviView.h"

namespace gesk {

// Null until a dialog is created and assigned; the constructors do not register themselves here.
TFormFilterConcent* FormFilterConcent = nullptr;
TFormFilterRyusen* FormFilterRyusen = nullptr;
TFormFilterUni* FormFilterUni = nullptr;

namespace {

// The form owns the box. It is appended to the form's own layout, which must already exist, so
// boxes appear in the order of the calls.
QCheckBox* AddCheck(QDialog* form, const char* name, const char* text, bool checked) {
  auto* box = new QCheckBox(QString::fromUtf8(text), form);
  box->setObjectName(name);
  box->setChecked(checked);
  form->layout()->addWidget(box);
  return box;
}

QString Int(const QSlider* bar) { return QString::number(bar->value()); }

// Shared by the label and the images shown in it, so a mouse position in the box is also a pixel
// position in the image.
constexpr int kBoxW = 200, kBoxH = 293;
// 4 x 4-pixel squares: the checker period is 8.
constexpr uint32_t kCheckerLight = 0xFFFFFFFF, kCheckerDark = 0xFFE8E8E8;

QLabel* AddPaintBox(QDialog* form, QLayout* column) {
  auto* box = new QLabel(form);
  box->setObjectName("PaintBox");
  box->setFixedSize(kBoxW, kBoxH);
  box->setCursor(Qt::PointingHandCursor);
  column->addWidget(box);
  return box;
}

// The QImage only borrows the rows of the image, assuming they lie one after another at 4 bytes a
// pixel. QPixmap::fromImage makes its own copy, so the caller may redraw or resize the image
// afterwards, but must call this again to show the result.
void ShowIn(QLabel* box, const CImage32& image) {
  const QImage view(reinterpret_cast<const uchar*>(image.RowAddress(0)), image.Width(),
                    image.Height(), image.Width() * 4, QImage::Format_ARGB32);
  box->setPixmap(QPixmap::fromImage(view));
}

// Collects what the apply needs besides the line record. Without a progress window the callback
// stays null, and without a control the lines are drawn in opaque black.
TEffectApply HowFor(const TLineDocument& t, uint32_t seed) {
  TEffectApply how;
  how.seed = seed;
  CProgressWindow* progress = GetProgressWindow();
  how.progress = progress ? progress->GetProgressCallback() : nullptr;
  how.colour = t.control ? t.control->GetForeColor() : 0xFF000000;
  return how;
}

}  // namespace

// ---- concentration lines

TFormFilterConcent::TFormFilterConcent() : TFormFilterLines("FormFilterConcent", "集中線") {
  AddLineControls(50, false);
  AddWaveControls();
  // The slider must be added before its label, since AddValueLabel places "LabelAspectValue"
  // beside "TrackBarAspect" by name.
  TrackBarAspect = AddTrackBar("TrackBarAspect", -100, 100, 0);
  PaintBox = AddPaintBox(this, SideColumn());
  thumbView_.Resize(kBoxW, kBoxH);
  LabelAspectValue = AddValueLabel("LabelAspectValue");
  CheckBoxAADraw = AddCheck(this, "CheckBoxAADraw", "アンチエイリアス(&A)", true);
  // clicked is emitted for user clicks but not for setChecked, so setting the box from code starts
  // no preview.
  QObject::connect(CheckBoxAADraw, &QCheckBox::clicked, this, [this] { CheckBoxAADrawClick(); });
  AddButtons();
}

// The aspect slider's -100 to 100 becomes -1.0 to 1.0; a position of 50 gives 0.5.
void TFormFilterConcent::ReadParams(CConcentLine& line) const {
  ReadLineParams(line);
  line.aspect = TrackBarAspect->value() * 0.01;
  line.antiAlias = CheckBoxAADraw->isChecked();
}

void TFormFilterConcent::DrawPreview(const TLineDocument& t, bool fastMode) {
  CConcentLine line;
  ReadParams(line);
  // Stands in when the target has no control. It is a local passed by reference, so it has to be
  // declared outside the call expression's branches and live until the preview returns.
  CMangaControl none;
  PreviewEffectLines(*t.view, *t.document, t.control ? *t.control : none, line, seed_, fastMode,
                     centreX_, centreY_);
}

// A target without document or undo yields kNothing, which ApplyLines counts as success, so no
// memory error is reported for it.
EEffectApply TFormFilterConcent::Apply() {
  if (!target_.document || !target_.undo) return EEffectApply::kNothing;
  CConcentLine line;
  ReadParams(line);
  return ApplyConcentLines(*target_.document, *target_.undo, line, centreX_, centreY_,
                           HowFor(target_, seed_));
}

void TFormFilterConcent::UpdateLabels() {
  UpdateLineLabels();
  LabelAspectValue->setText(Int(TrackBarAspect));
}

// The centre and the anti-alias box are not in the list. The box previews from its own click
// handler, and a drag of the centre relies on dirty_, set at mouse release, to get its full
// preview.
std::vector<int> TFormFilterConcent::SnapshotValues() const {
  std::vector<int> v = LineValues();
  v.push_back(TrackBarAspect->value());
  return v;
}

void TFormFilterConcent::ButtonResetClick() {
  // setValue emits change signals just as a drag does. The flag keeps TrackBarLenChange from
  // reacting to each one, so the reset ends in the single full preview below. The centre and the
  // anti-alias box keep their state.
  resetting_ = true;
  TrackBarLen->setValue(50);
  TrackBarWidth->setValue(33);
  TrackBarDensity->setValue(25);
  TrackBarLenRandom->setValue(20);
  TrackBarWidthRandom->setValue(0);
  TrackBarDensityRandom->setValue(20);
  UpDownWaveNum->setValue(0);
  TrackBarWavePower->setValue(10);
  TrackBarWavePhase->setValue(0);
  TrackBarAspect->setValue(0);
  resetting_ = false;
  UpdatePreview(false);
  TakeSnapshot();
}

void TFormFilterConcent::PrepareThumbnail() {
  if (!target_.document) return;
  NRECT fit;
  FitAspectRect(kBoxW, kBoxH, target_.document->GetWidth(), target_.document->GetHeight(), fit);
  // A very long, thin page can fit to a side of 0 pixels; at least 1 is kept so that there is an
  // image to render and thumbScale_ stays above 0, as PaintBoxMouseMove divides by it.
  pageImage_.Resize(std::max(fit.width, 1), std::max(fit.height, 1));
  // Thumbnail pixels per document pixel, taken from the width and used for both axes. A page 2000
  // wide shown 200 wide gives 0.1.
  thumbScale_ = double(pageImage_.Width()) / std::max(target_.document->GetWidth(), 1);
  RenderDocumentImage(*target_.document, pageImage_);
}

// Needs the page image and scale from PrepareThumbnail. It also sets thumbX_ and thumbY_, the
// page's offset in the box, which PaintBoxMouseMove needs to convert back.
void TFormFilterConcent::DrawThumbnail() {
  thumbView_.FillCheckerOffset(kCheckerLight, kCheckerDark, 8, 0, 0);
  thumbX_ = kBoxW / 2 - pageImage_.Width() / 2;
  thumbY_ = kBoxH / 2 - pageImage_.Height() / 2;
  thumbView_.CopyImage(thumbX_, thumbY_, pageImage_);
  // Document to box pixels: with offset 0 and scale 0.1, a centre at 1000 lands on 100.
  const int mx = int(thumbX_ + centreX_ * thumbScale_), my = int(thumbY_ + centreY_ * thumbScale_);
  // The 4 x 4 white square over this 6 x 6 red one leaves a red border one pixel wide.
  thumbView_.BlendRect(mx - 3, my - 3, 6, 6, 0xFFFF0000, 255);
  thumbView_.BlendRect(mx - 2, my - 2, 4, 4, 0xFFFFFFFF, 255);
  ShowIn(PaintBox, thumbView_);
}

// Reverses the mapping of DrawThumbnail: with offset 0 and scale 0.1, x = 150 sets the centre to
// 1500. The result is not clamped, so a drag over the margin puts the centre outside the page. The
// preview is a fast one to keep up with the mouse.
void TFormFilterConcent::PaintBoxMouseMove(int x, int y, bool leftHeld) {
  if (!leftHeld) return;
  centreX_ = (x - thumbX_) / thumbScale_;
  centreY_ = (y - thumbY_) / thumbScale_;
  DrawThumbnail();
  UpdatePreview(true);
}

// Only kNoMemory counts as failure; kNothing passes as success.
bool TFormFilterConcent::ApplyLines() { return Apply() != EEffectApply::kNoMemory; }

// The order matters: the marker is placed with both the scale from PrepareThumbnail and the centre
// from EffectLineCentre, so drawing comes last.
void TFormFilterConcent::OnOpening() {
  PrepareThumbnail();
  EffectLineCentre(*target_.document, centreX_, centreY_);
  DrawThumbnail();
}

void TFormFilterConcent::EnableForLayer(int32_t kind) {
  CheckBoxAADraw->setEnabled(kind != kLayer1);
}

// ---- speed lines

TFormFilterRyusen::TFormFilterRyusen() : TFormFilterLines("FormFilterRyusen", "流線") {
  AddLineControls(75, true);
  PaintBox = AddPaintBox(this, SideColumn());
  arrowView_.Resize(kBoxW, kBoxH);
  SideColumn()->addWidget(new QLabel(QString::fromUtf8("角度 (度)"), this));
  ComboBoxRad = new QComboBox(this);
  ComboBoxRad->setObjectName("ComboBoxRad");
  ComboBoxRad->setEditable(true);
  for (const char* item : {"-180", "-135", "-90", "-45", "0", "45", "90", "135", "180"})
    ComboBoxRad->addItem(item);
  ComboBoxRad->setEditText("90");
  SideColumn()->addWidget(ComboBoxRad);
  // activated comes from the user's choice, not from setEditText, so the reset and the arrow drag
  // can write the angle without re-entering ComboBoxRadSelect.
  QObject::connect(ComboBoxRad, &QComboBox::activated, this, [this] { ComboBoxRadSelect(); });
  // Keys reach the box or, when it has the focus itself, its edit.
  ComboBoxRad->installEventFilter(this);
  // lineEdit() is null until the box is editable, so this has to follow setEditable(true).
  ComboBoxRad->lineEdit()->installEventFilter(this);
  ComboBoxType = new QComboBox(this);
  ComboBoxType->setObjectName("ComboBoxType");
  ComboBoxType->addItem(QString::fromUtf8("デフォルト設定"));
  ComboBoxType->addItem(QString::fromUtf8("万線設定"));
  SideColumn()->addWidget(ComboBoxType);
  // Choosing a preset runs the same code as the reset button, which reads the selected index.
  QObject::connect(ComboBoxType, &QComboBox::activated, this, [this] { ButtonResetClick(); });
  typeHook_.Install(
      this, ComboBoxType,
      CHookMessage::kForwardWheel | CHookMessage::kForwardKeyDown | CHookMessage::kForwardKeyUp);
  CheckBoxNuki = AddCheck(this, "CheckBoxNuki", "抜き(&N)", true);
  QObject::connect(CheckBoxNuki, &QCheckBox::clicked, this, [this] { CheckBoxNukiClick(); });
  CheckBoxAADraw = AddCheck(this, "CheckBoxAADraw", "アンチエイリアス(&A)", true);
  QObject::connect(CheckBoxAADraw, &QCheckBox::clicked, this, [this] { CheckBoxNukiClick(); });
  CheckBoxHalftone = AddCheck(this, "CheckBoxHalftone", "ハーフトーン(&H)", false);
  QObject::connect(CheckBoxHalftone, &QCheckBox::clicked, this,
                   [this] { CheckBoxHalftoneMouseUp(); });
  AddButtons();
}

// Half-typed text such as "-" or a fraction such as "45.5" fails toInt and counts as 0 degrees, so
// the preview and the arrow still have a direction while the user types.
double TFormFilterRyusen::GetAngle() const {
  bool ok = false;
  const int degrees = ComboBoxRad->currentText().toInt(&ok, 10);
  return ok ? DegToRad(degrees) : 0.0;
}

void TFormFilterRyusen::ReadParams(CRyusenLine& line) const {
  ReadLineParams(line);
  line.angle = GetAngle();
  line.taper = CheckBoxNuki->isChecked();
  line.antiAlias = CheckBoxAADraw->isChecked();
}

void TFormFilterRyusen::DrawPreview(const TLineDocument& t, bool fastMode) {
  CRyusenLine line;
  ReadParams(line);
  CMangaControl none;
  PreviewEffectLines(*t.view, *t.document, t.control ? *t.control : none, line, seed_, fastMode);
}

EEffectApply TFormFilterRyusen::Apply() {
  if (!target_.document || !target_.undo) return EEffectApply::kNothing;
  CRyusenLine line;
  ReadParams(line);
  TEffectApply how = HowFor(target_, seed_);
  // Halftone travels with the apply options, not with the line record, so it has no effect on the
  // preview.
  how.halftone = CheckBoxHalftone->isChecked();
  return ApplyRyusenLines(*target_.document, *target_.undo, line, how);
}

void TFormFilterRyusen::UpdateLabels() { UpdateLineLabels(); }

// The angle is absent here because it is kept separately in snapshotAngle_.
std::vector<int> TFormFilterRyusen::SnapshotValues() const { return LineValues(); }

// Unlike GetAngle, text that is no integer leaves the last good angle in place instead of giving
// 0. Clearing the status bar also removes the halftone message.
void TFormFilterRyusen::TakeAngleSnapshot() {
  bool ok = false;
  const int degrees = ComboBoxRad->currentText().toInt(&ok, 10);
  if (ok) snapshotAngle_ = degrees;
  StatusBar->clearMessage();
}

// Index 1 is the line screen preset: length 100, width 25, no jitter, angle 0 and no taper. Any
// other index gives 75, 33, length and density jitter 20, angle 90 and taper. The angle text is
// set before UpdatePreview and DrawArrow because both read it through GetAngle. Anti-aliasing and
// halftone are left alone.
void TFormFilterRyusen::ButtonResetClick() {
  const bool lineScreen = ComboBoxType->currentIndex() == 1;
  resetting_ = true;
  TrackBarLen->setValue(lineScreen ? 100 : 75);
  TrackBarWidth->setValue(lineScreen ? 25 : 33);
  TrackBarDensity->setValue(25);
  TrackBarLenRandom->setValue(lineScreen ? 0 : 20);
  TrackBarDensityRandom->setValue(lineScreen ? 0 : 20);
  TrackBarWidthRandom->setValue(0);
  ComboBoxRad->setEditText(lineScreen ? "0" : "90");
  CheckBoxNuki->setChecked(!lineScreen);
  resetting_ = false;
  UpdatePreview(false);
  DrawArrow();
  TakeSnapshot();
  TakeAngleSnapshot();
}

// Also serves the anti-alias box and, through ComboBoxRadSelect, the angle box. The snapshots are
// taken first, so the state being previewed is already the recorded one.
void TFormFilterRyusen::CheckBoxNukiClick() {
  TakeSnapshot();
  TakeAngleSnapshot();
  UpdatePreview(false);
}

void TFormFilterRyusen::ComboBoxRadSelect() {
  CheckBoxNukiClick();
  DrawArrow();
}

// Acts on key release, when the edit already holds the new text, and then passes the event on so
// that normal handling continues.
bool TFormFilterRyusen::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == ComboBoxRad || watched == ComboBoxRad->lineEdit()) &&
      event->type() == QEvent::KeyRelease)
    ComboBoxRadKeyUp();
  return TFormFilterLines::eventFilter(watched, event);
}

// Shows a message only; no preview is needed, as halftone is read by Apply alone.
void TFormFilterRyusen::CheckBoxHalftoneMouseUp() {
  StatusBar->showMessage(CheckBoxHalftone->isChecked()
                             ? QString::fromUtf8("ハーフトーン処理で線の抜きを滑らかに出します "
                                                 "(600dpi 以上推奨)")
                             : QString::fromUtf8("ハーフトーン処理OFF"));
}

void TFormFilterRyusen::DrawArrow() {
  arrowView_.FillCheckerOffset(kCheckerLight, kCheckerDark, 8, 0, 0);
  // A thin triangle around the origin, tip at (50, 0). At angle 0 the white tip is drawn at (150,
  // 146), the box centre being (100, 146).
  Vector2d p[3] = {{50, 0}, {-50, 5}, {-50, -5}};
  const double angle = GetAngle();
  for (Vector2d& q : p) q.Rotate(angle);
  const int cx = kBoxW / 2, cy = kBoxH / 2;
  // White goes first and red second, shifted one pixel right and down, so the red outline lies on
  // top with a white edge that keeps it visible.
  for (const auto& [shift, colour] : {std::pair{0, 0xFFFFFFFFu}, std::pair{1, 0xFFFF0000u}})
    for (int i = 0; i < 3; ++i) {
      const Vector2d& a = p[i];
      const Vector2d& b = p[(i + 1) % 3];
      DrawAALine(arrowView_, int(cx + shift + a.x), int(cy + shift + a.y), int(cx + shift + b.x),
                 int(cy + shift + b.y), colour, 255);
    }
  ShowIn(PaintBox, arrowView_);
}

// Takes the direction from the middle of the box to the mouse, cut to whole degrees because
// GetAngle accepts only integers. The text has to be set before the arrow and the preview, which
// read it back.
void TFormFilterRyusen::PaintBoxMouseMove(int x, int y, bool leftHeld) {
  if (!leftHeld) return;
  const int degrees = int(RadToDeg(AngleOf(y - kBoxH / 2, x - kBoxW / 2)));
  ComboBoxRad->setEditText(QString::number(degrees));
  DrawArrow();
  UpdatePreview(true);
}

bool TFormFilterRyusen::ApplyLines() { return Apply() != EEffectApply::kNoMemory; }

// The two boxes exclude each other: halftone is offered on kLayer1 only, anti-aliasing on the
// other kinds only.
void TFormFilterRyusen::EnableForLayer(int32_t kind) {
  CheckBoxAADraw->setEnabled(kind != kLayer1);
  CheckBoxHalftone->setEnabled(kind == kLayer1);
}

// ---- flash lines

TFormFilterUni::TFormFilterUni() : TFormFilterLines("FormFilterUni", "ウニフラッシュ") {
  AddLineControls(50, false);
  TrackBarOffsetRandom = AddTrackBar("TrackBarOffsetRandom", 0, 100, 0);
  LabelOffsetRandomValue = AddValueLabel("LabelOffsetRandomValue");
  AddWaveControls();
  TrackBarCenter = AddTrackBar("TrackBarCenter", 0, 100, 50);
  TrackBarCenter->setToolTip(QString::fromUtf8("入り抜きの中心位置"));
  CheckBoxOutside = AddCheck(this, "CheckBoxOutside", "外抜き(&O)", true);
  CheckBoxInside = AddCheck(this, "CheckBoxInside", "内抜き(&I)", true);
  CheckBoxAADraw = AddCheck(this, "CheckBoxAADraw", "アンチエイリアス(&A)", true);
  QObject::connect(CheckBoxOutside, &QCheckBox::clicked, this, [this] { CheckBoxOutsideClick(); });
  QObject::connect(CheckBoxInside, &QCheckBox::clicked, this, [this] { CheckBoxOutsideClick(); });
  QObject::connect(CheckBoxAADraw, &QCheckBox::clicked, this, [this] { CheckBoxAADrawClick(); });
  AddButtons();
}

// Percent sliders become fractions: the default centre of 50 gives 0.5. The centre value is passed
// on even while its slider is disabled.
void TFormFilterUni::ReadParams(CUniLine& line) const {
  ReadLineParams(line);
  line.offsetRandom = TrackBarOffsetRandom->value() * 0.01;
  line.taperCentre = TrackBarCenter->value() * 0.01;
  line.outerTaper = CheckBoxOutside->isChecked();
  line.innerTaper = CheckBoxInside->isChecked();
  line.antiAlias = CheckBoxAADraw->isChecked();
}

void TFormFilterUni::DrawPreview(const TLineDocument& t, bool fastMode) {
  CUniLine line;
  ReadParams(line);
  CMangaControl none;
  PreviewEffectLines(*t.view, *t.document, t.control ? *t.control : none, line, seed_, fastMode,
                     centreX_, centreY_);
}

EEffectApply TFormFilterUni::Apply() {
  if (!target_.document || !target_.undo) return EEffectApply::kNothing;
  CUniLine line;
  ReadParams(line);
  return ApplyUniLines(*target_.document, *target_.undo, line, centreX_, centreY_,
                       HowFor(target_, seed_));
}

// The taper centre slider has no value label, so only the offset jitter is added to the common
// ones.
void TFormFilterUni::UpdateLabels() {
  UpdateLineLabels();
  LabelOffsetRandomValue->setText(Int(TrackBarOffsetRandom));
}

// Both extra sliders are listed so that moving either is seen as a change; the check boxes preview
// from their own handlers.
std::vector<int> TFormFilterUni::SnapshotValues() const {
  std::vector<int> v = LineValues();
  v.insert(v.end(), {TrackBarOffsetRandom->value(), TrackBarCenter->value()});
  return v;
}

void TFormFilterUni::ButtonResetClick() {
  resetting_ = true;
  TrackBarLen->setValue(50);
  TrackBarWidth->setValue(33);
  TrackBarDensity->setValue(25);
  TrackBarLenRandom->setValue(20);
  TrackBarWidthRandom->setValue(0);
  TrackBarDensityRandom->setValue(20);
  TrackBarOffsetRandom->setValue(0);
  UpDownWaveNum->setValue(0);
  TrackBarWavePower->setValue(10);
  TrackBarWavePhase->setValue(0);
  TrackBarCenter->setValue(50);
  CheckBoxOutside->setChecked(true);
  CheckBoxInside->setChecked(true);
  resetting_ = false;
  UpdatePreview(false);
  TakeSnapshot();
  // setChecked does not emit clicked, so CheckBoxOutsideClick has not run; the slider must be
  // enabled here to match the two boxes just checked.
  TrackBarCenter->setEnabled(true);
}

void TFormFilterUni::CheckBoxOutsideClick() {
  TakeSnapshot();
  UpdatePreview(false);
  // The centre divides the line between the outer and inner taper, so it can be set only while
  // both are on.
  TrackBarCenter->setEnabled(CheckBoxOutside->isChecked() && CheckBoxInside->isChecked());
}

bool TFormFilterUni::ApplyLines() { return Apply() != EEffectApply::kNoMemory; }

// Replaces the centre of the last opening; there is no paint box here to move it by hand.
void TFormFilterUni::OnOpening() { EffectLineCentre(*target_.document, centreX_, centreY_); }

void TFormFilterUni::EnableForLayer(int32_t kind) { CheckBoxAADraw->setEnabled(kind != kLayer1); }

}  // namespace gesk
