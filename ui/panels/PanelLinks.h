#pragma once

// How one tool panel reaches another. The panel set (PanelForms.cpp), which
// makes every panel, answers for all of them; a call to a panel that is not
// made does nothing. A panel includes no other panel's header.

#include <QString>

#include <cstdint>

namespace gesk {

class CImage1;
class CImage8;
class CImage32;
class CImageView;
class TPanelForm;

// The pattern the stamp paints with in pattern mode: at most one image is
// set, by depth (32, 8 or 1); depth 0 when none is loaded.
struct TStampPattern {
  int32_t depth = 0;
  CImage32* image32 = nullptr;
  CImage8* image8 = nullptr;
  CImage1* image1 = nullptr;
};

class IPanelLinks {
 public:
  enum TPanel {
    kNavi,
    kLayer,
    kObject,
    kBrush,
    kBrushControl,
    kColor,
    kPalette,
    kToolbar,
    kAlign,
    kControl,
  };

  virtual ~IPanelLinks() = default;

  // The panel as a window, to place another beside it or show it; null when
  // it is not made.
  virtual TPanelForm* Panel(TPanel panel) = 0;

  // The navigator's layout and picture.
  virtual void NaviResize() = 0;
  virtual void NaviRedraw() = 0;
  // The layer panel's list, and its halftone property of a layer.
  virtual void LayerRedrawList() = 0;
  virtual void LayerShowHalftoneProperty(int32_t index) = 0;
  virtual void ObjectResize() = 0;
  // The brush panel: its layout, its lists and the page of the current tool.
  virtual void BrushResize() = 0;
  virtual void BrushPaintViews() = 0;
  virtual void BrushUpdatePageForTool() = 0;
  // The brush panel's stamp pattern (LoadPatternForPaste), its command that
  // adds a pattern from an image file, and whether no pattern path is set.
  virtual TStampPattern BrushStampPattern() = 0;
  virtual void BrushAddPatternFromFile() = 0;
  virtual bool BrushPatternPathEmpty() = 0;
  // The brush control: taken from the tool, redrawn, its last status shown.
  virtual void BrushControlSyncToTool() = 0;
  virtual void BrushControlRedraw() = 0;
  virtual void BrushControlShowLastStatus() = 0;
  // The colour panel taken from the tool state, and repainted.
  virtual void ColorSyncFromControl() = 0;
  virtual void ColorPaintPanel() = 0;
  virtual void PaletteSyncSelection() = 0;
  // The snap panel: its guide points forgotten; its page for the tool.
  virtual void AlignResetPoints() = 0;
  virtual void AlignUpdateForTool() = 0;
  // The tool-option panel: options, page, stamp preview and tool icon of the
  // current tool, and the tool's name.
  virtual void ControlUpdateOptions() = 0;
  virtual void ControlShowToolPage() = 0;
  virtual void ControlDrawStampPreview() = 0;
  virtual void ControlDrawToolIcon() = 0;
  virtual void ControlSetToolName(const QString& name) = 0;
  // The toolbar's picture of the current tool; null without a toolbar.
  virtual const CImageView* ToolbarCurrentIcon() = 0;
};

// The panel set's links.
IPanelLinks& PanelLinks();

}  // namespace gesk
