#pragma once

// The toolbar: 30 tool icons of 24 x 22 in two columns over a status bar.
// Choosing a slot sets the program's tool record (kind and sub-tool) and
// brings the panels that follow the tool up to date; the current tool is
// the only icon without a veil, the one under the pointer is lighter.

#include <QStatusBar>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "document/ToolState.h"
#include "image/ImageView.h"
#include "ui/panels/PanelForm.h"

namespace gesk {

class CMangaSystem;
class CPanelSurface;

inline constexpr int32_t kToolSlotCount = 30;

// The first slot whose tool the record holds, tested from slot 29 down; 0
// (the brush) when none matches.
int32_t ToolSlotFromState(const TToolState& tool);
// The tooltip of a slot's icon: the tool's name and its short letters
// ("ブラシ (Br)"); empty outside the slots.
QString ToolSlotTip(int32_t slot);
// The catalogue message naming the tool of the record; -1 when no slot's
// kind and sub-tool match it.
int32_t ToolNameMessage(const TToolState& tool);

class TFormToolbar : public TPanelForm {
 public:
  TFormToolbar();
  ~TFormToolbar() override;

  // The settings whose quick-mask flag the selection pen and eraser slots
  // switch; without one the main window's.
  void SetSystem(CMangaSystem* system) { system_ = system; }

  // Ignores a slot outside the icons. Otherwise switches quick mask off,
  // writes the slot's kind and sub-tool into the tool record (slots 22 and
  // 23 switch quick mask on, to paint or to erase), rebuilds the selection
  // outline when quick mask went off, and brings the brush, snap,
  // tool-option and brush-control panels up to date. With remember the
  // record becomes the user's tool and the status bar shows the slot's key.
  void SelectTool(int32_t slot, bool remember);
  void SelectCurrentTool() { SelectTool(ToolSlotFromState(GetToolState()), true); }
  // For the pen tail's eraser: the user's tool and the status stay.
  void SelectCurrentToolTemporarily() { SelectTool(ToolSlotFromState(GetToolState()), false); }
  void Repaint();
  void UpdateToolName();
  // The slot at (x, y) of the client area; -1 for none.
  int32_t HitTest(int x, int y) const;
  void CheckPointerLeft();
  void PlaceDefault();
  void SaveSettings();

  // Handlers; (x, y) in the client area.
  void FormMouseDown(int x, int y, int button);
  void FormMouseMove(int x, int y);

  const std::string& Status() const { return status_; }
  const CImageView* ToolbarImage() const { return toolbarImage.get(); }

  int32_t hoverSlot = -1;
  int32_t iconCount = 0;
  int32_t columns = 2;
  // The last tool chosen with remember.
  TToolState userTool;
  std::unique_ptr<CImageView> toolbarImage;
  // The current tool's picture for the tool-option panel.
  CImageView currentIcon{24, 22};
  std::array<CImageView, 32> icons;
  bool pointerInside = false;

  CPanelSurface* Client;
  QStatusBar* StatusBar;

 protected:
  void ClientMouseDown(int x, int y, int button) override { FormMouseDown(x, y, button); }
  void ClientMouseMove(int x, int y) override { FormMouseMove(x, y); }
  // The tooltip of the icon under the pointer.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FormCreate();
  void Draw();
  void LayOut();
  CMangaSystem* System() const;

  CMangaSystem* system_ = nullptr;
  std::string status_;
};

extern TFormToolbar* FormToolbar;

}  // namespace gesk
