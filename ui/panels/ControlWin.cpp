#include "ui/panels/ControlWin.h"

#include <QVBoxLayout>

namespace gesk {

TFormControl* FormControl = nullptr;

namespace {

QCheckBox* AddCheckBox(QWidget* form, const char* name, const char* text) {
  auto* box = new QCheckBox(QString::fromUtf8(text), form);
  box->setObjectName(name);
  form->layout()->addWidget(box);
  return box;
}

}  // namespace

TFormControl::TFormControl() : TPanelForm("TFormControl", "ツールオプション", "ControlWindow") {
  setLayout(new QVBoxLayout);
  CheckBoxBrushPress = AddCheckBox(this, "CheckBoxBrushPress", "筆圧適用");
  CheckBoxErasePressureSize = AddCheckBox(this, "CheckBoxErasePressureSize", "筆圧でサイズ");
  CheckBoxErasePressureTrans = AddCheckBox(this, "CheckBoxErasePressureTrans", "筆圧で透明度");
  TimerUpdate = new QTimer(this);
  TimerUpdate->setObjectName("TimerUpdate");
  TimerUpdate->setInterval(250);
}

}  // namespace gesk
