#include "app/main.h"

#include <gtest/gtest.h>
#include <QApplication>

#include "base/SysHelpers.h"
#include "platform/Platform.h"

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

TEST(TMainForm, FormCreateSetsTheMessageBoxCaption) {
  int argc = 1;
  char name[] = "kelvor";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  gesk::CHeadlessPlatform headless;
  gesk::CPlatformScope scope(headless.Services());
  gesk::SetMessageBoxCaption("");
  gesk::TMainForm form;
  gesk::ShowMessageBox(&form, "text", 1, 0);
  ASSERT_EQ(headless.messageBox.Calls().size(), 1u);
  EXPECT_EQ(headless.messageBox.Calls()[0].caption, "kelvor+");
}

}  // namespace
