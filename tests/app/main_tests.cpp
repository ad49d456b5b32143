#include "app/main.h"

#include <QApplication>
#include <gtest/gtest.h>

#include "base/SysHelpers.h"
#include "platform/Platform.h"

namespace {

class TMainForm : public ::testing::Test {
 protected:
  int argc = 1;
  char name[8] = "kelvor";
  char* argv[2] = {name, nullptr};
  QApplication app{argc, argv};
};

TEST_F(TMainForm, OpensWithProgramTitle) {
  gesk::TMainForm form;
  form.show();
  EXPECT_EQ(form.windowTitle().toStdString(), "kelvor+");
  EXPECT_EQ(form.objectName().toStdString(), "TMainForm");
}

TEST_F(TMainForm, FormCreateSetsTheMessageBoxCaption) {
  gesk::CHeadlessPlatform headless;
  gesk::CPlatformScope scope(headless.Services());
  gesk::SetMessageBoxCaption("");
  gesk::TMainForm form;
  gesk::ShowMessageBox(&form, "text", 1, 0);
  ASSERT_EQ(headless.messageBox.Calls().size(), 1u);
  EXPECT_EQ(headless.messageBox.Calls()[0].caption, "kelvor+");
}

}  // namespace
