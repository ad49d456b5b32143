#pragma once

// The palette panel: six named palettes of user-chosen colours, each kept in
// its own file. A click makes a colour the foreground colour, a right click
// the background colour, a right-button drag reorders, "+" adds the
// foreground colour, "-" removes the selected one, a double click edits one.

#include <QComboBox>
#include <QLabel>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolButton>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "document/MangaPalette.h"
#include "image/ImageView.h"
#include "ui/HookMessage.h"
#include "ui/panels/PanelForm.h"
#include "view/panels/MangaPaletteView.h"

namespace gesk {

class CPanelSurface;
class CQtScrollBar;
class TFormPaletteProp;

class TFormPalette : public TPanelForm {
 public:
  static constexpr int kSlots = 6;

  TFormPalette();
  ~TFormPalette() override;

  // Selects the first entry of the current palette that equals the
  // foreground colour in all 32 bits, or none.
  void SyncSelection();
  // The slot combo's items from the display names of the palettes.
  void RefreshGroupNames();
  // Run by the main window's panel timer: clears the hover when the pointer
  // has left the grid since the last poll.
  void HoverLeavePoll();
  // The same with the pointer at that screen position.
  void HoverLeavePollAt(const QPoint& screen);
  void HandleViewResult(const TPaletteResult& result);
  void SelectEntry(int index);
  void PaintPanel();
  void UpdateLabels();
  void SetDefaultPlacement();
  // The same for a virtual screen of that height.
  void SetDefaultPlacementFor(int virtualScreenHeight);
  // The placement, then each palette: an empty one deletes its file.
  void SaveSettings();

  // Handlers; (x, y) in the panel's client pixels.
  void FormMouseDown(int x, int y, int button);
  void FormMouseMove(int x, int y);
  void FormMouseUp(int x, int y);
  void FormDblClick();
  void SpeedButtonAddClick();
  void SpeedButtonDeleteClick();
  void ComboBoxSelect();
  void FormResize();

  static const char* SlotKey(int slot);
  std::string SlotPath(int slot) const;
  std::vector<CMangaPalette>& Slot(int slot) { return palettes_[size_t(slot)]; }
  std::vector<CMangaPalette>& Current() { return palettes_[size_t(CurrentSlot())]; }
  int CurrentSlot() const;
  CMangaPaletteView& View() { return view_; }
  TFormPaletteProp& Prop();
  const CImageView& ChipView() const { return chip_; }

  QWidget* Panel;
  QToolButton* SpeedButtonAdd;
  QToolButton* SpeedButtonDelete;
  QLabel* LabelName;
  QComboBox* ComboBox;
  QScrollBar* ScrollBar;
  QStatusBar* StatusBar;
  CPanelSurface* Client;
  const NRECT PaintBox{44, 4, 18, 18};

 protected:
  void ClientMouseDown(int x, int y, int button) override { FormMouseDown(x, y, button); }
  void ClientMouseMove(int x, int y) override { FormMouseMove(x, y); }
  void ClientMouseUp(int x, int y) override { FormMouseUp(x, y); }
  void ClientDblClick() override { FormDblClick(); }
  void resizeEvent(QResizeEvent* event) override;

 private:
  void LoadPalettes();
  // Fills the dialog from the entry and, on OK, takes its name and channels
  // back into it; false on Cancel.
  bool EditEntry(CMangaPalette& entry, uint32_t channelsFrom);

  std::array<std::vector<CMangaPalette>, kSlots> palettes_;
  // The slots whose file was there but could not be read: kept aside as
  // ".bak" before they are written again.
  std::array<bool, kSlots> refused_{};
  std::unique_ptr<CQtScrollBar> scrollBar_;
  CMangaPaletteView view_;
  CImageView chip_{18, 18};
  CHookMessage comboHook_;
  std::unique_ptr<TFormPaletteProp> prop_;
  bool rightButton_ = false;
  bool wasInside_ = false;
};

extern TFormPalette* FormPalette;

}  // namespace gesk
