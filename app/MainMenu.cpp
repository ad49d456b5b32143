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

QString FromSjis(const std::string& sjis) { return QString::fromStdString(SjisToUtf8(sjis)); }

QKeySequence Key(QKeyCombination key) { return QKeySequence(key); }

const QKeySequence kNone;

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

const char* const kFilter1Items[] = {"FilterPixelNoiseItem", "FilterDrawConcentItem",
                                     "FilterDrawRyusenItem", "FilterDrawUniItem"};

const char* const kSelectItems[] = {
    "SelectAllItem",        "SelectClearItem",     "SelectInverseItem", "SelectExtendItem",
    "SelectShrinkItem",     "SelectGaussItem",     "SelectRectItem",    "SelectConvertItem",
    "SelectConvertAddItem", "SelectTransformItem", "SelectBorderItem",
};

}  // namespace

QMenu* TMainForm::AddTopMenu(const char* name, const char* caption, std::function<void()> prepare) {
  QMenu* menu = menuBar()->addMenu(QString::fromUtf8(caption));
  menu->setObjectName(QString::fromUtf8(name) + "Menu");
  menu->menuAction()->setObjectName(QString::fromUtf8(name));
  items_[name] = menu->menuAction();
  if (prepare) {
    prepare_[menu] = prepare;
    connect(menu, &QMenu::aboutToShow, this, [prepare] { prepare(); });
  }
  connect(menu, &QMenu::aboutToHide, this, [this, menu] { ArmShortcuts(menu); });
  return menu;
}

QMenu* TMainForm::AddSubMenu(QMenu* parent, const char* name, const char* caption) {
  QMenu* menu = parent->addMenu(QString::fromUtf8(caption));
  menu->setObjectName(QString::fromUtf8(name) + "Menu");
  menu->menuAction()->setObjectName(QString::fromUtf8(name));
  items_[name] = menu->menuAction();
  return menu;
}

QAction* TMainForm::AddItem(QMenu* menu, const char* name, const char* caption, QKeySequence key,
                            std::function<void()> run) {
  QAction* action = menu->addAction(QString::fromUtf8(caption));
  action->setObjectName(QString::fromUtf8(name));
  items_[name] = action;
  QMenu* top = menu;
  std::vector<QAction*> chain{action};
  while (auto* parent = qobject_cast<QMenu*>(top->parentWidget())) {
    chain.push_back(top->menuAction());
    top = parent;
  }
  if (!key.isEmpty()) {
    action->setShortcut(key);
    // Also while a panel is the active window; a text field that uses the
    // key takes it first (Qt's shortcut override).
    action->setShortcutContext(Qt::ApplicationShortcut);
    shortcutItems_[top].push_back(action);
  }
  connect(action, &QAction::triggered, this, [this, top, chain, run] {
    // Chosen in the open menu or by its key: the menu's rules decide first.
    const auto prepare = prepare_.find(top);
    if (prepare != prepare_.end()) {
      preparingItem_ = true;
      prepare->second();
      preparingItem_ = false;
    }
    bool enabled = true;
    for (QAction* link : chain) enabled = enabled && link->isEnabled() && link->isVisible();
    if (!top->isVisible()) ArmShortcuts(top);
    if (enabled && run) RunCommand(run);
  });
  return action;
}

void TMainForm::ArmShortcuts(QMenu* top) {
  // While the menu is closed its keys stay live; the preparation decides when
  // one is pressed (a submenu keeps its state: the key checks it then).
  const auto found = shortcutItems_.find(top);
  if (found == shortcutItems_.end()) return;
  for (QAction* action : found->second) action->setEnabled(true);
}

void TMainForm::CreateMenus() {
  const auto R = [this](std::function<void()> run) {
    return [this, run] {
      run();
      RefreshAfterCommand();
    };
  };

  // File
  QMenu* file = AddTopMenu("FileItem", "ファイル(&F)", [this] { FileItemClick(); });
  AddItem(file, "FileNewItem", "新規作成(&N)...", Key(Qt::CTRL | Qt::Key_N),
          [this] { FileNewItemClick(); });
  AddItem(file, "FileNewClipItem", "クリップボードから新規作成(&B)...", kNone,
          [this] { FileNewClipItemClick(); });
  AddItem(file, "FileOpenItem", "開く(&O)...", Key(Qt::CTRL | Qt::Key_O),
          [this] { FileOpenItemClick(); });
  QMenu* recent = AddSubMenu(file, "FileRecentFileItem", "最近開いたファイル(&F)");
  for (int i = 0; i < 16; ++i) {
    const std::string name = "ReOpenItem" + std::to_string(i);
    AddItem(recent, name.c_str(), std::to_string(i).c_str(), kNone,
            [this, i] { ReopenRecentFile(i); });
  }
  QMenu* folders = AddSubMenu(file, "FileRecentFolderItem", "最近開いたフォルダ(&D)");
  for (int i = 0; i < 8; ++i) {
    const std::string name = "ReOpenFolder" + std::to_string(i);
    AddItem(folders, name.c_str(), std::to_string(i).c_str(), kNone,
            [this, i] { OpenRecentFolder(i); });
  }
  AddItem(file, "FileCloseItem", "閉じる(&C)", Key(Qt::CTRL | Qt::Key_W), [this] {
    if (TMDIChild* child = GetActiveChild()) child->close();
  });
  AddItem(file, "FileSaveItem", "保存(&S)", Key(Qt::CTRL | Qt::Key_S),
          [this] { FileSaveItemClick(); });
  AddItem(file, "FileSaveAsItem", "名前を付けて保存(&A)...", Key(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
          [this] { FileSaveAsItemClick(); });
  QMenu* saveFolders = AddSubMenu(file, "FileSaveAsFolderItem", "名前を付けて保存(&V)");
  for (int i = 0; i < 8; ++i) {
    const std::string name = "ReSaveFolder" + std::to_string(i);
    AddItem(saveFolders, name.c_str(), std::to_string(i).c_str(), kNone,
            [this, i] { SaveToRecentFolder(i); });
  }
  QMenu* raster = AddSubMenu(file, "FileRasterItem", "ラスタライズ(&I)");
  AddItem(raster, "FileRasterNewItem", "新規画像として書き出す(&N)...", Key(Qt::CTRL | Qt::Key_R),
          R([this] { RasterizeToNewDocument(); }));
  AddItem(raster, "FileRasterCopyItem", "結果をクリップボードにコピー(&C)...",
          Key(Qt::CTRL | Qt::SHIFT | Qt::Key_R), R([this] { RasterizeToClipboard(); }));
  AddItem(file, "FilePSDItem", "PSD連続出力(&X)", kNone, [] {
    if (FormSleepPSD) FormSleepPSD->show();
  });
  AddItem(file, "FilePrintSetItem", "印刷設定(&R)...", kNone,
          R([this] { PrintSetupCommand(this); }));
  AddItem(file, "FilePrintItem", "印刷(&P)...", Key(Qt::CTRL | Qt::Key_P),
          R([this] { PrintCommand(GetActiveChild()); }));
  AddItem(file, "FileTwainItem", "TWAIN32機器からの入力(&T)...", kNone,
          [this] { FileTwainItemClick(); });
  QMenu* tablet = AddSubMenu(file, "FileTabletItem", "タブレットの設定(&W)");
  AddItem(tablet, "FileTabletInitItem", "タブレットの初期化(&I) ", Key(QKeyCombination(Qt::Key_F8)),
          [this] { FileTabletInitItemClick(); });
  auto* modes = new QActionGroup(this);
  for (int mode = 0; mode < 2; ++mode) {
    QAction* item =
        AddItem(tablet, mode == 0 ? "FileTabletMode0Item" : "FileTabletMode1Item",
                mode == 0 ? "マッピング・標準(&S)" : "マッピング・プライマリディスプレイ(&P)",
                kNone, [this, mode] {
                  tabletMode = mode;
                  FileTabletInitItemClick();
                  RefreshAfterCommand();
                });
    item->setCheckable(true);
    item->setChecked(mode == 0);
    modes->addAction(item);
  }
  AddItem(tablet, "FileTabletMouseItem", "マウス座標を使う (描画位置のずれ対策) (&M)", kNone,
          R([this] {
            if (control_)
              control_->GetOptions().tabletMouse = Item("FileTabletMouseItem")->isChecked() ? 1 : 0;
          }))
      ->setCheckable(true);
  AddItem(file, "FileEnvItem", "環境設定(&E)...", Key(Qt::CTRL | Qt::Key_K),
          [this] { FileEnvItemClick(); });
  AddItem(file, "FileQuitItem", "終了(&Q)", Key(Qt::CTRL | Qt::Key_Q),
          [this] { FileQuitItemClick(); });

  // Edit
  QMenu* edit = AddTopMenu("EditItem", "編集(&E)", [this] { EditItemClick(); });
  AddItem(edit, "EditUndoItem", "取り消し(&Z)", Key(Qt::CTRL | Qt::Key_Z),
          [this] { EditUndoItemClick(); });
  AddItem(edit, "EditRedoItem", "やり直し(&Y)", Key(Qt::CTRL | Qt::Key_Y),
          [this] { EditRedoItemClick(); });
  AddItem(edit, "EditCutItem", "切り取り(&X)", Key(Qt::CTRL | Qt::Key_X),
          [this] { EditCutItemClick(); });
  AddItem(edit, "EditCopyItem", "コピー(&C)", Key(Qt::CTRL | Qt::Key_C),
          [this] { EditCopyItemClick(); });
  AddItem(edit, "EditCopyCombinedItem", "コピー / 統合状態(&B)",
          Key(Qt::CTRL | Qt::ALT | Qt::Key_C), [this] { EditCopyCombinedItemClick(); });
  AddItem(edit, "EditPasteItem", "貼り付け(&V)...", Key(Qt::CTRL | Qt::Key_V),
          [this] { EditPasteItemClick(); });
  AddItem(edit, "EditFillItem", "塗りつぶし(&F)", Key(QKeyCombination(Qt::Key_Insert)),
          R([this] { FillSelection(); }));
  AddItem(edit, "EditFillPatternItem", "パターン塗りつぶし(&P)...", Key(Qt::SHIFT | Qt::Key_Insert),
          R([this] { FillPattern(); }));
  AddItem(edit, "EditClearItem", "クリア(&D)", Key(QKeyCombination(Qt::Key_Delete)),
          R([this] { ClearSelection(); }));
  AddItem(edit, "EditSelectCutItem", "選択範囲で切り抜き(&K)", kNone,
          R([this] { TrimToSelection(); }));
  AddItem(edit, "EditResampleItem", "画像解像度の変更(&R)...", kNone,
          R([this] { ChangeResolution(); }));
  AddItem(edit, "EditResizeItem", "画像サイズの変更(&S)...", kNone,
          R([this] { ChangeCanvasSize(); }));
  QMenu* rotate = AddSubMenu(edit, "EditRotateItem", "画像の回転(&K)");
  const struct {
    const char* name;
    const char* caption;
    int kind;
  } rotations[] = {{"EditRotateRightItem", "右に90度回転(&R)", 0},
                   {"EditRotateLeftItem", "左に90度回転(&L)", 1},
                   {"EditRotate180Item", "180度回転(&1)", 4},
                   {"EditRotateMirrorItem", "左右反転(&M)", 2},
                   {"EditRotateUpsideItem", "上下反転(&U)", 3}};
  for (const auto& r : rotations) {
    const int kind = r.kind;
    AddItem(rotate, r.name, r.caption, kNone, R([this, kind] { RotateImage(kind); }));
  }
  AddItem(edit, "EditLayerCombineItem", "レイヤーの統合(&L)...", kNone,
          R([this] { CombineLayers(); }));
  AddItem(edit, "EditDraftDeleteItem", "下絵レイヤーを全て削除(&J)", kNone,
          R([this] { DeleteDraftLayers(); }));

  // Select
  QMenu* select = AddTopMenu("SelectItem", "選択範囲(&S)", [this] { SelectItemClick(); });
  const auto selectOp = [this](void (*op)(CEditHost*, IWindow*)) {
    return [this, op] {
      TMDIChild* child = GetActiveChild();
      if (child == nullptr || child->GetEngine() == nullptr) return;
      const TCursorHandle cursor = BeginWaitCursor();
      op(child->GetEvent(), reinterpret_cast<IWindow*>(child->Handle()));
      RefreshAfterCommand();
      child->FormResize();
      RestoreCursor(cursor);
    };
  };
  AddItem(select, "SelectAllItem", "全て選択(&A)", Key(Qt::CTRL | Qt::Key_A), selectOp(&SelectAll));
  AddItem(select, "SelectClearItem", "解除(&D)", Key(Qt::CTRL | Qt::Key_D), selectOp(&SelectClear));
  AddItem(select, "SelectInverseItem", "反転(&I)", Key(Qt::CTRL | Qt::SHIFT | Qt::Key_I),
          selectOp(&SelectInverse));
  AddItem(select, "SelectExtendItem", "領域の拡張(&E)...", kNone,
          R([this] { SelectExtendCommand(); }));
  AddItem(select, "SelectShrinkItem", "領域の収縮(&S)...", kNone,
          R([this] { SelectShrinkCommand(); }));
  AddItem(select, "SelectGaussItem", "ガウスぼかし(&G)...", kNone,
          R([this] { SelectGaussCommand(); }));
  AddItem(select, "SelectRectItem", "矩形化(&R)", kNone, R([this] { SelectToRectCommand(); }));
  for (const bool add : {false, true}) {
    AddItem(select, add ? "SelectConvertAddItem" : "SelectConvertItem",
            add ? "レイヤーを選択範囲に追加(&M)" : "レイヤーの選択範囲化(&L)", kNone, [this, add] {
              TMDIChild* child = GetActiveChild();
              if (child == nullptr || child->GetEngine() == nullptr) return;
              SelectFromLayer(child->GetEngine()->GetCurrentLayerIndex(), add);
              if (!add) RefreshAfterCommand();
            });
  }
  AddItem(select, "SelectTransformItem", "選択領域の画像変形(&T)", Key(Qt::CTRL | Qt::Key_T),
          R([this] {
            TMDIChild* child = GetActiveChild();
            if (child == nullptr || child->GetEngine() == nullptr) return;
            if (child->GetView()->IsTransforming())
              FinishTransform();
            else
              StartTransform();
          }));
  AddItem(select, "SelectBorderItem", "選択境界の描画(&B)...", Key(Qt::CTRL | Qt::Key_B),
          [this] { SelectBorderCommand(); });
  AddItem(select, "SelectAntsItem", "選択範囲を蟻表示(&N)", kNone, R([this] {
            const int mode = system_.GetSelectionDisplay();
            system_.SetSelectionDisplay(mode == 1 ? 2 : mode == 2 ? 3 : 2);
          }))
      ->setCheckable(true);
  AddItem(select, "SelectColorItem", "マスク部分をカラー表示(&M)", Key(Qt::CTRL | Qt::Key_M),
          R([this] {
            const int mode = system_.GetSelectionDisplay();
            system_.SetSelectionDisplay(mode == 2 ? 1 : mode == 1 ? 3 : 1);
          }))
      ->setCheckable(true);
  AddItem(select, "SelectSettingItem", "表示設定(&V)...", kNone,
          [this] { SelectSettingItemClick(); });

  // Filter
  QMenu* filter = AddTopMenu("FilterItem", "フィルタ(&T)", [this] { FilterItemClick(); });
  QMenu* color = AddSubMenu(filter, "FilterColorItem", "色調補正(&C)");
  AddItem(color, "FilterColorLevelItem", "レベル補正(&L)...", Key(Qt::CTRL | Qt::Key_L),
          R([] { ShowLevelsDialog(-1); }));
  AddItem(color, "FilterColorTonecurveItem", "トーンカーブ(&V)...", kNone,
          R([] { ShowTonecurveDialog(); }));
  AddItem(color, "FilterColorChannelItem", "チャンネル(&C)...", kNone,
          R([] { ShowChannelDialog(); }));
  AddItem(color, "FilterColorHSVItem", "色相(&H)...", Key(Qt::CTRL | Qt::Key_U),
          R([] { ShowHSVDialog(); }));
  AddItem(color, "FilterColorBalanceItem", "カラーバランス(&B)...", kNone,
          R([] { ShowBalanceDialog(); }));
  AddItem(color, "FilterColorMonoYItem", "モノクロ化 / 輝度(&M)", kNone,
          R([this] { FilterMonochrome(0); }));
  AddItem(color, "FilterColorMonoRGBItem", "モノクロ化 / RGB平均(&N)", kNone,
          R([this] { FilterMonochrome(1); }));
  AddItem(color, "FilterColorPosterItem", "ポスタリゼーション(&P)...", kNone,
          R([] { ShowPosterDialog(); }));
  QMenu* blur = AddSubMenu(filter, "FilterBlurItem", "ぼかし(&B)");
  AddItem(blur, "FilterBlurGaussItem", "ガウス(&G)...", kNone, [] { ShowGaussDialog(); });
  AddItem(blur, "FilterBlurMotionItem", "移動(&M)...", kNone, [] { ShowMotionDialog(); });
  AddItem(blur, "FilterBlurRadialItem", "放射状(&R)...", kNone, [] { ShowRadialDialog(); });
  QMenu* pixel = AddSubMenu(filter, "FilterPixelItem", "ピクセル処理(&P)");
  AddItem(pixel, "FilterPixelMosaicItem", "モザイク(&M)...", kNone, [] { ShowMosaicDialog(); });
  AddItem(pixel, "FilterPixelNoiseItem", "ノイズ(&N)...", kNone, [] { ShowNoiseDialog(); });
  QMenu* draw = AddSubMenu(filter, "FilterDrawItem", "描画(&D)");
  AddItem(draw, "FilterDrawConcentItem", "集中線(&L)...", kNone, [] { ShowConcentDialog(); });
  AddItem(draw, "FilterDrawRyusenItem", "流線(&R)...", kNone, [] { ShowRyusenDialog(); });
  AddItem(draw, "FilterDrawUniItem", "ウニフラッシュ(&U)...", kNone, [] { ShowUniDialog(); });
  AddItem(draw, "FilterDrawCloudItem", "雲模様(&C)", kNone, R([this] { PatternFill(0); }));
  AddItem(draw, "FilterDrawSandItem", "砂模様(&S)", kNone, R([this] { PatternFill(1); }));

  // View
  QMenu* view = AddTopMenu("ViewItem", "表示(&V)", [this] { ViewItemClick(); });
  AddItem(view, "ViewZoomInItem", "ズームイン(&I)", kNone, R([this] {
            if (TMDIChild* child = GetActiveChild(); child && child->GetEngine())
              child->ZoomStepIn(true);
          }));
  AddItem(view, "ViewZoomOutItem", "ズームアウト(&O)", kNone, R([this] {
            if (TMDIChild* child = GetActiveChild(); child && child->GetEngine())
              child->ZoomStepOut(true);
          }));
  AddItem(view, "ViewFitWindowItem", "ウィンドウに合わせる(&W)", Key(Qt::CTRL | Qt::Key_0), [this] {
    if (TMDIChild* child = GetActiveChild(); child && child->GetEngine()) child->ZoomToFit();
  });
  QMenu* zooms = AddSubMenu(view, "ViewConstItem", "表示倍率設定(&Z)");
  const struct {
    const char* name;
    const char* caption;
    double factor;
    bool key;
  } presets[] = {
      {"ViewZoom100Item", "100%", 1.0, true},   {"ViewZoom12Item", "12.5%", 0.125, false},
      {"ViewZoom25Item", "25%", 0.25, false},   {"ViewZoom33Item", "33%", 1.0 / 3.0, false},
      {"ViewZoom50Item", "50%", 0.5, false},    {"ViewZoom66Item", "66%", 2.0 / 3.0, false},
      {"ViewZoom100bItem", "100%", 1.0, false}, {"ViewZoom150Item", "150%", 1.5, false},
      {"ViewZoom200Item", "200%", 2.0, false},  {"ViewZoom300Item", "300%", 3.0, false}};
  for (const auto& p : presets) {
    const double factor = p.factor;
    AddItem(zooms, p.name, p.caption, p.key ? Key(Qt::CTRL | Qt::ALT | Qt::Key_0) : kNone,
            [this, factor] { SetZoom(factor); });
  }
  AddItem(view, "ViewZoomFitItem", "オープン時に表示倍率調整(&F)", kNone,
          R([this] { system_.SetFitZoom(Item("ViewZoomFitItem")->isChecked()); }))
      ->setCheckable(true);
  AddItem(view, "ViewMirrorItem", "左右反転(&M)", kNone, [this] {
    ViewTransformCommand(0);
  })->setCheckable(true);
  AddItem(view, "ViewRotEndItem", "回転の解除(&E)", kNone, [this] { ViewTransformCommand(1); });
  AddItem(view, "ViewAllEndItem", "回転・反転の解除(&N)", kNone,
          [this] { ViewTransformCommand(2); });
  AddItem(view, "ViewRulerItem", "ルーラー表示(&R)", kNone,
          R([this] { system_.SetRulerShow(!system_.IsRulerShow()); }))
      ->setCheckable(true);
  AddItem(view, "ViewGridItem", "グリッド表示(&G)", Key(Qt::CTRL | Qt::Key_G),
          R([this] { system_.GetGridSettings().SetShow(Item("ViewGridItem")->isChecked()); }))
      ->setCheckable(true);
  AddItem(view, "ViewPixelGridItem", "拡大時のピクセル単位グリッドの表示",
          Key(Qt::CTRL | Qt::ALT | Qt::Key_G), R([this] {
            system_.GetGridSettings().SetZoomEnabled(Item("ViewPixelGridItem")->isChecked());
          }))
      ->setCheckable(true);
  AddItem(view, "ViewGridSetItem", "グリッド設定(&S)...", kNone, R([this] { EditGridSettings(); }));
  AddItem(view, "ViewBrushsizeItem", "ブラシサイズの表示(&W)", kNone,
          R([this] { system_.SetBrushSizeShow(!system_.IsBrushSizeShow()); }))
      ->setCheckable(true);
  AddItem(view, "ViewCheckerItem", "透明部分をチェッカー表示(&T)", kNone,
          R([this] { system_.SetCheckerBackground(!system_.IsCheckerBackground()); }))
      ->setCheckable(true);
  AddItem(view, "ViewLayerPreviewItem", "レイヤープレビュー(&P)", kNone,
          R([this] { system_.SetLayerPreview(Item("ViewLayerPreviewItem")->isChecked()); }))
      ->setCheckable(true);

  // Snap: its captions carry their own access digits.
  QMenu* snap = AddTopMenu("SnapItem", "スナップ(&N)", [this] { SnapItemClick(); });
  AddItem(snap, "SnapAddItem", "ブラシスナップの保存(&S)", kNone, [this] { SnapAddItemClick(); });
  snap->addSeparator();
  for (int i = 0; i < 10; ++i) {
    const std::string name = "Snap" + std::to_string(i) + "Item";
    AddItem(snap, name.c_str(), "", kNone, [this, i] { ApplySnap(i); })->setVisible(false);
  }

  // Window
  QMenu* window = AddTopMenu("WindowItem", "ウィンドウ(&W)", [this] { WindowItemClick(); });
  using TPanelOf = TPanelForm* (*)();
  const struct {
    const char* name;
    const char* caption;
    TPanelOf panel;
  } panels[] = {
      {"WindowNaviItem", "ナビゲータの表示(&N)", []() -> TPanelForm* { return FormNavi; }},
      {"WindowLayerItem", "レイヤーの表示(&L)", []() -> TPanelForm* { return FormLayer; }},
      {"WindowObjectItem", "レイヤー情報の表示(&O)", []() -> TPanelForm* { return FormObject; }},
      {"WindowBrushItem", "ブラシ/パターンの表示(&B)", []() -> TPanelForm* { return FormBrush; }},
      {"WindowBrushControlItem", "ブラシコントロールの表示(&V)",
       []() -> TPanelForm* { return FormBrushControl; }},
      {"WindowColorItem", "カラーの表示(&C)", []() -> TPanelForm* { return FormColor; }},
      {"WindowPaletteItem", "パレットの表示(&P)", []() -> TPanelForm* { return FormPalette; }},
  };
  for (const auto& p : panels) {
    const TPanelOf panelOf = p.panel;
    AddItem(window, p.name, p.caption, kNone, R([panelOf] {
              TPanelForm* panel = panelOf();
              if (panel == nullptr) return;
              panel->setVisible(!panel->isVisible());
              panel->shown = panel->isVisible();
            }))
        ->setCheckable(true);
  }
  AddItem(window, "WindowTabItem", "ウィンドウを一時的に隠す(&T)", kNone,
          R([this] { ToggleHiddenPanels(); }));
  AddItem(window, "WindowTabSettingItem", "隠すウィンドウの設定(&H)...", kNone,
          [this] { WindowTabSettingItemClick(); });
  AddItem(window, "WindowInitItem", "位置の初期化(&I)", kNone, [this] { WindowInitItemClick(); });
  AddItem(window, "WindowCanvasFixItem", "キャンバスの初期位置に設定(&F)", kNone,
          [this] { WindowCanvasFixItemClick(); });
  QAction* separator = window->addSeparator();
  separator->setObjectName("MDIChildSepalate");
  items_["MDIChildSepalate"] = separator;
  for (int i = 0; i < 5; ++i) {
    const std::string name = "MDIChildItem" + std::to_string(i);
    QAction* item = AddItem(window, name.c_str(), std::to_string(i).c_str(), kNone,
                            [this, i] { ActivateChild(i); });
    item->setCheckable(true);
  }

  // Help
  QMenu* help = AddTopMenu("HelpItem", "&Help", {});
  AddItem(help, "HelpVersionItem", "バージョン情報(&V)...", kNone, R([] {
            if (AboutBox != nullptr) AboutBox->ShowModal();
          }));
  AddItem(help, "HelpFolderItem", "設定フォルダを開く(&F)...", kNone,
          [this] { HelpFolderItemClick(); });

  // The design's check marks.
  Item("FileTabletMode0Item")->setChecked(true);
  Item("SelectAntsItem")->setChecked(true);
  Item("ViewGridItem")->setChecked(true);
  Item("ViewPixelGridItem")->setChecked(true);
  Item("ViewCheckerItem")->setChecked(true);
}

void TMainForm::SelectItemClick() {
  for (const char* name : kSelectItems) Item(name)->setEnabled(false);
  const int display = system_.GetSelectionDisplay();
  Item("SelectAntsItem")->setChecked(display == 1 || display == 3);
  Item("SelectColorItem")->setChecked(display == 2 || display == 3);
  QAction* transform = Item("SelectTransformItem");
  transform->setText(FromSjis(GetMessageText(162)));
  TMDIChild* child = GetActiveChild();
  if (child == nullptr || child->GetEngine() == nullptr) return;
  if (child->GetView()->IsTransforming()) {
    transform->setText(FromSjis(GetMessageText(163)));
    transform->setEnabled(true);
    return;
  }
  CMangaEngine* engine = child->GetEngine();
  const CMangaSelect* selection = engine->GetCurrentSelection();
  const CMangaLayer* layer = engine->GetCurrentLayer();
  const bool mask = selection != nullptr && selection->GetMask().HasAnyTile();
  const bool vector = layer == nullptr || layer->GetType() == kLayerVector;
  Item("SelectAllItem")->setEnabled(true);
  for (const char* name : {"SelectClearItem", "SelectInverseItem", "SelectExtendItem",
                           "SelectShrinkItem", "SelectGaussItem"})
    Item(name)->setEnabled(mask);
  Item("SelectBorderItem")->setEnabled(mask && !vector);
  bool pixels = false;
  if (!vector) {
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
  transform->setEnabled(pixels && layer->IsVisible());
  Item("SelectConvertItem")->setEnabled(pixels);
  Item("SelectConvertAddItem")->setEnabled(pixels);
  const int32_t shape = selection != nullptr ? selection->GetShapeKind() : 0;
  Item("SelectRectItem")
      ->setEnabled(mask && shape != CMangaSelect::kShapeAll && shape != CMangaSelect::kShapeRect);
}

void TMainForm::FilterItemClick() {
  for (const char* name : kFilterItems) Item(name)->setEnabled(false);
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
    default:
      break;
  }
}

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
    Item("ViewRotEndItem")->setEnabled(info.GetAngle() != 0);
    Item("ViewAllEndItem")->setEnabled(info.IsRotatedOrMirrored());
  }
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

void TMainForm::WindowItemClick() {
  QAction* separator = Item("MDIChildSepalate");
  separator->setVisible(false);
  TMDIChild* active = GetActiveChild();
  const QList<QMdiSubWindow*> windows = MdiArea->subWindowList();
  for (int i = 0; i < 5; ++i) {
    QAction* item = Item("MDIChildItem" + std::to_string(i));
    item->setVisible(false);
    if (active == nullptr || i >= windows.size()) continue;
    separator->setVisible(true);
    item->setVisible(true);
    auto* child = qobject_cast<TMDIChild*>(windows[i]);
    // The document's name is its path, in the file system's UTF-8.
    std::string name = child != nullptr && child->GetEngine() != nullptr
                           ? child->GetEngine()->GetName()
                           : std::string();
    if (name.empty()) name = "Untitled";
    item->setText(QString::fromStdString(
        std::string("&").append(std::to_string(i + 1)).append(" ").append(name)));
    item->setChecked(windows[i] == active);
  }
  Item("WindowTabItem")->setText(FromSjis(GetMessageText(panelsShown ? 122 : 123)));
  Item("WindowTabSettingItem")->setEnabled(panelsShown);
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
    fix = !active->isMinimized() && !active->isMaximized() &&
          (frame.left() != childLeft || frame.top() != childTop || frame.width() != childWidth ||
           frame.height() != childHeight);
  }
  Item("WindowCanvasFixItem")->setEnabled(fix);
}

}  // namespace gesk
