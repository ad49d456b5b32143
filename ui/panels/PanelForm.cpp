#include "ui/panels/PanelForm.h"

#include "base/CallLog.h"

namespace gesk {

TPanelForm::TPanelForm(const char* formClass, const char* caption, const char* section)
    : QWidget(nullptr, Qt::Tool), formClass_(formClass), section_(section) {
  setObjectName(QString::fromStdString(formClass_.substr(1)));  // TFormLayer: FormLayer
  setWindowTitle(QString::fromUtf8(caption));
}

void TPanelForm::SaveSettings() { Record("SaveSettings", {}, section_); }

void TPanelForm::ShowAtDefault(const char* member) {
  Record(member);
  shown = true;
  show();
}

void TPanelForm::Record(const char* member, std::initializer_list<double> args,
                        const std::string& text) const {
  StandInCalls().Add(formClass_ + "::" + member, args, text);
}

}  // namespace gesk
