/*
 * Shows and edits the drawing colours held by the control. A press or drag goes to the picker,
 * whose colour is written to the control, and PaintPanel then reads both colours back to draw the
 * picker, the chips and the labels. Changes made elsewhere come in through SyncFromControl, which
 * moves the picker first and paints afterwards. The palette and the stamp preview are told when
 * the button is released or after a sync, not on each mouse move. Without a control, black on
 * white is shown.
 */
#include "ui/panels/ColorWin.h"

#include <QCursor>
#include <QMouseEvent>

#include <cstdio>

#include "base/ClipboardExchange.h"
#include "base/SysHelpers.h"
#include "document/MangaControl.h"
#include "document/MangaSystem.h"
#include "image/BlendMath.h"
#include "input/WaitCursor.h"
#include "ui/panels/PanelHost.h"
#include "ui/panels/PanelLinks.h"
#include "ui/panels/PanelSurface.h"

namespace gesk {

TFormColor* FormColor = nullptr;

namespace {

CMangaControl* Control() { return PanelHost() ? PanelHost()->Control() : nullptr; }

bool StrokeUnderWay() { return PanelHost() && PanelHost()->StrokeActive(); }

QLabel* MakeLabel(QWidget* parent, const char* name, int x, int y, const char* text) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setObjectName(name);
  label->move(x, y);
  label->resize(label->sizeHint().width() + 24, label->sizeHint().height());
  return label;
}

// "RRGGBB" in upper-case hex.
std::string HexOf(uint32_t colour) {
  // Six digits and the terminator take 7 of the 8 bytes; red 255, green 128 and blue 0 give
  // "FF8000".
  char text[8];
  std::snprintf(text, sizeof(text), "%02X%02X%02X", unsigned(PixR(colour)), unsigned(PixG(colour)),
                unsigned(PixB(colour)));
  return text;
}

}  // namespace

TFormColor::TFormColor() : TPanelForm("TFormColor", "カラー", "ColorWindow") {
  setFixedSize(206, 136);
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  Client = MakeClient(this, false);
  Client->setGeometry(0, 0, 206, 136);
  LabelR = MakeLabel(this, "LabelR", 6, 52, "R : 255");
  LabelG = MakeLabel(this, "LabelG", 6, 68, "G : 255");
  LabelB = MakeLabel(this, "LabelB", 6, 84, "B : 255");
  LabelDensity = MakeLabel(this, "LabelDensity", 4, 102, "[ 100 % ]");
  LabelRGB = MakeLabel(this, "LabelRGB", 2, 120, "#FFFFFF");
  // Mouse events pass through these labels to what lies below them. LabelRGB is left out because
  // its button release opens the copy menu.
  for (QLabel* label : {LabelR, LabelG, LabelB, LabelDensity})
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
  LabelRGB->installEventFilter(this);
  // The hex text must end before the square begins.
  QFont small = LabelRGB->font();
  small.setPixelSize(10);
  LabelRGB->setFont(small);
  // Starting at x 2, a width of 48 ends at 50, two pixels before the square at 52.
  LabelRGB->resize(48, 14);
  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName("PopupMenu");
  CopyItem = PopupMenu->addAction(QStringLiteral("&Copy"));
  CopyItem->setObjectName("CopyItem");
  connect(CopyItem, &QAction::triggered, this, [this] { CopyItemClick(); });

  // FormCreate. The strip and the marker are the picker's own pictures.
  palette_.Init(128, 20, PaintBox,
                NRECT(PaintBox.x + 132, PaintBox.y, ImageHue.width, ImageHue.height));
  // Needs the labels and the picker set up above, since it resets the one and writes the other.
  ResetColors();
  if (PanelHost() && !ReadPlacement(false)) SetDefaultPlacement();
  PaintPanel();
}

TFormColor::~TFormColor() = default;

void TFormColor::SetDefaultPlacement() {
  if (TPanelForm* navi = PanelLinks().Panel(IPanelLinks::kNavi)) MoveBeside(navi, ESide::kLeft, 0);
  ShowShown();
}

void TFormColor::SaveSettings() { WritePlacement(false); }

void TFormColor::PaintPanel() {
  const uint32_t panel = CMangaSystem::GetPanelColor();
  squareView_.Fill(panel);
  squareView_.CopyImage(0, 0, palette_.GetSquareDisplay());
  stripView_.CopyImage(0, 0, palette_.GetStripDisplay());
  squareView_.DrawToWindowAt(*Client, PaintBox.x, PaintBox.y);
  stripView_.DrawToWindowAt(*Client, PaintBox.x + 132, PaintBox.y);

  chipView_.Fill(panel);
  const CMangaControl* control = Control();
  const uint32_t fore = control ? control->GetForeColor() : 0xFF000000u;
  const uint32_t back = control ? control->GetBackColor() : 0xFFFFFFFFu;
  // The background chip is drawn first, at (10, 10); the foreground chip at (0, 0) then covers the
  // 20 by 20 pixels they share, so this order keeps the foreground on top.
  chipView_.BlendRect(10, 10, 30, 30, back, 255);
  chipView_.DrawRectFrame(10, 10, 30, 30, 0xFF000000, 128);
  chipView_.FillRect(0, 0, 30, 30, fore);
  chipView_.DrawRectFrame(0, 0, 30, 30, 0xFFFF0000, 255);
  chipView_.DrawRectFrame(1, 1, 28, 28, 0xFFFF0000, 255);
  chipView_.DrawToWindowAt(*Client, PaintBoxC.x, PaintBoxC.y);
  UpdateLabels();
}

void TFormColor::UpdateLabels() {
  const CMangaControl* control = Control();
  const uint32_t f = control ? control->GetForeColor() : 0xFF000000u;
  const int r = PixR(f), g = PixG(f), b = PixB(f);
  LabelR->setText(QString("R : %1").arg(r));
  LabelG->setText(QString("G : %1").arg(g));
  LabelB->setText(QString("B : %1").arg(b));
  // Only a grey has an ink density: black gives 100, white 0, and 128 gives (255 - 128) * 100 /
  // 255 = 49, rounded down. Any other colour empties the label.
  if (r == g && g == b)
    LabelDensity->setText(QString("[ %1 % ]").arg((255 - (r + g + b) / 3) * 100 / 255));
  else
    LabelDensity->setText(QString());
  LabelRGB->setText(QString::fromStdString(std::string("#").append(HexOf(f))));
}

void TFormColor::SyncFromControl() {
  CWaitCursorScope wait;
  if (const CMangaControl* control = Control()) palette_.SetColor(control->GetForeColor());
  PaintPanel();
  UpdateLabels();
  PanelLinks().PaletteSyncSelection();
  PanelLinks().ControlDrawStampPreview();
}

void TFormColor::ResetColors() {
  if (StrokeUnderWay()) return;
  if (CMangaControl* control = Control()) {
    control->SetForeColor(0xFF000000);
    control->SetBackColor(0xFFFFFFFF);
  }
  palette_.Reset();
  UpdateLabels();
}

void TFormColor::Swap() {
  if (StrokeUnderWay()) return;
  if (CMangaControl* control = Control()) control->SwapColors();
  SyncFromControl();
}

void TFormColor::FormMouseDown(int x, int y, int button) {
  (void)button;
  buttonHeld_ = true;
  // A press on the chips swaps and ends here, so the picker does not get it.
  if (PaintBoxC.Contains(x, y)) {
    Swap();
    return;
  }
  palette_.MouseDown(x, y);
  // The press is also handled as a move, so a plain click can set the colour without any dragging.
  FormMouseMove(x, y);
}

void TFormColor::FormMouseMove(int x, int y) {
  if (buttonHeld_) {
    palette_.MouseMove(x, y);
    // The foreground is written only while the picker reports a drag; other moves just repaint.
    if (palette_.IsDragging())
      if (CMangaControl* control = Control()) control->SetForeColor(palette_.GetColor());
  }
  PaintPanel();
}

void TFormColor::FormMouseUp(int, int) {
  buttonHeld_ = false;
  palette_.MouseUp();
  PaintPanel();
  PanelLinks().ControlDrawStampPreview();
  UpdateLabels();
  PanelLinks().PaletteSyncSelection();
}

void TFormColor::LabelRGBMouseUp() { PopupMenu->popup(QCursor::pos()); }

void TFormColor::CopyItemClick() {
  const CMangaControl* control = Control();
  CopyTextToClipboard(HexOf(control ? control->GetForeColor() : 0xFF000000u));
}

bool TFormColor::eventFilter(QObject* watched, QEvent* event) {
  // The release of any mouse button on the hex label opens the menu, and the event goes no
  // further.
  if (watched == LabelRGB && event->type() == QEvent::MouseButtonRelease) {
    LabelRGBMouseUp();
    return true;
  }
  return TPanelForm::eventFilter(watched, event);
}

}  // namespace gesk
