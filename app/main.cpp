#include "app/main.h"

#include "base/SysHelpers.h"

namespace gesk {

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) { FormCreate(); }

TMainForm::~TMainForm() = default;

void TMainForm::FormCreate() {
  setObjectName("TMainForm");
  setWindowTitle("kelvor+");
  SetMessageBoxCaption("kelvor+");
  resize(1024, 768);
}

}  // namespace gesk
