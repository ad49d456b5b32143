#pragma once

// The brush panel: the brush library with its six groups, kept in the
// settings folder's "brush/" as one brush-set file per group, read at
// start-up and written at close; the brush page lists the current group's
// brushes and makes the chosen one the brush strokes are drawn with. Its
// Brush menu and dropped files add, copy, delete and move brushes and make
// script and bitmap brushes. The pattern page lists the image files of one
// pattern group and pastes the selected one through the paste dialog.

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "brush/BrushBitmap.h"
#include "brush/BrushLibrary.h"
#include "ui/HookMessage.h"
#include "ui/panels/PanelForm.h"
#include "ui/panels/PanelLinks.h"
#include "view/panels/MangaBrushListView.h"
#include "view/panels/MangaTextureView.h"

namespace gesk {

class CImage1;
class CImage8;
class CImage32;
class CPanelSurface;
class CQtScrollBar;

class TFormBrush : public TPanelForm {
 public:
  TFormBrush();
  ~TFormBrush() override;

  std::string GetBrushSetPath(int group) const;
  std::string GetBrushFolder() const;
  std::string GetScriptFolder() const;
  std::string GetBitmapFolder() const;
  // Reads the six groups; whether the file of group "--" was read as a
  // brush set (false when missing or refused: the defaults come in). A file that
  // exists but cannot be read is named in a message and kept aside as
  // "<key>.xml.bak" before the close replaces or deletes it.
  bool LoadBrushSets();
  static void AddDefaultBrushes(std::vector<CBrushInfo>& list);
  // Writes every group that holds brushes and deletes the files of empty
  // ones; false, naming the files in a message, when a group could not be
  // written (its old file stays).
  bool SaveBrushSets();
  void SaveSettings();
  void UpdatePageForTool();
  void SetPage(int page);
  void RefreshGroupNames();
  void SetDefaultPlacement();

  void FormResize();
  void PaintViews();
  void UpdateNameAndStatus();
  void ApplySelectedBrush();
  CBrushInfo* GetSelectedBrush();
  void SelectNextBrush();
  void SelectPreviousBrush();
  void ApplyBrushPreview();
  void RememberBrushPosition();
  void CheckPointerLeft();
  // The paste command: loads the selected pattern, previews it on the
  // canvas while the paste dialog is open and pastes it on OK.
  void PastePattern();
  // Loads the selected pattern into the paste dialog unless it is there.
  void LoadPatternForPaste();
  // Draws the paste into the active canvas view's preview.
  void PreviewPatternPaste(bool fast);

  // The Brush menu.
  void BrushItemClick();  // enables the items as the menu opens
  void UpdateMoveMenu();
  void BrushAddItemClick();
  void BrushCopyItemClick();
  void BrushDeleteItemClick();
  void BrushPropertyItemClick() { EditSelectedBrush(); }
  // Opens the brush designer on b; on OK appends it to the current group.
  void AddBrushWithDesigner(CBrushInfo b);
  // Opens the designer on the selected brush; whether the user confirmed.
  bool EditSelectedBrush();
  void MoveBrushToGroup(int target);
  // Files dropped on the panel: on the brush page only the first one, a
  // ".bs" as a script brush, anything else as a bitmap brush.
  void OnDropFiles(const std::vector<std::string>& paths);
  void InstallScriptBrush(const std::string& path);
  void InstallBitmapBrush(const std::string& path);
  // Loads the picture's density into the shared bitmap-brush tip.
  bool LoadBitmapBrushImage(const std::string& path);
  // Copies a script or image given by a full path into its library folder
  // and keeps only the file name; a failed copy is reported and the brush
  // keeps the name it had. False when a copy failed.
  bool CopyBrushFileIntoLibrary(CBrushInfo& b);

  // The pattern page: groups are the sub-folders of "pattern/".
  std::string GetPatternRoot() const;
  // The group's folder, ending in '/'; empty for an index outside the list.
  std::string GetPatternGroupFolder(int group) const;
  void LoadPatternGroups(bool defaultsAllowed);
  void LoadPatterns(int group);
  void ReloadPatterns() { LoadPatterns(ComboBoxTexture->currentIndex()); }
  void ComboBoxTextureSelect();
  void TextureItemClick();  // enables the items as the menu opens
  // Adds a loaded image as a pattern of the current group; false when it
  // was refused (a file of that name is there, or no group).
  bool AddPatternFile(const CImage32& image, const std::string& source);
  void AddPatternFromFile();
  void TextureDeleteItemClick();
  void TextureAddDocumentItemClick();
  void TextureNameItemClick();
  void TextureMoveItemClick();
  void SetPatternMode(int mode);
  void MovePatternToGroup(int target);
  void TextureFolderItemClick();
  void RememberPatternPosition();
  CMangaTextureView* PatternListView() { return textureView_.get(); }
  std::vector<std::string> patternGroups;
  std::vector<CTextureInfo> textures;
  // Asks for a pattern file to add (empty: cancelled); the file dialog
  // unless a test puts its own answer here.
  std::function<std::string()> choosePatternFile;
  QAction *TextureAddFileItem, *TextureAddDocumentItem, *TextureMoveItem, *TextureNameItem,
      *TextureFolderItem, *TextureDeleteItem;

  // The brush designer's modal round: in b, and out on OK. Until the
  // designer dialog is in, the brush is taken as it is.
  std::function<bool(CBrushInfo& b)> designBrush;
  // The one tip all bitmap brushes draw with.
  CMangaBrushBitmap brushBitmap;

  // Handlers, by the form's names; (x, y) in the client area.
  void FormMouseDown(int x, int y, bool right);
  void FormMouseMove(int x, int y);
  void FormMouseUp(int x, int y);
  void ComboBoxBrushSelect();
  void ViewBrushNormalItemClick() { SetBrushMode(0); }
  void ViewBrushListItemClick() { SetBrushMode(1); }
  void ViewBrushPreviewItemClick();

  int page = 0;
  TBrushGroups brushGroups;
  struct TPosition {
    int selected = 0, scroll = 0;
  };
  std::array<TPosition, kBrushGroupCount> brushPositions{};
  // One per pattern group.
  std::vector<TPosition> patternPositions;
  bool brushPreview = true, patternPreview = true;
  bool rightButton = false;
  bool hoverInside = false;
  // The selected pattern of the pattern page; -1 for none.
  int32_t selectedPattern = -1;

  CMangaBrushListView* BrushListView() { return brushView_.get(); }
  int ListTop() const;
  // The group files that were refused at start-up.
  TBrushLibraryFiles brushFiles;

  QMenuBar* MainMenuBrush;
  QMenu *BrushItem, *TextureItem, *ViewBrushItem, *ViewPatternItem;
  QAction *BrushAddItem, *BrushCopyItem, *BrushDeleteItem, *BrushPropertyItem;
  QMenu* BrushMoveItem;
  std::array<QAction*, kBrushGroupCount> BrushMoveItems{};
  QAction *ViewBrushNormalItem, *ViewBrushListItem, *ViewBrushPreviewItem;
  QAction *ViewPatternNormalItem, *ViewPatternListItem, *ViewPatternCatalogueItem,
      *ViewPatternPreviewItem;
  // The strip above the pattern list that shows the selected pattern
  // repeated; a press on it pastes.
  CPanelSurface* PaintBoxTexture;
  void ApplyPatternPreview();
  QWidget* PanelBrush;
  CPanelSurface* PaintBoxBrush;
  QLabel* LabelBrushName;
  QLabel* LabelTextureName;
  QComboBox* ComboBoxBrush;
  QWidget* PanelTexture;
  QComboBox* ComboBoxTexture;
  QScrollBar* ScrollBarY;
  QStatusBar* StatusBar;
  // The form's client area, on which the list is drawn.
  CPanelSurface* Client;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void ClientMouseDown(int x, int y, int button) override { FormMouseDown(x, y, button == 1); }
  void ClientMouseMove(int x, int y) override { FormMouseMove(x, y); }
  void ClientMouseUp(int x, int y) override { FormMouseUp(x, y); }

 private:
  void FormCreate();
  // PaintViews and FormResize without recording the call.
  void DrawViews();
  void LayOut();
  void SetBrushMode(int mode);
  void SetStatus(const std::string& sjis);
  bool RunDesigner(CBrushInfo& b);
  // Whether an existing library file may be replaced: the overwrite question.
  bool MayReplace(const std::string& folder, const std::string& name);
  // Select, apply, resize and remember after an edit of the current group.
  void AfterGroupEdit(int selected, bool preview);
  int CurrentGroup() const { return ComboBoxBrush->currentIndex(); }

  std::unique_ptr<CQtScrollBar> scrollBar_;
  std::unique_ptr<CMangaBrushListView> brushView_;
  std::unique_ptr<CMangaTextureView> textureView_;
  CHookMessage comboHooks_[2];
  bool switching_ = false, rebuilding_ = false;
  // Kept for the pattern list, which comes with the pattern library.
  int32_t patternViewMode_ = 0;
  std::string status_;
};

extern TFormBrush* FormBrush;

// The brush panel loads the pattern selected in its pattern list (only when
// it differs from the loaded one) and reports the loaded one.
TStampPattern LoadPatternForPaste();
// The brush panel's command that adds a pattern from an image file.
void AddPatternFromFile();
// Whether the paste dialog holds no pattern path yet.
bool IsPatternPathEmpty();

}  // namespace gesk
