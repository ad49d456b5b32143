// Pictures for review by eye (only when KV_SHEET_DIR is set): each colour
// dialog beside the canvas showing its preview, as a user sees them after
// moving its controls.

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <cstdlib>
#include <functional>
#include <string>

#include "image/ColorModel.h"
#include "support/FilterDialogHost.h"
#include "support/QtTestApp.h"
#include "ui/dialogs/FilterBalanceWin.h"
#include "ui/dialogs/FilterChannelWin.h"
#include "ui/dialogs/FilterDialogs.h"
#include "ui/dialogs/FilterHSVWin.h"
#include "ui/dialogs/FilterLevelWin.h"
#include "ui/dialogs/FilterTonecurveWin.h"
#include "ui/dialogs/ModalSeam.h"

namespace gesk {
namespace {

// Paints a colourful page, opens each of the five colour dialogs on it, moves the controls and
// saves the canvas and the dialog as one picture named after the form. SaveSheet is called from
// inside the modal script, since the preview is on the canvas only while the dialog is open.
// Cancel then closes the dialog and the next one starts with a new host and page. No pixel is
// checked, and without the environment variable the test is skipped before Qt is started.
constexpr int kW = 480, kH = 320;

// Hue across, value down, a grey band at the bottom.
void PaintPage(CMangaLayer& layer) {
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      Pixel32 p = 0xFF000000u;
      // Rows 261 to 319 are the grey ramp. Above it hue runs with x, and both saturation and value
      // fall with y; at row 160, for example, they are 700 and 180.
      if (y > kH - 60)
        p |= uint32_t(x * 255 / kW) * 0x010101u;
      else
        HsvToRgbInt(x * 3599 / kW, 1000 - y * 600 / kH, 255 - y * 150 / kH, p);
      layer.GetTile32().SetPixel(x, y, p);
    }
}

// The canvas and the dialog side by side.
void SaveSheet(const std::string& name, const CFilterDialogHost& host, QDialog& form) {
  const QPixmap dialog = form.grab();
  QImage sheet(kW + 16 + dialog.width(), std::max(kH, dialog.height()), QImage::Format_RGB32);
  sheet.fill(0xFF808080u);
  QImage canvas(kW, kH, QImage::Format_RGB32);
  // Copies what the fake window shows, not the layer, because the preview exists only on screen.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) canvas.setPixel(x, y, host.window.PixelAt(x, y));
  QPainter painter(&sheet);
  painter.drawImage(0, 0, canvas);
  painter.drawPixmap(kW + 16, 0, dialog);
  // Ends the painting before the image is saved.
  painter.end();
  sheet.save(
      QString::fromStdString(std::string(std::getenv("KV_SHEET_DIR")) + "/" + name + ".png"));
}

// Press at the first point, a held move to each point including the first, release at the last.
// The path must hold at least one point.
void Drag(TFormFilterDrawn& form, std::initializer_list<std::pair<int, int>> path) {
  form.FormMouseDown(path.begin()->first, path.begin()->second, 0);
  for (const auto& [x, y] : path) form.FormMouseMove(x, y, true);
  form.FormMouseUp((path.end() - 1)->first, (path.end() - 1)->second, 0);
}

TEST(FilterColorSheet, DialogsOverTheirPreviews) {
  if (!std::getenv("KV_SHEET_DIR")) GTEST_SKIP() << "KV_SHEET_DIR is not set";
  // A local, destroyed when the test returns, so the forms made after it must be deleted before
  // then.
  CQtTestApp app;
  FormFilterLevel = new TFormFilterLevel;
  FormFilterTonecurve = new TFormFilterTonecurve;
  FormFilterHSV = new TFormFilterHSV;
  FormFilterChannel = new TFormFilterChannel;
  FormFilterBalance = new TFormFilterBalance;
  const struct {
    const char* form;
    std::function<void()> open;
    std::function<void()> play;
  } sheets[] = {
      {"FormFilterLevel", [] { ShowLevelsDialog(1); },
       [] {
         Drag(*FormFilterLevel, {{44, 115}, {44 + 40, 115}});
         Drag(*FormFilterLevel, {{44 + 128, 115}, {44 + 110, 115}});
         Drag(*FormFilterLevel, {{44 + 255, 143}, {44 + 220, 143}});
       }},
      {"FormFilterTonecurve", [] { ShowTonecurveDialog(); },
       [] {
         FormFilterTonecurve->ComboBoxCh->setCurrentIndex(1);
         Drag(*FormFilterTonecurve, {{4 + 128, 4 + 127}, {4 + 128, 4 + 60}});
       }},
      {"FormFilterHSV", [] { ShowHSVDialog(); },
       [] {
         FormFilterHSV->TrackBarH->setValue(120);
         FormFilterHSV->TrackBarS->setValue(60);
       }},
      {"FormFilterChannel", [] { ShowChannelDialog(); },
       [] {
         FormFilterChannel->TrackBarR->setValue(0);
         FormFilterChannel->TrackBarB->setValue(200);
       }},
      {"FormFilterBalance", [] { ShowBalanceDialog(); },
       [] {
         Drag(*FormFilterBalance, {{64 + 100, 17}, {64 + 180, 17}});
       }},
  };
  for (const auto& s : sheets) {
    CFilterDialogHost host(kW, kH, kLayer32);
    SetFilterHost(&host);
    PaintPage(host.Layer());
    ScriptModal(
        s.form,
        [&](QDialog& form) {
          s.play();
          SaveSheet(s.form, host, form);
        },
        mrCancel);
    s.open();
    // The host ends with this pass of the loop, so its pointer is dropped first.
    SetFilterHost(nullptr);
  }
  ClearModalScripts();
  delete FormFilterLevel;
  delete FormFilterTonecurve;
  delete FormFilterHSV;
  delete FormFilterChannel;
  delete FormFilterBalance;
  FormFilterLevel = nullptr;
  FormFilterTonecurve = nullptr;
  FormFilterHSV = nullptr;
  FormFilterChannel = nullptr;
  FormFilterBalance = nullptr;
}

}  // namespace
}  // namespace gesk
