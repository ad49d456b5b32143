#pragma once

#include <QMainWindow>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/ConfigFile.h"
#include "base/MRU.h"
#include "document/MangaSystem.h"
#include "document/RefreshFlags.h"
#include "image/ImageTile.h"

class QAction;
class QKeySequence;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;

namespace gesk {

class CMangaControl;
class CMangaLayer;
class CMangaUndo;
class CMangaView;
class CTablet;
class TMDIChild;

// The main window of the program: the frame of the document windows, the
// owner of the settings, the tool state and the tablet reader, and the one
// place every panel asks to refresh.
class TMainForm : public QMainWindow {
  Q_OBJECT

 public:
  // programFolder holds the program file; a "config.xml" there makes it the
  // settings folder. Empty: the folder of the running program.
  explicit TMainForm(QWidget* parent = nullptr, const std::string& programFolder = {});
  ~TMainForm() override;

  void FormCreate();

  // Opens a document file (a UTF-8 path) in a new document window; with
  // recent set the file joins the recent lists. True when a window opened.
  // Documents cannot be opened yet: the call is recorded and answers false.
  bool OpenFile(const std::string& path, bool recent);

  CMangaSystem* GetSystem() { return &system_; }
  CMangaControl* GetControl() { return control_.get(); }
  CTablet* GetTablet() { return tablet_.get(); }
  // The active document window, as the frame reports it: a panel that has the
  // focus does not hide it. Null when no document window is open.
  TMDIChild* GetActiveChild() const;
  // A new document window on the frame, active, holding an empty document.
  TMDIChild* CreateDocumentWindow(const std::string& caption);
  // The number of document windows open.
  int DocumentWindowCount() const;
  // Fits and centres a new document's view and marks its window ready.
  void FitNewDocumentView(TMDIChild* child);
  // File > New: a page of the new-page dialog's values in a new window.
  // Null when refused.
  TMDIChild* NewDocument();
  // A document window made from one image: exactly one of the three images
  // is given; a resolution of 0 or less is 600 dpi.
  TMDIChild* NewDocumentFromTiles(const CImageTile32* tiles32, const CImageTile8* tiles8,
                                  const CImageTile1* tiles1, int32_t dpi);
  TMDIChild* NewDocumentFromImage(const CImage32* image32, const CImage8* image8,
                                  const CImage1* image1, int32_t dpi);
  // Edit > Undo and Edit > Redo.
  void EditUndoItemClick();
  void EditRedoItemClick();

  // Commands on the whole active document (app/MainEvent.cpp): each records
  // one undo step before it changes anything; a cancelled dialog records
  // nothing.
  void ChangeResolution();
  void ChangeCanvasSize();
  void TrimToSelection();
  void CombineLayers();
  // Needs a draft layer and a layer that is not one.
  bool CanDeleteDraftLayers() const;
  void DeleteDraftLayers();
  // The document flattened after the rasterise-options dialog, cut to the
  // selection: 32 or 8 by the image filled, -1 with no document or on
  // Cancel. dpi receives the document's resolution.
  int32_t RasterizeDocument(CImageTile32& out32, CImageTile8& out8, int32_t& dpi);
  void RefreshAfterReshape(TMDIChild* window, bool centre);
  // kind 0 right, 1 left, 2 mirror, 3 upside down, 4 by 180 degrees.
  void RotateImage(int32_t kind);
  // The current layer: kind 0 right, 1 left, 2 by 180 degrees; or by the
  // angle dialog's angle.
  void RotateLayer90(int32_t kind);
  void RotateLayerByAngle();
  void RasterizeToNewDocument();
  void RasterizeToClipboard();
  void EditGridSettings();
  void SelectExtendCommand();
  void SelectShrinkCommand();
  void SelectGaussCommand();
  void SelectBorderCommand();
  void SelectToRectCommand();
  void SelectFromLayer(int32_t layerIndex, bool add);
  // pattern 0 cloud, 1 sand.
  void PatternFill(int32_t pattern);

  // The application's input hook: the tablet reader's messages and the Alt
  // and Space system keys. True when the message was handled here.
  bool ApplicationMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
  void ApplicationRestore();
  bool ReopenTablet();
  void TimerWatchTimer();
  void TimerTabletTimer();
  void TimerAntTimer();
  // The ants' timer interval after a drawing that took elapsed ms.
  static int AntTimerInterval(uint32_t elapsed);
  void FormActivate();
  // Keys of windows other than the document window.
  void ForwardKeyDown(int key);
  void ForwardKeyUp(int key);
  void DispatchShortcuts();
  void PollShortcuts();
  bool IsApplicationActive() const;
  void ToggleHiddenPanels();
  // The system-key messages the hook takes (Alt and Space).
  static constexpr uint32_t kSysKeyDown = 0x0104;
  static constexpr uint32_t kSysKeyUp = 0x0105;
  // The phase of the marching ants, one step per drawing tick.
  uint32_t antPhase = 0;
  // The command-line file opened by the first activation.
  std::string startupFile;
  void ResetChildGeometry();
  void UpdateViewMenuCaptions();
  // The Edit menu's items as the menu opens.
  void EditItemClick();
  // File > Save (Save As for a document never saved) and File > Save As.
  void FileSaveItemClick();
  void FileSaveAsItemClick();
  // File > Quit: closing the window ends the program.
  void FileQuitItemClick() { close(); }

  // The menus as they open (and before a shortcut of theirs runs): enabled
  // items, check marks and captions from the active document and settings.
  void SelectItemClick();
  void FilterItemClick();
  void ViewItemClick();
  void WindowItemClick();
  void SnapItemClick();

  // After a menu command: keys held while the menu had the focus are
  // forgotten, the canvas redrawn and the navigator's buttons updated.
  void RefreshAfterCommand();
  // The repeatable edit commands: at most one every 150 ms.
  void FillSelection();
  void FillPattern();
  void ClearSelection();
  void EditCutItemClick();
  void EditCopyItemClick();
  void EditCopyCombinedItemClick();
  void EditPasteItemClick();
  void FileNewClipItemClick();
  void FileTwainItemClick();
  // mode: 0 luminance, 1 the mean of red, green and blue.
  void FilterMonochrome(int mode);
  void StartTransform();
  // True when no transform runs any more; false when the user cancelled.
  bool FinishTransform();
  void SetZoom(double factor);
  // code: 0 mirror toggle, 1 rotation reset, 2 rotation and mirror reset.
  void ResetViewOrientation(int code);
  void SelectSettingItemClick();
  void FileTabletInitItemClick();
  void WindowInitItemClick();
  void WindowCanvasFixItemClick();
  void WindowTabSettingItemClick();
  void ActivateChild(int index);
  // A panel's default top, never above the main window's client area.
  int ClampPanelTop(int top) const;
  void HelpFolderItemClick();

  // Saved snap guides of the active document.
  void SnapAddItemClick();
  void ApplySnap(int index);

  // Refreshes what the flags ask for, in a fixed order.
  void RefreshPanels(TRefreshFlags flags);

  // Settings: section "MainWindow" of the config store, the label store.
  void LoadSettings();
  void SaveSettings();
  void LoadLabels();
  void SaveLabels();
  // Writes every store to its file: a file that exists but could not be
  // loaded at start-up is first kept as "<name>.bak", and left as it is when
  // that copy cannot be made.
  void WriteStores();

  // Closing: panels' and own settings, the stores, the key bindings, the lock
  // files; then the tool state and the tablet reader go.
  void FormClose();
  // Files dropped on the window, opened in the order given.
  void WMDropFiles(const std::vector<std::string>& paths);
  // A hand-off from a later start: marker kHandOffMarker and a path (UTF-8).
  void WMCopyData(uint32_t marker, const std::string& path);

  // A menu item by its name ("EditUndoItem"); null for an unknown name.
  QAction* Item(const std::string& name) const;

  const std::string& SettingsFolder() const { return settingsFolder_; }
  const std::string& TemplateFolder() const { return templateFolder_; }
  CConfigFile& ConfigStore() { return config_; }
  CConfigFile& LabelStore() { return labels_; }
  const std::string& StatusText(int panel) const { return statusTexts_[panel]; }

  // Members the panels and dialogs read directly.
  CMRU recentFiles;
  CMRU recentFolders;
  int32_t childLeft = 0, childTop = 0, childWidth = 550, childHeight = 550;
  int32_t lastOpenIndex = 0;
  std::string lastOpenFile, lastSaveFile;
  int32_t jpegQuality = 80;
  bool thumbSave = false, thumbFolder = true;
  std::string thumbFolderName = "_thumb_";
  int32_t thumbWidth = 256;
  bool textSave = false;
  bool autoBackup = false;
  std::string autoBackupFolderName = "_backup_";
  bool naviHQ = true;
  bool fileLock = false;
  std::string fileLockUser = "UserName";
  int32_t tabletMode = 0;
  int32_t tailMode = 0;
  bool tailSwitchActive = false;
  bool firstActivation = true;
  std::array<bool, 10> tabHide{};
  std::array<std::string, 6> brushGroupNames;
  std::array<std::string, 6> paletteNames;
  std::array<std::string, 14> layerNames;
  std::array<std::string, 10> recentFonts;
  bool panelsShown = true;
  uint32_t lastTabTime = 0, lastCommandTime = 0;

  QTimer* TimerWatch = nullptr;
  QTimer* TimerTablet = nullptr;
  QTimer* TimerAnt = nullptr;
  QMdiArea* MdiArea = nullptr;

  // The settings folder for a program in programFolder: that folder when a
  // "config.xml" lies there, else $XDG_CONFIG_HOME/kelvor+/ (default
  // ~/.config/kelvor+/), made owner-only when missing. Ends in '/'.
  static std::string FindSettingsFolder(const std::string& programFolder);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void CreateMenus();
  void EditItemEnable(TMDIChild& child);
  void LoadCursors();
  void SetStatusText(int panel, const std::string& sjis);

  CMangaSystem system_;
  std::unique_ptr<CMangaControl> control_;
  std::unique_ptr<CTablet> tablet_;
  std::string programFolder_;
  std::string settingsFolder_;
  std::string templateFolder_;
  std::string configPath_, labelPath_;
  CConfigFile config_, labels_;
  // Files that existed but did not load: kept aside before they are replaced.
  bool configRefused_ = false, labelsRefused_ = false;
  std::map<std::string, QAction*> items_;
  // Each top-level menu's preparation, and the items whose shortcuts must
  // reach their handler while the menu is closed.
  std::map<QMenu*, std::function<void()>> prepare_;
  std::map<QMenu*, std::vector<QAction*>> shortcutItems_;
  QMenu* AddTopMenu(const char* name, const char* caption, std::function<void()> prepare);
  QMenu* AddSubMenu(QMenu* parent, const char* name, const char* caption);
  QAction* AddItem(QMenu* menu, const char* name, const char* caption, QKeySequence key,
                   std::function<void()> run);
  void ArmShortcuts(QMenu* top);
  std::array<QLabel*, 2> statusPanels_{};
  std::array<std::string, 2> statusTexts_;
  bool closed_ = false;
  // The active document window the watch timer saw last; lastSeenValid_ is
  // false until the first tick.
  TMDIChild* lastSeenChild_ = nullptr;
  bool lastSeenValid_ = false;
};

extern TMainForm* MainForm;

// The active document window only once its first fit is done; the view,
// history and current layer of the active document. Null without one.
TMDIChild* GetActiveReadyChild();
CMangaView* GetActiveView();
CMangaUndo* GetActiveUndo();
CMangaLayer* GetActiveLayer();

}  // namespace gesk
