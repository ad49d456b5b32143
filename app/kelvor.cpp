#include <QApplication>

#include "app/Forms.h"
#include "app/QtPlatform.h"
#include "app/main.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("kelvor+");
  gesk::CQtPlatform platform(app);
  gesk::TMainForm form;
  gesk::CreateForms();
  form.show();
  const int result = QApplication::exec();
  gesk::DestroyForms();
  return result;
}
