#include "app/Forms.h"
#include "ui/panels/BrushControlWin.h"
#include "ui/panels/BrushWin.h"
#include "ui/panels/ColorWin.h"
#include "ui/panels/ControlWin.h"
#include "ui/panels/NaviWin.h"
#include "ui/panels/PaletteWin.h"
#include "ui/panels/ToolbarWin.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <initializer_list>
#include <memory>

#include <QWidget>

#include "app/PrivateSettings.h"
#include "app/main.h"
#include "ui/dialogs/ModalSeam.h"
#include "ui/dialogs/NewWin.h"
#include "ui/dialogs/Object3DWin.h"
#include "ui/panels/AlignWin.h"
#include "ui/panels/LayerWin.h"
#include "ui/panels/ObjectWin.h"

namespace gesk {
namespace {

class Forms : public ::testing::Test {
 protected:
  int argc = 1;
  char name[8] = "kelvor";
  char* argv[2] = {name, nullptr};
  QApplication app{argc, argv};
  CPrivateSettings settings;
};

TEST_F(Forms, StartUpCreatesEveryPanelAndDialogOnceAndHidden) {
  TMainForm form;
  CreateForms();
  form.show();
  const int count = QApplication::topLevelWidgets().size();
  CreateForms();  // a second call makes no second instance
  EXPECT_EQ(QApplication::topLevelWidgets().size(), count);
  EXPECT_GE(count, 29);

  // The shortcut commands run only while the 3D editor exists and is hidden.
  ASSERT_NE(FormObject3D, nullptr);
  EXPECT_FALSE(FormObject3D->isVisible());
  ASSERT_NE(FormAlign, nullptr);
  ASSERT_NE(FormLayer, nullptr);
  // Panels without a stored place show at their default place on a first start.
  const QWidget* placed[] = {&form,       FormBrush, FormBrushControl, FormNavi,  FormToolbar,
                             FormControl, FormAlign, FormLayer,        FormColor, FormPalette,
                             FormObject};
  for (QWidget* widget : QApplication::topLevelWidgets())
    EXPECT_EQ(widget->isVisible(),
              std::find(std::begin(placed), std::end(placed), widget) != std::end(placed))
        << widget->objectName().toStdString();

  DestroyForms();
  EXPECT_EQ(FormObject3D, nullptr);
  EXPECT_EQ(FormAlign, nullptr);
}

// The panels are tool windows of the main window, shown above it; closing
// and destroying the main window takes them with it, and the shutdown that
// follows finds nothing left to delete twice.
TEST_F(Forms, PanelsAreOwnedByTheMainWindowAndGoWithIt) {
  auto form = std::make_unique<TMainForm>();
  CreateForms();
  form->show();
  for (QWidget* panel : std::initializer_list<QWidget*>{FormNavi, FormLayer, FormBrush,
                                                        FormBrushControl, FormAlign}) {
    ASSERT_NE(panel, nullptr);
    SCOPED_TRACE(panel->objectName().toStdString());
    EXPECT_EQ(panel->parentWidget(), form.get());
    EXPECT_TRUE(panel->isWindow());
    EXPECT_EQ(panel->windowType(), Qt::Tool);
  }
  EXPECT_TRUE(FormBrush->isVisible());
  form->close();
  form.reset();
  EXPECT_EQ(FormNavi, nullptr);
  EXPECT_EQ(FormBrush, nullptr);
  EXPECT_EQ(FormAlign, nullptr);
  DestroyForms();
}

}  // namespace
}  // namespace gesk
