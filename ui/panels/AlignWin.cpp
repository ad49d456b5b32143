/*
 * Shows one "off" cell and a row of mode cells, and turns a press on them into a change of the
 * snap state held in align_. The same two surfaces serve two faces, guide modes and grid modes,
 * and face_ decides which mode a press sets and which icons are drawn. State changes end in
 * Refresh, which settles the editing flag, redraws the canvas, enables the set button, and renews
 * the caption and icons. BeginGuideEdit only arms the placing of a guide by resetting its points
 * and raising editing.
 */
#include "ui/panels/AlignWin.h"

#include <QIcon>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>

#include <cmath>

#include "base/MessageText.h"
#include "base/TextConvert.h"
#include "document/MangaSystem.h"
#include "document/ToolState.h"
#include "ui/ResourceWin.h"
#include "ui/panels/PanelHost.h"
#include "ui/panels/PanelLinks.h"
#include "ui/panels/PanelSurface.h"
#include "view/MangaView.h"

namespace gesk {

TFormAlign* FormAlign = nullptr;

namespace {

constexpr int kCell = 18;
// Indexed by snap mode, with 0 for off. Row cell i therefore shows picture i + 1.
constexpr const char* kGuidePictures[7] = {
    "ImageAlignBrushOff",     "ImageAlignBrushPara",   "ImageAlignBrushXY",   "ImageAlignBrush3D",
    "ImageAlignBrushConcent", "ImageAlignBrushCircle", "ImageAlignBrushCurve"};
constexpr const char* kGridPictures[4] = {"ImageAlignShapeOff", "ImageAlignShapeGrid",
                                          "ImageAlignShapeCm", "ImageAlignShapeMm"};

// Washes the cell with white and then with black, which flattens its contrast, so the one cell
// left alone stands out as the current mode.
void Dim(CImage32& image, int x) {
  image.BlendRect(x, 0, kCell, kCell, 0xFFFFFFFF, 64);
  image.BlendRect(x, 0, kCell, kCell, 0xFF000000, 64);
}

// The caption's entry for a mode: "off" or the message naming it.
std::string ModeEntry(int mode, int firstMessage) {
  // The messages follow each other in mode order: with firstMessage 165, mode 3 reads message 167.
  return mode <= 0 ? std::string("off") : GetMessageText(firstMessage + mode - 1);
}

}  // namespace

TFormAlign::TFormAlign() : TPanelForm("TFormAlign", "", "AlignWindow") { FormCreate(); }

TFormAlign::~TFormAlign() = default;

void TFormAlign::FormCreate() {
  setFixedSize(185, 31);
  PaintBoxBrushOff = new CPanelSurface(this);
  PaintBoxBrushOff->setObjectName("PaintBoxBrushOff");
  PaintBoxBrushOff->setGeometry(8, 6, kCell, kCell);
  PaintBoxBrushOff->installEventFilter(this);
  PaintBoxBrush = new CPanelSurface(this);
  PaintBoxBrush->setObjectName("PaintBoxBrush");
  PaintBoxBrush->setGeometry(32, 6, 6 * kCell, kCell);
  PaintBoxBrush->installEventFilter(this);
  SpeedButtonBrush = new QToolButton(this);
  SpeedButtonBrush->setObjectName("SpeedButtonBrush");
  SpeedButtonBrush->setGeometry(146, 4, 23, 22);
  SpeedButtonBrush->setToolTip(QString::fromUtf8("スナップの中心・角度を設定します"));
  SpeedButtonBrush->setFocusPolicy(Qt::NoFocus);
  connect(SpeedButtonBrush, &QToolButton::clicked, this, [this] { SpeedButtonBrushClick(); });

  face_ = 0;
  if (PanelHost() && !ReadPlacement(false)) SetDefaultPlacement();
  // Runs before the pictures are loaded, so the icons are drawn again at the end of this method.
  Refresh();
  for (int i = 0; i < 7; ++i)
    CaptureResourcePicture(kGuidePictures[i], guideIcons_[size_t(i)], kCell, kCell);
  for (int i = 0; i < 4; ++i)
    CaptureResourcePicture(kGridPictures[i], gridIcons_[size_t(i)], kCell, kCell);
  offImage_.Resize(kCell, kCell);
  rowImage_.Resize(6 * kCell, kCell);
  CaptureResourcePicture("ImageCurveClose", align_.closeButton.icon, 20, 20);
  CaptureResourcePicture("ImageCurveUpdown", align_.flipVButton.icon, 20, 20);
  CaptureResourcePicture("ImageCurveMirror", align_.flipHButton.icon, 20, 20);
  CaptureResourcePicture("ImageCurveRotate", align_.rotateButton.icon, 20, 20);
  // The button shows the guide picture of the parallel snap.
  const CImage32& glyph = guideIcons_[1];
  // The QImage borrows the glyph's pixels without owning them, at 4 bytes a pixel and 72 bytes a
  // row. copy() gives the icon memory of its own.
  const QImage picture(reinterpret_cast<const uchar*>(glyph.Pixels()), kCell, kCell, kCell * 4,
                       QImage::Format_ARGB32);
  SpeedButtonBrush->setIcon(QIcon(QPixmap::fromImage(picture.copy())));
  DrawIcons();
}

void TFormAlign::SetDefaultPlacement() {
  MoveBeside(PanelLinks().Panel(IPanelLinks::kNavi), ESide::kBelow, 0);
  ShowShown();
}

void TFormAlign::SaveSettings() { WritePlacement(false); }

void TFormAlign::UpdateForTool() {
  const TToolState& tool = GetToolState();
  const bool freehand = tool.IsDrawTool() || tool.IsSelectPen() || tool.IsSelectErase();
  const bool shape = tool.IsShapeTool();
  // A tool that is neither freehand nor shape keeps the face shown last.
  const int face = shape ? 1 : freehand ? 0 : face_;
  if (face != face_) {
    // The guide button belongs to the guide face, as the grid modes have nothing to place.
    SpeedButtonBrush->setVisible(face == 0);
    face_ = face;
    DrawIcons();
  }
  Refresh();
}

void TFormAlign::RefreshPanel() { Refresh(); }

void TFormAlign::Refresh() {
  const int32_t s = align_.GetSnapMode();
  // True for the modes whose guide can be placed: parallel, and those from perspective upward.
  bool settable = s == CMangaAlign::kSnapParallel || s >= CMangaAlign::kSnapPerspective;
  if (!settable) align_.editing = 0;
  if (PanelHost() && PanelHost()->ActiveView()) {
    PanelHost()->RedrawActiveView();
    // While a guide is being placed the button stays off, so the placing cannot be started a
    // second time from it.
    settable = settable && align_.editing == 0;
  } else {
    settable = false;
  }
  // A curve needs two points to exist, so choosing it goes straight into placing. This comes after
  // the general rule above because it overrides both results.
  if (s == CMangaAlign::kSnapCurve && align_.curvePoints.size() < 2) {
    align_.editing = 1;
    settable = false;
  }
  SpeedButtonBrush->setEnabled(settable);
  const std::string caption =
      GetMessageText(70) + ": " +
      (face_ == 0 ? ModeEntry(s, 165) : ModeEntry(align_.GetGridMode(), 171));
  setWindowTitle(QString::fromStdString(SjisToUtf8(caption)));
  DrawIcons();
}

void TFormAlign::DrawIcons() {
  if (face_ == 0) {
    const int32_t s = align_.GetSnapMode();
    offImage_.CopyFrom(guideIcons_[0]);
    // Cell i stands for mode i + 1. In mode 3 the cell at i = 2, x = 36, stays bright, and the
    // other five and "off" are dimmed.
    for (int i = 0; i < 6; ++i)
      rowImage_.CopyRect(i * kCell, 0, guideIcons_[size_t(i + 1)], 0, 0, kCell, kCell);
    if (s != 0) Dim(offImage_, 0);
    for (int i = 0; i < 6; ++i)
      if (s != i + 1) Dim(rowImage_, i * kCell);
  } else {
    const int32_t g = align_.GetGridMode();
    // The grid face fills 3 of the 6 cells, so the panel colour must first wipe out guide icons
    // left in the rest. The OR makes that colour opaque.
    rowImage_.Fill(CMangaSystem::GetPanelColor() | 0xFF000000u);
    offImage_.CopyFrom(gridIcons_[0]);
    for (int i = 0; i < 3; ++i)
      rowImage_.CopyRect(i * kCell, 0, gridIcons_[size_t(i + 1)], 0, 0, kCell, kCell);
    if (g != 0) Dim(offImage_, 0);
    for (int i = 0; i < 3; ++i)
      if (g != i + 1) Dim(rowImage_, i * kCell);
  }
  offImage_.DrawToWindow(*PaintBoxBrushOff);
  rowImage_.DrawToWindow(*PaintBoxBrush);
}

void TFormAlign::PaintBoxBrushOffMouseDown() {
  if (face_ == 0)
    align_.SetSnapMode(CMangaAlign::kSnapNone);
  else
    align_.SetGridMode(CMangaAlign::kGridOff);
  // Cleared before Refresh, which may raise it again for a curve that has too few points.
  align_.editing = 0;
  Refresh();
}

void TFormAlign::PaintBoxBrushMouseDown(int x) {
  // Integer division rounds toward zero, so x = -5 would give cell 0 without the test. x = 40
  // gives 40 / 18 = 2, which is mode 3.
  const int i = x < 0 ? -1 : x / kCell;
  if (face_ == 0 && i >= 0 && i <= 5) align_.SetSnapMode(i + 1);
  // A press on the blank right half of the grid face matches no cell and leaves the mode alone.
  if (face_ == 1 && i >= 0 && i <= 2) align_.SetGridMode(i + 1);
  align_.editing = 0;
  Refresh();
}

void TFormAlign::BeginGuideEdit() {
  IPanelHost* host = PanelHost();
  CMangaView* view = host ? host->ActiveView() : nullptr;
  if (view == nullptr) return;
  const int32_t s = align_.GetSnapMode();
  if (s == CMangaAlign::kSnapParallel) {
    double x = 0, y = 0;
    // The parallel guide starts from the middle of what the user sees, cut to whole pixels.
    view->GetViewCenter(x, y);
    align_.SetSnapMode(CMangaAlign::kSnapParallel);
    DrawIcons();
    align_.editing = 1;
    align_.parallelCentreX = int32_t(std::trunc(x));
    align_.parallelCentreY = int32_t(std::trunc(y));
    host->RedrawActiveView();
    Refresh();
  } else if (s >= CMangaAlign::kSnapPerspective) {
    // The other guides start from nothing: points and ready flags of the last guide are dropped so
    // that they do not mix with the new ones.
    align_.editing = 1;
    align_.vanishCount = 0;
    align_.perspectiveReady = 0;
    align_.curvePoints.clear();
    align_.keepSize = 0;
    align_.useFixedCentre = 0;
    align_.ellipseMade = 0;
    Refresh();
  }
  // Brings the main window forward after the press on this panel, so that the placing can go on
  // there.
  if (QWidget* main = host->Window()) main->activateWindow();
}

bool TFormAlign::eventFilter(QObject* watched, QEvent* event) {
  // A press on either surface is used up here, whichever mouse button it was. Other events go on
  // to the base class.
  if (event->type() == QEvent::MouseButtonPress &&
      (watched == PaintBoxBrushOff || watched == PaintBoxBrush)) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (watched == PaintBoxBrushOff)
      PaintBoxBrushOffMouseDown();
    else
      PaintBoxBrushMouseDown(int(mouse->position().x()));
    return true;
  }
  return TPanelForm::eventFilter(watched, event);
}

}  // namespace gesk
