#include <QApplication>

#include "app/main.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("kelvor+");
  gesk::TMainForm form;
  form.show();
  return QApplication::exec();
}
