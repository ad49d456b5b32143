#pragma once

// The program's application object: the last guard of the event loop. Memory
// that runs out in any event handler whose command did not refuse by itself
// becomes the out-of-memory warning, and the program goes on with every
// document open. It speaks Qt's own words (the message boxes' buttons, the
// file dialogs and their questions) in Japanese, as the program speaks its
// own, from before any window is made.

#include <QApplication>
#include <QTranslator>

namespace gesk {

class TApplication : public QApplication {
 public:
  TApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;

 private:
  QTranslator qtWords_;
};

}  // namespace gesk
