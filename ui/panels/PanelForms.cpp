/*
 * Makes and destroys the ten tool panels and carries the calls they make to one another. CPanelSet
 * holds no state: each call looks at the panel's global pointer at that moment, so the links can
 * be fetched before the panels exist. Panels use them from their own constructors, while the set
 * is only partly made, which is why the null tests and the order of creation matter.
 */
#include "ui/panels/PanelForms.h"

#include "ui/FormInstance.h"
#include "ui/panels/AlignWin.h"
#include "ui/panels/BrushControlWin.h"
#include "ui/panels/BrushWin.h"
#include "ui/panels/ColorWin.h"
#include "ui/panels/ControlWin.h"
#include "ui/panels/LayerWin.h"
#include "ui/panels/NaviWin.h"
#include "ui/panels/ObjectWin.h"
#include "ui/panels/PaletteWin.h"
#include "ui/panels/PanelLinks.h"
#include "ui/panels/ToolbarWin.h"

namespace gesk {

namespace {

// The links over the panels' global instances, as they are made.
class CPanelSet : public IPanelLinks {
 public:
  // Turning a global into a TPanelForm pointer needs the panel's full class definition, which the
  // includes above supply. A value outside the enum gives null.
  TPanelForm* Panel(TPanel panel) override {
    switch (panel) {
      case kNavi:
        return FormNavi;
      case kLayer:
        return FormLayer;
      case kObject:
        return FormObject;
      case kBrush:
        return FormBrush;
      case kBrushControl:
        return FormBrushControl;
      case kColor:
        return FormColor;
      case kPalette:
        return FormPalette;
      case kToolbar:
        return FormToolbar;
      case kAlign:
        return FormAlign;
      case kControl:
        return FormControl;
    }
    return nullptr;
  }

  void NaviResize() override {
    // The test lets a panel made earlier call this before the target exists; the calls below that
    // go to a panel instance follow the same pattern.
    if (FormNavi) FormNavi->FormResize();
  }
  void NaviRedraw() override {
    if (FormNavi) FormNavi->Redraw();
  }
  void LayerRedrawList() override {
    if (FormLayer) FormLayer->RedrawList();
  }
  void LayerShowHalftoneProperty(int32_t index) override {
    if (FormLayer) FormLayer->ShowHalftoneProperty(index);
  }
  void ObjectResize() override {
    if (FormObject) FormObject->FormResize();
  }
  void BrushResize() override {
    if (FormBrush) FormBrush->FormResize();
  }
  void BrushPaintViews() override {
    if (FormBrush) FormBrush->PaintViews();
  }
  void BrushUpdatePageForTool() override {
    if (FormBrush) FormBrush->UpdatePageForTool();
  }
  // The three stamp-pattern calls go to free functions with no test on FormBrush, so they answer
  // even when the brush panel is not made.
  TStampPattern BrushStampPattern() override { return LoadPatternForPaste(); }
  void BrushAddPatternFromFile() override { AddPatternFromFile(); }
  bool BrushPatternPathEmpty() override { return IsPatternPathEmpty(); }
  void BrushControlSyncToTool() override {
    if (FormBrushControl) FormBrushControl->SyncToTool();
  }
  void BrushControlRedraw() override {
    if (FormBrushControl) FormBrushControl->Redraw();
  }
  void BrushControlShowLastStatus() override {
    if (FormBrushControl) FormBrushControl->ShowLastStatus();
  }
  void ColorSyncFromControl() override {
    if (FormColor) FormColor->SyncFromControl();
  }
  void ColorPaintPanel() override {
    if (FormColor) FormColor->PaintPanel();
  }
  void PaletteSyncSelection() override {
    if (FormPalette) FormPalette->SyncSelection();
  }
  void AlignResetPoints() override {
    if (FormAlign) FormAlign->GetAlign().ResetPoints();
  }
  void AlignUpdateForTool() override {
    if (FormAlign) FormAlign->UpdateForTool();
  }
  void ControlUpdateOptions() override {
    if (FormControl) FormControl->UpdateOptions();
  }
  void ControlShowToolPage() override {
    if (FormControl) FormControl->ShowToolPage();
  }
  void ControlDrawStampPreview() override {
    if (FormControl) FormControl->DrawStampPreview();
  }
  void ControlDrawToolIcon() override {
    if (FormControl) FormControl->DrawToolIcon();
  }
  void ControlSetToolName(const QString& name) override {
    if (FormControl) FormControl->LabelTool->setText(name);
  }
  const CImageView* ToolbarCurrentIcon() override {
    // Points into the toolbar itself: it is valid only while the toolbar lives, and the picture
    // behind it changes with each tool selected.
    return FormToolbar ? &FormToolbar->currentIcon : nullptr;
  }
};

}  // namespace

IPanelLinks& PanelLinks() {
  // Built on the first call and kept until the program ends, so the reference may be held.
  static CPanelSet links;
  return links;
}

void CreatePanelForms() {
  CreateFormInstance(FormNavi);
  CreateFormInstance(FormLayer);
  CreateFormInstance(FormObject);
  CreateFormInstance(FormBrush);
  CreateFormInstance(FormBrushControl);
  CreateFormInstance(FormColor);
  CreateFormInstance(FormPalette);
  // Its default place is to the left of the colour panel, so FormColor has to be made first;
  // otherwise MoveBeside gets null and keeps the toolbar where it is.
  CreateFormInstance(FormToolbar);
  CreateFormInstance(FormAlign);  // the tool-option panel's default place is under it
  CreateFormInstance(FormControl);
}

// Runs in the exact reverse of the creation order, so a panel goes before those it was placed
// beside. The panels are children of the host's window and Qt deletes children with their parent,
// so this has to run before that window is destroyed, or FormToolbar would point at a deleted
// object.
void DestroyPanelForms() {
  DestroyFormInstance(FormControl);
  DestroyFormInstance(FormAlign);
  DestroyFormInstance(FormToolbar);
  DestroyFormInstance(FormPalette);
  DestroyFormInstance(FormColor);
  DestroyFormInstance(FormBrushControl);
  DestroyFormInstance(FormBrush);
  DestroyFormInstance(FormObject);
  DestroyFormInstance(FormLayer);
  DestroyFormInstance(FormNavi);
}

}  // namespace gesk
