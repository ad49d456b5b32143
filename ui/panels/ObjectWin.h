#pragma once

// The vector-object panel: the objects of the current vector layer, or
// information on a raster layer. For now it lists nothing and records its
// calls.

#include <QStatusBar>

#include <cstdint>

#include "ui/panels/PanelForm.h"

namespace gesk {

class TFormObject : public TPanelForm {
 public:
  TFormObject();

  void Redraw() { Record("Redraw"); }
  void PollHover() { Record("PollHover"); }
  void SetDefaultPlacement() { ShowAtDefault("SetDefaultPlacement"); }
  // Opens the editor of the object at the index of the current layer.
  void EditObjectProperties(int32_t index) { Record("EditObjectProperties", {double(index)}); }
  // Opens the text editor for a new text object at a canvas point.
  void AddTextObject(int32_t x, int32_t y) { Record("AddTextObject", {double(x), double(y)}); }
  // Deletes the selected objects of the active vector layer.
  void ObjectDeleteItemClick() { Record("ObjectDeleteItemClick"); }

  QStatusBar* StatusBar;  // one simple text
};

extern TFormObject* FormObject;

}  // namespace gesk
