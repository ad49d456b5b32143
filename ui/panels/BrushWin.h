#pragma once

// The brush panel: the brush library with its six groups, kept in the
// settings folder's "brush/" as one brush-set file per group, read at
// start-up and written at close; the brush page lists the current group's
// brushes and makes the chosen one the brush strokes are drawn with. The
// pattern page, the brush commands and bitmap brushes are still to come:
// their menu items are disabled.

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "brush/BrushLibrary.h"
#include "ui/HookMessage.h"
#include "ui/panels/PanelForm.h"
#include "view/panels/MangaBrushListView.h"

namespace gesk {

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
  void PastePattern() { Record("PastePattern"); }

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
  QAction *ViewBrushNormalItem, *ViewBrushListItem, *ViewBrushPreviewItem;
  QWidget* PanelBrush;
  CPanelSurface* PaintBoxBrush;
  QLabel* LabelBrushName;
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
  int CurrentGroup() const { return ComboBoxBrush->currentIndex(); }

  std::unique_ptr<CQtScrollBar> scrollBar_;
  std::unique_ptr<CMangaBrushListView> brushView_;
  CHookMessage comboHooks_[2];
  bool switching_ = false, rebuilding_ = false;
  // Kept for the pattern list, which comes with the pattern library.
  int32_t patternViewMode_ = 0;
  std::string status_;
};

extern TFormBrush* FormBrush;

}  // namespace gesk
