#pragma once

// What the main-window benchmarks share: the one application object, made
// on first use, and a shown main window with a new A4 page at 600 dpi.

#include <QApplication>
#include <QTimer>

#include "app/Forms.h"
#include "app/main.h"
#include "ui/dialogs/ModalSeam.h"
#include "ui/dialogs/NewWin.h"

inline QApplication& BenchApp() {
  static int argc = 1;
  static char name[] = "kelvor";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Makes the forms, stops the main window's timers and shows it at
// 1400 x 1000.
inline void ShowBenchMainWindow(gesk::TMainForm& form) {
  gesk::CreateForms();
  form.TimerWatch->stop();
  form.TimerTablet->stop();
  form.TimerAnt->stop();
  form.resize(1400, 1000);
  form.show();
}

// A new page of 4961 x 7016 at 600 dpi; null when none was made.
inline gesk::TMDIChild* NewA4Page(gesk::TMainForm& form) {
  gesk::FormNew->EditWidth->setText("4961");
  gesk::FormNew->EditHeight->setText("7016");
  gesk::FormNew->ComboBoxDpi->setCurrentIndex(2);
  gesk::ScriptModalOk(gesk::FormNew->objectName());  // the dialog answers OK at once
  return form.FileNewItemClick();
}
