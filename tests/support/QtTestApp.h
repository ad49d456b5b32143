#pragma once

#include <QApplication>

// QApplication wants argc and argv to outlive it.
struct TQtTestArgs {
  int argc = 1;
  char name[8] = "kelvor";
  char* argv[2] = {name, nullptr};
};

// A QApplication for the lifetime of a test fixture.
class CQtTestApp {
 public:
  CQtTestApp() : app_(args_.argc, args_.argv) {}
  QApplication& app() { return app_; }

 private:
  TQtTestArgs args_;
  QApplication app_;
};
