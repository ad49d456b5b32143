#include <QApplication>

#include "app/QtPlatform.h"
#include "app/main.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("kelvor+");
  gesk::CQtPlatform platform(app);
  gesk::TMainForm form;
  form.show();
  return QApplication::exec();
}
