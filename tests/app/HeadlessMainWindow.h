// A main window with its panels on a headless platform (manual ticks, keys,
// scripted message boxes, a pen tablet) and a private settings folder; the
// timers run only where a test ticks them.
#pragma once

#include <gtest/gtest.h>
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

#include "app/Application.h"
#include "app/Forms.h"
#include "app/PrivateSettings.h"
#include "app/main.h"
#include "document/ToolState.h"
#include "input/Shortcuts.h"
#include "platform/Platform.h"
#include "ui/dialogs/ModalSeam.h"

namespace gesk {

class HeadlessMainWindow : public ::testing::Test {
 protected:
  HeadlessMainWindow() {
    ResetShortcuts();
    GetToolState() = TToolState();
    form = std::make_unique<TMainForm>(nullptr, program.path().toStdString());
    CreateForms();
    // File > New makes a page of the new-page dialog's values without a
    // script of its own.
    SetModalAnswersOk("FormNew", true);
    form->TimerWatch->stop();
    form->TimerTablet->stop();
    form->TimerAnt->stop();
    form->resize(1200, 900);
    form->show();
    headless.tick.Set(100000);
  }
  ~HeadlessMainWindow() override {
    SetBusyFlag(0);
    SetModalAnswersOk("FormNew", false);
    form.reset();
    DestroyForms();
  }

  int argc = 1;
  char name[8] = "kelvor";
  char* argv[2] = {name, nullptr};
  TApplication app{argc, argv};
  CPrivateSettings settings;
  QTemporaryDir program;
  CHeadlessPlatform headless;
  CPlatformScope scope{headless.Services()};
  std::unique_ptr<TMainForm> form;
};

}  // namespace gesk
