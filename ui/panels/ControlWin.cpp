#include "ui/panels/ControlWin.h"

#include <QVBoxLayout>

namespace gesk {

TFormControl* FormControl = nullptr;

namespace {

QCheckBox* AddCheckBox(QWidget* form, const char* name, const char* text, bool checked) {
  auto* box = new QCheckBox(QString::fromUtf8(text), form);
  box->setObjectName(name);
  box->setChecked(checked);
  form->layout()->addWidget(box);
  return box;
}

}  // namespace

TFormControl::TFormControl() : TPanelForm("TFormControl", "ツールオプション", "ControlWindow") {
  setLayout(new QVBoxLayout);
  CheckBoxBrushPress = AddCheckBox(this, "CheckBoxBrushPress", "筆圧適用", true);
  CheckBoxErasePressureSize = AddCheckBox(this, "CheckBoxErasePressureSize", "筆圧サイズ", true);
  CheckBoxErasePressureTrans = AddCheckBox(this, "CheckBoxErasePressureTrans", "筆圧透明度", false);
  TimerUpdate = new QTimer(this);
  TimerUpdate->setObjectName("TimerUpdate");
  TimerUpdate->setInterval(250);
}

}  // namespace gesk
