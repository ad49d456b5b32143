#pragma once

// The navigator: the active document's thumbnail with the frame of the
// visible part (a left drag scrolls the view, a right drag zooms it), the
// view and undo buttons, the labels of the next undo and redo steps, and the
// average drawing time of the canvas moves while the view is dragged.

#include <QStatusBar>
#include <QToolButton>

#include <array>
#include <cstdint>
#include <string>

#include "ui/panels/PanelForm.h"
#include "view/MangaNaviView.h"

class QLabel;

namespace gesk {

class CPanelSurface;

class TFormNavi : public TPanelForm {
 public:
  TFormNavi();
  ~TFormNavi() override;

  void Redraw();
  void FormResize();
  void RefreshThumbnail();
  void UpdateButtons();
  void ShowToolbarForDocument();
  // Drawing times of the canvas moves during a view drag.
  void AddFrameTime(uint32_t ms);
  void ClearFrameTime();
  void SetDefaultPlacement();
  void SaveSettings();

  // Handlers; (x, y) in the client area, button 0 left, 1 right, 2 middle.
  void FormMouseDown(int x, int y, int button);
  void FormMouseMove(int x, int y);
  void FormMouseUp(int x, int y);
  void FormDblClick();

  // The simple text of the status bar (the frame time), and the two panels.
  std::string SimpleText() const;
  std::string PanelText(int i) const;

  std::array<int32_t, 8> frameTimes{};
  int32_t framePosition = 0;
  int32_t pressedButton = 0;

  QWidget* ToolBar;
  QToolButton *ToolButtonZoomIn, *ToolButtonZoomOut, *ToolButtonZoomDefault, *ToolButtonLeft,
      *ToolButtonRight, *ToolButtonFlip, *ToolButtonDefault, *ToolButtonUndo, *ToolButtonRedo;
  QStatusBar* StatusBar;
  CPanelSurface* Client;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void ClientMouseDown(int x, int y, int button) override { FormMouseDown(x, y, button); }
  void ClientMouseMove(int x, int y) override { FormMouseMove(x, y); }
  void ClientMouseUp(int x, int y) override { FormMouseUp(x, y); }
  void ClientDblClick() override { FormDblClick(); }

 private:
  // Redraw without recording the call.
  void DrawView();
  QToolButton* AddButton(const char* name, const char* text, const char* hint, int x);

  CMangaNaviView view_;
  std::array<QLabel*, 2> panels_{};
};

extern TFormNavi* FormNavi;

}  // namespace gesk
