#include "ui/panels/ObjectWin.h"

#include <QVBoxLayout>

namespace gesk {

TFormObject* FormObject = nullptr;

TFormObject::TFormObject() : TPanelForm("TFormObject", "情報", "ObjectWindow") {
  setLayout(new QVBoxLayout);
  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName("StatusBar");
  layout()->addWidget(StatusBar);
}

}  // namespace gesk
