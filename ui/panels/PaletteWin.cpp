/*
 * Shows one of six colour palettes as a grid and turns mouse actions on it into foreground and
 * background colour changes. The constructor loads the palettes into memory, edits change them
 * there, and SaveSettings writes them back. The grid view works on the vector of the slot chosen
 * in the combo box, so a slot change has to hand it the new vector through Setup before the layout
 * is redone. Mouse events go to the view first; its result codes come back through
 * HandleViewResult, which sets the colour on the control and has the other panels refresh. Entry
 * names are held in Shift-JIS and converted to and from Qt's strings at the widgets.
 */
#include "ui/panels/PaletteWin.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/ConfigFile.h"
#include "base/FilesNotSaved.h"
#include "base/NumberParse.h"
#include "base/SysHelpers.h"
#include "base/TextConvert.h"
#include "document/MangaControl.h"
#include "fileio/PaletteFile.h"
#include "image/BlendMath.h"
#include "ui/dialogs/ModalSeam.h"
#include "ui/dialogs/PalettePropWin.h"
#include "ui/panels/PanelHost.h"
#include "ui/panels/PanelLinks.h"
#include "ui/panels/PanelSurface.h"
#include "view/qt/QtScrollBar.h"

namespace gesk {

TFormPalette* FormPalette = nullptr;

namespace {

// Height of the strip above the grid that holds the buttons, chip, name and combo box. Setup, the
// layout and the hover test must agree on it, or the pointer would map to the wrong cells.
constexpr int kPanelHeight = 25;
// Indexed by slot. These serve both as file names and as the combo texts of palettes without a
// display name, so changing one would lose sight of the file already stored under it.
constexpr const char* kSlotKeys[TFormPalette::kSlots] = {"--", "A", "B", "C", "D", "E"};

CMangaControl* Control() { return PanelHost() ? PanelHost()->Control() : nullptr; }
// Opaque black stands in when there is no host or control.
uint32_t ForeColor() { return Control() ? Control()->GetForeColor() : 0xFF000000u; }

QToolButton* AddButton(QWidget* parent, const char* name, const char* text, const char* hint,
                       int x) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(text);
  b->setToolTip(QString::fromUtf8(hint));
  b->setGeometry(x, 2, 20, 20);
  b->setAutoRaise(true);
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

// The channels typed in the dialog, in the order R, G, B, into the colour.
// The first text that is not a number stops there; a number outside 0..255
// is held to the nearer end.
uint32_t TypedChannels(uint32_t colour, const QString texts[3]) {
  // Bits outside the three channels, alpha included, are kept. For example 0xFF102030 with "300",
  // "5", "x" becomes 0xFFFF0530: 300 is held to 255, 5 is taken, and "x" leaves blue at 0x30.
  const int shifts[3] = {16, 8, 0};
  for (int i = 0; i < 3; ++i) {
    int32_t value = 0;
    if (!TryParseInt32(texts[i].toStdString(), value)) break;
    const uint32_t channel = uint32_t(std::clamp(value, 0, 255));
    colour = (colour & ~(0xFFu << shifts[i])) | (channel << shifts[i]);
  }
  return colour;
}

}  // namespace

TFormPalette::TFormPalette() : TPanelForm("TFormPalette", "パレット", "PaletteWindow") {
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  resize(205, 74);
  Client = MakeClient(this, true);
  Panel = new QWidget(this);
  Panel->setObjectName("Panel");
  SpeedButtonAdd = AddButton(Panel, "SpeedButtonAdd", "+", "現在の色をパレットに追加します", 2);
  SpeedButtonDelete =
      AddButton(Panel, "SpeedButtonDelete", "-", "アクティブなパレットを削除します", 22);
  LabelName = new QLabel("NONAME", Panel);
  LabelName->setObjectName("LabelName");
  LabelName->setGeometry(66, 6, 76, 14);
  ComboBox = new QComboBox(Panel);
  ComboBox->setObjectName("ComboBox");
  for (const char* key : kSlotKeys) ComboBox->addItem(key);
  ComboBox->setFocusPolicy(Qt::NoFocus);
  ScrollBar = new QScrollBar(Qt::Vertical, this);
  ScrollBar->setObjectName("ScrollBar");
  ScrollBar->setEnabled(false);
  scrollBar_ = std::make_unique<CQtScrollBar>(*ScrollBar);
  StatusBar = MakeStatusBar();
  connect(SpeedButtonAdd, &QToolButton::clicked, this, [this] { SpeedButtonAddClick(); });
  connect(SpeedButtonDelete, &QToolButton::clicked, this, [this] { SpeedButtonDeleteClick(); });
  connect(ComboBox, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboBoxSelect(); });
  connect(ScrollBar, &QScrollBar::valueChanged, this, [this] { PaintPanel(); });

  // FormCreate.
  ComboBox->setCurrentIndex(0);
  // The view gets the address of slot 0's vector while it is still empty; LoadPalettes then fills
  // that same vector in place, and FormResize lays the grid out with the loaded entries.
  view_.Setup(scrollBar_.get(), kPanelHeight, &palettes_[0]);
  if (PanelHost() && !ReadPlacement(true)) SetDefaultPlacement();
  LoadPalettes();
  PaintPanel();
  FormResize();
  UpdateLabels();
  HookControl(comboHook_, ComboBox);
}

TFormPalette::~TFormPalette() = default;

const char* TFormPalette::SlotKey(int slot) {
  return slot >= 0 && slot < kSlots ? kSlotKeys[slot] : "";
}

// The settings folder must end in a separator, since "palette/" is appended directly: slot 1 gives
// folder + "palette/A.xml".
std::string TFormPalette::SlotPath(int slot) const {
  const std::string folder = PanelHost() ? PanelHost()->SettingsFolder() : std::string();
  return folder + "palette/" + SlotKey(slot) + ".xml";
}

// A combo box without a selection reports -1, which counts as slot 0 here, so Current() has a
// valid index.
int TFormPalette::CurrentSlot() const {
  return std::clamp(ComboBox->currentIndex(), 0, kSlots - 1);
}

// The dialog is built on first use and then reused, so its fields keep old text until EditEntry
// refills them.
TFormPaletteProp& TFormPalette::Prop() {
  if (!prop_) prop_ = std::make_unique<TFormPaletteProp>(this);
  return *prop_;
}

void TFormPalette::LoadPalettes() {
  if (!PanelHost()) return;
  std::error_code error;
  std::filesystem::create_directories(PanelHost()->SettingsFolder() + "palette", error);
  std::string names;
  for (int i = 0; i < kSlots; ++i) {
    const std::string path = SlotPath(i);
    palettes_[size_t(i)].clear();
    // A file that is there but cannot be read, or gives no colours (another
    // root, every entry malformed: this program never writes an empty one),
    // is named, and kept aside at shutdown rather than deleted or overwritten.
    if (LoadPaletteFile(path, palettes_[size_t(i)]) && !palettes_[size_t(i)].empty()) continue;
    // A missing file is the normal case of an empty palette and passes silently; only a file that
    // exists marks the slot as refused.
    if (std::filesystem::exists(path, error)) {
      refused_[size_t(i)] = true;
      names.append("\n").append(Utf8ToSjis(path));
    }
  }
  // One message lists all the refused files instead of one box per slot.
  if (!names.empty())
    ShowMessageBox(
        nullptr,
        Utf8ToSjis("パレットを読み込めませんでした。終了時に .bak として残します。") + names, 2, 0);
}

void TFormPalette::SetDefaultPlacement() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  SetDefaultPlacementFor(screen ? screen->virtualGeometry().height() : 0);
}

void TFormPalette::SetDefaultPlacementFor(int virtualScreenHeight) {
  // Outer sizes, as the colour panel's.
  const TPanelForm* color = PanelLinks().Panel(IPanelLinks::kColor);
  const int w = color ? PanelFrame(color).width() : PanelFrame(this).width();
  const int h = 100;
  // resize takes the size without the window frame, so the frame's share is subtracted: with a
  // title bar and borders adding 30 to the height, the outer 100 leaves 70.
  resize(w - (PanelFrame(this).width() - width()), h - (PanelFrame(this).height() - height()));
  QWidget* main = PanelHost() ? PanelHost()->Window() : nullptr;
  // On a low screen the panel goes left of the colour panel, with its bottom 4 pixels above the
  // main window's status bar: a main frame at y 0, 900 high with a 22 pixel bar, gives 900 - 100 -
  // 22 - 4 = 774. Otherwise it goes directly below the colour panel.
  if (virtualScreenHeight < 1000) {
    int top = y();
    if (main) {
      const QStatusBar* bar = main->findChild<QStatusBar*>();
      const QRect frame = main->frameGeometry();
      top = frame.y() + frame.height() - h - (bar ? bar->height() : 0) - 4;
    }
    if (PanelHost()) top = PanelHost()->ClampPanelTop(top);
    move(color ? color->x() - w : x(), top);
  } else if (color) {
    move(color->x(), color->y() + PanelFrame(color).height());
  }
  MoveOnScreen(x(), y());
  ShowShown();
}

void TFormPalette::SaveSettings() {
  WritePlacement(true);
  if (!PanelHost()) return;
  // Every palette that cannot be kept as it is now is named.
  std::vector<std::string> unsaved;
  for (int i = 0; i < kSlots; ++i) {
    const std::string path = SlotPath(i);
    std::error_code error;
    // The unread file is moved aside before the slot is written, because the save or removal below
    // would destroy it. A rename replaces an earlier ".bak" of the same name.
    if (refused_[size_t(i)] && std::filesystem::exists(path, error)) {
      std::filesystem::rename(path, path + ".bak", error);
      if (error) {  // never lose the unread file
        unsaved.push_back(path);
        // The flag stays set, so a later save tries the rename again before touching the file.
        continue;
      }
      refused_[size_t(i)] = false;
    }
    // remove returns false without an error when there was no file, and that counts as success for
    // an empty palette.
    const bool saved = palettes_[size_t(i)].empty() ? std::filesystem::remove(path, error) || !error
                                                    : SavePaletteFile(path, palettes_[size_t(i)]);
    if (!saved) unsaved.push_back(path);
  }
  ShowFilesNotSaved(unsaved);
}

void TFormPalette::SyncSelection() {
  view_.ClearMarks();
  view_.SelectColour(ForeColor());
  PaintPanel();
  UpdateLabels();
}

void TFormPalette::RefreshGroupNames() {
  const int index = ComboBox->currentIndex();
  for (int i = 0; i < kSlots; ++i) {
    const std::string name = PanelHost() ? PanelHost()->PaletteGroupName(i) : std::string();
    ComboBox->setItemText(i,
                          QString::fromStdString(SjisToUtf8(name.empty() ? kSlotKeys[i] : name)));
  }
  // Setting the index from code doesn't emit activated, so ComboBoxSelect isn't run by this.
  ComboBox->setCurrentIndex(index);
}

void TFormPalette::HoverLeavePoll() { HoverLeavePollAt(QCursor::pos()); }

// Repaints only on the step from inside to outside, so polling with the pointer elsewhere costs no
// drawing. The grid starts below the strip: an image 40 high covers y 25 to 64.
void TFormPalette::HoverLeavePollAt(const QPoint& screen) {
  const QPoint p = Client->mapFromGlobal(screen);
  const QRect grid(0, kPanelHeight, view_.Image().Width(), view_.Image().Height());
  const bool inside = grid.contains(p);
  if (wasInside_ && !inside) {
    view_.SetHover(-1);
    PaintPanel();
    UpdateLabels();
  }
  wasInside_ = inside;
}

// The chip is filled before its frame is drawn, as the fill would cover the frame, and it goes
// onto the surface after the grid.
void TFormPalette::PaintPanel() {
  view_.Draw(*Client);
  chip_.Fill(ForeColor());
  chip_.DrawRectFrame(0, 0, 18, 18, 0xFF000000, 255);
  chip_.DrawToWindowAt(*Client, PaintBox.x, PaintBox.y);
}

void TFormPalette::FormResize() {
  const int barW = ScrollBar->sizeHint().width();
  const int h = LayOutClient(Client, StatusBar, 0, width());
  Panel->setGeometry(0, 0, width() - barW, kPanelHeight);
  // The combo box keeps to the right end of the strip but not left of 66, clear of the chip that
  // ends at 62. At width 205 with a 16 pixel scroll bar the strip is 189 wide and the combo starts
  // at 128.
  ComboBox->setGeometry(std::max(66, Panel->width() - 61), 2, 58, 21);
  ScrollBar->setGeometry(width() - barW, kPanelHeight, barW, std::max(0, h - kPanelHeight));
  Panel->raise();
  ScrollBar->raise();
  view_.Resize(std::max(1, width() - barW), std::max(1, h - kPanelHeight));
  PaintPanel();
}

void TFormPalette::resizeEvent(QResizeEvent* event) {
  TPanelForm::resizeEvent(event);
  if (ComboBox) FormResize();
}

void TFormPalette::UpdateLabels() {
  SpeedButtonDelete->setEnabled(view_.HasSelection());
  LabelName->setText(view_.HasSelection()
                         ? QString::fromStdString(SjisToUtf8(view_.GetSelected().name))
                         : QString());
  const int hover = view_.GetHoverIndex();
  const std::vector<CMangaPalette>& list = Current();
  // The hover index is checked against the current list, which may be shorter than when the index
  // was set.
  StatusBar->showMessage(hover >= 0 && hover < int(list.size())
                             ? QString::fromStdString(SjisToUtf8(list[size_t(hover)].name))
                             : QString());
}

void TFormPalette::FormMouseDown(int x, int y, int button) {
  rightButton_ = button == 1;
  HandleViewResult(view_.MouseDown(x, y, rightButton_));
  PaintPanel();
}

void TFormPalette::FormMouseMove(int x, int y) {
  view_.MouseMove(x, y);
  PaintPanel();
  UpdateLabels();
}

void TFormPalette::FormMouseUp(int x, int y) {
  view_.MouseMove(x, y);  // the release acts on the cell under it
  HandleViewResult(view_.MouseUp());
  PaintPanel();
  UpdateLabels();
}

// Action 1 carries the entry for the foreground in index, action 2 the one for the background in
// extra. Other actions change no colour.
void TFormPalette::HandleViewResult(const TPaletteResult& result) {
  if (result.action == 1) {
    SelectEntry(result.index);
  } else if (result.action == 2) {
    const std::vector<CMangaPalette>& list = Current();
    if (result.extra < 0 || result.extra >= int(list.size())) return;
    if (CMangaControl* control = Control()) control->SetBackColor(list[size_t(result.extra)].color);
    PanelLinks().ColorPaintPanel();
    PanelLinks().ControlDrawStampPreview();
    PaintPanel();
  }
}

void TFormPalette::SelectEntry(int index) {
  const std::vector<CMangaPalette>& list = Current();
  if (index < 0 || index >= int(list.size())) return;
  if (CMangaControl* control = Control()) control->SetForeColor(list[size_t(index)].color);
  PanelLinks().ColorSyncFromControl();
  PanelLinks().ControlDrawStampPreview();
  // Selecting comes last so that this index wins. With two entries of equal colour, a
  // SyncSelection run on the way would mark the first of them.
  view_.Select(index);
  UpdateLabels();
}

// Fields that aren't taken over fall back to channelsFrom, which also supplies the alpha. The
// entry is written only after OK, so Cancel leaves it untouched.
bool TFormPalette::EditEntry(CMangaPalette& entry, uint32_t channelsFrom) {
  TFormPaletteProp& prop = Prop();
  prop.EditName->setText(QString::fromStdString(SjisToUtf8(entry.name)));
  prop.EditR->setText(QString::number(PixR(entry.color)));
  prop.EditG->setText(QString::number(PixG(entry.color)));
  prop.EditB->setText(QString::number(PixB(entry.color)));
  if (prop.ShowModal() != mrOk) return false;
  entry.name = WideToSjis(prop.EditName->text().toStdU16String());
  const QString texts[3] = {prop.EditR->text(), prop.EditG->text(), prop.EditB->text()};
  entry.color = TypedChannels(channelsFrom, texts);
  return true;
}

void TFormPalette::SpeedButtonAddClick() {
  CMangaPalette entry;
  entry.color = ForeColor();
  entry.name = "NONAME";
  if (!EditEntry(entry, entry.color)) return;
  Current().push_back(entry);
  // The list has grown, so the view is set up on it again and laid out before the new last entry
  // is selected. SelectEntry also makes the colour as edited in the dialog the foreground colour.
  view_.Setup(scrollBar_.get(), kPanelHeight, &Current());
  FormResize();
  SelectEntry(int(Current().size()) - 1);
}

// Edits the entry under the pointer, not the selected one, and leaves the control's foreground
// colour as it is.
void TFormPalette::FormDblClick() {
  const int hover = view_.GetHoverIndex();
  std::vector<CMangaPalette>& list = Current();
  if (hover < 0 || hover >= int(list.size())) return;
  CMangaPalette& entry = list[size_t(hover)];
  EditEntry(entry, entry.color);
  PaintPanel();
}

// The marks are cleared because indices after the removed entry have shifted; the layout is then
// redone for the shorter list.
void TFormPalette::SpeedButtonDeleteClick() {
  view_.DeleteSelected();
  view_.ClearMarks();
  FormResize();
  UpdateLabels();
}

void TFormPalette::ComboBoxSelect() {
  const int index = ComboBox->currentIndex();
  if (index == -1) return;
  // The view must be moved to the new slot's vector before FormResize, which lays out and paints
  // from it.
  view_.Setup(scrollBar_.get(), kPanelHeight, &palettes_[size_t(std::min(index, kSlots - 1))]);
  FormResize();
  PanelLinks().ColorSyncFromControl();
}

}  // namespace gesk
