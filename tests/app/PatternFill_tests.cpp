// The cloud and sand command when the pattern's octaves cannot be had: the
// out-of-memory warning, and neither the layer nor the history changes. A
// cap on single allocations makes the failure (sanitizer builds; elsewhere
// the test is skipped).

#include <gtest/gtest.h>
#include <QApplication>

#include <new>
#include <vector>

#include "app/HeadlessMainWindow.h"
#include "app/childwin.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaUndo.h"
#include "platform/MessageBoxHost.h"
#include "support/FakeEditHost.h"
#include "ui/dialogs/ModalSeam.h"
#include "ui/dialogs/NewWin.h"

extern "C" const char* kv_test_asan_options() {
  return "allocator_may_return_null=1:max_allocation_size_mb=200";
}

namespace gesk {
namespace {

using PatternFill = HeadlessMainWindow;

TEST_F(PatternFill, OctavesThatCannotBeHadAreRefused) {
  void* probe = ::operator new(size_t(260) << 20, std::nothrow);
  if (probe) {
    ::operator delete(probe);
    GTEST_SKIP() << "no allocation cap in this build";
  }
  // The widest page: the sand's finest octave alone is 16384 x 16384.
  FormNew->EditWidth->setText("32760");
  FormNew->EditHeight->setText("2");
  FormNew->ComboBoxDpi->setCurrentIndex(2);
  FormNew->ComboBoxLayer->setCurrentIndex(1);
  TMDIChild* child = form->FileNewItemClick();
  ASSERT_NE(child, nullptr);
  QApplication::processEvents();
  CMangaLayer& layer = *child->GetEngine()->GetCurrentLayer();
  ASSERT_EQ(layer.GetWidth(), 32760);
  layer.GetTile8().SetPixel(5, 1, 77);
  const std::vector<uint32_t> before = testing_ops::LayerPixels(layer);
  const size_t boxes = headless.messageBox.Calls().size();

  form->PatternFill(1);
  ASSERT_EQ(headless.messageBox.Calls().size(), boxes + 1);
  EXPECT_EQ(headless.messageBox.Calls().back().text, "Not enough memory\n\n0 MB");
  EXPECT_EQ(child->GetUndo()->GetCount(), 0);
  EXPECT_EQ(testing_ops::LayerPixels(layer), before);

  // The cloud's octaves are small: it draws.
  form->PatternFill(0);
  EXPECT_EQ(headless.messageBox.Calls().size(), boxes + 1);
  EXPECT_NE(testing_ops::LayerPixels(layer), before);
  ClearModalScripts();
}

}  // namespace
}  // namespace gesk
