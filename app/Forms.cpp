#include "app/Forms.h"

#include "ui/dialogs/DialogForms.h"
#include "ui/dialogs/ModalSeam.h"
#include "ui/panels/PanelForms.h"

namespace gesk {

void CreateForms() {
  CreatePanelForms();
  CreateDialogForms();
  // Until the new-page dialog is built, File > New makes a page of its
  // defaults.
  SetModalAnswersOk("FormNew", true);
}

void DestroyForms() {
  DestroyDialogForms();
  DestroyPanelForms();
}

}  // namespace gesk
