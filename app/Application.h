#pragma once

// The program's application object: the last guard of the event loop. Memory
// that runs out in any event handler whose command did not refuse by itself
// becomes the out-of-memory warning, and the program goes on with every
// document open.

#include <QApplication>

namespace gesk {

class TApplication : public QApplication {
 public:
  TApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace gesk
