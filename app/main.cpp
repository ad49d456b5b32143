#include "app/main.h"

#include "app/PreviewFormats.h"
#include "base/CallLog.h"
#include "base/SysHelpers.h"

namespace gesk {

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) { FormCreate(); }

TMainForm::~TMainForm() = default;

void TMainForm::FormCreate() {
  setObjectName("TMainForm");
  setWindowTitle("kelvor+");
  SetMessageBoxCaption("kelvor+");
  resize(1024, 768);
  RegisterPreviewFormats();
}

bool TMainForm::OpenFile(const std::string& path, bool recent) {
  StandInCalls().Add("TMainForm::OpenFile", {recent ? 1.0 : 0.0}, path);
  return false;
}

}  // namespace gesk
