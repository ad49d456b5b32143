/*
 * Builds the main window, keeps its settings and takes it down in a fixed order. The constructor
 * runs the whole set-up: it finds the settings folder, reads the XML stores into memory, creates
 * the menus, control and tablet, and only then applies the settings that need them. While the
 * window runs, document changes arrive as refresh flags, which are turned into an ordered list of
 * panel steps run against the active document. Closing asks the documents first, then gathers the
 * panels' and the window's values into the stores and writes those to disk. A store that could not
 * be read at start-up is remembered until then, so that its file is copied aside before it is
 * replaced.
 */
#include "app/main.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/Cursors.h"
#include "app/DocumentLocks.h"
#include "app/PanelRefresh.h"
#include "app/PreviewFormats.h"
#include "app/ProgressWin.h"
#include "app/QtPlatform.h"
#include "app/SingleInstance.h"
#include "app/childwin.h"
#include "base/CrtRandom.h"
#include "base/FilesNotSaved.h"
#include "base/MessageText.h"
#include "base/SysHelpers.h"
#include "base/TextConvert.h"
#include "document/MangaAlign.h"
#include "document/MangaControl.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/ToolState.h"
#include "input/Shortcuts.h"
#include "input/Tablet.h"
#include "input/WaitCursor.h"
#include "platform/VirtualKeys.h"
#include "ui/dialogs/DialogSettings.h"
#include "ui/dialogs/NewWin.h"
#include "ui/dialogs/Object3DWin.h"
#include "ui/dialogs/ObjectTextWin.h"
#include "ui/dialogs/PSDOptionWin.h"
#include "ui/dialogs/SelectRangeWin.h"
#include "ui/panels/AlignWin.h"
#include "ui/panels/BrushControlWin.h"
#include "ui/panels/BrushWin.h"
#include "ui/panels/ColorWin.h"
#include "ui/panels/ControlWin.h"
#include "ui/panels/LayerWin.h"
#include "ui/panels/NaviWin.h"
#include "ui/panels/ObjectWin.h"
#include "ui/panels/PaletteWin.h"
#include "ui/panels/PanelForms.h"
#include "ui/panels/ToolbarWin.h"
#include "vector/VectorXml.h"
#include "view/MangaNaviView.h"
#include "view/MangaViewInfo.h"
#include "view/qt/CanvasWidget.h"

namespace gesk {

// Set by the first form that runs FormCreate and cleared only by that form's destructor, so a
// second form neither takes over the pointer nor clears it.
TMainForm* MainForm = nullptr;

namespace {

const char kSection[] = "MainWindow";

// Message texts and captions are held as Shift_JIS here, while Qt wants Unicode; the text passes
// through UTF-8 on the way.
QString FromSjis(const std::string& sjis) { return QString::fromStdString(SjisToUtf8(sjis)); }

// The folder of the running executable, read from the /proc link, so it does not depend on where
// the program was started from. If the link cannot be read, the current folder stands in. Both
// calls take an error code, so neither throws.
std::string ProgramFolder() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::filesystem::current_path(error).string();
  return self.parent_path().string();
}

// The Edit menu entries that EditItemClick greys out before deciding which to enable. Each name
// must be one that Item can find, because the result is used there without a null check.
const char* const kEditItems[] = {
    "EditUndoItem",        "EditRedoItem",     "EditCopyItem",        "EditCopyCombinedItem",
    "EditCutItem",         "EditPasteItem",    "EditSelectCutItem",   "EditLayerCombineItem",
    "EditDraftDeleteItem", "EditFillItem",     "EditFillPatternItem", "EditClearItem",
    "EditResizeItem",      "EditResampleItem", "EditRotateItem",
};

// The position of a key here is its index in tabHide. LoadSettings and SaveSettings both walk the
// first ten entries, so a change of order must be matched wherever tabHide is indexed, and a
// removed key needs both loops shortened.
const char* const kTabKeys[] = {"TabNavi",         "TabLayer", "TabObject",  "TabBrush",
                                "TabBrushControl", "TabColor", "TabPalette", "TabToolbar",
                                "TabControl",      "TabAlign"};
// The keys of the six group names in label.xml. The first one, "__", is shown as "--" by default;
// the others are their own default name.
const char* const kLabelKeys[] = {"__", "A", "B", "C", "D", "E"};

// A lone Alt is a temporary tool on the canvas, so it never moves the focus
// to the menu bar; Alt with a letter still opens its menu.
class CNoAltNavigationStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    // Zero answers "no" to the question whether Alt alone activates the menu bar. Other hints go
    // to the base style unchanged.
    if (hint == QStyle::SH_MenuBar_AltKeyNavigation) return 0;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
};

// Notes every press of Tab without Ctrl for the watch timer, whichever
// window of the program it went to.
class CTabPressWatch : public QObject {
 public:
  explicit CTabPressWatch(TMainForm* form) : QObject(form), form_(form) {}
  // Installed on the application object, so it sees events before their receivers do. It only sets
  // a flag and passes the event on, which means Tab still reaches its widget, and a press offered
  // to several widgets in turn still counts as one.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      // Qt reports Shift+Tab as Key_Backtab, so both keys are tested. Auto-repeat is left out so
      // that holding the key down counts as a single press.
      if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && !key->isAutoRepeat() &&
          !(key->modifiers() & Qt::ControlModifier))
        form_->tabPressed = true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  // Not owned. The form is also the parent of this object, so the filter is deleted with the form
  // and the pointer stays valid for as long as the filter is installed.
  TMainForm* form_;
};

// Said at start-up of each settings file that exists but could not be read.
constexpr const char* kStoreRefusedText =
    "設定ファイルを読み込めませんでした。終了時に .bak として残します。";

// Keeps a settings file that could not be loaded before a new one replaces it.
// False when the copy could not be made: the file must then stay as it is.
bool KeepRefused(const std::string& path) {
  // An older .bak is overwritten, so only the latest refused file is kept. The error-code overload
  // reports a full disk or a missing right as false instead of throwing.
  std::error_code error;
  return std::filesystem::copy_file(path, path + ".bak",
                                    std::filesystem::copy_options::overwrite_existing, error) &&
         !error;
}

}  // namespace

// An empty folder means the executable's own; passing one lets the caller point the settings
// search elsewhere. programFolder_ must be set before FormCreate runs, because the search for the
// settings folder starts from it.
TMainForm::TMainForm(QWidget* parent, const std::string& programFolder)
    : QMainWindow(parent), programFolder_(programFolder.empty() ? ProgramFolder() : programFolder) {
  setWindowTitle("kelvor+");
  FormCreate();
}

TMainForm::~TMainForm() {
  // The tool panels made for this window are its children: they go first,
  // while the window they read their settings and tool state from is whole,
  // and their globals with them.
  if (FormNavi != nullptr && FormNavi->parentWidget() == this) DestroyPanelForms();
  // The dialogs outlive this window in tests: they must not keep reading its
  // settings store once it is gone.
  if (DialogConfig() == &config_) {
    SetDialogSettings(nullptr, std::string(), std::string());
    SetDialogSystem(nullptr);
  }
  if (MainForm == this) MainForm = nullptr;
}

// Names both stores in one message box instead of showing one box each. The existence test keeps a
// first start, with no files yet, quiet whatever Load answered.
void TMainForm::TellRefusedStores() {
  std::string names;
  for (const auto& [refused, path] :
       {std::pair{configRefused_, configPath_}, std::pair{labelsRefused_, labelPath_}})
    if (refused && PathExists(path)) names += "\n" + Utf8ToSjis(path);
  if (!names.empty())
    ShowMessageBox(nullptr, Utf8ToSjis(kStoreRefusedText) + names, kMessageIconWarning,
                   kMessageButtonsOk);
}

// Picks the folder for the settings and returns it with a trailing slash, as callers append file
// names directly. A config.xml beside the program wins; otherwise the user's configuration folder
// is used. With HOME=/home/u and no XDG_CONFIG_HOME the answer is "/home/u/.config/kelvor+/". When
// no such folder can be found or made, the program folder is the fallback.
std::string TMainForm::FindSettingsFolder(const std::string& programFolder) {
  std::string folder = programFolder;
  if (folder.empty() || folder.back() != '/') folder += '/';
  if (PathExists(folder + "config.xml") && !IsFolder(folder + "config.xml")) return folder;
  std::string base;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative path is ignored, as the XDG rules ask, and HOME is tried instead. Without an
  // absolute HOME either, nothing is created.
  if (xdg != nullptr && *xdg == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home != '/') return folder;
    base = std::string(home) + "/.config";
  }
  std::error_code error;
  std::filesystem::create_directories(base, error);
  const std::string own = base + "/kelvor+";
  if (!IsFolder(own)) {
    // mkdir also fails when another process made the folder between the test and the call, so the
    // folder is looked for again before giving up. Mode 0700 keeps the settings private to the
    // user.
    if (::mkdir(own.c_str(), 0700) != 0 && !IsFolder(own)) return folder;
  }
  return own + "/";
}

// The order of the steps matters: the stores are loaded before the recent lists that read from
// them, and the menus, control and tablet exist before LoadSettings, which ticks a menu item, sets
// a control option and may reopen the tablet.
void TMainForm::FormCreate() {
  setObjectName("TMainForm");
  if (MainForm == nullptr) MainForm = this;
  SetMessageBoxCaption("kelvor+");
  // The text tools' font boxes and the check of a document's fonts read
  // this list: Japanese fonts first, then the others.
  fonts_.Enumerate(true);
  // Brush scripts and the effects that draw at random start from the clock,
  // so no two runs of the program repeat the same sequence.
  CrtSrand(GetTickMs());
  setAcceptDrops(true);
  QApplication::instance()->installEventFilter(new CTabPressWatch(this));

  MdiArea = new QMdiArea(this);
  MdiArea->setObjectName("MdiArea");
  setCentralWidget(MdiArea);
  MdiArea->viewport()->installEventFilter(this);
  for (int i = 0; i < 2; ++i) {
    statusPanels_[i] = new QLabel(this);
    statusPanels_[i]->setMinimumWidth(i == 0 ? 250 : 200);
    statusBar()->addWidget(statusPanels_[i]);
  }
  // The three timers are only prepared here, with their intervals in milliseconds; nothing in this
  // function starts them. FormClose stops all three.
  TimerWatch = new QTimer(this);
  TimerWatch->setInterval(50);
  TimerTablet = new QTimer(this);
  TimerTablet->setInterval(100);
  TimerAnt = new QTimer(this);
  TimerAnt->setInterval(200);
  connect(TimerWatch, &QTimer::timeout, this, [this] { TimerWatchTimer(); });
  connect(TimerTablet, &QTimer::timeout, this, [this] { TimerTabletTimer(); });
  connect(TimerAnt, &QTimer::timeout, this, [this] { TimerAntTimer(); });

  settingsFolder = FindSettingsFolder(programFolder_);
  configPath_ = settingsFolder + "config.xml";
  labelPath_ = settingsFolder + "label.xml";
  // A failed load is remembered, not just reported: WriteStores uses these flags at closing time
  // to keep a copy of the unread file before saving over it.
  configRefused_ = !config_.Load(configPath_);
  labelsRefused_ = !labels_.Load(labelPath_);
  TellRefusedStores();
  templateFolder_ = settingsFolder + "template";
  if (!IsFolder(templateFolder_)) {
    // A failure to create the folder is ignored, so a settings folder without write access does
    // not stop the start.
    std::error_code error;
    std::filesystem::create_directory(templateFolder_, error);
  }
  templateFolder_ += "/";

  // QWidget::setStyle does not take ownership, so the style is made a child of the menu bar and is
  // deleted with it.
  auto* style = new CNoAltNavigationStyle;
  style->setParent(menuBar());
  menuBar()->setStyle(style);
  CreateMenus();
  // The text after a tab is drawn in the menu's shortcut column but binds no key. These hints are
  // appended to captions that CreateMenus has already set, so they must come after it.
  Item("ViewRotEndItem")
      ->setText(Item("ViewRotEndItem")->text() + FromSjis(Utf8ToSjis("\t無変換")));
  Item("SelectConvertItem")
      ->setText(Item("SelectConvertItem")->text() + FromSjis(Utf8ToSjis("\tCtrl+レイヤー")));
  Item("SelectConvertAddItem")
      ->setText(Item("SelectConvertAddItem")->text() +
                FromSjis(Utf8ToSjis("\tCtrl+Shift+レイヤー")));

  // Both lists keep their entries in config_, at most 16 files and 8 folders, so they can be read
  // only after config_ has been loaded.
  recentFiles.Init(&config_, 16, "Config", "MRUFiles");
  recentFiles.Load();
  recentFolders.Init(&config_, 8, "Config", "MRUFolders");
  recentFolders.Load();

  control_ = std::make_unique<CMangaControl>();
  LoadCursors();
  tablet_ = std::make_unique<CTablet>();
  tablet_->Open(this, 0);
  if (!tablet_->IsAvailable()) {
    SetStatusText(0, GetMessageText(28));
    Item("FileTabletItem")->setEnabled(false);
  }
  LoadSettings();
  LoadLabels();
  LoadShortcuts(settingsFolder + "shortcut.xml");
  // Must follow LoadShortcuts, since the captions spell out the keys currently assigned.
  UpdateViewMenuCaptions();
  RegisterPreviewFormats();
}

void TMainForm::LoadCursors() { LoadScreenCursors(); }

// Returns null for an unknown name. Most uses in this file call straight through the result, so a
// menu item that is renamed must be renamed at those calls too.
QAction* TMainForm::Item(const std::string& name) const {
  const auto found = items_.find(name);
  return found == items_.end() ? nullptr : found->second;
}

// The panel index must be 0 or 1, the two labels FormCreate makes; it is not checked. The
// Shift_JIS text is kept beside the label's converted copy.
void TMainForm::SetStatusText(int panel, const std::string& sjis) {
  statusTexts_[panel] = sjis;
  statusPanels_[panel]->setText(FromSjis(sjis));
}

// Null when no document is open, and also when the current subwindow is of some other type, since
// the cast then fails.
TMDIChild* TMainForm::GetActiveChild() const {
  if (MdiArea == nullptr) return nullptr;
  // currentSubWindow stays set while a panel (another top-level window) has
  // the focus; activeSubWindow would forget the document.
  return qobject_cast<TMDIChild*>(MdiArea->currentSubWindow());
}

int TMainForm::DocumentWindowCount() const {
  return MdiArea == nullptr ? 0 : int(MdiArea->subWindowList().size());
}

// The MDI area takes ownership of the window, so the returned pointer must not be deleted by the
// caller. Activating it at the end makes it the one GetActiveChild returns.
TMDIChild* TMainForm::CreateDocumentWindow(const std::string& caption) {
  auto* child = new TMDIChild(this);
  MdiArea->addSubWindow(child);
  child->setWindowTitle(FromSjis(caption));
  child->FormCreate();
  child->show();
  MdiArea->setActiveSubWindow(child);
  return child;
}

void TMainForm::ResetChildGeometry() {
  childLeft = 0;
  childTop = 0;
  childWidth = 550;
  childHeight = 550;
}

// Rebuilds the captions from scratch, so it can be run again after the shortcuts change without
// text piling up. If shortcut 41 reads "Z", the zoom-in hint becomes "Z / Ctrl+ +"; with no key
// assigned it is just "Ctrl+ +".
void TMainForm::UpdateViewMenuCaptions() {
  std::string k41 = ShortcutKeyText(41);
  std::string k42 = ShortcutKeyText(42);
  if (!k41.empty()) k41 += " / ";
  if (!k42.empty()) k42 += " / ";
  Item("ViewZoomInItem")->setText(FromSjis(GetMessageText(217) + "\t" + k41 + "Ctrl+ +"));
  Item("ViewZoomOutItem")->setText(FromSjis(GetMessageText(218) + "\t" + k42 + "Ctrl+ -"));
  Item("ViewMirrorItem")->setText(FromSjis(GetMessageText(221) + "\t" + ShortcutKeyText(40)));
  Item("ViewAllEndItem")->setText(FromSjis(GetMessageText(219) + "\t" + ShortcutKeyText(39)));
}

void TMainForm::EditItemClick() {
  // Everything is disabled first, so each early return below leaves the whole set off: no
  // document, a visible progress window, or a transform under way. Only EditItemEnable switches
  // items back on.
  for (const char* name : kEditItems) Item(name)->setEnabled(false);
  TMDIChild* child = GetActiveChild();
  if (child == nullptr || child->GetEngine() == nullptr) return;
  if (FormProgress != nullptr && FormProgress->isVisible()) return;
  if (child->GetView()->IsTransforming()) return;
  EditItemEnable(*child);
}

namespace {

// One step of a panel refresh; child is the active document window, if any.
void RunPanelStep(EPanelStep step, TMDIChild* child) {
  using S = EPanelStep;
  // Panels are tested for null because a refresh can come while they do not exist, for example
  // before the forms are created. The canvas, scroll and recache steps use child untested, so the
  // step list must leave them out when there is no document.
  switch (step) {
    case S::kBrushLayout:
    case S::kBrushViews: {
      // Covers both brush steps with the wait cursor, which the scope object gives back when the
      // case is left.
      CWaitCursorScope wait;
      if (FormBrush && step == S::kBrushLayout) FormBrush->FormResize();
      if (FormBrush && step == S::kBrushViews) FormBrush->PaintViews();
      break;
    }
    case S::kBrushControlLayout:
      if (FormBrushControl) FormBrushControl->FormResize();
      break;
    case S::kBrushControlStatus:
      if (FormBrushControl) FormBrushControl->ShowStatus(0);
      break;
    case S::kCanvasRedraw:
      child->RedrawView();
      break;
    case S::kCanvasLayout:
      child->FormResize();
      break;
    case S::kViewScroll:
      child->GetView()->UpdateScrollRange();
      child->GetView()->UpdateScrollPosition();
      break;
    case S::kLayerPreview:
      if (FormLayer && child->GetEngine())
        child->GetView()->ShowLayerPreview(child->Handle(), FormLayer->previewIndex);
      break;
    case S::kLayerScroll:
      if (FormLayer) FormLayer->ScrollToCurrent();
      break;
    case S::kLayerControls:
      if (FormLayer) FormLayer->RefreshControls();
      break;
    case S::kViewRecache:
      child->RefreshScrollCacheIfUndoChanged(true);
      break;
    case S::kColorPanel:
      if (FormColor) FormColor->PaintPanel();
      break;
    case S::kColorFromTool:
      if (FormColor) FormColor->SyncFromControl();
      break;
    case S::kLayerList:
      if (FormLayer) FormLayer->RedrawList();
      break;
    case S::kLayerLayout:
      if (FormLayer) FormLayer->FormResize();
      break;
    case S::kObjectList:
      if (FormObject) FormObject->Redraw();
      break;
    case S::kObjectLayout:
      if (FormObject) FormObject->FormResize();
      break;
    case S::kNavi:
      if (FormNavi) FormNavi->Redraw();
      break;
    case S::kNaviLayout:
      if (FormNavi) FormNavi->FormResize();
      break;
    case S::kSnap:
      if (FormAlign) FormAlign->RefreshPanel();
      break;
    case S::kToolOptions:
      if (FormControl) FormControl->DrawStampPreview();
      break;
    case S::kToolbar:
      if (FormToolbar) FormToolbar->Repaint();
      break;
    case S::kToolbarTool:
      if (FormToolbar) FormToolbar->SelectCurrentTool();
      break;
    case S::kBrushPage:
      if (FormBrush) FormBrush->UpdatePageForTool();
      break;
    case S::kRangeShow:
      if (FormSelectRange) FormSelectRange->show();
      break;
    case S::kRangeResetInput:
      if (FormSelectRange) child->GetEvent()->Reset(true);
      break;
    case S::kRangeBuild:
      if (FormSelectRange) FormSelectRange->BuildPreview();
      break;
    case S::kRangeDraw:
      if (FormSelectRange) FormSelectRange->DrawPreview();
      break;
  }
}

}  // namespace

void TMainForm::RefreshPanels(TRefreshFlags flags) {
  TMDIChild* child = GetActiveChild();
  // The range dialog's visibility is read once, before any step runs, so the whole list is chosen
  // from one state even though one of the steps shows that dialog.
  const bool rangeVisible = FormSelectRange && FormSelectRange->isVisible();
  for (const EPanelStep step : PanelRefreshSteps(flags, child != nullptr, rangeVisible))
    RunPanelStep(step, child);
}

// Applies config_ to the window, the system settings and the control. Most values follow one of
// two patterns: a setter called only if the key was found, or a default put in the variable before
// the read. Either way a missing key leaves a usable value.
void TMainForm::LoadSettings() {
  CConfigFile& c = config_;
  ResetChildGeometry();
  c.GetNum(kSection, "ChildLeft", childLeft);
  c.GetNum(kSection, "ChildTop", childTop);
  c.GetNum(kSection, "ChildWidth", childWidth);
  c.GetNum(kSection, "ChildHeight", childHeight);

  bool flag = false;
  if (c.GetBool(kSection, "RulerShow", flag)) system_.SetRulerShow(flag);
  if (c.GetBool(kSection, "BrushsizeShow", flag)) system_.SetBrushSizeShow(flag);
  if (c.GetBool(kSection, "CheckerBG", flag)) system_.SetCheckerBackground(flag);
  if (c.GetBool(kSection, "SkipGrid", flag)) system_.SetSkipGrid(flag);
  if (c.GetBool(kSection, "FitZoom", flag)) system_.SetFitZoom(flag);
  if (c.GetBool(kSection, "LayerPreview", flag)) system_.SetLayerPreview(flag);

  TGridSettings& grid = system_.GetGridSettings();
  int32_t n = 0;
  double r = 0.0;
  if (c.GetBool(kSection, "GridShow", flag)) grid.SetShow(flag);
  if (c.GetNum(kSection, "GridZoom", n)) grid.SetZoom(n);
  if (c.GetBool(kSection, "GridZoomEnabled", flag)) grid.SetZoomEnabled(flag);
  // The setter takes both spacings at once, so each read passes the other axis as it stands. With
  // 10 by 10 and a stored X of 20, the first call gives 20 by 10, and the Y read then keeps that
  // 20.
  if (c.GetNum(kSection, "GridPixelX", n)) grid.SetPixelSpacing(n, grid.GetPixelY());
  if (c.GetNum(kSection, "GridPixelY", n)) grid.SetPixelSpacing(grid.GetPixelX(), n);
  if (c.GetReal(kSection, "GridCmX", r)) grid.SetCmSpacing(r, grid.GetCmY());
  if (c.GetReal(kSection, "GridCmY", r)) grid.SetCmSpacing(grid.GetCmX(), r);
  if (c.GetNum(kSection, "GridUnit", n)) grid.SetUnit(n);

  bool ants = true, tint = true;
  c.GetBool(kSection, "SelectAnts", ants);
  c.GetBool(kSection, "SelectColor", tint);
  if (ants && tint)
    system_.SetSelectionDisplay(3);
  else if (ants)
    system_.SetSelectionDisplay(1);
  else if (tint)
    system_.SetSelectionDisplay(2);
  // Only the low byte is kept, so an out-of-range number in the file wraps: 300 becomes 44.
  if (c.GetNum(kSection, "SelectColorAlpha", n)) system_.SetSelectColorAlpha(uint8_t(n & 0xFF));
  // The top byte is forced to 0xFF, which makes the colour opaque whatever the file holds; its
  // transparency is the separate alpha value.
  if (c.GetNum(kSection, "SelectColorValue", n))
    system_.SetSelectColorValue(uint32_t(n) | 0xFF000000u);
  if (c.GetNum(kSection, "QuickMaskAlpha", n)) system_.SetQuickMaskAlpha(uint8_t(n & 0xFF));
  if (c.GetNum(kSection, "QuickMaskColor", n)) system_.SetQuickMaskColor(uint32_t(n) | 0xFF000000u);

  lastOpenIndex = 0;
  c.GetNum(kSection, "LastOpenIndex", lastOpenIndex);
  lastOpenFile.clear();
  lastSaveFile.clear();
  c.GetStr(kSection, "LastOpenFile", lastOpenFile);
  c.GetStr(kSection, "LastSaveFile", lastSaveFile);

  // Starts from the present geometry, so a coordinate missing from the file keeps its current
  // value.
  QRect frame = geometry();
  if (c.GetNum(kSection, "Left", n)) frame.moveLeft(n);
  if (c.GetNum(kSection, "Top", n)) frame.moveTop(n);
  int32_t state = 0;
  // Without this key, as on a first start, the window is given the primary screen's available
  // area, or 1024 by 768 if Qt reports no screen. A state other than 0 or 1 restores the position
  // only.
  if (c.GetNum(kSection, "WindowState", state)) {
    if (state == 0) {
      setWindowState(Qt::WindowNoState);
      if (c.GetNum(kSection, "Width", n)) frame.setWidth(n);
      if (c.GetNum(kSection, "Height", n)) frame.setHeight(n);
      setGeometry(frame);
    } else if (state == 1) {
      setGeometry(frame);
      setWindowState(Qt::WindowMaximized);
    } else {
      setGeometry(frame);
    }
  } else {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize full = screen != nullptr ? screen->availableSize() : QSize(1024, 768);
    setGeometry(0, 0, full.width(), full.height());
  }

  // The tick and the control's option are set together, because SaveSettings later reads the tick,
  // not the option.
  if (c.GetBool(kSection, "MouseCoordinates", flag)) {
    Item("FileTabletMouseItem")->setChecked(flag);
    control_->GetOptions().tabletMouse = flag ? 1 : 0;
  }

  // The assignment inside the argument runs first and yields the variable itself, so 80 is in
  // place before the read and only a stored value replaces it. The lines below use the same form.
  c.GetNum(kSection, "JpegQuality", jpegQuality = 80);
  c.GetBool(kSection, "ThumbSave", thumbSave = false);
  c.GetBool(kSection, "ThumbFolder", thumbFolder = true);
  c.GetStr(kSection, "ThumbFolderName", thumbFolderName = "_thumb_");
  c.GetNum(kSection, "ThumbWidth", thumbWidth = 256);
  c.GetBool(kSection, "TextSave", textSave = false);
  c.GetBool(kSection, "AutoBackup", autoBackup = false);
  c.GetStr(kSection, "AutoBackupFolderName", autoBackupFolderName = "_backup_");
  c.GetBool(kSection, "FileLock", fileLock = false);
  c.GetStr(kSection, "FileLockUser", fileLockUser = "UserName");

  // Also run in FormClose; doing it at start-up covers a previous run that ended without getting
  // that far.
  DeleteAllDocumentLocks(settingsFolder);

  // Keys count from 1 and the array from 0, so layerNames[0] is stored as "LayerName1" and
  // defaults to "Undefined 1".
  for (int i = 0; i < 14; ++i) {
    layerNames[i] = "Undefined " + std::to_string(i + 1);
    c.GetStr(kSection, "LayerName" + std::to_string(i + 1), layerNames[i]);
  }
  for (int i = 0; i < 10; ++i)
    c.GetStr(kSection, "RecentFont" + std::to_string(i + 1), recentFonts[i]);
  // The text editor's menu of recent fonts starts from the saved names.
  RecentFonts() = recentFonts;

  tabletMode = 0;
  if (c.GetNum(kSection, "TabletMode", n)) {
    // Limits the stored mode to 0 or 1: -3 becomes 0 and 5 becomes 1. FormCreate has already
    // opened the tablet in mode 0, so it is reopened only when the file names a mode.
    tabletMode = n < 0 ? 0 : n > 1 ? 1 : n;
    tablet_->Reopen(this, tabletMode);
  }
  c.GetNum(kSection, "TailMode", tailMode = 0);
  if (c.GetNum(kSection, "FrameMarginX", n)) system_.SetFrameMarginX(n);
  if (c.GetNum(kSection, "FrameMarginY", n)) system_.SetFrameMarginY(n);
  if (c.GetNum(kSection, "FrameMarginUnit", n)) system_.SetFrameMarginUnit(n);

  tailSwitchActive = false;
  c.GetBool(kSection, "NaviHQ", naviHQ = true);
  if (c.GetNum(kSection, "ViewRotDeg", n)) system_.SetRotateStep(n);
  if (c.GetBool(kSection, "ZoomCenter", flag)) system_.SetZoomCenter(flag);

  for (int i = 0; i < 10; ++i) c.GetBool(kSection, kTabKeys[i], tabHide[i] = true);
}

// Puts the values into config_ in memory only; the file changes when WriteStores runs. Keys and
// types must match those in LoadSettings, or a value is lost at the next start.
void TMainForm::SaveSettings() {
  CConfigFile& c = config_;
  // A maximised window reports the full screen as its geometry, so the size it would return to is
  // saved instead.
  const QRect frame = isMaximized() ? normalGeometry() : geometry();
  c.SetNum(kSection, "Left", frame.left());
  c.SetNum(kSection, "Top", frame.top());
  // For a minimised window the size and state keys are left alone, so config_ keeps whatever it
  // held before.
  if (!isMinimized()) {
    c.SetNum(kSection, "Width", frame.width());
    c.SetNum(kSection, "Height", frame.height());
    c.SetNum(kSection, "WindowState", 0);
    if (isMaximized()) c.SetNum(kSection, "WindowState", 1);
  }
  c.SetNum(kSection, "ChildLeft", childLeft);
  c.SetNum(kSection, "ChildTop", childTop);
  c.SetNum(kSection, "ChildWidth", childWidth);
  c.SetNum(kSection, "ChildHeight", childHeight);
  const TGridSettings& grid = system_.GetGridSettings();
  c.SetBool(kSection, "GridShow", grid.IsShown());
  c.SetNum(kSection, "GridZoom", grid.GetZoom());
  c.SetBool(kSection, "GridZoomEnabled", grid.IsZoomEnabled());
  c.SetNum(kSection, "GridUnit", grid.GetUnit());
  c.SetNum(kSection, "GridPixelX", grid.GetPixelX());
  c.SetNum(kSection, "GridPixelY", grid.GetPixelY());
  c.SetReal(kSection, "GridCmX", grid.GetCmX());
  c.SetReal(kSection, "GridCmY", grid.GetCmY());
  c.SetBool(kSection, "RulerShow", system_.IsRulerShow());
  c.SetBool(kSection, "BrushsizeShow", system_.IsBrushSizeShow());
  c.SetBool(kSection, "CheckerBG", system_.IsCheckerBackground());
  c.SetBool(kSection, "SkipGrid", system_.IsSkipGrid());
  c.SetBool(kSection, "FitZoom", system_.IsFitZoom());
  c.SetBool(kSection, "LayerPreview", system_.IsLayerPreview());
  c.SetBool(kSection, "MouseCoordinates", Item("FileTabletMouseItem")->isChecked());
  // The display mode is a pair of bits: 1 for the ants, 2 for the tint, 3 for both. They are
  // stored as two separate flags.
  c.SetBool(kSection, "SelectAnts", (system_.GetSelectionDisplay() & 1) != 0);
  c.SetBool(kSection, "SelectColor", (system_.GetSelectionDisplay() & 2) != 0);
  c.SetNum(kSection, "SelectColorAlpha", system_.GetSelectColorAlpha());
  // The store takes signed numbers, so an opaque colour is written as a negative one: 0xFF0000FF
  // becomes -16776961, and the unsigned cast in LoadSettings restores the same bits.
  c.SetNum(kSection, "SelectColorValue", int32_t(system_.GetSelectColorValue()));
  c.SetNum(kSection, "QuickMaskAlpha", system_.GetQuickMaskAlpha());
  c.SetNum(kSection, "QuickMaskColor", int32_t(system_.GetQuickMaskColor()));
  c.SetNum(kSection, "LastOpenIndex", lastOpenIndex);
  c.SetNum(kSection, "TabletMode", tabletMode);
  c.SetNum(kSection, "TailMode", tailMode);
  c.SetNum(kSection, "FrameMarginX", system_.GetFrameMarginX());
  c.SetNum(kSection, "FrameMarginY", system_.GetFrameMarginY());
  c.SetNum(kSection, "FrameMarginUnit", system_.GetFrameMarginUnit());
  c.SetNum(kSection, "JpegQuality", jpegQuality);
  c.SetBool(kSection, "ThumbSave", thumbSave);
  c.SetBool(kSection, "ThumbFolder", thumbFolder);
  c.SetStr(kSection, "ThumbFolderName", thumbFolderName);
  c.SetNum(kSection, "ThumbWidth", thumbWidth);
  c.SetBool(kSection, "TextSave", textSave);
  c.SetBool(kSection, "AutoBackup", autoBackup);
  c.SetStr(kSection, "AutoBackupFolderName", autoBackupFolderName);
  c.SetBool(kSection, "FileLock", fileLock);
  c.SetStr(kSection, "FileLockUser", fileLockUser);
  c.SetBool(kSection, "NaviHQ", naviHQ);
  c.SetNum(kSection, "ViewRotDeg", system_.GetRotateStep());
  c.SetBool(kSection, "ZoomCenter", system_.IsZoomCenter());
  c.SetStr(kSection, "LastOpenFile", lastOpenFile);
  c.SetStr(kSection, "LastSaveFile", lastSaveFile);
  for (int i = 0; i < 10; ++i) c.SetBool(kSection, kTabKeys[i], tabHide[i]);
  for (int i = 0; i < 14; ++i)
    c.SetStr(kSection, "LayerName" + std::to_string(i + 1), layerNames[i]);
  // The text editor works on its own list, so that list is copied back first; saving the member as
  // it stood would write the names from start-up.
  recentFonts = RecentFonts();
  for (int i = 0; i < 10; ++i)
    c.SetStr(kSection, "RecentFont" + std::to_string(i + 1), recentFonts[i]);
}

void TMainForm::LoadLabels() {
  for (int i = 0; i < 6; ++i) {
    // Both names get their default before the reads, so a group without a stored label still has
    // something to show.
    brushGroupNames[i] = paletteNames[i] = i == 0 ? "--" : kLabelKeys[i];
    labels_.GetStr("Brush", kLabelKeys[i], brushGroupNames[i]);
    labels_.GetStr("Palette", kLabelKeys[i], paletteNames[i]);
  }
}

void TMainForm::SaveLabels() {
  for (int i = 0; i < 6; ++i) labels_.SetStr("Brush", kLabelKeys[i], brushGroupNames[i]);
  for (int i = 0; i < 6; ++i) labels_.SetStr("Palette", kLabelKeys[i], paletteNames[i]);
}

// Writes both stores and returns the paths that could not be written; one failing does not stop
// the other.
std::vector<std::string> TMainForm::WriteStores() {
  std::vector<std::string> unsaved;
  // True when the old file must not be touched: it was refused at start-up, still exists, and the
  // backup copy failed. The tests run left to right, so a copy is made only for a refused file
  // that is there.
  const bool keepConfig = configRefused_ && PathExists(configPath_) && !KeepRefused(configPath_);
  const bool keepLabels = labelsRefused_ && PathExists(labelPath_) && !KeepRefused(labelPath_);
  if (!keepConfig && config_.Save(configPath_))
    configRefused_ = false;
  else
    unsaved.push_back(configPath_);
  if (!keepLabels && labels_.Save(labelPath_))
    labelsRefused_ = false;
  else
    unsaved.push_back(labelPath_);
  return unsaved;
}

// Runs once; closed_ makes later calls return at once. The timers stop first, so that none fires
// while the objects below are taken apart. The window's settings, labels and recent lists must all
// be in the stores before WriteStores, since what is set afterwards never reaches the disk.
void TMainForm::FormClose() {
  if (closed_) return;
  closed_ = true;
  TimerWatch->stop();
  TimerAnt->stop();
  TimerTablet->stop();
  if (FormNavi) FormNavi->SaveSettings();
  if (FormLayer) FormLayer->SaveSettings();
  if (FormObject) FormObject->SaveSettings();
  if (FormObjectText) FormObjectText->SaveSettings();
  if (FormBrush) {
    FormBrush->SaveSettings();
    FormBrush->SaveBrushSets();
  }
  if (FormBrushControl) FormBrushControl->SaveSettings();
  if (FormAlign) FormAlign->SaveSettings();
  if (FormControl) FormControl->SaveSettings();
  if (FormColor) FormColor->SaveSettings();
  if (FormPalette) FormPalette->SaveSettings();
  if (FormToolbar) FormToolbar->SaveSettings();
  if (FormNew) FormNew->SaveSettings();
  if (FormPSDOption) FormPSDOption->SaveSettings();
  SaveSettings();
  SaveLabels();
  recentFiles.Save();
  recentFolders.Save();
  // Whatever could not be saved is named, none of it dropped in silence.
  std::vector<std::string> unsaved = WriteStores();
  // The shortcuts have a file of their own, so they are saved separately and a failure joins the
  // same list.
  if (!SaveShortcuts(settingsFolder + "shortcut.xml"))
    unsaved.push_back(settingsFolder + "shortcut.xml");
  ShowFilesNotSaved(unsaved);
  DeleteAllDocumentLocks(settingsFolder);
  // The panels are hidden only after their SaveSettings calls, so whatever those record about a
  // panel is taken while it is still as the user left it.
  for (QWidget* panel : std::initializer_list<QWidget*>{
           FormNavi, FormLayer, FormObject, FormObjectText, FormBrush, FormBrushControl, FormAlign,
           FormColor, FormPalette, FormToolbar, FormControl, FormNew})
    if (panel) panel->hide();
  // From here on tablet_ and control_ are null, which is why everything that might need them to
  // save has already run.
  tablet_.reset();
  control_.reset();
  if (QMdiSubWindow* child = GetActiveChild(); child && child->isMaximized()) child->showNormal();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // Every document window is asked, active or not, before any closes; one
  // that refuses keeps every window open, forgets the answers the others
  // gave and writes no settings.
  if (!closed_ && MdiArea != nullptr) {
    // A window may go while a question is open.
    const QList<QMdiSubWindow*> list = MdiArea->subWindowList();
    // QPointer turns null when its window is destroyed, so a window that goes while a question is
    // open is skipped in both passes instead of being used after deletion.
    const std::vector<QPointer<QMdiSubWindow>> windows(list.begin(), list.end());
    std::vector<QPointer<TMDIChild>> agreed;
    for (const QPointer<QMdiSubWindow>& sub : windows) {
      auto* child = qobject_cast<TMDIChild*>(sub.data());
      if (child == nullptr) continue;
      if (!child->FormCloseQuery()) {
        for (TMDIChild* other : agreed)
          if (other != nullptr) other->SetCloseAgreed(false);
        event->ignore();
        return;
      }
      // The recorded answer spares the user a second question when the next pass really closes the
      // window.
      child->SetCloseAgreed(true);
      agreed.push_back(child);
    }
    for (const QPointer<QMdiSubWindow>& sub : windows) {
      // close() can still be refused after the agreement. The remaining windows then lose their
      // recorded answers, so a later attempt to quit asks them again.
      if (sub != nullptr && !sub->close()) {
        for (TMDIChild* other : agreed)
          if (other != nullptr) other->SetCloseAgreed(false);
        event->ignore();
        return;
      }
    }
  }
  FormClose();
  event->accept();
}

void TMainForm::WMDropFiles(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) OpenFile(path, true);
}

void TMainForm::WMCopyData(uint32_t marker, const std::string& path) {
  // Only messages with the marker of the single-instance hand-off are acted on; the path then
  // opens like a dropped file.
  if (marker != kHandOffMarker) return;
  OpenFile(path, true);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
  // Qt sends the drop only if the drag was accepted on entry, so drags without URLs never reach
  // dropEvent.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
  std::vector<std::string> paths;
  // Web addresses and other non-local URLs are left out, as OpenFile is given file paths. If
  // nothing remains, the list is empty and no file is opened.
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
  event->acceptProposedAction();
  WMDropFiles(paths);
}

}  // namespace gesk
