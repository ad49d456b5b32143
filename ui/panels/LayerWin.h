#pragma once

// The layer panel: the layer stack of the active document with the current
// layer's blend mode, opacity and flags above it, the add and remove
// buttons below it and the memory line at the bottom; its menus add,
// duplicate, delete, combine and convert layers and keep eight custom
// layer presets. Every command works on the active document window and
// records its undo step there.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolButton>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "document/CustomLayer.h"
#include "document/MangaLayerProp.h"
#include "filters/MultiTrackBar.h"
#include "image/ImageView.h"
#include "ui/HookMessage.h"
#include "ui/dialogs/HomoWin.h"
#include "ui/dialogs/LayerHalftoneWin.h"
#include "ui/dialogs/LayerPropertyWin.h"
#include "ui/panels/PanelForm.h"
#include "ui/panels/PanelHost.h"
#include "view/panels/MangaViewLayer.h"

namespace gesk {

class CMangaEngine;
class CMangaLayer;
class CPanelSurface;
class CQtScrollBar;
class TFormCustomLayer;

// The integer part of v x 100 / 255 and "%": 255 gives "100%".
std::string FormatPercent(double v);
// "Undo " + the history's bytes in MiB (two decimals below 10 MiB, else
// whole) + " / Total " + the three counts' sum in whole MiB + "MB".
std::string FormatMemoryLine(int64_t undo, int64_t engine, int64_t view);

class TFormLayer : public TPanelForm {
 public:
  static constexpr int kPanelHeight = 73;
  // The cursor the list shows: the arrow, the system's "no" cursor, or a
  // screen cursor slot (21, 22, 60 .. 65).
  static constexpr int kCursorDefault = 0;
  static constexpr int kCursorNo = -1;

  TFormLayer();
  ~TFormLayer() override;

  // Refresh entries.
  void FormResize();
  void RedrawList();
  void RefreshControls();
  void ScrollToCurrent();
  void UpdateMemoryLine();
  // Ends the canvas preview of a hovered layer.
  void ClearPreview();
  bool IsPreviewing() const { return previewIndex != -1; }
  void PollPointer();
  bool IsPointerInList() const;
  void ResetPlacement();
  void SaveSettings();
  // The property dialog for the layer at index; its live edits, its step and
  // Cancel all go to that layer.
  void OpenLayerProperty(int32_t index);
  TFormLayerProperty& Property();
  // The Edit menu's commands on the current layer, run by the main window
  // (rotations, mirror, extend, shrink, homogenize) or here.
  void EditRotateRightItemClick() { LayerEdit(IPanelHost::kLayerRotateRight, 0); }
  void EditRotateLeftItemClick() { LayerEdit(IPanelHost::kLayerRotateLeft, 0); }
  void EditRotate180ItemClick() { LayerEdit(IPanelHost::kLayerRotate180, 0); }
  void EditRotateRadItemClick() { LayerEdit(IPanelHost::kLayerRotateByAngle, 0); }
  void EditRotateMirrorItemClick();
  void EditRotateUpsideItemClick();
  void EditZoomItemClick();
  void EditExtendItemClick() { ExtendOrShrink(true); }
  void EditShrinkItemClick() { ExtendOrShrink(false); }
  void EditHomogenItemClick();
  // Mask (type 0) and inverse mask (type 1) of the layer below.
  void MaskItemClick(int32_t type);
  // The foreground colour into the layer's colour and back; index -1 is
  // the current layer.
  void Fore2Layer(int32_t index);
  void Layer2Fore(int32_t index);
  TFormHomo& Homo();
  // The halftone dialog for the layer at index (the object panel's property
  // command on an 8bpp layer); its live edits, its step and Cancel all go
  // to that layer.
  void ShowHalftoneProperty(int32_t index);
  TFormLayerHalftone& Halftone();

  // The list's handlers, in the panel's client pixels (the list starts
  // kPanelHeight below the top); button 0 left, 1 right, 2 middle.
  void FormMouseDown(int x, int y, int button);
  void FormMouseMove(int x, int y);
  void FormMouseUp(int x, int y);
  void FormDblClick();
  void UpdateCursor();
  // The header's handlers; slider points in the paint box's pixels.
  void PaintBoxAlphaMouseDown(int x, int y);
  void PaintBoxAlphaMouseMove(int x, int y);
  void PaintBoxAlphaMouseUp();
  void ComboBoxModeSelect(int index);
  void CheckBoxProtectClick();
  void CheckBoxLockClick();
  void CheckBoxClippingMouseUp();

  // The stack and kind commands.
  void AddLayer1();
  void AddLayer8();
  void AddLayer32();
  void AddVectorLayer();
  void LayerCopyItemClick();
  void LayerRasterItemClick();
  // With ask, the layer's name is shown first and only OK goes on.
  void DeleteLayer(bool ask);
  void EditCombineItemClick();
  // The conversions themselves; the menu items ask first.
  void ConvertTo1bpp();
  void ConvertTo8bpp(bool applyColour);
  void ConvertTo32bpp();
  void FixHalftone();
  void Convert1bppItemClick();
  void Convert8bppItemClick();
  void Convert32bppItemClick();
  void ConvertHalftoneItemClick();
  void ConvertAlphaItemClick();
  void ConvertBrightItemClick();
  // Menu enabling as each menu opens.
  void LayerItemClick();
  void EditItemClick();
  void ConvertItemClick();

  // Custom presets.
  void AddCustomLayer(int slot);
  void SpeedButtonAddCustomClick();
  void LayerAddCustomCurrentItemClick();
  void LoadPresets();
  void SavePresets();

  std::string StatusText() const;

  // The layer previewed on the canvas while the pointer hovers it; -1 none.
  int32_t previewIndex = -1;
  uint32_t pressTime = 0;
  bool pointerInside = false;
  int32_t pressedButton = 0;
  int cursorId = kCursorDefault;
  TCustomLayers presets;

  QMenuBar* MainMenu;
  QMenu *LayerItem, *EditItem, *ConvertItem, *LayerAddCustomItem, *PopupMenu, *PopupMenuCustom;
  QAction *LayerAdd1Item, *LayerAdd8Item, *LayerAdd32Item, *LayerAddVectorItem, *LayerCopyItem,
      *LayerRasterItem, *LayerDeleteItem, *LayerMaskItem, *LayerMaskInverseItem, *LayerPropertyItem,
      *LayerAddCustomCurrentItem;
  std::array<QAction*, CCustomLayer::kSlots> LayerAddCustomItems{}, CustomItems{};
  QAction* EditCombineItem;
  QMenu* EditRotateItem;
  QAction *EditRotateRightItem, *EditRotateLeftItem, *EditRotate180Item, *EditRotateRadItem,
      *EditRotateMirrorItem, *EditRotateUpsideItem, *EditZoomItem, *EditExtendItem, *EditShrinkItem,
      *EditHomogenItem, *EditFore2LayerItem, *EditLayer2ForeItem;
  QAction *Convert1bppItem, *Convert8bppItem, *Convert32bppItem, *ConvertHalftoneItem,
      *ConvertAlphaItem, *ConvertBrightItem;
  QAction *PopupFore2Layer, *PopupLayer2Fore;
  QWidget* Panel;
  QLabel *LabelMode, *LabelAlpha, *LabelAlphaValue;
  QComboBox* ComboBoxMode;
  CPanelSurface* PaintBoxAlpha;
  QCheckBox *CheckBoxProtect, *CheckBoxClipping, *CheckBoxLock;
  QScrollBar* ScrollBarY;
  CPanelSurface* Client;
  QWidget* PanelLayerOp;
  QToolButton *SpeedButtonAdd1, *SpeedButtonAdd8, *SpeedButtonAdd32, *SpeedButtonAddVector,
      *SpeedButtonAddCustom, *SpeedButtonRemove;
  QStatusBar* StatusBar;

  CMangaViewLayer& ListView() { return *listView_; }
  const CMultiTrackBar& AlphaBar() const { return alphaBar_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // The list and the slider keep their pictures on their surfaces; a panel
  // that comes into view draws them afresh, as it skips drawing while hidden.
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The list drawn without recording the call.
  void DrawList();
  // FormResize and RefreshControls without recording the call.
  void Relayout();
  void SetControls();
  void DrawSlider();
  void LayOut();
  // Document window, navigator, this panel and the object panel relaid out.
  void ResizeDocumentPanels();
  void AfterStackChange();
  void LayerEdit(IPanelHost::TLayerEdit command, int32_t amount);
  void ExtendOrShrink(bool extend);
  std::unique_ptr<TFormHomo> homo_;
  std::unique_ptr<TFormLayerHalftone> halftone_;
  std::unique_ptr<TFormLayerProperty> property_;
  int32_t popupIndex_ = -1;
  void RunConversion(int32_t conversion, bool applyColour);
  // The layer's name and the text; only OK goes on.
  bool AskAboutCurrent(const char* text);
  void MakeIcons();
  void FillModeBox();

  std::unique_ptr<CMangaViewLayer> listView_;
  std::unique_ptr<CQtScrollBar> scrollBar_;
  std::unique_ptr<TFormCustomLayer> customDialog_;
  CMultiTrackBar alphaBar_;
  std::array<CImage32, 5> icons_;  // pin, pin2, draft, lock, clip
  std::array<CHookMessage, 4> hooks_;
  int listX_ = -1, listY_ = -1;  // the pointer in list pixels
};

extern TFormLayer* FormLayer;

}  // namespace gesk
