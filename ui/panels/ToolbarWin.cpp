/*
 * Shows the tools as a grid of icons and turns a click into a change of the shared tool state. The
 * kSlots table ties it together: a slot number picks the icon, the name, the tool kind and the
 * place in the grid. A press goes from FormMouseDown through HitTest to SelectTool, which sets the
 * tool and the quick mask, then refreshes the other panels through PanelLinks and redraws. The
 * current slot is not stored but worked out from the tool state at each Draw, so a tool changed
 * elsewhere shows after a Repaint.
 */
#include "ui/panels/ToolbarWin.h"

#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

#include "base/ConfigFile.h"
#include "base/MessageText.h"
#include "base/TextConvert.h"
#include "document/MangaEngine.h"
#include "document/MangaSelect.h"
#include "document/MangaSystem.h"
#include "input/Shortcuts.h"
#include "ui/ResourceWin.h"
#include "ui/panels/PanelHost.h"
#include "ui/panels/PanelLinks.h"
#include "ui/panels/PanelSurface.h"
#include "view/MangaView.h"

namespace gesk {

TFormToolbar* FormToolbar = nullptr;

namespace {

constexpr int kIconW = 24, kIconH = 22;

// Kind and sub-tool of each slot (-1: the kind keeps its remembered
// sub-tool), its picture, the message that names it and the short letters
// that name it in the tooltip.
struct TSlot {
  int32_t kind, sub;
  const char* icon;
  int32_t name;
  const char* letters;
};
// The order of rows is the order on the toolbar, left to right and then down. Slot numbers are
// also passed to ShortcutKeyText and fixed in the two constants below, so a row put in the middle
// shifts them.
constexpr TSlot kSlots[kToolSlotCount] = {
    {TToolState::kBrushKind, 0, "ImageBrushBrush", 174, "Br"},
    {TToolState::kBrushKind, 3, "ImageBrushErase", 175, "Er"},
    {TToolState::kBrushKind, 1, "ImageBrushDot", 176, "Dt"},
    {TToolState::kBrushKind, 2, "ImageBrushStamp", 177, "St"},
    {TToolState::kShapeKind, 0, "ImageFillRect", 178, "Rc"},
    {TToolState::kShapeKind, 1, "ImageFillEllipse", 179, "El"},
    {TToolState::kShapeKind, 2, "ImageFillPoly", 180, "Pg"},
    {TToolState::kShapeKind, 3, "ImageFillLine", 181, "Ln"},
    {TToolState::kShapeKind, 4, "ImageFillFrame", 182, "Fr"},
    {TToolState::kShapeKind, 7, "ImageFillFrameRect", 183, "FR"},
    {TToolState::kMaterialKind, 2, "ImageText", 187, "T"},
    {TToolState::kPathKind, -1, "ImagePathObject", 184, "Pa"},
    {TToolState::kShapeKind, 5, "ImageFillBucket", 185, "Bk"},
    {TToolState::kMaterialKind, 0, "ImageMaterialGrad", 186, "Gr"},
    {TToolState::kTransformKind, 0, "ImageMove", 188, "Mv"},
    {TToolState::kTransformKind, 1, "ImageMoveRot", 189, "MR"},
    {TToolState::kSelectKind, 0, "ImageSelectRect", 190, "sR"},
    {TToolState::kSelectKind, 1, "ImageSelectEllipse", 191, "sE"},
    {TToolState::kSelectKind, 2, "ImageSelectPoly", 192, "sP"},
    {TToolState::kSelectKind, 3, "ImageSelectNawa", 193, "sL"},
    {TToolState::kSelectKind, 4, "ImageSelectWand", 194, "sW"},
    {TToolState::kSelectKind, 5, "ImageSelectRange", 195, "sG"},
    {TToolState::kSelectKind, 6, "ImageSelectPen", 196, "sB"},
    {TToolState::kSelectKind, 7, "ImageSelectErase", 197, "sX"},
    {TToolState::kViewKind, 2, "ImageViewSpoit", 198, "Sp"},
    {TToolState::kViewKind, 5, "ImageViewRuler", 199, "Ru"},
    {TToolState::kViewKind, 0, "ImageViewMove", 200, "Hd"},
    {TToolState::kViewKind, 1, "ImageViewRot", 201, "Rt"},
    {TToolState::kViewKind, 3, "ImageViewZoomIn", 202, "Z+"},
    {TToolState::kViewKind, 4, "ImageViewZoomOut", 203, "Z-"},
};

// Rows of kSlots counted from 0; they have to move with the table, as SelectTool turns on the
// quick mask by these numbers.
constexpr int32_t kSelectPenSlot = 22;
constexpr int32_t kSelectEraseSlot = 23;

bool Matches(const TToolState& tool, int32_t slot) {
  // A negative sub accepts whatever sub-tool the kind has, as in the path row.
  const TSlot& s = kSlots[slot];
  return tool.kind == s.kind && (s.sub < 0 || tool.GetSubTool() == s.sub);
}

}  // namespace

// Slot 0 is also the answer for a state that fits no row. Shape sub-tool 6 has none, so the
// toolbar marks slot 0 while ToolNameMessage gives -1 and the name stays empty.
int32_t ToolSlotFromState(const TToolState& tool) {
  for (int32_t slot = kToolSlotCount - 1; slot > 0; --slot)
    if (Matches(tool, slot)) return slot;
  return 0;
}

QString ToolSlotTip(int32_t slot) {
  if (slot < 0 || slot >= kToolSlotCount) return {};
  return QString::fromStdString(SjisToUtf8(GetMessageText(kSlots[slot].name))) + " (" +
         QString::fromLatin1(kSlots[slot].letters) + ")";
}

int32_t ToolNameMessage(const TToolState& tool) {
  for (int32_t slot = 0; slot < kToolSlotCount; ++slot)
    if (Matches(tool, slot)) return kSlots[slot].name;
  return -1;
}

TFormToolbar::TFormToolbar() : TPanelForm("TFormToolbar", "ツール", "ToolWindow") { FormCreate(); }

TFormToolbar::~TFormToolbar() = default;

// A system set on the toolbar itself comes before the host's; the result may be null, which
// SelectTool allows for.
CMangaSystem* TFormToolbar::System() const {
  if (system_) return system_;
  return PanelHost() ? PanelHost()->System() : nullptr;
}

// The order matters: the client and status bar must exist before anything resizes the panel, since
// resizeEvent uses both, and the icons must be counted before LayOut, which takes the number of
// rows from them.
void TFormToolbar::FormCreate() {
  pointerInside = false;
  toolbarImage = std::make_unique<CImageView>();
  iconCount = 0;
  columns = 2;
  hoverSlot = -1;
  Client = MakeClient(this, true);
  StatusBar = MakeStatusBar();
  for (int32_t slot = 0; slot < kToolSlotCount; ++slot) {
    CaptureResourcePicture(kSlots[slot].icon, icons[size_t(iconCount)], kIconW, kIconH);
    ++iconCount;
  }
  // Without a host neither road is taken and the panel stays hidden. A missing "Left" or missing
  // settings lead to the default place.
  if (PanelHost() && !ReadPlacement(false)) PlaceDefault();
  LayOut();
}

void TFormToolbar::LayOut() {
  const int statusH = StatusBar->sizeHint().height();
  const int w = columns * kIconW;
  // Rounds up to whole rows: 30 icons in 2 columns need 15 rows, or 330 pixels, and 31 icons would
  // need 16.
  const int h = (iconCount + columns - 1) / columns * kIconH + statusH;
  setFixedSize(w, h);
  toolbarImage->Resize(w, h);
}

void TFormToolbar::resizeEvent(QResizeEvent*) {
  LayOutClient(Client, StatusBar, 0, width());
  Draw();
}

void TFormToolbar::PlaceDefault() {
  // The size has to be fixed first, since a place to the left of the colour panel depends on this
  // panel's own width.
  LayOut();
  MoveBeside(PanelLinks().Panel(IPanelLinks::kColor), ESide::kLeft, 2);
  ShowShown();
}

void TFormToolbar::SaveSettings() { WritePlacement(false); }

// Makes a slot the current tool and brings the other panels into line. With remember false,
// userTool and the shortcut text in the status bar keep the last remembered choice. A slot out of
// range changes nothing.
void TFormToolbar::SelectTool(int32_t slot, bool remember) {
  if (slot < 0 || slot >= iconCount) return;
  CMangaSystem* system = System();
  // Noted before the mask is switched off, so that the comparison below sees only a real change:
  // going from slot 22 to 23 has it on both times and needs no redraw.
  const bool quickMaskBefore = system && system->IsQuickMask();
  if (system) system->SetQuickMask(false);
  TToolState& tool = GetToolState();
  tool.kind = kSlots[slot].kind;
  // The kind is set first because each kind remembers its own sub-tool; a row with -1 leaves that
  // one in force.
  if (kSlots[slot].sub >= 0) tool.SetSubTool(kSlots[slot].sub);
  if (system && (slot == kSelectPenSlot || slot == kSelectEraseSlot)) {
    system->SetQuickMask(true);
    system->SetQuickMaskErase(slot == kSelectEraseSlot ? 1 : 0);
  }
  const bool quickMaskAfter = system && system->IsQuickMask();
  CMangaView* view = PanelHost() ? PanelHost()->ActiveView() : nullptr;
  if (quickMaskBefore != quickMaskAfter && view != nullptr) {
    CMangaEngine* engine = view->GetEngine();
    CMangaSelect* select = engine ? engine->GetCurrentSelection() : nullptr;
    // On leaving the quick mask the selection's outline is built anew from its mask, under a wait
    // cursor; on entering it the view is only redrawn.
    if (!quickMaskAfter && select != nullptr) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      select->GetAnts().Build(select->GetMask());
      QApplication::restoreOverrideCursor();
    }
    PanelHost()->RedrawActiveView();
  }

  // Prepared before ControlDrawToolIcon, because other panels reach this picture through
  // ToolbarCurrentIcon.
  currentIcon.Resize(kIconW, kIconH);
  currentIcon.CopyFrom(icons[size_t(slot)]);
  currentIcon.DrawRectFrame(0, 0, kIconW, kIconH, 0xFF000000, 64);
  PanelLinks().ControlDrawToolIcon();

  // These calls follow the change of tool state because the panels take the current tool from it.
  PanelLinks().BrushUpdatePageForTool();
  PanelLinks().AlignUpdateForTool();
  PanelLinks().ControlUpdateOptions();
  PanelLinks().ControlShowToolPage();
  PanelLinks().ControlDrawStampPreview();
  PanelLinks().BrushControlSyncToTool();
  PanelLinks().BrushControlRedraw();
  PanelLinks().BrushControlShowLastStatus();
  Draw();
  UpdateToolName();

  if (remember) {
    userTool = tool;
    const std::string text = ShortcutKeyText(slot);
    if (text != status_) {
      status_ = text;
      StatusBar->showMessage(QString::fromStdString(SjisToUtf8(text)));
    }
  }
}

void TFormToolbar::UpdateToolName() {
  // The name is shown only in the tool-option panel, so without it no text is looked up.
  if (PanelLinks().Panel(IPanelLinks::kControl) == nullptr) return;
  const int32_t id = ToolNameMessage(GetToolState());
  PanelLinks().ControlSetToolName(id < 0 ? QString()
                                         : QString::fromStdString(SjisToUtf8(GetMessageText(id))));
}

void TFormToolbar::Repaint() { Draw(); }

void TFormToolbar::Draw() {
  if (!toolbarImage) return;
  toolbarImage->Fill(0xFFFFFFFF);
  const int32_t current = ToolSlotFromState(GetToolState());
  for (int32_t i = 0; i < iconCount; ++i) {
    const int x = i % columns * kIconW, y = i / columns * kIconH;
    toolbarImage->CopyRect(x, y, icons[size_t(i)], 0, 0, kIconW, kIconH);
    // One pixel larger than the cell, so neighbours share a line: the frame of column 0 ends at x
    // = 24, where column 1 begins.
    toolbarImage->DrawRectFrame(x, y, kIconW + 1, kIconH + 1, 0xFF000000, 255);
    if (i != current) {
      // The current tool keeps its icon as loaded. The others are blended with white and then with
      // black, more weakly (32 instead of 64) under the pointer.
      toolbarImage->BlendRect(x, y, kIconW, kIconH, 0xFFFFFFFF, 48);
      toolbarImage->BlendRect(x, y, kIconW, kIconH, 0xFF000000, i == hoverSlot ? 32 : 64);
    }
  }
  toolbarImage->DrawToWindow(*Client);
}

// Point (30, 50) is in column 1 and row 2, so with 2 columns it is slot 1 + 2 * 2 = 5. Negative
// values are refused first, because -5 / 24 is 0 and would count as the first column. Empty cells
// at the end of the last row give -1.
int32_t TFormToolbar::HitTest(int x, int y) const {
  if (x < 0 || y < 0) return -1;
  const int column = x / kIconW;
  if (column >= columns) return -1;
  const int32_t slot = column + y / kIconH * columns;
  return slot >= 0 && slot < iconCount ? slot : -1;
}

// Compares the pointer's place now with that of the previous call, so leaving is noticed only at
// the next call, and only that change redraws.
void TFormToolbar::CheckPointerLeft() {
  const QPoint p = Client->mapFromGlobal(QCursor::pos());
  const bool inside = Client->rect().contains(p);
  if (pointerInside && !inside) {
    hoverSlot = -1;
    Draw();
  }
  pointerInside = inside;
}

// Answers tooltip requests on the client; the rest, mouse input included, goes to the base class,
// which feeds the Client handlers.
bool TFormToolbar::eventFilter(QObject* watched, QEvent* event) {
  if (watched != Client || event->type() != QEvent::ToolTip)
    return TPanelForm::eventFilter(watched, event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const int32_t slot = HitTest(help->pos().x(), help->pos().y());
  if (slot < 0) {
    QToolTip::hideText();
  } else {
    // Qt hides the tip once the pointer leaves this rectangle, so moving to the next icon does not
    // keep the old name.
    const QRect cell(slot % columns * kIconW, slot / columns * kIconH, kIconW, kIconH);
    QToolTip::showText(help->globalPos(), ToolSlotTip(slot), Client, cell);
  }
  return true;
}

void TFormToolbar::FormMouseMove(int x, int y) {
  hoverSlot = HitTest(x, y);
  Draw();
}

void TFormToolbar::FormMouseDown(int x, int y, int button) {
  // Comes before the test of the button, so a press with any button first ends a pending
  // transform; when the user cancels that, the tool stays as it is.
  if (PanelHost() && !PanelHost()->FinishTransform()) return;
  if (button != 0) return;
  const int32_t slot = HitTest(x, y);
  if (slot != -1) SelectTool(slot, true);
}

}  // namespace gesk
