#include "ui/dialogs/Object3DWin.h"

namespace gesk {

TFormObject3D* FormObject3D = nullptr;

TFormObject3D::TFormObject3D() : TDialogForm("TFormObject3D", "3D") {}

}  // namespace gesk
