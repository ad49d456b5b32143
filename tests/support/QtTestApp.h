#pragma once

#include <QApplication>

// A QApplication for a test, holding the arguments it wants to outlive it.
struct TQtTestApp {
  int argc = 1;
  char name[8] = "kelvor";
  char* argv[2] = {name, nullptr};
  QApplication app{argc, argv};
};
