#include "ui/ColorDialog.h"

#include <gtest/gtest.h>
#include <QColorDialog>
#include <QTimer>

#include <functional>

#include "support/QtTestApp.h"

namespace gesk {
namespace {

// Runs `answer` on the colour dialog once it is shown.
void WhenShown(std::function<void(QColorDialog&)> answer) {
  QTimer::singleShot(0, [answer] {
    auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    answer(*dialog);
  });
}

TEST(PickColorDialog, StartsAtTheColourAndStoresItOnlyOnOk) {
  CQtTestApp app;
  uint32_t colour = 0xAB0080FFu;  // red in the low byte, a stray top byte
  QColor shown;
  WhenShown([&shown](QColorDialog& d) {
    shown = d.currentColor();
    d.setCurrentColor(QColor(1, 2, 3));
    d.reject();
  });
  EXPECT_EQ(PickColorDialog(nullptr, 0, colour), 0);
  EXPECT_EQ(shown, QColor(0xFF, 0x80, 0x00));
  EXPECT_EQ(colour, 0xAB0080FFu);

  WhenShown([](QColorDialog& d) {
    d.setCurrentColor(QColor(0x12, 0x34, 0x56));
    d.accept();
  });
  EXPECT_EQ(PickColorDialog(nullptr, 0, colour), 1);
  EXPECT_EQ(colour, 0x00563412u);
}

}  // namespace
}  // namespace gesk
