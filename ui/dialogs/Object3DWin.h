#pragma once

// The 3D scene editor: edits the objects and camera of a 3D scene object.
// It is created at start-up and stays hidden until a scene is edited: the
// shortcut commands run only while it exists and is hidden.

#include "ui/dialogs/DialogForm.h"

namespace gesk {

class TFormObject3D : public TDialogForm {
 public:
  TFormObject3D();
};

extern TFormObject3D* FormObject3D;

}  // namespace gesk
