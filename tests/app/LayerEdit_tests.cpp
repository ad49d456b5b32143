// The layer panel's size and area commands run by the main window on the
// active page: resize through the size dialog, extend, shrink, homogenize,
// mirror and rotate, each one step with its label.

#include <gtest/gtest.h>
#include <QApplication>

#include <string>

#include "app/HeadlessMainWindow.h"
#include "app/childwin.h"
#include "base/MessageText.h"
#include "base/TextConvert.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaUndo.h"
#include "platform/MessageBoxHost.h"
#include "ui/dialogs/HomoWin.h"
#include "ui/dialogs/ModalSeam.h"
#include "ui/dialogs/NewWin.h"
#include "ui/dialogs/ResampleWin.h"
#include "ui/dialogs/SelectExtendWin.h"
#include "ui/panels/LayerWin.h"

namespace gesk {
namespace {

class LayerEdit : public HeadlessMainWindow {
 protected:
  LayerEdit() { ClearModalScripts(); }
  ~LayerEdit() override { ClearModalScripts(); }

  // A page of one 8bpp layer.
  TMDIChild* NewPage(int w, int h) {
    FormNew->EditWidth->setText(QString::number(w));
    FormNew->EditHeight->setText(QString::number(h));
    FormNew->ComboBoxDpi->setCurrentIndex(2);
    FormNew->ComboBoxLayer->setCurrentIndex(1);
    ScriptModalOk("FormNew");
    TMDIChild* child = form->FileNewItemClick();
    EXPECT_NE(child, nullptr);
    QApplication::processEvents();
    return child;
  }
  CMangaLayer& Layer() { return *child->GetEngine()->GetCurrentLayer(); }
  std::string LastLabel() {
    const TUndoData* u = child->GetUndo()->PeekUndo();
    return u ? u->label : "";
  }
  int Steps() { return child->GetUndo()->GetCount(); }
  // Sets the edit menu's enabling as opening the menu does, then runs the item.
  void Run(QAction* item) {
    FormLayer->EditItemClick();
    ASSERT_TRUE(item->isEnabled()) << item->objectName().toStdString();
    item->trigger();
  }
  int Ink(int x, int y) { return Layer().GetTile8().GetPixel(x, y); }

  TMDIChild* child = nullptr;
};

TEST_F(LayerEdit, ResizeTakesTheSizeDialogsPixelsAndAsksOnlyToGrow) {
  child = NewPage(100, 100);
  ASSERT_EQ(Layer().GetWidth(), 100);

  // Both sizes start at the layer's; 200 x 100 without the aspect rule asks
  // with the new size and, answered OK, records one step.
  ScriptModalOk("FormResample", [&](QDialog& d) {
    auto& f = static_cast<TFormResample&>(d);
    EXPECT_EQ(f.windowTitle().toStdString(), SjisToUtf8(GetMessageText(26)));
    EXPECT_EQ(f.EditWidth->text().toStdString(), "100");
    EXPECT_EQ(f.EditHeight->text().toStdString(), "100");
    EXPECT_FALSE(f.EditDpi->isEnabled());
    f.CheckBoxAspect->setChecked(false);
    f.EditWidth->setText("200");
    f.EditWidthKeyUp();
  });
  headless.messageBox.QueueAnswer(kMessageAnswerOk);
  Run(FormLayer->EditZoomItem);
  ASSERT_EQ(headless.messageBox.Calls().size(), 1u);
  const std::string asked = headless.messageBox.Calls()[0].text;
  EXPECT_EQ(asked, SjisToUtf8(GetMessageText(102)) + "\n\n200 px * 100 px");
  EXPECT_EQ(Layer().GetWidth(), 200);
  EXPECT_EQ(Layer().GetHeight(), 100);
  EXPECT_EQ(Steps(), 1);
  EXPECT_EQ(LastLabel(), "Layer (Resize)");
  EXPECT_TRUE(FormResample->EditDpi->isEnabled());

  // The question answered Cancel records nothing.
  ScriptModalOk("FormResample", [&](QDialog& d) {
    auto& f = static_cast<TFormResample&>(d);
    f.CheckBoxAspect->setChecked(false);
    f.EditHeight->setText("300");
    f.EditHeightKeyUp();
  });
  headless.messageBox.QueueAnswer(kMessageAnswerCancel);
  Run(FormLayer->EditZoomItem);
  EXPECT_EQ(headless.messageBox.Calls().size(), 2u);
  EXPECT_EQ(Layer().GetHeight(), 100);
  EXPECT_EQ(Steps(), 1);

  // With the aspect rule the height follows the layer's own 2 : 1, not the
  // square canvas; a smaller size never asks (the layer keeps its area).
  ScriptModalOk("FormResample", [&](QDialog& d) {
    auto& f = static_cast<TFormResample&>(d);
    EXPECT_EQ(f.EditWidth->text().toStdString(), "200");
    f.CheckBoxAspect->setChecked(true);
    f.EditWidth->setText("120");
    f.EditWidthKeyUp();
    EXPECT_EQ(f.EditHeight->text().toStdString(), "60");
  });
  Run(FormLayer->EditZoomItem);
  EXPECT_EQ(headless.messageBox.Calls().size(), 2u);
  EXPECT_EQ(Steps(), 2);
  EXPECT_EQ(LastLabel(), "Layer (Resize)");

  // Cancel in the dialog, or the same size, records nothing.
  ScriptModal("FormResample", {}, mrCancel);
  Run(FormLayer->EditZoomItem);
  ScriptModalOk("FormResample");
  Run(FormLayer->EditZoomItem);
  EXPECT_EQ(Steps(), 2);
}

TEST_F(LayerEdit, AreaCommandsRunOnThePageAsOneStepEach) {
  child = NewPage(64, 64);
  for (int y = 20; y < 30; ++y)
    for (int x = 20; x < 30; ++x) Layer().GetTile8().SetPixel(x, y, 100);

  // Extend by the dialog's amount, under the extend caption.
  ScriptModalOk("FormSelectExtend", [&](QDialog& d) {
    auto& f = static_cast<TFormSelectExtend&>(d);
    EXPECT_EQ(f.windowTitle().toStdString(), SjisToUtf8(GetMessageText(97)));
    f.UpDownPixel->setValue(3);
  });
  Run(FormLayer->EditExtendItem);
  EXPECT_EQ(Steps(), 1);
  EXPECT_EQ(LastLabel(), "Layer (Extend)");
  EXPECT_NE(Ink(32, 25), 0);
  EXPECT_EQ(Ink(34, 25), 0);

  // Shrink, under the shrink caption.
  ScriptModalOk("FormSelectExtend", [&](QDialog& d) {
    auto& f = static_cast<TFormSelectExtend&>(d);
    EXPECT_EQ(f.windowTitle().toStdString(), SjisToUtf8(GetMessageText(98)));
    f.UpDownPixel->setValue(5);
  });
  Run(FormLayer->EditShrinkItem);
  EXPECT_EQ(Steps(), 2);
  EXPECT_EQ(LastLabel(), "Layer (Shrink)");
  EXPECT_EQ(Ink(18, 25), 0);
  EXPECT_NE(Ink(25, 25), 0);

  // Cancel runs nothing.
  ScriptModal("FormSelectExtend", {}, mrCancel);
  Run(FormLayer->EditExtendItem);
  EXPECT_EQ(Steps(), 2);

  // Homogenize: every inked pixel takes the typed density.
  ScriptModalOk("FormHomo", [&](QDialog& d) {
    auto& f = static_cast<TFormHomo&>(d);
    f.EditValue->setText("200");
    f.EditValueKeyUp();
  });
  Run(FormLayer->EditHomogenItem);
  EXPECT_EQ(Steps(), 3);
  EXPECT_EQ(LastLabel(), "Layer (Homogenize)");
  EXPECT_EQ(Ink(25, 25), 200);
  EXPECT_EQ(Ink(5, 5), 0);

  // Mirror and a quarter turn.
  const int before = Ink(25, 25);
  Run(FormLayer->EditRotateMirrorItem);
  EXPECT_EQ(Steps(), 4);
  EXPECT_EQ(LastLabel(), "Layer Edit (Mirror)");
  EXPECT_EQ(Ink(63 - 25, 25), before);
  Run(FormLayer->EditRotateRightItem);
  EXPECT_EQ(Steps(), 5);
  EXPECT_EQ(LastLabel(), "Layer (Rotate)");
}

}  // namespace
}  // namespace gesk
