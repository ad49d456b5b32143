#include "app/main.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

TEST(TMainForm, OpensWithProgramTitle) {
  int argc = 1;
  char name[] = "kelvor";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  gesk::TMainForm form;
  form.show();
  EXPECT_EQ(form.windowTitle().toStdString(), "kelvor+");
  EXPECT_EQ(form.objectName().toStdString(), "TMainForm");
}

}  // namespace
