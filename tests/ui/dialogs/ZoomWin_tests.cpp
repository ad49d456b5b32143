// The scale dialog as the object panel uses it: both boxes start at "100",
// the caption says which scale, the linked box copies text as typed.

#include <gtest/gtest.h>

#include <string>

#include "base/MessageText.h"
#include "base/TextConvert.h"
#include "support/QtTestApp.h"
#include "ui/FormInstance.h"
#include "ui/dialogs/ModalSeam.h"
#include "ui/dialogs/ZoomWin.h"

namespace gesk {
namespace {

class ZoomDialog : public ::testing::Test {
 protected:
  ZoomDialog() { CreateFormInstance(FormZoom); }
  ~ZoomDialog() override {
    ClearModalScripts();
    DestroyFormInstance(FormZoom);
  }
  CQtTestApp app;
};

TEST_F(ZoomDialog, AskScaleFillsShowsAndReadsTheBoxes) {
  FormZoom->EditX->setText("33");
  FormZoom->EditY->setText("44");
  std::string x = "-", y = "-";
  ScriptModalOk("FormZoom", [](QDialog&) {
    EXPECT_EQ(FormZoom->EditX->text().toStdString(), "100");
    EXPECT_EQ(FormZoom->EditY->text().toStdString(), "100");
    FormZoom->EditX->setText("50");
    FormZoom->EditXKeyUp();
  });
  ASSERT_TRUE(FormZoom->AskScale(true, x, y));
  EXPECT_EQ(x, "50");
  EXPECT_EQ(y, "50") << "the linked box copies";
  EXPECT_EQ(FormZoom->windowTitle().toStdString(), SjisToUtf8(GetMessageText(208)));

  // Unlinked, text that is no number stays as typed in its own box.
  ScriptModalOk("FormZoom", [](QDialog&) {
    FormZoom->CheckBox->setChecked(false);
    FormZoom->EditY->setText("7");
    FormZoom->EditX->setText("abc");
    FormZoom->EditXKeyUp();
  });
  ASSERT_TRUE(FormZoom->AskScale(false, x, y));
  EXPECT_EQ(x, "abc");
  EXPECT_EQ(y, "7");
  EXPECT_EQ(FormZoom->windowTitle().toStdString(), SjisToUtf8(GetMessageText(207)));

  x = y = "-";
  ScriptModal("FormZoom", {}, mrCancel);
  EXPECT_FALSE(FormZoom->AskScale(false, x, y));
  EXPECT_EQ(x, "-");
}

}  // namespace
}  // namespace gesk
