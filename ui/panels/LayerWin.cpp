// The layer panel: form, list input, header controls, status line and the
// refresh entries. The menu commands are in LayerCommandsWin.cpp.
#include "ui/panels/LayerWin.h"

#include <QCursor>
#include <QMouseEvent>
#include <QResizeEvent>

#include <algorithm>
#include <charconv>

#include "base/ConfigFile.h"
#include "base/MessageText.h"
#include "base/ScrollBarSetup.h"
#include "base/SysHelpers.h"
#include "base/TextConvert.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaSystem.h"
#include "document/MangaUndo.h"
#include "input/WaitCursor.h"
#include "platform/VirtualKeys.h"
#include "ui/panels/CustomLayerWin.h"
#include "ui/panels/PanelHost.h"
#include "ui/panels/PanelLinks.h"
#include "ui/panels/PanelSurface.h"
#include "view/MangaView.h"
#include "view/qt/QtScrollBar.h"

namespace gesk {

// Starts null. The constructor below sets FormCustomLayer but does not touch this pointer.
TFormLayer* FormLayer = nullptr;

namespace {

// Holds buttons 20 pixels high placed at y 1, which leaves one free pixel above and below: 1 + 20
// + 1 = 22.
constexpr int kOpHeight = 22;
// Taken from the list view, so that scrolling to a row uses the same height as drawing it.
constexpr int kRowHeight = CMangaViewLayer::kRowH;

CMangaView* ActiveView() { return PanelHost() ? PanelHost()->ActiveView() : nullptr; }
CMangaEngine* ActiveDocument() {
  CMangaView* view = ActiveView();
  return view ? view->GetEngine() : nullptr;
}
CMangaUndo* ActiveUndo() { return PanelHost() ? PanelHost()->ActiveUndo() : nullptr; }
void Refresh(TRefreshFlags flags) {
  if (PanelHost()) PanelHost()->RefreshPanels(flags);
}

// These read the keyboard at the moment of the call, not the modifiers stored in an event, so they
// also work from PollPointer, where there is no event.
bool Shift() { return IsKeyDown(VK_SHIFT); }
bool Ctrl() { return IsKeyDown(VK_CONTROL); }
bool Alt() { return IsKeyDown(VK_MENU); }

QString FromSjis(const std::string& sjis) { return QString::fromStdString(SjisToUtf8(sjis)); }

QToolButton* MakeButton(QWidget* parent, const char* name, const char* text, const char* hint,
                        int x) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(QString::fromUtf8(text));
  b->setToolTip(QString::fromUtf8(hint));
  b->setGeometry(x, 1, 20, 20);
  b->setAutoRaise(true);
  // A click on a button leaves the keyboard focus where it was.
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const char* text, int x, int y) {
  auto* box = new QCheckBox(QString::fromUtf8(text), parent);
  box->setObjectName(name);
  box->move(x, y);
  QFont font = box->font();
  font.setPixelSize(11);
  box->setFont(font);
  // Comes after the font change, since the size that fits the text depends on the font.
  box->adjustSize();
  return box;
}

}  // namespace

// Maps 0 to 255 onto 0 to 100 and drops the fraction: 128 gives 12800 / 255 = 50.2, shown as 50%,
// and 254 gives 99%. Just the full 255 reads 100%.
std::string FormatPercent(double v) { return std::to_string(int(v * 100 / 255)) + "%"; }

// Undo memory above zero and below 10 MiB (0xA00000 bytes) is shown with two decimals, so 1572864
// bytes read 1.50. Zero and anything from 10 MiB up are shown in whole units.
std::string FormatMemoryLine(int64_t undo, int64_t engine, int64_t view) {
  constexpr int64_t kMiB = 1048576;
  std::string u;
  if (undo > 0 && undo < 0xA00000) {
    char buffer[32];
    // Writes a decimal point whatever the locale is. No terminating zero is added, so the string
    // is built from the returned end pointer.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, double(undo) / double(kMiB),
                                      std::chars_format::fixed, 2);
    u.assign(buffer, result.ptr);
  } else {
    u = std::to_string(undo / kMiB);
  }
  // Counted in 64 bits: one dense layer of the largest canvas alone holds
  // more than 32 bits can.
  const int64_t total = (undo + engine + view) / kMiB;
  // The total is summed in bytes and divided once. Three parts of half a MiB each therefore show
  // 1, where dividing each part first would show 0.
  return "Undo " + u + "MB / Total " + std::to_string(total) + "MB";
}

// The widgets are made first, then the list view that needs the scroll bar, then the icons handed
// to that view, and the layout after that. Handlers that can run early test listView_, which stays
// null until it is made near the end.
TFormLayer::TFormLayer() : TPanelForm("TFormLayer", "レイヤー", "LayerWindow") {
  resize(212, 348);
  MainMenu = new QMenuBar(this);
  // Keeps the menu inside the panel on platforms that would otherwise move it to the system's menu
  // bar.
  MainMenu->setNativeMenuBar(false);
  LayerItem = MainMenu->addMenu(QString::fromUtf8("レイヤー(&L)"));
  EditItem = MainMenu->addMenu(QString::fromUtf8("編集(&E)"));
  ConvertItem = MainMenu->addMenu(QString::fromUtf8("変換(&C)"));
  // Makes an action, names it and runs its handler through RunPanelCommand. The handler is copied
  // into the connection, and giving the panel as context ends the connection when the panel is
  // destroyed.
  auto add = [this](QMenu* menu, const char* name, const char* text, auto handler) {
    QAction* a = menu->addAction(QString::fromUtf8(text));
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, [handler] { RunPanelCommand(handler); });
    return a;
  };
  LayerAdd1Item =
      add(LayerItem, "LayerAdd1Item", "追加・1bpp / モノクロ(&M)", [this] { AddLayer1(); });
  LayerAdd8Item =
      add(LayerItem, "LayerAdd8Item", "追加・8bpp / グレー(&G)", [this] { AddLayer8(); });
  LayerAdd32Item =
      add(LayerItem, "LayerAdd32Item", "追加・32bpp / カラー(&T)", [this] { AddLayer32(); });
  LayerAddVectorItem =
      add(LayerItem, "LayerAddVectorItem", "追加・ベクター(&V)", [this] { AddVectorLayer(); });
  LayerAddCustomItem = LayerItem->addMenu(QString::fromUtf8("追加・カスタム(&A)"));
  LayerAddCustomItem->setObjectName("LayerAddCustomItem");
  // The texts are empty here; LayerItemClick fills them in before the menu opens. The slot number
  // is captured by value, so each action keeps its own.
  for (int i = 0; i < CCustomLayer::kSlots; ++i)
    LayerAddCustomItems[size_t(i)] =
        add(LayerAddCustomItem, ("LayerAddCustom" + std::to_string(i) + "Item").c_str(), "",
            [this, i] { AddCustomLayer(i); });
  LayerAddCustomItem->addSeparator();
  LayerAddCustomCurrentItem =
      add(LayerAddCustomItem, "LayerAddCustomCurrentItem", "アクティブレイヤーの設定を保存(&A)...",
          [this] { LayerAddCustomCurrentItemClick(); });
  LayerItem->addSeparator();
  LayerCopyItem = add(LayerItem, "LayerCopyItem", "複製(&C)", [this] { LayerCopyItemClick(); });
  LayerRasterItem =
      add(LayerItem, "LayerRasterItem", "ラスタライズ(&R)...", [this] { LayerRasterItemClick(); });
  LayerDeleteItem = add(LayerItem, "LayerDeleteItem", "削除(&D)", [this] { DeleteLayer(false); });
  LayerItem->addSeparator();
  LayerMaskItem = add(LayerItem, "LayerMaskItem", "下のレイヤーのマスクにする(&K)",
                      [this] { MaskItemClick(0); });
  LayerMaskInverseItem = add(LayerItem, "LayerMaskInverseItem", "下のレイヤーの逆マスクにする(&I)",
                             [this] { MaskItemClick(1); });
  LayerMaskItem->setCheckable(true);
  LayerMaskInverseItem->setCheckable(true);
  LayerItem->addSeparator();
  // The index is read when the item is chosen, not when the menu is built. Without a document
  // nothing happens.
  LayerPropertyItem = add(LayerItem, "LayerPropertyItem", "プロパティ(&P)...", [this] {
    if (CMangaEngine* doc = ActiveDocument()) OpenLayerProperty(doc->GetCurrentLayerIndex());
  });
  EditCombineItem =
      add(EditItem, "EditCombineItem", "下のレイヤに統合(&C)", [this] { EditCombineItemClick(); });
  EditRotateItem = EditItem->addMenu(QString::fromUtf8("回転(&R)"));
  EditRotateItem->menuAction()->setObjectName("EditRotateItem");
  EditRotateRightItem = add(EditRotateItem, "EditRotateRightItem", "右に90度回転(&R)",
                            [this] { EditRotateRightItemClick(); });
  EditRotateLeftItem = add(EditRotateItem, "EditRotateLeftItem", "左に90度回転(&L)",
                           [this] { EditRotateLeftItemClick(); });
  EditRotate180Item = add(EditRotateItem, "EditRotate180Item", "180度回転(&1)",
                          [this] { EditRotate180ItemClick(); });
  EditRotateRadItem = add(EditRotateItem, "EditRotateRadItem", "回転角の指定(&N)...",
                          [this] { EditRotateRadItemClick(); });
  EditRotateItem->addSeparator();
  EditRotateMirrorItem = add(EditRotateItem, "EditRotateMirrorItem", "左右反転(&M)",
                             [this] { EditRotateMirrorItemClick(); });
  EditRotateUpsideItem = add(EditRotateItem, "EditRotateUpsideItem", "上下反転(&U)",
                             [this] { EditRotateUpsideItemClick(); });
  EditZoomItem = add(EditItem, "EditZoomItem", "拡大縮小(&Z)...", [this] { EditZoomItemClick(); });
  EditItem->addSeparator();
  EditExtendItem =
      add(EditItem, "EditExtendItem", "領域の拡張(&E)...", [this] { EditExtendItemClick(); });
  EditShrinkItem =
      add(EditItem, "EditShrinkItem", "領域の収縮(&S)...", [this] { EditShrinkItemClick(); });
  EditHomogenItem =
      add(EditItem, "EditHomogenItem", "領域の均一化(&H)...", [this] { EditHomogenItemClick(); });
  EditItem->addSeparator();
  EditFore2LayerItem = add(EditItem, "EditFore2LayerItem", "前景色をレイヤーカラーに(&L)",
                           [this] { Fore2Layer(-1); });
  EditLayer2ForeItem = add(EditItem, "EditLayer2ForeItem", "レイヤーカラーを前景色に(&F)",
                           [this] { Layer2Fore(-1); });
  Convert1bppItem = add(ConvertItem, "Convert1bppItem", "&1bppレイヤーに変換...",
                        [this] { Convert1bppItemClick(); });
  Convert8bppItem = add(ConvertItem, "Convert8bppItem", "&8bppレイヤーに変換...",
                        [this] { Convert8bppItemClick(); });
  Convert32bppItem = add(ConvertItem, "Convert32bppItem", "&32bppレイヤーに変換...",
                         [this] { Convert32bppItemClick(); });
  ConvertItem->addSeparator();
  ConvertHalftoneItem = add(ConvertItem, "ConvertHalftoneItem", "ハーフトーンを定着させる(&H)...",
                            [this] { ConvertHalftoneItemClick(); });
  ConvertAlphaItem = add(ConvertItem, "ConvertAlphaItem", "透過部分の不透明化(&O)...",
                         [this] { ConvertAlphaItemClick(); });
  ConvertBrightItem = add(ConvertItem, "ConvertBrightItem", "主線に変換(&L)...",
                          [this] { ConvertBrightItemClick(); });
  // Enabling is worked out as each menu opens, so commands that change the document need not
  // update the items.
  connect(LayerItem, &QMenu::aboutToShow, this, [this] { LayerItemClick(); });
  connect(EditItem, &QMenu::aboutToShow, this, [this] { EditItemClick(); });
  connect(ConvertItem, &QMenu::aboutToShow, this, [this] { ConvertItemClick(); });

  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName("PopupMenu");
  // Acts on the row that FormMouseUp stored in popupIndex_, which need not be the current layer.
  // The -1 has to be stopped here, because Fore2Layer would take it as the current layer.
  PopupFore2Layer = add(PopupMenu, "PopupFore2Layer", "前景色をレイヤーカラーに(&L)", [this] {
    if (popupIndex_ != -1) Fore2Layer(popupIndex_);
  });
  PopupLayer2Fore = add(PopupMenu, "PopupLayer2Fore", "レイヤーカラーを前景色に(&F)", [this] {
    if (popupIndex_ != -1) Layer2Fore(popupIndex_);
  });
  // The popup of the custom button. SpeedButtonAddCustomClick sets its captions and enabling
  // before showing it.
  PopupMenuCustom = new QMenu(this);
  PopupMenuCustom->setObjectName("PopupMenuCustom");
  for (int i = 0; i < CCustomLayer::kSlots; ++i)
    CustomItems[size_t(i)] = add(PopupMenuCustom, ("Custom" + std::to_string(i) + "Item").c_str(),
                                 "", [this, i] { AddCustomLayer(i); });

  Panel = new QWidget(this);
  Panel->setObjectName("Panel");
  LabelMode = new QLabel("Mode", Panel);
  LabelMode->setGeometry(8, 8, 40, 16);
  ComboBoxMode = new QComboBox(Panel);
  ComboBoxMode->setObjectName("ComboBoxMode");
  ComboBoxMode->setGeometry(48, 6, 120, 20);
  ComboBoxMode->setFocusPolicy(Qt::ClickFocus);
  // The activated signal comes from a choice by the user and not from setCurrentIndex. SetControls
  // can therefore update the box without recording an undo step.
  connect(ComboBoxMode, qOverload<int>(&QComboBox::activated), this,
          [this](int index) { RunPanelCommand([this, index] { ComboBoxModeSelect(index); }); });
  LabelAlpha = new QLabel("Opacity", Panel);
  LabelAlpha->setGeometry(8, 29, 40, 16);
  PaintBoxAlpha = new CPanelSurface(Panel);
  PaintBoxAlpha->setObjectName("PaintBoxAlpha");
  PaintBoxAlpha->setGeometry(48, 28, 120, 17);
  // The surface has no mouse handlers of its own here; eventFilter turns its mouse events into the
  // slider's press, move and release.
  PaintBoxAlpha->installEventFilter(this);
  LabelAlphaValue = new QLabel("100%", Panel);
  LabelAlphaValue->setObjectName("LabelAlphaValue");
  LabelAlphaValue->setGeometry(174, 30, 36, 14);
  for (QLabel* label : {LabelMode, LabelAlpha, LabelAlphaValue}) {
    QFont font = label->font();
    font.setPixelSize(11);
    label->setFont(font);
  }
  CheckBoxProtect = MakeCheckBox(Panel, "CheckBoxProtect", "透明度保護", 8, 51);
  CheckBoxClipping = MakeCheckBox(Panel, "CheckBoxClipping", "クリッピング", 85, 51);
  CheckBoxLock = MakeCheckBox(Panel, "CheckBoxLock", "ロック", 160, 51);
  // The clicked signal is not sent by setChecked, so SetControls can show a layer's flags without
  // writing them back. The same holds for the two boxes below.
  connect(CheckBoxProtect, &QCheckBox::clicked, this,
          [this] { RunPanelCommand([this] { CheckBoxProtectClick(); }); });
  connect(CheckBoxLock, &QCheckBox::clicked, this,
          [this] { RunPanelCommand([this] { CheckBoxLockClick(); }); });
  connect(CheckBoxClipping, &QCheckBox::clicked, this,
          [this] { RunPanelCommand([this] { CheckBoxClippingMouseUp(); }); });

  ScrollBarY = new QScrollBar(Qt::Vertical, this);
  ScrollBarY->setObjectName("ScrollBarY");
  ScrollBarY->setEnabled(false);
  ScrollBarY->setPageStep(0);
  scrollBar_ = std::make_unique<CQtScrollBar>(*ScrollBarY);
  // Each change of position redraws the list, whether it comes from the user or from
  // ScrollToCurrent.
  connect(ScrollBarY, &QScrollBar::valueChanged, this, [this] { DrawList(); });
  Client = MakeClient(this, true);

  PanelLayerOp = new QWidget(this);
  PanelLayerOp->setObjectName("PanelLayerOp");
  SpeedButtonAdd1 = MakeButton(PanelLayerOp, "SpeedButtonAdd1", "1", "1bppレイヤーを追加", 0);
  SpeedButtonAdd8 = MakeButton(PanelLayerOp, "SpeedButtonAdd8", "8", "8bppレイヤーを追加", 20);
  SpeedButtonAdd32 = MakeButton(PanelLayerOp, "SpeedButtonAdd32", "32", "32bppレイヤーを追加", 40);
  SpeedButtonAddVector =
      MakeButton(PanelLayerOp, "SpeedButtonAddVector", "V", "ベクターレイヤーを追加", 60);
  SpeedButtonAddCustom =
      MakeButton(PanelLayerOp, "SpeedButtonAddCustom", "C", "カスタムレイヤーを追加", 84);
  // The x of 0 is provisional: LayOut moves this button to the right end of the strip at every
  // layout.
  SpeedButtonRemove = MakeButton(PanelLayerOp, "SpeedButtonRemove", "\u00d7", "レイヤーを削除", 0);
  connect(SpeedButtonAdd1, &QToolButton::clicked, this,
          [this] { RunPanelCommand([this] { AddLayer1(); }); });
  connect(SpeedButtonAdd8, &QToolButton::clicked, this,
          [this] { RunPanelCommand([this] { AddLayer8(); }); });
  connect(SpeedButtonAdd32, &QToolButton::clicked, this,
          [this] { RunPanelCommand([this] { AddLayer32(); }); });
  connect(SpeedButtonAddVector, &QToolButton::clicked, this,
          [this] { RunPanelCommand([this] { AddVectorLayer(); }); });
  // Not run through RunPanelCommand, since it just opens a popup; the actions in that popup go
  // through it themselves.
  connect(SpeedButtonAddCustom, &QToolButton::clicked, this,
          [this] { SpeedButtonAddCustomClick(); });
  connect(SpeedButtonRemove, &QToolButton::clicked, this,
          [this] { RunPanelCommand([this] { DeleteLayer(true); }); });
  StatusBar = MakeStatusBar();

  // FormCreate.
  previewIndex = -1;
  pressTime = 0;
  alphaBar_.SetBounds(0, 0, PaintBoxAlpha->width(), PaintBoxAlpha->height());
  // The slider uses the same 0 to 255 scale as a layer's alpha, so values pass between them
  // without conversion. It has a single value, reached as index 0.
  alphaBar_.SetRange(0.0, 255.0);
  alphaBar_.AddValue(255.0);
  listView_ = std::make_unique<CMangaViewLayer>();
  listView_->Attach(scrollBar_.get(), 0);
  // The default placement is used when a host is present but no stored placement could be read.
  // Without a host the size set at the top stays.
  if (PanelHost() && !ReadPlacement(true)) ResetPlacement();
  MakeIcons();
  // Called directly because Relayout returns at once while the panel is hidden; the children need
  // their places in either case.
  LayOut();
  Relayout();
  HookControl(hooks_[0], ComboBoxMode);
  HookControl(hooks_[1], CheckBoxProtect);
  HookControl(hooks_[2], CheckBoxLock);
  HookControl(hooks_[3], CheckBoxClipping);
  LoadPresets();
  SetControls();
  customDialog_ = std::make_unique<TFormCustomLayer>();
  // The panel owns the dialog, and the global is a plain pointer to it for the menu command that
  // opens it.
  FormCustomLayer = customDialog_.get();
}

TFormLayer::~TFormLayer() {
  // Cleared only if it still points to this panel's dialog, so a pointer set by another panel is
  // left alone.
  if (FormCustomLayer == customDialog_.get()) FormCustomLayer = nullptr;
  // The list view holds pointers to the scroll bar adapter and to the icons, so it goes first,
  // while these still exist.
  listView_.reset();
}

// Draws the list's small pictures out of rectangles. The view is given their addresses, so the
// images must stay in icons_ for as long as it draws.
void TFormLayer::MakeIcons() {
  // Pins: a head on a needle, filled when linked.
  for (int k = 0; k < 2; ++k) {
    CImage32& pin = icons_[size_t(k)];
    pin.Resize(20, 40);
    pin.Fill(0x00FFFFFF);
    pin.FillRect(9, 16, 2, 14, 0xFF606060);
    // Drawn after the needle, so the head covers the row where both meet: the needle starts at y
    // 16 and the head fills y 9 to 16.
    pin.FillRect(5, 9, 10, 8, 0xFF404040);
    if (k == 1) pin.FillRect(6, 10, 8, 6, 0xFFFFFFFF);
  }
  CImage32& draft = icons_[2];
  draft.Resize(12, 12);
  draft.Fill(0xFF0000FF);
  // Nested squares of 12, 10 and 6 pixels leave a one pixel edge, a two pixel ring and the white
  // centre.
  draft.FillRect(1, 1, 10, 10, 0xFF808080);
  draft.FillRect(3, 3, 6, 6, 0xFFFFFFFF);
  CImage32& lock = icons_[3];
  lock.Resize(9, 14);
  lock.Fill(0xFF0000FF);
  lock.FillRect(1, 0, 7, 6, 0xFF303030);
  // Paints a 3 by 4 gap into the 7 by 6 block in the background's colour, leaving a bow two pixels
  // thick on top and at both sides. The body below closes it from y 6 on.
  lock.FillRect(3, 2, 3, 4, 0xFF0000FF);
  lock.FillRect(0, 6, 9, 8, 0xFFC08000);
  CImage32& clip = icons_[4];
  clip.Resize(9, 10);
  clip.Fill(0x00FFFFFF);
  clip.FillRect(1, 0, 2, 8, 0xFF000000);
  clip.FillRect(1, 6, 7, 2, 0xFF000000);
  listView_->SetLinkIcon(&icons_[0], 0);
  listView_->SetLinkIcon(&icons_[1], 1);
  listView_->SetDraftIcon(&icons_[2]);
  listView_->SetLockIcon(&icons_[3]);
  listView_->SetClipIcon(&icons_[4]);
}

// Puts the panel at the lower right of the main window. A window frame at x 0 and 1920 wide gives
// 1920 - 230 - 2 = 1688 for the left edge. Without a main window just the size is reset, and the
// panel is shown either way.
void TFormLayer::ResetPlacement() {
  resize(230, 280);
  if (PanelHost() && PanelHost()->Window()) {
    QWidget* main = PanelHost()->Window();
    const QRect r = main->frameGeometry();
    // Direct children only, so that a status bar deeper inside another widget is not mistaken for
    // the window's own.
    const QStatusBar* bar = main->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
    const int barH = bar ? bar->height() : 0;
    // The top is counted up from the lower edge, past the status bar and a gap of 4, and
    // ClampPanelTop has the last word on it.
    MoveOnScreen(r.x() + r.width() - 230 - 2,
                 PanelHost()->ClampPanelTop(r.y() + r.height() - 280 - barH - 4));
  }
  ShowShown();
}

void TFormLayer::SaveSettings() {
  WritePlacement(true);
  SavePresets();
}

// Without a configuration the presets keep the state they were constructed with. Load and Save
// must use the same section and slot numbers.
void TFormLayer::LoadPresets() {
  CConfigFile* c = PanelHost() ? PanelHost()->Config() : nullptr;
  if (c == nullptr) return;
  for (int i = 0; i < CCustomLayer::kSlots; ++i) presets[size_t(i)].Load(*c, Section(), i);
}

void TFormLayer::SavePresets() {
  CConfigFile* c = PanelHost() ? PanelHost()->Config() : nullptr;
  if (c == nullptr) return;
  for (int i = 0; i < CCustomLayer::kSlots; ++i) presets[size_t(i)].Save(*c, Section(), i);
}

// Places the menu and header from the top, the status bar and button strip from the bottom, and
// gives the list the height that remains.
void TFormLayer::LayOut() {
  const int w = width(), h = height();
  const int menuH = MainMenu->sizeHint().height();
  MainMenu->setGeometry(0, 0, w, menuH);
  Panel->setGeometry(0, menuH, w, kPanelHeight);
  const int statusH = StatusBar->sizeHint().height();
  StatusBar->setGeometry(0, h - statusH, w, statusH);
  PanelLayerOp->setGeometry(0, h - statusH - kOpHeight, w, kOpHeight);
  // 20 pixels of button and a margin of 2 at the right edge.
  SpeedButtonRemove->move(w - 22, 1);
  const int barW = ScrollBarY->sizeHint().width();
  const int top = menuH + kPanelHeight;
  // In a very low panel the remainder can be zero or negative; the list then keeps a height of 1.
  const int listH = std::max(1, h - statusH - kOpHeight - top);
  Client->setGeometry(0, top, std::max(1, w - barW), listH);
  ScrollBarY->setGeometry(w - barW, top, barW, listH);
}

// Passes the new size to the list view even while the panel is hidden, which Relayout does not do.
// The drawing itself is still skipped until it is visible.
void TFormLayer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOut();
  if (listView_) {
    const int w = Client->width(), h = Client->height();
    listView_->Resize(Client, ActiveView(), w, h);
    DrawList();
  }
}

// DrawList is skipped while the panel is hidden, so whatever changed meanwhile is drawn now.
void TFormLayer::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  DrawList();
}

void TFormLayer::FormResize() { Relayout(); }

// Does nothing while hidden. Places the children before the view is resized, because the view gets
// the size that LayOut has just given to Client.
void TFormLayer::Relayout() {
  if (!listView_ || !isVisible()) return;
  LayOut();
  listView_->Resize(Client, ActiveView(), Client->width(), Client->height());
  DrawList();
}

// The opacity slider is painted along with the list, so callers that redraw the list need not do
// it separately.
void TFormLayer::DrawList() {
  if (!listView_ || !isVisible()) return;
  listView_->Draw(Client, ActiveView());
  DrawSlider();
}

void TFormLayer::DrawSlider() {
  alphaBar_.Render();
  alphaBar_.PaintToWindow(*PaintBoxAlpha);
}

void TFormLayer::RedrawList() { DrawList(); }

// An entry's position is the mode number: ComboBoxModeSelect stores the chosen index in the layer
// as it is, and SetControls selects by mode. Reordering the entries would change what a choice
// means, so the message numbers here need not ascend.
void TFormLayer::FillModeBox() {
  ComboBoxMode->addItem(FromSjis(GetMessageText(118)));
  ComboBoxMode->addItem(FromSjis(GetMessageText(120)));
  ComboBoxMode->addItem(FromSjis(GetMessageText(119)));
  ComboBoxMode->addItem(FromSjis(GetMessageText(121)));
  ComboBoxMode->addItem(QString::fromUtf8("オーバーレイ"));
  ComboBoxMode->addItem(QString::fromUtf8("スクリーン"));
}

void TFormLayer::RefreshControls() { SetControls(); }

// Brings the header and buttons in line with the current layer, or disables them all when there is
// none. It changes only the display, not the layer.
void TFormLayer::SetControls() {
  CMangaEngine* doc = ActiveDocument();
  CMangaLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
  const std::array<QToolButton*, 5> adds = {SpeedButtonAdd1, SpeedButtonAdd8, SpeedButtonAdd32,
                                            SpeedButtonAddVector, SpeedButtonAddCustom};
  if (layer != nullptr) {
    const int32_t n = doc->GetLayerCount();
    const int32_t index = doc->GetCurrentLayerIndex();
    ComboBoxMode->setEnabled(true);
    // Empty at the first call and again after a time without a layer, since the other branch
    // clears it. Otherwise the entries are kept.
    if (ComboBoxMode->count() == 0) FillModeBox();
    // A mode outside the six entries, 0 to 5, is shown as no selection.
    ComboBoxMode->setCurrentIndex(layer->GetMode() >= 0 && layer->GetMode() < 6 ? layer->GetMode()
                                                                                : -1);
    alphaBar_.SetValue(0, layer->GetAlpha());
    LabelAlphaValue->setVisible(true);
    LabelAlphaValue->setText(QString::fromStdString(FormatPercent(layer->GetAlpha())));
    CheckBoxLock->setEnabled(true);
    CheckBoxLock->setChecked(layer->IsLocked());
    // A layer that is already clipping keeps the box enabled even if it could not be clipped now,
    // so the flag can still be taken off. A masking layer has it disabled.
    CheckBoxClipping->setEnabled((doc->CanClipLayer(index) || layer->IsClipping()) &&
                                 !layer->IsMasking());
    CheckBoxClipping->setChecked(layer->IsClipping());
    const bool deep = layer->GetType() == kLayer32;
    CheckBoxProtect->setEnabled(deep);
    // For the other layer types the box shows unchecked whatever the stored flag says, and that
    // flag is left as it is.
    CheckBoxProtect->setChecked(deep && layer->IsProtectAlpha());
    // Adding ends when the document holds kMaxLayers.
    for (QToolButton* b : adds) b->setEnabled(n < CMangaEngine::kMaxLayers);
    // Matches DeleteLayer, which refuses to remove the last layer.
    SpeedButtonRemove->setEnabled(n > 1);
  } else {
    ComboBoxMode->clear();
    ComboBoxMode->setEnabled(false);
    alphaBar_.SetValue(0, 255.0);
    LabelAlphaValue->setVisible(false);
    LabelAlphaValue->setText("255");
    for (QCheckBox* box : {CheckBoxProtect, CheckBoxLock, CheckBoxClipping}) {
      box->setEnabled(false);
      box->setChecked(false);
    }
    for (QToolButton* b : adds) b->setEnabled(false);
    SpeedButtonRemove->setEnabled(false);
  }
  DrawSlider();
}

// The list shows the highest index at the top, so the rows above the current layer are counted
// from the end. With 10 layers and index 7 current, that is 10 - 7 - 1 = 2 rows. A disabled scroll
// bar means that there is nothing to scroll.
void TFormLayer::ScrollToCurrent() {
  CMangaEngine* doc = ActiveDocument();
  if (doc == nullptr || !scrollBar_->Enabled()) return;
  SetScrollBarPosition(*scrollBar_,
                       (doc->GetLayerCount() - doc->GetCurrentLayerIndex() - 1) * kRowHeight);
  DrawList();
}

void TFormLayer::UpdateMemoryLine() {
  CMangaView* view = ActiveView();
  CMangaEngine* doc = view ? view->GetEngine() : nullptr;
  CMangaUndo* undo = ActiveUndo();
  std::string text;
  if (doc != nullptr)
    text = FormatMemoryLine(undo ? undo->GetMemoryUsed() : 0, doc->GetMemoryUse(),
                            view->GetMemoryUse());
  const QString q = QString::fromStdString(text);
  // The message is set only if it differs, so frequent calls cause no needless repainting. Without
  // a document the text is empty and clears the line.
  if (q != StatusBar->currentMessage()) StatusBar->showMessage(q);
}

std::string TFormLayer::StatusText() const { return StatusBar->currentMessage().toStdString(); }

// Redraws the normal canvas over the preview. Nothing happens when no preview is shown, so it can
// be called before any command.
void TFormLayer::ClearPreview() {
  if (previewIndex == -1) return;
  if (PanelHost()) PanelHost()->RedrawActiveView();
  previewIndex = -1;
}

bool TFormLayer::IsPointerInList() const {
  return Client->rect().contains(Client->mapFromGlobal(QCursor::pos()));
}

// Detects that the pointer has left the list by comparing its global position with the state of
// the last call. It also updates the cursor, so a change of modifier keys shows without a mouse
// move, except while a press in the list is going on.
void TFormLayer::PollPointer() {
  if (!listView_->IsPressed()) UpdateCursor();
  const bool inside = IsPointerInList();
  if (pointerInside && !inside) {
    // The position -1, -1 lies outside the list. Storing it in listX_ as well makes UpdateCursor,
    // which wants at least 20, see no hit.
    listView_->MouseMove(ActiveView(), -1, -1);
    listX_ = listY_ = -1;
    DrawList();
    ClearPreview();
  }
  pointerInside = inside;
}

// The y given here includes the header's height, which is taken off again for the list. The press
// goes to the list view, and what it reports in out is then carried out on the layer here.
void TFormLayer::FormMouseDown(int x, int y, int button) {
  // Starts the 400 ms that FormMouseMove waits before it shows a preview.
  pressTime = GetTickMs();
  // A press is dropped if the host does not finish the transform in progress. pressedButton then
  // keeps its former value.
  if (PanelHost() && !PanelHost()->FinishTransform()) return;
  pressedButton = button;
  listX_ = x;
  listY_ = y - kPanelHeight;
  CMangaView* view = ActiveView();
  CMangaEngine* doc = view ? view->GetEngine() : nullptr;
  TLayerAction out;
  TRefreshFlags flags = listView_->MouseDown(Client, view, x, listY_, button != 0, out);
  // With previews on, a plain press on the part past the icon columns asks for the layer preview
  // in place of the full canvas refresh.
  if (IsPreviewing() && listView_->IsPastIconColumns(view) == 1 && (flags & RF_CANVAS) &&
      PanelHost()->NoKeyHeld())
    flags = (flags & ~RF_CANVAS) | RF_LAYER_PREVIEW;
  CMangaUndo* undo = ActiveUndo();
  CMangaLayer* layer = doc ? doc->GetLayer(out.layer) : nullptr;
  // Out.layer leads to a layer only if the press hit one; otherwise the actions below are skipped.
  if (layer != nullptr && undo != nullptr) {
    TMangaLayerProp& p = layer->GetProperties();
    if (out.action == 0) {
      // Recorded before the flag is turned, because p refers to the layer's own properties and the
      // undo step needs the old state.
      undo->PushLayerProperty(out.layer, p, "Clipping");
      p.clipping = p.clipping ? 0 : 1;
    } else if (out.action == 1) {
      undo->PushLayerProperty(out.layer, p, "Mask");
      // Action 0 turns clipping, action 1 masking and action 2 the link to the current layer. The
      // current layer cannot be linked to itself, so such a press records nothing.
      p.masking = p.masking ? 0 : 1;
    } else if (out.action == 2 && out.layer != doc->GetCurrentLayerIndex()) {
      undo->PushLayerLinks(*doc, "Link");
      doc->ToggleLayerLink(out.layer);
    }
  }
  // Ctrl with a press on a row selects that layer's pixels, and Shift is handed on to the host as
  // the second argument. The navigator's flag joins the others, so one refresh at the end covers
  // everything.
  if (Ctrl() && doc != nullptr) {
    CWaitCursorScope wait;
    const int row = listView_->GetRowAtMouse(view);
    if (row != -1) PanelHost()->SelectLayerPixels(row, Shift());
    flags |= RF_NAVI_LAYOUT;
  }
  Refresh(flags);
}

void TFormLayer::FormMouseMove(int x, int y) {
  listX_ = x;
  listY_ = y - kPanelHeight;
  CMangaView* view = ActiveView();
  Refresh(listView_->MouseMove(view, x, listY_));
  DrawList();
  UpdateCursor();
  CMangaSystem* system = PanelHost() ? PanelHost()->System() : nullptr;
  // The rest deals with the preview alone and is skipped when the option is off or there is no
  // document.
  if (view == nullptr || view->GetEngine() == nullptr || system == nullptr ||
      !system->IsLayerPreview())
    return;
  const int i = listView_->GetRowAtMouse(view);
  const bool r = listView_->IsPastIconColumns(view) == 1;
  const int d = listView_->GetDragSource();
  // The first branch is for pointing at a name without dragging to another row, or for when no
  // preview is up. The other one takes a shown preview down, once the pointer reaches the icon
  // columns or a drag leaves its source row.
  if ((r || previewIndex == -1) && (d == -1 || i == d || previewIndex == -1)) {
    // A preview needs 400 ms since the last press: after a press at 1000 ms, a move at 1200 shows
    // nothing and one at 1400 does. The row already shown is not drawn again, and a drag keeps
    // previews from starting.
    if (r && i != -1 && i != previewIndex && d == -1 && GetTickMs() - pressTime >= 400) {
      view->ShowLayerPreview(PanelHost()->ActiveCanvas(), i);
      previewIndex = i;
    }
  } else {
    PanelHost()->RedrawActiveView();
    previewIndex = -1;
  }
}

void TFormLayer::FormMouseUp(int x, int y) {
  listX_ = x;
  listY_ = y - kPanelHeight;
  CMangaView* view = ActiveView();
  Refresh(listView_->MouseUp(Client, view, ActiveUndo()));
  CMangaEngine* doc = view ? view->GetEngine() : nullptr;
  // The button is the one remembered from the press; 1 is the right button.
  if (pressedButton == 1 && doc != nullptr) {
    popupIndex_ = listView_->GetRowAtMouse(view);
    const CMangaLayer* layer = doc->GetLayer(popupIndex_);
    // Stored as -1 when the click hit no layer, which the popup's handlers test for.
    if (layer == nullptr) popupIndex_ = -1;
    // Only 1bpp and 8bpp layers get the two colour commands. For others, or beside the rows, the
    // menu still opens with both entries disabled.
    const bool ink = layer && (layer->GetType() == kLayer1 || layer->GetType() == kLayer8);
    PopupFore2Layer->setEnabled(ink);
    PopupLayer2Fore->setEnabled(ink);
    PopupMenu->popup(QCursor::pos());
  }
}

// A double click with a modifier is left to the press handling. OpenLayerProperty tests Ctrl and
// Alt itself, but not Shift.
void TFormLayer::FormDblClick() {
  if (Shift() || Alt() || Ctrl()) return;
  const int index = listView_->DoubleClick(Client, ActiveView());
  if (index != -1) OpenLayerProperty(index);
}

// Chooses the cursor that shows what a click would do with the keys now held. Ctrl comes before
// the other keys, then Shift alone, then Alt with Shift, then Alt alone.
void TFormLayer::UpdateCursor() {
  CMangaView* view = ActiveView();
  CMangaEngine* doc = view ? view->GetEngine() : nullptr;
  const int row = doc ? listView_->GetRowAtMouse(view) : -1;
  const CMangaLayer* layer = doc ? doc->GetLayer(row) : nullptr;
  // The first 20 pixels of a row do not count as a hit, so the default cursor stays there.
  const bool hit = layer != nullptr && listX_ >= 20;
  const bool ctrl = Ctrl(), shift = Shift(), alt = Alt();
  int c = kCursorDefault;
  if (ctrl) {
    if (hit) c = layer->GetType() == kLayerVector ? kCursorNo : shift ? 22 : 21;
  } else if (shift && !alt) {
    // The current layer cannot be linked to itself and shows the refusal. A group of -1 means the
    // layer is in no group, and it gets a different cursor from one that is in a group.
    if (hit) c = row == doc->GetCurrentLayerIndex() ? kCursorNo : layer->GetGroup() == -1 ? 64 : 65;
  } else if (alt && shift) {
    // Masking and clipping exclude each other in these two branches: a layer that has one shows
    // the refusal for the other, while one that already has the flag gets the cursor for taking it
    // off.
    if (hit)
      c = layer->IsMasking()       ? 63
          : layer->IsClipping()    ? kCursorNo
          : doc->CanMaskLayer(row) ? 62
                                   : kCursorNo;
  } else if (alt) {
    if (hit)
      c = layer->IsClipping()      ? 61
          : layer->IsMasking()     ? kCursorNo
          : doc->CanClipLayer(row) ? 60
                                   : kCursorNo;
  }
  // This runs on every mouse move, key and poll, so the widget's cursor is set only when the
  // choice changes.
  if (c == cursorId) return;
  cursorId = c;
  Client->setCursor(PanelHost() ? PanelHost()->ScreenCursor(c) : QCursor(Qt::ArrowCursor));
}

// The press goes on through the move handler, so the knob and the label react without waiting for
// a movement.
void TFormLayer::PaintBoxAlphaMouseDown(int x, int y) {
  alphaBar_.MouseDown(x, y);
  PaintBoxAlphaMouseMove(x, y);
}

void TFormLayer::PaintBoxAlphaMouseMove(int x, int y) {
  alphaBar_.MouseMove(x, y);
  // While dragging, just the slider and its label change. The layer keeps its opacity until the
  // button is released, which gives one undo step for the whole drag.
  if (!alphaBar_.IsDragging()) return;
  DrawSlider();
  // Cut to an integer first, as on release, so the label shows the percentage of the value that
  // will be stored.
  LabelAlphaValue->setText(QString::fromStdString(FormatPercent(int(alphaBar_.GetValue(0)))));
}

void TFormLayer::PaintBoxAlphaMouseUp() {
  CMangaEngine* doc = ActiveDocument();
  CMangaUndo* undo = ActiveUndo();
  CMangaLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
  // Has to be tested before alphaBar_.MouseUp() further down ends the drag. A release without a
  // drag leaves the layer alone.
  if (alphaBar_.IsDragging() && layer != nullptr && undo != nullptr) {
    CWaitCursorScope wait;
    const int v = int(alphaBar_.GetValue(0));
    // Recorded also when the knob went back to where it was.
    undo->PushLayerProperty(doc->GetCurrentLayerIndex(), layer->GetProperties(),
                            "Layer Property (Opacity)");
    // Clamped before the cast, because a value beyond 255 would wrap in eight bits: 256 would
    // become 0.
    layer->GetProperties().alpha = uint8_t(std::clamp(v, 0, 255));
    PanelHost()->RedrawActiveView();
    DrawList();
    PanelLinks().NaviResize();
  }
  // Runs without a layer or undo log too, so the slider does not stay in its dragging state.
  alphaBar_.MouseUp();
  DrawSlider();
}

void TFormLayer::ComboBoxModeSelect(int index) {
  CMangaEngine* doc = ActiveDocument();
  CMangaUndo* undo = ActiveUndo();
  CMangaLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
  if (layer == nullptr || undo == nullptr || index < 0) return;
  CWaitCursorScope wait;
  // The old properties have to be recorded before the mode is written over them.
  undo->PushLayerProperty(doc->GetCurrentLayerIndex(), layer->GetProperties(),
                          "Layer Property (Mode)");
  layer->GetProperties().mode = index;
  PanelLinks().NaviResize();
  PanelHost()->RedrawActiveView();
  DrawList();
}

// Writes the flag without an undo step or a redraw, unlike clipping below.
void TFormLayer::CheckBoxProtectClick() {
  CMangaEngine* doc = ActiveDocument();
  if (CMangaLayer* layer = doc ? doc->GetCurrentLayer() : nullptr)
    layer->GetProperties().protectAlpha = CheckBoxProtect->isChecked() ? 1 : 0;
}

void TFormLayer::CheckBoxLockClick() {
  CMangaEngine* doc = ActiveDocument();
  CMangaLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
  if (layer == nullptr) return;
  layer->GetProperties().locked = CheckBoxLock->isChecked() ? 1 : 0;
  // The lock sign is part of the row, so the list is redrawn; the canvas is not.
  DrawList();
}

void TFormLayer::CheckBoxClippingMouseUp() {
  CMangaEngine* doc = ActiveDocument();
  CMangaUndo* undo = ActiveUndo();
  CMangaLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
  if (layer == nullptr || undo == nullptr) return;
  CWaitCursorScope wait;
  TMangaLayerProp& p = layer->GetProperties();
  undo->PushLayerProperty(doc->GetCurrentLayerIndex(), p, "Clipping");
  // Turns the stored flag and does not read the box. The two agree because SetControls set the box
  // from this same flag.
  p.clipping = p.clipping ? 0 : 1;
  Refresh(RF_CANVAS | RF_NAVI_LAYOUT);
}

// The list and cursor follow the modifier keys, so they are brought up to date at each press and,
// in the next handler, at each release of a key.
void TFormLayer::keyPressEvent(QKeyEvent* event) {
  TPanelForm::keyPressEvent(event);
  DrawList();
  UpdateCursor();
}

void TFormLayer::keyReleaseEvent(QKeyEvent* event) {
  TPanelForm::keyReleaseEvent(event);
  DrawList();
  UpdateCursor();
}

// Takes the four mouse events of the list and of the opacity slider and passes everything else to
// the base class.
bool TFormLayer::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
                     type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick;
  if (!mouse || (watched != Client && watched != PaintBoxAlpha))
    return TPanelForm::eventFilter(watched, event);
  const auto* m = static_cast<QMouseEvent*>(event);
  const int x = int(m->position().x()), y = int(m->position().y());
  const Qt::MouseButton b = m->button();
  // Numbers the buttons for the handlers: 1 right, 2 middle, 0 for the rest. A move event has no
  // button of its own and therefore gives 0, but the move handlers do not use it.
  const int button = b == Qt::RightButton ? 1 : b == Qt::MiddleButton ? 2 : 0;
  if (watched == PaintBoxAlpha) {
    // Qt sends a double click in place of the second press, so it has to start a drag as well.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
      PaintBoxAlphaMouseDown(x, y);
    else if (type == QEvent::MouseMove)
      PaintBoxAlphaMouseMove(x, y);
    else
      PaintBoxAlphaMouseUp();
    return true;
  }
  switch (type) {
    case QEvent::MouseButtonPress:
      // The Form handlers expect y from the top of the header, as if list and header were one
      // surface, so its height is added here and taken off there.
      FormMouseDown(x, y + kPanelHeight, button);
      break;
    case QEvent::MouseButtonDblClick:
      // Qt's double click stands for the second press as well.
      FormDblClick();
      // Follows the double click handling, so if that opened the property dialog, this press is
      // handled after the dialog has closed.
      FormMouseDown(x, y + kPanelHeight, button);
      break;
    case QEvent::MouseMove:
      FormMouseMove(x, y + kPanelHeight);
      break;
    // The filter lets through only four types and three are named above, so what remains is the
    // release.
    default:
      FormMouseUp(x, y + kPanelHeight);
      break;
  }
  // Consumes the event, so the watched widget does not handle it a second time.
  return true;
}

}  // namespace gesk
