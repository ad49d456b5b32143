#pragma once

#include <QMainWindow>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/DocumentFrame.h"
#include "app/MainSettings.h"
#include "base/ConfigFile.h"
#include "base/FontList.h"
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

class CImage1;
class CImage32;
class CImage8;

// The scanner import with the program's own device dialogs and progress
// window: one image, its depth (1, 8 or 32) and resolution; false when
// nothing was scanned.
bool ImportFromScanner(CImage32& image32, CImage8& image8, CImage1& image1, int& depth, int& dpi);

class CMangaControl;
class CMangaEngine;
class CMangaLayer;
class CMangaUndo;
class CMangaView;
class CTablet;
class TMDIChild;
struct TPenPacket;

// The main window of the program: the frame of the document windows, the
// owner of the settings, the tool state and the tablet reader, and the one
// place every panel asks to refresh.
class TMainForm : public QMainWindow, public TMainSettings, public IDocumentFrame {
  Q_OBJECT

 public:
  // programFolder holds the program file; a "config.xml" there makes it the
  // settings folder. Empty: the folder of the running program.
  explicit TMainForm(QWidget* parent = nullptr, const std::string& programFolder = {});
  ~TMainForm() override;

  void FormCreate();

  // Opens a file (a UTF-8 path) by its lower-case extension in a new document
  // window (app/OpenDispatch.cpp, readers in app/OpenReaders.h); with recent
  // set the file and its folder join the recent lists. True when a window
  // opened; every failure tells the user and leaves no window.
  bool OpenFile(const std::string& path, bool recent);
  // Whether a document window holds the document of the path (a ".kvxbin"
  // path stands for its ".kvx").
  bool IsDocumentOpen(const std::string& path) const;
  // The steps every opened document shares: view fit, panels, recent lists,
  // the document's name. Nothing for a null window.
  void AfterDocumentLoaded(TMDIChild* child, const std::string& path, bool recent);
  // Tells the user which fonts of the document's text objects are missing.
  void ReportMissingFonts(const CMangaEngine& engine);
  // Tells the user which layers of an opened document were missing or
  // damaged (names in Shift_JIS) and opened with what could be read;
  // nothing for none.
  void ReportDamagedLayers(const std::vector<std::string>& names);
  bool HasMissingFonts(const CMangaEngine& engine);
  // The system's fonts, listed when the window is made.
  CFontList& GetFontList() { return fonts_; }

  // The File menu (app/FileMenu.cpp).
  void FileItemClick();
  void FileOpenItemClick();
  void FormDblClick();
  // Opens what the user picks in the open dialog, starting in the folder;
  // the result of the last open, false when cancelled.
  bool OpenFileDialog(const std::string& folder);
  // Entry i of the recent files, of the recent folders (the open dialog
  // there), or Save As into a recent folder. Nothing and 0 for an index
  // outside the list.
  int ReopenRecentFile(int index);
  int OpenRecentFolder(int index);
  int SaveToRecentFolder(int index);
  void ReOpenItem0Click() { ReopenRecentFile(0); }
  void ReOpenItem1Click() { ReopenRecentFile(1); }
  void ReOpenItem2Click() { ReopenRecentFile(2); }
  void ReOpenItem3Click() { ReopenRecentFile(3); }
  void ReOpenItem4Click() { ReopenRecentFile(4); }
  void ReOpenItem5Click() { ReopenRecentFile(5); }
  void ReOpenItem6Click() { ReopenRecentFile(6); }
  void ReOpenItem7Click() { ReopenRecentFile(7); }
  void ReOpenItem8Click() { ReopenRecentFile(8); }
  void ReOpenItem9Click() { ReopenRecentFile(9); }
  void ReOpenItem10Click() { ReopenRecentFile(10); }
  void ReOpenItem11Click() { ReopenRecentFile(11); }
  void ReOpenItem12Click() { ReopenRecentFile(12); }
  void ReOpenItem13Click() { ReopenRecentFile(13); }
  void ReOpenItem14Click() { ReopenRecentFile(14); }
  void ReOpenItem15Click() { ReopenRecentFile(15); }
  void ReOpenFolder0Click() { OpenRecentFolder(0); }
  void ReOpenFolder1Click() { OpenRecentFolder(1); }
  void ReOpenFolder2Click() { OpenRecentFolder(2); }
  void ReOpenFolder3Click() { OpenRecentFolder(3); }
  void ReOpenFolder4Click() { OpenRecentFolder(4); }
  void ReOpenFolder5Click() { OpenRecentFolder(5); }
  void ReOpenFolder6Click() { OpenRecentFolder(6); }
  void ReOpenFolder7Click() { OpenRecentFolder(7); }
  void ReSaveFolder0Click() { SaveToRecentFolder(0); }
  void ReSaveFolder1Click() { SaveToRecentFolder(1); }
  void ReSaveFolder2Click() { SaveToRecentFolder(2); }
  void ReSaveFolder3Click() { SaveToRecentFolder(3); }
  void ReSaveFolder4Click() { SaveToRecentFolder(4); }
  void ReSaveFolder5Click() { SaveToRecentFolder(5); }
  void ReSaveFolder6Click() { SaveToRecentFolder(6); }
  void ReSaveFolder7Click() { SaveToRecentFolder(7); }

  TMainSettings& Settings() override { return *this; }
  CMangaSystem* GetSystem() override { return &system_; }
  CMangaControl* GetControl() override { return control_.get(); }
  CTablet* GetTablet() override { return tablet_.get(); }
  // The active document window, as the frame reports it: a panel that has the
  // focus does not hide it. Null when no document window is open.
  TMDIChild* GetActiveChild() const;
  // A new document window on the frame, active, holding an empty document.
  TMDIChild* CreateDocumentWindow(const std::string& caption);
  // The number of document windows open.
  int DocumentWindowCount() const override;
  // Fits and centres a new document's view and marks its window ready.
  void FitNewDocumentView(TMDIChild* child);
  // A new page in a new window (app/NewDocument.cpp): kind 0 1 bit, 1 8
  // bits, 2 32 bits, 3 vector; with background a vector layer "Background"
  // below holding a canvas-sized rectangle of the colour (ARGB); guide 0..3
  // adds the comic guide of that preset (submission, fanzine, and their
  // spreads) there. The window made, null when none could be.
  TMDIChild* NewDocument(int32_t width, int32_t height, int32_t dpi, int32_t kind, bool background,
                         uint32_t color, int32_t guide);
  // File > New: the new-page dialog, then a page of its values or its
  // template as a new document. The window made, null when none was.
  TMDIChild* FileNewItemClick();
  // A document window made from one image: exactly one of the three images
  // is given; a resolution of 0 or less is 600 dpi.
  TMDIChild* NewDocumentFromTiles(const CImageTile32* tiles32, const CImageTile8* tiles8,
                                  const CImageTile1* tiles1, int32_t dpi);
  TMDIChild* NewDocumentFromImage(const CImage32* image32, const CImage8* image8,
                                  const CImage1* image1, int32_t dpi);
  // Edit > Undo and Edit > Redo.
  void EditUndoItemClick() override;
  void EditRedoItemClick() override;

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
  // pattern 0 cloud, 1 sand; refused as a whole when memory runs out.
  void PatternFill(int32_t pattern);

  // The application's input hook: the tablet reader's messages (a packet
  // message may bring its packet along) and the Alt and Space system keys.
  // True when the message was handled here.
  bool ApplicationMessage(uint32_t message, uintptr_t wParam, intptr_t lParam,
                          const TPenPacket* packet = nullptr);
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
  void DispatchShortcuts() override;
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
  // File > Environment settings: the settings copied into the dialog and,
  // on OK, back, with what shows them refreshed.
  void FileEnvItemClick();
  // File > Quit: closing the window ends the program.
  void FileQuitItemClick() { close(); }

  // The menus as they open (and before a shortcut of theirs runs): enabled
  // items, check marks and captions from the active document and settings.
  void SelectItemClick();
  void FilterItemClick();
  void ViewItemClick();
  void WindowItemClick();
  void SnapItemClick();

  // Runs a command of the active document (or of none) as one piece: when
  // memory runs out part way it is taken back, the user is told and the
  // windows are refreshed from the document as it is again; false then.
  bool RunCommand(const std::function<void()>& command);
  // The panels and the active document window redrawn after a command that
  // was taken back.
  void RefreshAfterRefusal() override;
  void ActivateFrame() override { activateWindow(); }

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
  void RefreshPanels(TRefreshFlags flags) override;

  // Settings: section "MainWindow" of the config store, the label store.
  void LoadSettings();
  void SaveSettings();
  void LoadLabels();
  void SaveLabels();
  // Writes every store to its file: a file that exists but could not be
  // loaded at start-up is first kept as "<name>.bak", and left as it is
  // (unsaved) when that copy cannot be made. The files left unsaved.
  std::vector<std::string> WriteStores();
  // Names the settings files that exist but could not be read, and says
  // they will be kept as "<file>.bak" when the program closes.
  void TellRefusedStores();

  // Closing: panels' and own settings, the stores, the key bindings, the lock
  // files; then the tool state and the tablet reader go.
  void FormClose();
  // Files dropped on the window, opened in the order given.
  void WMDropFiles(const std::vector<std::string>& paths);
  // A hand-off from a later start: marker kHandOffMarker and a path (UTF-8).
  void WMCopyData(uint32_t marker, const std::string& path);

  // A menu item by its name ("EditUndoItem"); null for an unknown name.
  QAction* Item(const std::string& name) const;

  const std::string& SettingsFolder() const { return settingsFolder; }
  const std::string& TemplateFolder() const { return templateFolder_; }
  CConfigFile& ConfigStore() { return config_; }
  CConfigFile& LabelStore() { return labels_; }
  const std::string& StatusText(int panel) const { return statusTexts_[panel]; }

  // The window's running state (its settings are TMainSettings').
  bool tailSwitchActive = false;
  bool firstActivation = true;
  bool panelsShown = true;
  uint32_t lastTabTime = 0, lastCommandTime = 0;
  // Set by a press of Tab (without Ctrl) in any window of the program and
  // taken by the next watch tick, so that a tap between two ticks still
  // hides or restores the panels.
  bool tabPressed = false;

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
  // A double click on the empty client area opens the open dialog.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateMenus();
  void DrawPattern(int32_t pattern);
  void EditItemEnable(TMDIChild& child);
  void LoadCursors();
  void SetStatusText(int panel, const std::string& sjis);

  CMangaSystem system_;
  std::unique_ptr<CMangaControl> control_;
  std::unique_ptr<CTablet> tablet_;
  std::string programFolder_;
  std::string templateFolder_;
  std::string configPath_, labelPath_;
  CConfigFile config_, labels_;
  // Files that existed but did not load: kept aside before they are replaced.
  bool configRefused_ = false, labelsRefused_ = false;
  CFontList fonts_;
  std::map<std::string, QAction*> items_;
  // Each top-level menu's preparation, and the items whose shortcuts must
  // reach their handler while the menu is closed.
  std::map<QMenu*, std::function<void()>> prepare_;
  std::map<QMenu*, std::vector<QAction*>> shortcutItems_;
  // Set while a preparation runs for a chosen item (or its key) rather than
  // for the menu opening: the item refreshes after its own work.
  bool preparingItem_ = false;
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
