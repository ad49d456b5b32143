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
#include "ui/panels/ToolbarWin.h"

namespace gesk {

void CreatePanelForms() {
  CreateFormInstance(FormNavi);
  CreateFormInstance(FormLayer);
  CreateFormInstance(FormObject);
  CreateFormInstance(FormBrush);
  CreateFormInstance(FormBrushControl);
  CreateFormInstance(FormColor);
  CreateFormInstance(FormPalette);
  CreateFormInstance(FormToolbar);
  CreateFormInstance(FormAlign);  // the tool-option panel's default place is under it
  CreateFormInstance(FormControl);
}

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
