#pragma once

// The About box: the program's logo, its version and build date, and OK.

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

namespace gesk {

class TAboutBox : public QDialog {
 public:
  TAboutBox();

  // Shows the box modally (scripted in tests like every form).
  int ShowModal();
  // The version text the status bar shows.
  static QString VersionText();

  QLabel* Image1;
  QPushButton* BitBtn1;
  QStatusBar* StatusBar;
};

extern TAboutBox* AboutBox;

}  // namespace gesk
