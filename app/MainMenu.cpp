// The main window's menu bar: the item tree with its captions and keys, and
// the preparation of each menu as it opens. A menu's preparation also runs
// before one of its shortcuts fires, so a key does only what the open menu
// would offer.

#include <QAction>
#include <QActionGroup>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>

#include "app/PrintCommand.h"
#include "app/ProgressWin.h"
#include "app/childwin.h"
#include "app/main.h"
#include "base/MessageText.h"
#include "base/SysHelpers.h"
#include "base/TextConvert.h"
#include "document/MangaControl.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaSelect.h"
#include "input/WaitCursor.h"
#include "ops/EditOps.h"
#include "ui/dialogs/FilterDialogs.h"
#include "ui/dialogs/SleepPSDWin.h"
#include "ui/dialogs/about.h"
#include "ui/panels/BrushControlWin.h"
#include "ui/panels/BrushWin.h"
#include "ui/panels/ColorWin.h"
#include "ui/panels/LayerWin.h"
#include "ui/panels/NaviWin.h"
#include "ui/panels/ObjectWin.h"
#include "ui/panels/PaletteWin.h"
#include "ui/panels/PanelForm.h"
#include "view/MangaView.h"
#include "view/MangaViewInfo.h"

namespace gesk {

namespace {

// Builds the menu bar from one table and keeps the items' state in step with the document.
// CreateMenus walks kMainMenu once and registers what it makes by name in items_, so it has to run
// before the ItemClick preparations look items up there. Choosing an item or pressing its key
// takes one path, the triggered handler in AddItem: preparation, a check of the item and the
// submenus around it, then RunCommand with the row's handler. The preparations switch items off
// and on from the active child, and ArmShortcuts afterwards turns those with a key on again.
QString FromSjis(const std::string& sjis) { return QString::fromStdString(SjisToUtf8(sjis)); }

// The full set that FilterItemClick switches off before it turns on what the layer allows, and
// also what a 32-bit layer gets. A filter left out here would keep whatever state it last had.
// Each name has to match an item of kMainMenu, since the items are looked up by it.
const char* const kFilterItems[] = {
    "FilterColorLevelItem",  "FilterColorTonecurveItem", "FilterColorChannelItem",
    "FilterColorPosterItem", "FilterColorHSVItem",       "FilterColorBalanceItem",
    "FilterColorMonoYItem",  "FilterColorMonoRGBItem",   "FilterBlurGaussItem",
    "FilterBlurMotionItem",  "FilterBlurRadialItem",     "FilterPixelMosaicItem",
    "FilterPixelNoiseItem",  "FilterDrawConcentItem",    "FilterDrawRyusenItem",
    "FilterDrawUniItem",     "FilterDrawCloudItem",      "FilterDrawSandItem",
};

// What an 8-bit layer offers of the filters.
const char* const kFilter8Items[] = {
    "FilterColorTonecurveItem", "FilterColorLevelItem", "FilterColorPosterItem",
    "FilterBlurGaussItem",      "FilterBlurMotionItem", "FilterBlurRadialItem",
    "FilterPixelMosaicItem",    "FilterPixelNoiseItem", "FilterDrawConcentItem",
    "FilterDrawRyusenItem",     "FilterDrawUniItem",    "FilterDrawCloudItem",
    "FilterDrawSandItem",
};

// For a 1-bit layer. FilterItemClick only turns these on, so an entry must be in kFilterItems too,
// or nothing there would switch it off again for another layer.
const char* const kFilter1Items[] = {"FilterPixelNoiseItem", "FilterDrawConcentItem",
                                     "FilterDrawRyusenItem", "FilterDrawUniItem"};

// What SelectItemClick switches off first. The two display toggles and the display settings are
// left out, so they stay usable without a document.
const char* const kSelectItems[] = {
    "SelectAllItem",        "SelectClearItem",     "SelectInverseItem", "SelectExtendItem",
    "SelectShrinkItem",     "SelectGaussItem",     "SelectRectItem",    "SelectConvertItem",
    "SelectConvertAddItem", "SelectTransformItem", "SelectBorderItem",
};

// What a row of the menu table is: a top-level menu (run is its preparation),
// a submenu and its end, an item or a separator. A row with a count stands
// for that many items; "%d" in its name and caption is the item's index,
// which its handler gets.
enum TRowKind { kMenu, kSub, kEnd, kItem, kSeparator };

// Bits that an item row combines with |. HandlerOf reads kRefresh, and SetItemState applies the
// other four once the item exists. On rows of another kind the flags are not read.
enum TRowFlags : unsigned {
  kRefresh = 1,    // the canvas and panels refreshed after the handler
  kCheckable = 2,  //
  kChecked = 4,    // checked as the window opens
  // The item starts hidden and stays so until something calls setVisible(true). While it is
  // hidden, AddItem's handler refuses to run it.
  kHidden = 8,     //
  kRadio = 16,     // one of the menu's exclusive choices
};

using TMenuRun = void (*)(TMainForm&, int);

// One line of the table. Key, flags and count matter for item rows only. A kEnd row and an unnamed
// separator carry no name; other names have to be unique, because a second use would replace the
// earlier entry in items_.
struct TMenuRow {
  TRowKind kind;
  const char* name;
  const char* caption;
  QKeyCombination key;
  // A plain function pointer, so the lambdas in the table cannot capture anything and get the
  // window and the index as arguments. A menu row's function is called with 0. An item row must
  // have one, because HandlerOf's closure calls it without a null test.
  TMenuRun run;
  unsigned flags;
  int count;
};

constexpr QKeyCombination kNoKey = QKeyCombination::fromCombined(0);

// Replaces the first "%d" only: "Snap%dItem" with 4 gives "Snap4Item", and the caption "%d" gives
// "4". Text without the mark comes back unchanged, so single items can take the same way as
// counted ones.
std::string Indexed(const char* text, int index) {
  std::string s = text;
  const size_t at = s.find("%d");
  if (at != std::string::npos) s.replace(at, 2, std::to_string(index));
  return s;
}

// A selection command on the active document's controller, with the wait
// cursor and the window relaid out.
void RunSelectionOp(TMainForm& main, void (*op)(CEditHost*, IWindow*)) {
  TMDIChild* child = main.GetActiveChild();
  if (child == nullptr || child->GetEngine() == nullptr) return;
  // Made only once there is a document to work on, and held to the end of the function, so the
  // refresh and the new layout still happen under the wait cursor.
  CWaitCursorScope wait;
  op(child->GetEvent(), reinterpret_cast<IWindow*>(child->Handle()));
  // The refresh comes here, ahead of FormResize. The rows that use this function therefore have no
  // kRefresh; with it the refresh would run a second time.
  main.RefreshAfterCommand();
  child->FormResize();
}

// Serves both layer-to-selection rows. They leave out kRefresh because the refresh depends on add:
// it is done here only when add is false.
void SelectFromCurrentLayer(TMainForm& main, bool add) {
  TMDIChild* child = main.GetActiveChild();
  if (child == nullptr || child->GetEngine() == nullptr) return;
  main.SelectFromLayer(child->GetEngine()->GetCurrentLayerIndex(), add);
  if (!add) main.RefreshAfterCommand();
}

// The mode is stored before the tablet is initialised, as the call could otherwise only find the
// previous one. The refresh is done here, so the two mapping rows go without kRefresh.
void SetTabletMode(TMainForm& main, int mode) {
  main.tabletMode = mode;
  main.FileTabletInitItemClick();
  main.RefreshAfterCommand();
}

void TogglePanel(TPanelForm* panel) {
  if (panel == nullptr) return;
  panel->setVisible(!panel->isVisible());
  // Reads the visibility back instead of storing the wish: a Qt widget whose parent is hidden
  // stays invisible even after setVisible(true).
  panel->shown = panel->isVisible();
}

bool Checked(TMainForm& main, const char* name) { return main.Item(name)->isChecked(); }

// A child window without an engine counts as no document, so one null test is enough for the
// handlers that use this.
TMDIChild* ActiveDocument(TMainForm& main) {
  TMDIChild* child = main.GetActiveChild();
  return child != nullptr && child->GetEngine() != nullptr ? child : nullptr;
}

// kNoKey has the combined value 0 and becomes an empty sequence. AddItem tests for that and then
// neither sets a shortcut nor lists the item in shortcutItems_.
QKeySequence KeyOf(const TMenuRow& row) {
  return row.key.toCombined() == 0 ? QKeySequence() : QKeySequence(row.key);
}

// The closure copies the function pointer and the index but holds main by reference, so the window
// must outlive its actions. With kRefresh the refresh is part of the handler itself: it runs in
// the same RunCommand call as the change, after it, and is left out when the handler is not run.
std::function<void()> HandlerOf(TMainForm& main, const TMenuRow& row, int index) {
  const TMenuRun run = row.run;
  if (!(row.flags & kRefresh)) return [&main, run, index] { run(main, index); };
  return [&main, run, index] {
    run(main, index);
    main.RefreshAfterCommand();
  };
}

// The item's check mark and visibility; choices is the menu's group of
// exclusive choices, made by its first one.
void SetItemState(QAction* item, unsigned flags, QActionGroup*& choices, QObject* owner) {
  item->setCheckable(flags & kCheckable);
  // setChecked makes Qt send toggled but not triggered, so giving an item its first mark does not
  // run its handler.
  item->setChecked(flags & kChecked);
  if (flags & kHidden) item->setVisible(false);
  if (flags & kRadio) {
    // A new QActionGroup is exclusive, so checking one member unchecks the others. The pointer is
    // passed by reference: the group made for the first choice is kept by CreateMenus and found
    // again by the next row. The owner deletes the group.
    if (choices == nullptr) choices = new QActionGroup(owner);
    choices->addAction(item);
  }
}

// The menu bar, top to bottom: names, captions, keys, handlers and order are
// the menus' contract with the tests and the user's key bindings.
const TMenuRow kMainMenu[] = {
    {kMenu, "FileItem", "ファイル(&F)", kNoKey, [](TMainForm& m, int) { m.FileItemClick(); }, 0, 1},
    {kItem, "FileNewItem", "新規作成(&N)...", Qt::CTRL | Qt::Key_N,
     [](TMainForm& m, int) { m.FileNewItemClick(); }, 0, 1},
    {kItem, "FileNewClipItem", "クリップボードから新規作成(&B)...", kNoKey,
     [](TMainForm& m, int) { m.FileNewClipItemClick(); }, 0, 1},
    {kItem, "FileOpenItem", "開く(&O)...", Qt::CTRL | Qt::Key_O,
     [](TMainForm& m, int) { m.FileOpenItemClick(); }, 0, 1},
    {kSub, "FileRecentFileItem", "最近開いたファイル(&F)", kNoKey, nullptr, 0, 1},
    {kItem, "ReOpenItem%d", "%d", kNoKey, [](TMainForm& m, int i) { m.ReopenRecentFile(i); }, 0, 16},
    {kEnd, nullptr, nullptr, kNoKey, nullptr, 0, 1},
    {kSub, "FileRecentFolderItem", "最近開いたフォルダ(&D)", kNoKey, nullptr, 0, 1},
    {kItem, "ReOpenFolder%d", "%d", kNoKey, [](TMainForm& m, int i) { m.OpenRecentFolder(i); }, 0, 8},
    {kEnd, nullptr, nullptr, kNoKey, nullptr, 0, 1},
    {kItem, "FileCloseItem", "閉じる(&C)", Qt::CTRL | Qt::Key_W,
     [](TMainForm& m, int) {
       // close() goes through the window's close event, so the child can still refuse and stay
       // open.
       if (TMDIChild* child = m.GetActiveChild()) child->close();
     },
     0, 1},
    {kItem, "FileSaveItem", "保存(&S)", Qt::CTRL | Qt::Key_S,
     [](TMainForm& m, int) { m.FileSaveItemClick(); }, 0, 1},
    {kItem, "FileSaveAsItem", "名前を付けて保存(&A)...", Qt::CTRL | Qt::SHIFT | Qt::Key_S,
     [](TMainForm& m, int) { m.FileSaveAsItemClick(); }, 0, 1},
    {kSub, "FileSaveAsFolderItem", "名前を付けて保存(&V)", kNoKey, nullptr, 0, 1},
    {kItem, "ReSaveFolder%d", "%d", kNoKey, [](TMainForm& m, int i) { m.SaveToRecentFolder(i); }, 0,
     8},
    {kEnd, nullptr, nullptr, kNoKey, nullptr, 0, 1},
    {kSub, "FileRasterItem", "ラスタライズ(&I)", kNoKey, nullptr, 0, 1},
    {kItem, "FileRasterNewItem", "新規画像として書き出す(&N)...", Qt::CTRL | Qt::Key_R,
     [](TMainForm& m, int) { m.RasterizeToNewDocument(); }, kRefresh, 1},
    {kItem, "FileRasterCopyItem", "結果をクリップボードにコピー(&C)...",
     Qt::CTRL | Qt::SHIFT | Qt::Key_R, [](TMainForm& m, int) { m.RasterizeToClipboard(); },
     kRefresh, 1},
    {kEnd, nullptr, nullptr, kNoKey, nullptr, 0, 1},
    {kItem, "FilePSDItem", "PSD連続出力(&X)", kNoKey,
     [](TMainForm&, int) {
       // show() does not wait for the window to be closed; the command is over as soon as the
       // window is up.
       if (FormSleepPSD) FormSleepPSD->show();
     },
     0, 1},
    {kItem, "FilePrintSetItem", "印刷設定(&R)...", kNoKey,
     [](TMainForm& m, int) { PrintSetupCommand(&m); }, kRefresh, 1},
    {kItem, "FilePrintItem", "印刷(&P)...", Qt::CTRL | Qt::Key_P,
     [](TMainForm& m, int) { PrintCommand(m.GetActiveChild()); }, kRefresh, 1},
    {kItem, "FileTwainItem", "TWAIN32機器からの入力(&T)...", kNoKey,
     [](TMainForm& m, int) { m.FileTwainItemClick(); }, 0, 1},
    {kSub, "FileTabletItem", "タブレットの設定(&W)", kNoKey, nullptr, 0, 1},
    {kItem, "FileTabletInitItem", "タブレットの初期化(&I) ", Qt::Key_F8,
     [](TMainForm& m, int) { m.FileTabletInitItemClick(); }, 0, 1},
    {kItem, "FileTabletMode0Item", "マッピング・標準(&S)", kNoKey,
     [](TMainForm& m, int) { SetTabletMode(m, 0); }, kCheckable | kChecked | kRadio, 1},
    {kItem, "FileTabletMode1Item", "マッピング・プライマリディスプレイ(&P)", kNoKey,
     [](TMainForm& m, int) { SetTabletMode(m, 1); }, kCheckable | kRadio, 1},
    {kItem, "FileTabletMouseItem", "マウス座標を使う (描画位置のずれ対策) (&M)", kNoKey,
     [](TMainForm& m, int) {
       if (m.GetControl())
         m.GetControl()->GetOptions().tabletMouse = Checked(m, "FileTabletMouseItem") ? 1 : 0;
     },
     kRefresh | kCheckable, 1},
    {kEnd, nullptr, nullptr, kNoKey, nullptr, 0, 1},
    {kItem, "FileEnvItem", "環境設定(&E)...", Qt::CTRL | Qt::Key_K,
     [](TMainForm& m, int) { m.FileEnvItemClick(); }, 0, 1},
    {kItem, "FileQuitItem", "終了(&Q)", Qt::CTRL | Qt::Key_Q,
     [](TMainForm& m, int) { m.FileQuitItemClick(); }, 0, 1},

    {kMenu, "EditItem", "編集(&E)", kNoKey, [](TMainForm& m, int) { m.EditItemClick(); }, 0, 1},
    {kItem, "EditUndoItem", "取り消し(&Z)", Qt::CTRL | Qt::Key_Z,
     [](TMainForm& m, int) { m.EditUndoItemClick(); }, 0, 1},
    {kItem, "EditRedoItem", "やり直し(&Y)", Qt::CTRL | Qt::Key_Y,
     [](TMainForm& m, int) { m.EditRedoItemClick(); }, 0, 1},
    {kItem, "EditCutItem", "切り取り(&X)", Qt::CTRL | Qt::Key_X,
     [](TMainForm& m, int) { m.EditCutItemClick(); }, 0, 1},
    {kItem, "EditCopyItem", "コピー(&C)", Qt::CTRL | Qt::Key_C,
     [](TMainForm& m, int) { m.EditCopyItemClick(); }, 0, 1},
    {kItem, "EditCopyCombinedItem", "コピー / 統合状態(&B)", Qt::CTRL | Qt::ALT | Qt::Key_C,
     [](TMainForm& m, int) { m.EditCopyCombinedItemClick(); }, 0, 1},
    {kItem, "EditPasteItem", "貼り付け(&V)...", Qt::CTRL | Qt::Key_V,
     [](TMainForm& m, int) { m.EditPasteItemClick(); }, 0, 1},
    {kItem, "EditFillItem", "塗りつぶし(&F)", Qt::Key_Insert,
     [](TMainForm& m, int) { m.FillSelection(); }, kRefresh, 1},
    {kItem, "EditFillPatternItem", "パターン塗りつぶし(&P)...", Qt::SHIFT | Qt::Key_Insert,
     [](TMainForm& m, int) { m.FillPattern(); }, kRefresh, 1},
    {kItem, "EditClearItem", "クリア(&D)", Qt::Key_Delete,
     [](TMainForm& m, int) { m.ClearSelection(); }, kRefresh, 1},
    {kItem, "EditSelectCutItem", "選択範囲で切り抜き(&K)", kNoKey,
     [](TMainForm& m, int) { m.TrimToSelection(); }, kRefresh, 1},
    {kItem, "EditResampleItem", "画像解像度の変更(&R)...", kNoKey,
     [](TMainForm& m, int) { m.ChangeResolution(); }, kRefresh, 1},
    {kItem, "EditResizeItem", "画像サイズの変更(&S)...", kNoKey,
     [](TMainForm& m, int) { m.ChangeCanvasSize(); }, kRefresh, 1},
    {kSub, "EditRotateItem", "画像の回転(&K)", kNoKey, nullptr, 0, 1},
    {kItem, "EditRotateRightItem", "右に90度回転(&R)", kNoKey,
     [](TMainForm& m, int) { m.RotateImage(0); }, kRefresh, 1},
    {kItem, "EditRotateLeftItem", "左に90度回転(&L)", kNoKey,
     [](TMainForm& m, int) { m.RotateImage(1); }, kRefresh, 1},
    {kItem, "EditRotate180Item", "180度回転(&1)", kNoKey, [](TMainForm& m, int) { m.RotateImage(4); },
     kRefresh, 1},
    {kItem, "EditRotateMirrorItem", "左右反転(&M)", kNoKey,
     [](TMainForm& m, int) { m.RotateImage(2); }, kRefresh, 1},
    {kItem, "EditRotateUpsideItem", "上下反転(&U)", kNoKey,
     [](TMainForm& m, int) { m.RotateImage(3); }, kRefresh, 1},
    {kEnd, nullptr, nullptr, kNoKey, nullptr, 0, 1},
    {kItem, "EditLayerCombineItem", "レイヤーの統合(&L)...", kNoKey,
     [](TMainForm& m, int) { m.CombineLayers(); }, kRefresh, 1},
    {kItem, "EditDraftDeleteItem", "下絵レイヤーを全て削除(&J)", kNoKey,
     [](TMainForm& m, int) { m.DeleteDraftLayers(); }, kRefresh, 1},

    {kMenu, "SelectItem", "選択範囲(&S)", kNoKey, [](TMainForm& m, int) { m.SelectItemClick(); }, 0,
     1},
    {kItem, "SelectAllItem", "全て選択(&A)", Qt::CTRL | Qt::Key_A,
     [](TMainForm& m, int) { RunSelectionOp(m, &SelectAll); }, 0, 1},
    {kItem, "SelectClearItem", "解除(&D)", Qt::CTRL | Qt::Key_D,
     [](TMainForm& m, int) { RunSelectionOp(m, &SelectClear); }, 0, 1},
    {kItem, "SelectInverseItem", "反転(&I)", Qt::CTRL | Qt::SHIFT | Qt::Key_I,
     [](TMainForm& m, int) { RunSelectionOp(m, &SelectInverse); }, 0, 1},
    {kItem, "SelectExtendItem", "領域の拡張(&E)...", kNoKey,
     [](TMainForm& m, int) { m.SelectExtendCommand(); }, kRefresh, 1},
    {kItem, "SelectShrinkItem", "領域の収縮(&S)...", kNoKey,
     [](TMainForm& m, int) { m.SelectShrinkCommand(); }, kRefresh, 1},
    {kItem, "SelectGaussItem", "ガウスぼかし(&G)...", kNoKey,
     [](TMainForm& m, int) { m.SelectGaussCommand(); }, kRefresh, 1},
    {kItem, "SelectRectItem", "矩形化(&R)", kNoKey, [](TMainForm& m, int) { m.SelectToRectCommand(); },
     kRefresh, 1},
    {kItem, "SelectConvertItem", "レイヤーの選択範囲化(&L)", kNoKey,
     [](TMainForm& m, int) { SelectFromCurrentLayer(m, false); }, 0, 1},
    {kItem, "SelectConvertAddItem", "レイヤーを選択範囲に追加(&M)", kNoKey,
     [](TMainForm& m, int) { SelectFromCurrentLayer(m, true); }, 0, 1},
    {kItem, "SelectTransformItem", "選択領域の画像変形(&T)", Qt::CTRL | Qt::Key_T,
     [](TMainForm& m, int) {
       TMDIChild* child = ActiveDocument(m);
       if (child == nullptr) return;
       // One item and one key do both jobs. While a transformation is under way SelectItemClick
       // gives the item another caption and keeps it enabled, so that the same command can finish
       // what it started.
       if (child->GetView()->IsTransforming())
         m.FinishTransform();
       else
         m.StartTransform();
     },
     kRefresh, 1},
    {kItem, "SelectBorderItem", "選択境界の描画(&B)...", Qt::CTRL | Qt::Key_B,
     [](TMainForm& m, int) { m.SelectBorderCommand(); }, 0, 1},
    {kItem, "SelectAntsItem", "選択範囲を蟻表示(&N)", kNoKey,
     [](TMainForm& m, int) {
       // Mode 1 shows the ants, 2 the colour and 3 both, as the check marks in SelectItemClick
       // tell. Toggling the ants goes from 1 to 2, from 2 to 3 and from 3 back to 2. Switching off
       // the ants when they are the only display thus brings in the colour, and the selection is
       // not left without a display.
       const int mode = m.GetSystem()->GetSelectionDisplay();
       m.GetSystem()->SetSelectionDisplay(mode == 1 ? 2 : mode == 2 ? 3 : 2);
     },
     kRefresh | kCheckable | kChecked, 1},
    {kItem, "SelectColorItem", "マスク部分をカラー表示(&M)", Qt::CTRL | Qt::Key_M,
     [](TMainForm& m, int) {
       // The mirror image of the ants toggle: 2 becomes 1, 1 becomes 3 and 3 becomes 1. From
       // colour alone it moves to ants alone, from both it keeps the ants.
       const int mode = m.GetSystem()->GetSelectionDisplay();
       m.GetSystem()->SetSelectionDisplay(mode == 2 ? 1 : mode == 1 ? 3 : 1);
     },
     kRefresh | kCheckable, 1},
    {kItem, "SelectSettingItem", "表示設定(&V)...", kNoKey,
     [](TMainForm& m, int) { m.SelectSettingItemClick(); }, 0, 1},

    {kMenu, "FilterItem", "フィルタ(&T)", kNoKey, [](TMainForm& m, int) { m.FilterItemClick(); }, 0,
     1},
    {kSub, "FilterColorItem", "色調補正(&C)", kNoKey, nullptr, 0, 1},
    {kItem, "FilterColorLevelItem", "レベル補正(&L)...", Qt::CTRL | Qt::Key_L,
     [](TMainForm&, int) { ShowLevelsDialog(-1); }, kRefresh, 1},
    {kItem, "FilterColorTonecurveItem", "トーンカーブ(&V)...", kNoKey,
     [](TMainForm&, int) { ShowTonecurveDialog(); }, kRefresh, 1},
    {kItem, "FilterColorChannelItem", "チャンネル(&C)...", kNoKey,
     [](TMainForm&, int) { ShowChannelDialog(); }, kRefresh, 1},
    {kItem, "FilterColorHSVItem", "色相(&H)...", Qt::CTRL | Qt::Key_U,
     [](TMainForm&, int) { ShowHSVDialog(); }, kRefresh, 1},
    {kItem, "FilterColorBalanceItem", "カラーバランス(&B)...", kNoKey,
     [](TMainForm&, int) { ShowBalanceDialog(); }, kRefresh, 1},
    {kItem, "FilterColorMonoYItem", "モノクロ化 / 輝度(&M)", kNoKey,
     [](TMainForm& m, int) { m.FilterMonochrome(0); }, kRefresh, 1},
    {kItem, "FilterColorMonoRGBItem", "モノクロ化 / RGB平均(&N)", kNoKey,
     [](TMainForm& m, int) { m.FilterMonochrome(1); }, kRefresh, 1},
    {kItem, "FilterColorPosterItem", "ポスタリゼーション(&P)...", kNoKey,
     [](TMainForm&, int) { ShowPosterDialog(); }, kRefresh, 1},
    {kEnd, nullptr, nullptr, kNoKey, nullptr, 0, 1},
    {kSub, "FilterBlurItem", "ぼかし(&B)", kNoKey, nullptr, 0, 1},
    {kItem, "FilterBlurGaussItem", "ガウス(&G)...", kNoKey, [](TMainForm&, int) { ShowGaussDialog(); },
     0, 1},
    {kItem, "FilterBlurMotionItem", "移動(&M)...", kNoKey, [](TMainForm&, int) { ShowMotionDialog(); },
     0, 1},
    {kItem, "FilterBlurRadialItem", "放射状(&R)...", kNoKey,
     [](TMainForm&, int) { ShowRadialDialog(); }, 0, 1},
    {kEnd, nullptr, nullptr, kNoKey, nullptr, 0, 1},
    {kSub, "FilterPixelItem", "ピクセル処理(&P)", kNoKey, nullptr, 0, 1},
    {kItem, "FilterPixelMosaicItem", "モザイク(&M)...", kNoKey,
     [](TMainForm&, int) { ShowMosaicDialog(); }, 0, 1},
    {kItem, "FilterPixelNoiseItem", "ノイズ(&N)...", kNoKey, [](TMainForm&, int) { ShowNoiseDialog(); },
     0, 1},
    {kEnd, nullptr, nullptr, kNoKey, nullptr, 0, 1},
    {kSub, "FilterDrawItem", "描画(&D)", kNoKey, nullptr, 0, 1},
    {kItem, "FilterDrawConcentItem", "集中線(&L)...", kNoKey,
     [](TMainForm&, int) { ShowConcentDialog(); }, 0, 1},
    {kItem, "FilterDrawRyusenItem", "流線(&R)...", kNoKey, [](TMainForm&, int) { ShowRyusenDialog(); },
     0, 1},
    {kItem, "FilterDrawUniItem", "ウニフラッシュ(&U)...", kNoKey,
     [](TMainForm&, int) { ShowUniDialog(); }, 0, 1},
    {kItem, "FilterDrawCloudItem", "雲模様(&C)", kNoKey, [](TMainForm& m, int) { m.PatternFill(0); },
     kRefresh, 1},
    {kItem, "FilterDrawSandItem", "砂模様(&S)", kNoKey, [](TMainForm& m, int) { m.PatternFill(1); },
     kRefresh, 1},
    {kEnd, nullptr, nullptr, kNoKey, nullptr, 0, 1},

    {kMenu, "ViewItem", "表示(&V)", kNoKey, [](TMainForm& m, int) { m.ViewItemClick(); }, 0, 1},
    {kItem, "ViewZoomInItem", "ズームイン(&I)", kNoKey,
     [](TMainForm& m, int) {
       // ViewItemClick has already refused the command when there is no document. The test here
       // covers the pointer itself, and the row's refresh follows either way.
       if (TMDIChild* child = ActiveDocument(m)) child->ZoomStepIn(true);
     },
     kRefresh, 1},
    {kItem, "ViewZoomOutItem", "ズームアウト(&O)", kNoKey,
     [](TMainForm& m, int) {
       if (TMDIChild* child = ActiveDocument(m)) child->ZoomStepOut(true);
     },
     kRefresh, 1},
    {kItem, "ViewFitWindowItem", "ウィンドウに合わせる(&W)", Qt::CTRL | Qt::Key_0,
     [](TMainForm& m, int) {
       if (TMDIChild* child = ActiveDocument(m)) child->ZoomToFit();
     },
     0, 1},
    {kSub, "ViewConstItem", "表示倍率設定(&Z)", kNoKey, nullptr, 0, 1},
    {kItem, "ViewZoom100Item", "100%", Qt::CTRL | Qt::ALT | Qt::Key_0,
     [](TMainForm& m, int) { m.SetZoom(1.0); }, 0, 1},
    {kItem, "ViewZoom12Item", "12.5%", kNoKey, [](TMainForm& m, int) { m.SetZoom(0.125); }, 0, 1},
    {kItem, "ViewZoom25Item", "25%", kNoKey, [](TMainForm& m, int) { m.SetZoom(0.25); }, 0, 1},
    {kItem, "ViewZoom33Item", "33%", kNoKey, [](TMainForm& m, int) { m.SetZoom(1.0 / 3.0); }, 0, 1},
    {kItem, "ViewZoom50Item", "50%", kNoKey, [](TMainForm& m, int) { m.SetZoom(0.5); }, 0, 1},
    {kItem, "ViewZoom66Item", "66%", kNoKey, [](TMainForm& m, int) { m.SetZoom(2.0 / 3.0); }, 0, 1},
    {kItem, "ViewZoom100bItem", "100%", kNoKey, [](TMainForm& m, int) { m.SetZoom(1.0); }, 0, 1},
    {kItem, "ViewZoom150Item", "150%", kNoKey, [](TMainForm& m, int) { m.SetZoom(1.5); }, 0, 1},
    {kItem, "ViewZoom200Item", "200%", kNoKey, [](TMainForm& m, int) { m.SetZoom(2.0); }, 0, 1},
    {kItem, "ViewZoom300Item", "300%", kNoKey, [](TMainForm& m, int) { m.SetZoom(3.0); }, 0, 1},
    {kEnd, nullptr, nullptr, kNoKey, nullptr, 0, 1},
    {kItem, "ViewZoomFitItem", "オープン時に表示倍率調整(&F)", kNoKey,
     [](TMainForm& m, int) { m.GetSystem()->SetFitZoom(Checked(m, "ViewZoomFitItem")); },
     kRefresh | kCheckable, 1},
    {kItem, "ViewMirrorItem", "左右反転(&M)", kNoKey,
     [](TMainForm& m, int) { m.ResetViewOrientation(0); }, kCheckable, 1},
    {kItem, "ViewRotEndItem", "回転の解除(&E)", kNoKey,
     [](TMainForm& m, int) { m.ResetViewOrientation(1); }, 0, 1},
    {kItem, "ViewAllEndItem", "回転・反転の解除(&N)", kNoKey,
     [](TMainForm& m, int) { m.ResetViewOrientation(2); }, 0, 1},
    {kItem, "ViewRulerItem", "ルーラー表示(&R)", kNoKey,
     [](TMainForm& m, int) { m.GetSystem()->SetRulerShow(!m.GetSystem()->IsRulerShow()); },
     kRefresh | kCheckable, 1},
    {kItem, "ViewGridItem", "グリッド表示(&G)", Qt::CTRL | Qt::Key_G,
     [](TMainForm& m, int) { m.GetSystem()->GetGridSettings().SetShow(Checked(m, "ViewGridItem")); },
     kRefresh | kCheckable | kChecked, 1},
    {kItem, "ViewPixelGridItem", "拡大時のピクセル単位グリッドの表示",
     Qt::CTRL | Qt::ALT | Qt::Key_G,
     [](TMainForm& m, int) {
       m.GetSystem()->GetGridSettings().SetZoomEnabled(Checked(m, "ViewPixelGridItem"));
     },
     kRefresh | kCheckable | kChecked, 1},
    {kItem, "ViewGridSetItem", "グリッド設定(&S)...", kNoKey,
     [](TMainForm& m, int) { m.EditGridSettings(); }, kRefresh, 1},
    {kItem, "ViewBrushsizeItem", "ブラシサイズの表示(&W)", kNoKey,
     [](TMainForm& m, int) {
       // The new value is the opposite of the stored setting, not taken from the check mark: the
       // preparation that runs just before this handler has set the mark to the stored value
       // again.
       m.GetSystem()->SetBrushSizeShow(!m.GetSystem()->IsBrushSizeShow());
     },
     kRefresh | kCheckable, 1},
    {kItem, "ViewCheckerItem", "透明部分をチェッカー表示(&T)", kNoKey,
     [](TMainForm& m, int) {
       // Inverts the stored setting for the same reason as the brush size item. The mark catches
       // up at the next preparation of the View menu.
       m.GetSystem()->SetCheckerBackground(!m.GetSystem()->IsCheckerBackground());
     },
     kRefresh | kCheckable | kChecked, 1},
    {kItem, "ViewLayerPreviewItem", "レイヤープレビュー(&P)", kNoKey,
     [](TMainForm& m, int) { m.GetSystem()->SetLayerPreview(Checked(m, "ViewLayerPreviewItem")); },
     kRefresh | kCheckable, 1},

    // Snap: its captions carry their own access digits.
    {kMenu, "SnapItem", "スナップ(&N)", kNoKey, [](TMainForm& m, int) { m.SnapItemClick(); }, 0, 1},
    {kItem, "SnapAddItem", "ブラシスナップの保存(&S)", kNoKey,
     [](TMainForm& m, int) { m.SnapAddItemClick(); }, 0, 1},
    {kSeparator, nullptr, nullptr, kNoKey, nullptr, 0, 1},
    {kItem, "Snap%dItem", "", kNoKey, [](TMainForm& m, int i) { m.ApplySnap(i); }, kHidden, 10},

    {kMenu, "WindowItem", "ウィンドウ(&W)", kNoKey, [](TMainForm& m, int) { m.WindowItemClick(); },
     0, 1},
    {kItem, "WindowNaviItem", "ナビゲータの表示(&N)", kNoKey,
     [](TMainForm&, int) { TogglePanel(FormNavi); }, kRefresh | kCheckable, 1},
    {kItem, "WindowLayerItem", "レイヤーの表示(&L)", kNoKey,
     [](TMainForm&, int) { TogglePanel(FormLayer); }, kRefresh | kCheckable, 1},
    {kItem, "WindowObjectItem", "レイヤー情報の表示(&O)", kNoKey,
     [](TMainForm&, int) { TogglePanel(FormObject); }, kRefresh | kCheckable, 1},
    {kItem, "WindowBrushItem", "ブラシ/パターンの表示(&B)", kNoKey,
     [](TMainForm&, int) { TogglePanel(FormBrush); }, kRefresh | kCheckable, 1},
    {kItem, "WindowBrushControlItem", "ブラシコントロールの表示(&V)", kNoKey,
     [](TMainForm&, int) { TogglePanel(FormBrushControl); }, kRefresh | kCheckable, 1},
    {kItem, "WindowColorItem", "カラーの表示(&C)", kNoKey,
     [](TMainForm&, int) { TogglePanel(FormColor); }, kRefresh | kCheckable, 1},
    {kItem, "WindowPaletteItem", "パレットの表示(&P)", kNoKey,
     [](TMainForm&, int) { TogglePanel(FormPalette); }, kRefresh | kCheckable, 1},
    {kItem, "WindowTabItem", "ウィンドウを一時的に隠す(&T)", kNoKey,
     [](TMainForm& m, int) { m.ToggleHiddenPanels(); }, kRefresh, 1},
    {kItem, "WindowTabSettingItem", "隠すウィンドウの設定(&H)...", kNoKey,
     [](TMainForm& m, int) { m.WindowTabSettingItemClick(); }, 0, 1},
    {kItem, "WindowInitItem", "位置の初期化(&I)", kNoKey,
     [](TMainForm& m, int) { m.WindowInitItemClick(); }, 0, 1},
    {kItem, "WindowCanvasFixItem", "キャンバスの初期位置に設定(&F)", kNoKey,
     [](TMainForm& m, int) { m.WindowCanvasFixItemClick(); }, 0, 1},
    {kSeparator, "MDIChildSepalate", nullptr, kNoKey, nullptr, 0, 1},
    {kItem, "MDIChildItem%d", "%d", kNoKey, [](TMainForm& m, int i) { m.ActivateChild(i); },
     kCheckable, 5},

    {kMenu, "HelpItem", "&Help", kNoKey, nullptr, 0, 1},
    {kItem, "HelpVersionItem", "バージョン情報(&V)...", kNoKey,
     [](TMainForm&, int) {
       if (AboutBox != nullptr) AboutBox->ShowModal();
     },
     kRefresh, 1},
    {kItem, "HelpFolderItem", "設定フォルダを開く(&F)...", kNoKey,
     [](TMainForm& m, int) { m.HelpFolderItemClick(); }, 0, 1},
};

}  // namespace

// The row's name goes to the action that opens the menu, and the name with "Menu" added goes to
// the QMenu, so FileItem opens FileItemMenu. items_ holds the action, as that is what gets enabled
// or disabled for a menu as a whole.
QMenu* TMainForm::AddTopMenu(const char* name, const char* caption, std::function<void()> prepare) {
  QMenu* menu = menuBar()->addMenu(QString::fromUtf8(caption));
  menu->setObjectName(QString::fromUtf8(name) + "Menu");
  menu->menuAction()->setObjectName(QString::fromUtf8(name));
  items_[name] = menu->menuAction();
  // The Help row has no preparation. Its menu then gets no entry in prepare_, and AddItem's
  // handler goes straight to the test of the item's state.
  if (prepare) {
    prepare_[menu] = prepare;
    // On this way in preparingItem_ is still false, by which ViewItemClick tells an opening menu
    // from a chosen item.
    connect(menu, &QMenu::aboutToShow, this, [prepare] { prepare(); });
  }
  // The preparation may have switched off items that own a key. Once the menu closes, those keys
  // have to come alive again.
  connect(menu, &QMenu::aboutToHide, this, [this, menu] { ArmShortcuts(menu); });
  return menu;
}

// A submenu gets no preparation and no aboutToHide connection of its own; the top menu handles
// both for the items inside. Since the parent's addMenu makes it, the parent is also its parent
// widget, and AddItem needs that link to find the top menu.
QMenu* TMainForm::AddSubMenu(QMenu* parent, const char* name, const char* caption) {
  QMenu* menu = parent->addMenu(QString::fromUtf8(caption));
  menu->setObjectName(QString::fromUtf8(name) + "Menu");
  menu->menuAction()->setObjectName(QString::fromUtf8(name));
  items_[name] = menu->menuAction();
  return menu;
}

// Ties the key and the menu choice to one handler. The search for the top menu has to be complete
// before the connection is made, because the closure copies top and chain at that moment. The
// submenu must therefore already hang in its parent when items are added to it.
QAction* TMainForm::AddItem(QMenu* menu, const char* name, const char* caption, QKeySequence key,
                            std::function<void()> run) {
  QAction* action = menu->addAction(QString::fromUtf8(caption));
  action->setObjectName(QString::fromUtf8(name));
  items_[name] = action;
  QMenu* top = menu;
  std::vector<QAction*> chain{action};
  // Climbs from the item's menu to the one on the menu bar, whose parent widget is not a QMenu,
  // and collects the action of each submenu on the way. For ViewZoom100Item the chain is the item
  // and ViewConstItem, and top ends at the menu of ViewItem. The top menu's own action is not in
  // the chain.
  while (auto* parent = qobject_cast<QMenu*>(top->parentWidget())) {
    chain.push_back(top->menuAction());
    top = parent;
  }
  if (!key.isEmpty()) {
    action->setShortcut(key);
    // Also while a panel is the active window; a text field that uses the
    // key takes it first (Qt's shortcut override).
    action->setShortcutContext(Qt::ApplicationShortcut);
    // Listed under the top menu even when the item sits in a submenu, since preparing and arming
    // are done per top menu.
    shortcutItems_[top].push_back(action);
  }
  connect(action, &QAction::triggered, this, [this, top, chain, run] {
    // Chosen in the open menu or by its key: the menu's rules decide first.
    const auto prepare = prepare_.find(top);
    if (prepare != prepare_.end()) {
      // True only while a preparation runs for a chosen item. It has to be false again before the
      // command starts, or a View menu opened later would go without its full refresh.
      preparingItem_ = true;
      prepare->second();
      preparingItem_ = false;
    }
    // Must be worked out between the preparation and ArmShortcuts. Earlier it would see the state
    // of the last run; later it would find items with a key enabled whatever the preparation
    // decided. A disabled or hidden submenu blocks its items as well: without a document
    // ViewItemClick switches ViewConstItem off, so Ctrl+Alt+0 runs nothing although
    // ViewZoom100Item itself is enabled.
    bool enabled = true;
    for (QAction* link : chain) enabled = enabled && link->isEnabled() && link->isVisible();
    // An open menu gets this from its aboutToHide signal. After a key pressed with the menu closed
    // no such signal follows, and an item just switched off would no longer answer to its key.
    if (!top->isVisible()) ArmShortcuts(top);
    if (enabled && run) RunCommand(run);
  });
  return action;
}

// Qt ignores the shortcut of a disabled action, so a key switched off by a preparation would never
// reach the handler that prepares again. Say the Select menu was opened without a selection, which
// disables SelectClearItem: Ctrl+D must still work once the user has made a selection, though the
// menu has not been opened since.
void TMainForm::ArmShortcuts(QMenu* top) {
  // While the menu is closed its keys stay live; the preparation decides when
  // one is pressed (a submenu keeps its state: the key checks it then).
  const auto found = shortcutItems_.find(top);
  // A menu without keyed items, such as Window or Help, has no entry here.
  if (found == shortcutItems_.end()) return;
  for (QAction* action : found->second) action->setEnabled(true);
}

// Turns the flat table into a tree by keeping three things between rows: the current top menu, the
// stack of open submenus and the current group of exclusive choices. The table has to begin with a
// kMenu row, because before one there is no menu to add to.
void TMainForm::CreateMenus() {
  QMenu* top = nullptr;
  std::vector<QMenu*> submenus;  // the open ones, innermost last
  QActionGroup* choices = nullptr;
  for (const TMenuRow& row : kMainMenu) {
    // Where the row's entry goes. For a kSub row this is the parent, taken before the new submenu
    // is pushed; a kMenu row makes no use of it.
    QMenu* menu = submenus.empty() ? top : submenus.back();
    switch (row.kind) {
      case kMenu: {
        std::function<void()> prepare;
        // A row without a function leaves prepare empty, which AddTopMenu tests for. Wrapping the
        // null pointer in a closure would defeat that test.
        if (const TMenuRun run = row.run) prepare = [this, run] { run(*this, 0); };
        top = AddTopMenu(row.name, row.caption, prepare);
        submenus.clear();
        // Exclusive choices do not reach across menus. The group is forgotten at each menu,
        // submenu and submenu end, and the next kRadio row starts a new one. The two tablet
        // mapping rows follow each other inside FileTabletItem and so share a group.
        choices = nullptr;
        break;
      }
      case kSub:
        submenus.push_back(AddSubMenu(menu, row.name, row.caption));
        choices = nullptr;
        break;
      case kEnd:
        // Each kEnd needs its own kSub before it, as popping an empty vector is undefined. The
        // rows that follow land in the parent menu again.
        submenus.pop_back();
        choices = nullptr;
        break;
      case kSeparator: {
        QAction* separator = menu->addSeparator();
        // Only a named separator can be found later. WindowItemClick shows and hides
        // MDIChildSepalate that way.
        if (row.name == nullptr) break;
        separator->setObjectName(row.name);
        items_[row.name] = separator;
        break;
      }
      case kItem:
        // The row ReOpenItem%d with count 16 makes ReOpenItem0 to ReOpenItem15, each with its
        // index bound into its handler. All of them would get the row's key, so a row for several
        // items has to use kNoKey, or Qt would find the shortcut ambiguous.
        for (int i = 0; i < row.count; ++i) {
          // The strings made by Indexed live only until this call is done, so AddItem must not
          // keep the pointers it is given.
          QAction* item =
              AddItem(menu, Indexed(row.name, i).c_str(), Indexed(row.caption, i).c_str(),
                      KeyOf(row), HandlerOf(*this, row, i));
          SetItemState(item, row.flags, choices, this);
        }
        break;
    }
  }
}

// Starts from everything off and then turns on what the document allows, so each early return
// leaves the remaining selection commands disabled. The display marks and the normal transform
// caption are set before the first return, as they must be right without a document too.
void TMainForm::SelectItemClick() {
  for (const char* name : kSelectItems) Item(name)->setEnabled(false);
  const int display = system_.GetSelectionDisplay();
  Item("SelectAntsItem")->setChecked(display == 1 || display == 3);
  Item("SelectColorItem")->setChecked(display == 2 || display == 3);
  QAction* transform = Item("SelectTransformItem");
  transform->setText(FromSjis(GetMessageText(162)));
  TMDIChild* child = GetActiveChild();
  if (child == nullptr || child->GetEngine() == nullptr) return;
  // During a transformation the transform item is the only one of kSelectItems left on, now with
  // the caption of message 163. The other selection commands wait until it is finished.
  if (child->GetView()->IsTransforming()) {
    transform->setText(FromSjis(GetMessageText(163)));
    transform->setEnabled(true);
    return;
  }
  CMangaEngine* engine = child->GetEngine();
  const CMangaSelect* selection = engine->GetCurrentSelection();
  const CMangaLayer* layer = engine->GetCurrentLayer();
  // A selection object whose mask holds no tile counts as no selection, the same as a null one.
  const bool mask = selection != nullptr && selection->GetMask().HasAnyTile();
  // A missing layer is treated like a vector layer. This also keeps the null pointer from being
  // used below: pixels stays false, and the layer's visibility is then not asked for.
  const bool vector = layer == nullptr || layer->GetType() == kLayerVector;
  Item("SelectAllItem")->setEnabled(true);
  for (const char* name : {"SelectClearItem", "SelectInverseItem", "SelectExtendItem",
                           "SelectShrinkItem", "SelectGaussItem"})
    Item(name)->setEnabled(mask);
  // The border is drawn into the layer, so a selection alone is not enough: a vector layer or a
  // missing one keeps the item off.
  Item("SelectBorderItem")->setEnabled(mask && !vector);
  bool pixels = false;
  if (!vector) {
    // Each layer type keeps its tiles in its own member, so the type decides which one is asked.
    // Types other than 32-bit and 8-bit are read as 1-bit, vector layers having been ruled out
    // above.
    switch (layer->GetType()) {
      case kLayer32:
        pixels = layer->GetTile32().HasAnyTile();
        break;
      case kLayer8:
        pixels = layer->GetTile8().HasAnyTile();
        break;
      default:
        pixels = layer->GetTile1().HasAnyTile();
        break;
    }
  }
  // A transformation needs pixels on a visible layer but no selection. Turning the layer into a
  // selection, just below, needs only the pixels and is therefore offered for a hidden layer too.
  transform->setEnabled(pixels && layer->IsVisible());
  Item("SelectConvertItem")->setEnabled(pixels);
  Item("SelectConvertAddItem")->setEnabled(pixels);
  // The 0 for a missing selection is never decisive, because mask is false in that case and the
  // rectangle item stays off.
  const int32_t shape = selection != nullptr ? selection->GetShapeKind() : 0;
  // A selection that already is the whole canvas or a rectangle has nothing to gain from being
  // made rectangular.
  Item("SelectRectItem")
      ->setEnabled(mask && shape != CMangaSelect::kShapeAll && shape != CMangaSelect::kShapeRect);
}

// Switches the filters off first, so each early return below leaves the menu without a usable
// filter. As the same code runs before a key fires, Ctrl+L on a locked layer does nothing.
void TMainForm::FilterItemClick() {
  for (const char* name : kFilterItems) Item(name)->setEnabled(false);
  // While the progress window is up no filter can be chosen, which keeps a second one from being
  // started from the menu or by key.
  if (FormProgress != nullptr && FormProgress->isVisible()) return;
  TMDIChild* child = GetActiveChild();
  if (child == nullptr || child->GetEngine() == nullptr) return;
  if (child->GetView()->IsTransforming()) return;
  const CMangaLayer* layer = child->GetEngine()->GetCurrentLayer();
  if (layer == nullptr || layer->IsLocked()) return;
  switch (layer->GetType()) {
    case kLayer32:
      for (const char* name : kFilterItems) Item(name)->setEnabled(true);
      break;
    case kLayer8:
      for (const char* name : kFilter8Items) Item(name)->setEnabled(true);
      break;
    case kLayer1:
      for (const char* name : kFilter1Items) Item(name)->setEnabled(true);
      break;
    // A layer of another type, such as a vector layer, gets no filters at all.
    default:
      break;
  }
}

// Brings the marks in line with the settings and the active view. The settings' items stay enabled
// without a document; those in docItems and the two orientation resets need one.
void TMainForm::ViewItemClick() {
  const char* const docItems[] = {"ViewZoomInItem", "ViewZoomOutItem", "ViewFitWindowItem",
                                  "ViewConstItem", "ViewMirrorItem"};
  for (const char* name : docItems) Item(name)->setEnabled(false);
  Item("ViewRotEndItem")->setEnabled(false);
  Item("ViewAllEndItem")->setEnabled(false);
  const TGridSettings& grid = system_.GetGridSettings();
  Item("ViewZoomFitItem")->setChecked(system_.IsFitZoom());
  Item("ViewRulerItem")->setChecked(system_.IsRulerShow());
  Item("ViewGridItem")->setChecked(grid.IsShown());
  Item("ViewPixelGridItem")->setChecked(grid.IsZoomEnabled());
  Item("ViewBrushsizeItem")->setChecked(system_.IsBrushSizeShow());
  Item("ViewCheckerItem")->setChecked(system_.IsCheckerBackground());
  Item("ViewLayerPreviewItem")->setChecked(system_.IsLayerPreview());
  Item("ViewMirrorItem")->setChecked(false);
  if (TMDIChild* child = GetActiveChild(); child != nullptr && child->GetEngine() != nullptr) {
    for (const char* name : docItems) Item(name)->setEnabled(true);
    const CMangaViewInfo& info = child->GetView()->GetViewInfo();
    Item("ViewMirrorItem")->setChecked(info.IsMirrored());
    // Undoing the rotation needs an angle, undoing both needs either. A view that is mirrored at
    // angle 0 thus has ViewRotEndItem off and ViewAllEndItem on.
    Item("ViewRotEndItem")->setEnabled(info.GetAngle() != 0);
    Item("ViewAllEndItem")->setEnabled(info.IsRotatedOrMirrored());
  }
  // The menu is being opened by hand, with no command to follow, so the full refresh can be done
  // at once.
  if (!preparingItem_) {
    RefreshAfterCommand();
    return;
  }
  // Before a chosen item (or its key): keys held while the menu had the
  // focus are still forgotten before the item runs, but the canvas is left
  // for the item's own repaint, which would only follow a full one.
  if (TMDIChild* child = GetActiveChild(); child != nullptr && child->GetEngine() != nullptr)
    child->GetEvent()->ResetKeys(child->Handle());
  if (FormNavi) FormNavi->UpdateButtons();
}

// Rebuilds the list of open documents at the end of the menu, then sets the panel marks. It hides
// the separator and the list's entries before showing those in use, so entries of closed windows
// do not linger.
void TMainForm::WindowItemClick() {
  QAction* separator = Item("MDIChildSepalate");
  separator->setVisible(false);
  TMDIChild* active = GetActiveChild();
  // subWindowList() gives the windows in creation order unless told otherwise, so a window keeps
  // its place in the list when another one is activated.
  const QList<QMdiSubWindow*> windows = MdiArea->subWindowList();
  // The 5 has to match the count of the MDIChildItem%d row. A sixth window gets no entry.
  for (int i = 0; i < 5; ++i) {
    QAction* item = Item("MDIChildItem" + std::to_string(i));
    item->setVisible(false);
    // Without an active child no entry is shown, and the separator stays hidden as well.
    if (active == nullptr || i >= windows.size()) continue;
    separator->setVisible(true);
    item->setVisible(true);
    auto* child = qobject_cast<TMDIChild*>(windows[i]);
    // The document's name is its path, in the file system's UTF-8.
    std::string name = child != nullptr && child->GetEngine() != nullptr
                           ? child->GetEngine()->GetName()
                           : std::string();
    // Covers a document that has no name yet as well as a window that is no TMDIChild or holds no
    // engine.
    if (name.empty()) name = "Untitled";
    // The number counts from 1 and serves as the access key: the first window with the name /a/b
    // reads "&1 /a/b", and pressing 1 in the open menu picks it.
    item->setText(QString::fromStdString(
        std::string("&").append(std::to_string(i + 1)).append(" ").append(name)));
    item->setChecked(windows[i] == active);
  }
  // The caption follows panelsShown, message 122 while the panels are shown and 123 while they are
  // hidden. The choice of panels to hide can be edited only while they are shown.
  Item("WindowTabItem")->setText(FromSjis(GetMessageText(panelsShown ? 122 : 123)));
  Item("WindowTabSettingItem")->setEnabled(panelsShown);
  // A panel that has not been created is a null pointer here and simply gets no mark.
  const std::pair<const char*, const QWidget*> panels[] = {
      {"WindowNaviItem", FormNavi},
      {"WindowLayerItem", FormLayer},
      {"WindowObjectItem", FormObject},
      {"WindowBrushItem", FormBrush},
      {"WindowBrushControlItem", FormBrushControl},
      {"WindowColorItem", FormColor},
      {"WindowPaletteItem", FormPalette}};
  for (const auto& [name, panel] : panels)
    Item(name)->setChecked(panel != nullptr && panel->isVisible());
  bool fix = false;
  if (active != nullptr) {
    const QRect frame = active->geometry();
    // Offered only when there is something new to store: a window in its normal state whose place
    // or size differs from the stored one in at least one of four values. A minimised or maximised
    // window is left out because its geometry then is not that of its normal state.
    fix = !active->isMinimized() && !active->isMaximized() &&
          (frame.left() != childLeft || frame.top() != childTop || frame.width() != childWidth ||
           frame.height() != childHeight);
  }
  Item("WindowCanvasFixItem")->setEnabled(fix);
}

}  // namespace gesk
