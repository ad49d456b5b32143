#include "ui/panels/PanelForms.h"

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

namespace {

template <class T>
void Create(T*& instance) {
  if (!instance) instance = new T;
}

template <class T>
void Destroy(T*& instance) {
  delete instance;
  instance = nullptr;
}

}  // namespace

void CreatePanelForms() {
  Create(FormNavi);
  Create(FormLayer);
  Create(FormObject);
  Create(FormBrush);
  Create(FormBrushControl);
  Create(FormColor);
  Create(FormPalette);
  Create(FormToolbar);
  Create(FormControl);
  Create(FormAlign);
}

void DestroyPanelForms() {
  Destroy(FormAlign);
  Destroy(FormControl);
  Destroy(FormToolbar);
  Destroy(FormPalette);
  Destroy(FormColor);
  Destroy(FormBrushControl);
  Destroy(FormBrush);
  Destroy(FormObject);
  Destroy(FormLayer);
  Destroy(FormNavi);
}

}  // namespace gesk
