// The document dialogs' arithmetic against a plain restatement of it, on
// seeded random inputs: unit conversions and presets of the new-page dialog
// with its status line, recent-style lines and centimetre grid, the
// resolution dialog's aspect rule, the canvas-size corner for every anchor,
// the rotation angle typed and dragged, the panel division, the move
// amounts, the millimetre label, the colour-range picture's mapping and the
// batch queue's rules.

#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "DialogDocHost.h"
#include "docfile/BatchPsd.h"
#include "support/QtTestApp.h"
#include "support/ReferenceRandom.h"
#include "ui/dialogs/DialogForms.h"
#include "ui/dialogs/DialogSettings.h"
#include "ui/dialogs/KomaDivWin.h"
#include "ui/dialogs/ModalSeam.h"
#include "ui/dialogs/MoveWin.h"
#include "ui/dialogs/NewWin.h"
#include "ui/dialogs/PixelAmount.h"
#include "ui/dialogs/ResampleWin.h"
#include "ui/dialogs/ResizeWin.h"
#include "ui/dialogs/RotWin.h"
#include "ui/dialogs/SelectRangeWin.h"

namespace gesk {
namespace {

using refrandom::Cases;
using refrandom::Rng;

// ---- the plain restatement ---------------------------------------------

constexpr int kPixelUnit = 0, kCmUnit = 1, kInchUnit = 2, kPercentUnit = 3;

double RefToPixels(double value, int unit, int dpi, double reference) {
  switch (unit) {
    case kCmUnit:
      return value * dpi / 2.54;
    case kInchUnit:
      return value * dpi;
    case kPercentUnit:
      return value * reference / 100.0;
    default:
      return value;
  }
}

double RefFromPixels(double pixels, int unit, int dpi, double reference) {
  switch (unit) {
    case kCmUnit:
      return pixels * 2.54 / dpi;
    case kInchUnit:
      return pixels / dpi;
    case kPercentUnit:
      return pixels * 100.0 / reference;
    default:
      return pixels;
  }
}

// Half away from zero.
long RefRound(double v) { return v < 0 ? -long(std::floor(-v + 0.5)) : long(std::floor(v + 0.5)); }

// Close to a half: the rounding may go either way with the last bit of the
// conversion constant.
bool NearHalf(double v) { return std::fabs(v - std::floor(v) - 0.5) < 1e-6; }

std::string Fixed(double v, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

// Largest w x h of the content's aspect in the box, one side the box's and
// the other from the two ratios as doubles, truncated (so 30 x 29 in 240
// gives 231, not 232).
void RefFit(int boxW, int boxH, int w, int h, int& outW, int& outH) {
  const double g = double(w) / h, r = double(boxW) / boxH;
  if (r > g) {
    outW = int(boxH * g);
    outH = boxH;
  } else {
    outW = boxW;
    outH = int(boxW / g);
  }
}

void RefAnchor(int W, int H, int w, int h, int anchor, int& x, int& y) {
  const int col = anchor % 3, row = anchor / 3;
  x = col == 0 ? 0 : col == 1 ? W / 2 - w / 2 : W - w;
  y = row == 0 ? 0 : row == 1 ? H / 2 - h / 2 : H - h;
}

// A shown size in a unit: pixel the whole number with the fraction
// dropped (or, for a size the dialog set itself, rounded), the others within
// half a hundredth and at most two decimals.
void ExpectShown(const QString& text, double pixels, int unit, int dpi, double reference,
                 const std::string& where, bool roundedToo = false) {
  if (unit == kPixelUnit) {
    const std::string dropped = std::to_string(long(std::trunc(pixels)));
    if (roundedToo && text.toStdString() != dropped) {
      EXPECT_EQ(text.toStdString(), std::to_string(RefRound(pixels))) << where;
    } else {
      EXPECT_EQ(text.toStdString(), dropped) << where;
    }
    return;
  }
  bool ok = false;
  const double shown = text.toDouble(&ok);
  ASSERT_TRUE(ok) << where << " text " << text.toStdString();
  EXPECT_NEAR(shown, RefFromPixels(pixels, unit, dpi, reference), 0.005 + 1e-9)
      << where << " text " << text.toStdString();
  const int dot = text.indexOf('.');
  if (dot >= 0) {
    EXPECT_LE(text.size() - dot - 1, 2) << where << " text " << text.toStdString();
  }
}

// A number as a user might type it: a whole one, one with decimals, or a
// text that is no number.
std::string TypedNumber(Rng& rng, double lo, double hi, bool allowJunk, int maxDecimals = 3) {
  if (allowJunk && rng.Chance(0.15)) {
    const char* junk[] = {"", "abc", "1,5", "--2", "1e", "."};
    return junk[rng.Int(0, 5)];
  }
  const double v = rng.Real(lo, hi);
  return rng.Chance(0.4) ? std::to_string(long(v)) : Fixed(v, rng.Int(1, maxDecimals));
}

bool RefParse(const std::string& text, double& v) {
  if (text.empty()) return false;
  char* end = nullptr;
  v = std::strtod(text.c_str(), &end);
  return end && *end == 0 && std::isfinite(v) && text != ".";
}

// The edits convert on every key release: the last prefix of what was
// typed that is a number is the one that counts.
bool RefTyped(const std::string& text, double& v) {
  for (size_t n = text.size(); n > 0; --n)
    if (RefParse(text.substr(0, n), v)) return true;
  return false;
}

// ---- the dialogs as their callers see them -----------------------------

class DocumentDialogsReference : public ::testing::Test {
 protected:
  DocumentDialogsReference() { CreateDialogForms(); }
  ~DocumentDialogsReference() override {
    SetFilterHost(nullptr);
    SetDialogSettings(nullptr, "", "");
    DestroyDialogForms();
    ClearModalScripts();
  }
  void Open(int w, int h, int dpi) {
    SetFilterHost(nullptr);
    host = std::make_unique<CDocHost>(w, h, dpi);
    SetFilterHost(host.get());
  }
  static void Type(QLineEdit* edit, const std::string& text) {
    edit->selectAll();
    if (text.empty())
      QTest::keyClick(edit, Qt::Key_Backspace);
    else
      QTest::keyClicks(edit, QString::fromStdString(text));
  }
  static void Pick(QComboBox* box, int index) {
    box->setCurrentIndex(index);
    emit box->activated(index);
  }

  CQtTestApp app;
  std::unique_ptr<CDocHost> host;
};

struct TPreset {
  double w, h;
};
const TPreset kPresets[23] = {
    {25.8, 36.4}, {21.0, 29.8}, {51.6, 36.4},   {42.0, 29.8},  {10.0, 14.8}, {84.1, 118.9},
    {59.4, 84.1}, {42.0, 59.4}, {29.7, 42.0},   {21.0, 29.7},  {14.8, 21.0}, {10.5, 14.8},
    {7.4, 10.5},  {5.2, 7.4},   {103.0, 145.6}, {72.8, 103.0}, {51.5, 72.8}, {36.4, 51.5},
    {25.7, 36.4}, {18.2, 25.7}, {12.8, 18.2},   {9.1, 12.8},   {6.4, 9.1}};

// Random sequences of presets, unit picks, typed sizes and resolutions: the
// pixel sizes, the status line and the texts shown follow the restatement.
TEST_F(DocumentDialogsReference, NewPageSizesFollowUnitsPresetsAndResolution) {
  TFormNew& form = *FormNew;
  Rng rng(6001);
  const int dpis[] = {1200, 720, 600, 350, 300, 150, 96, 72, 1, 2400};
  for (int c = 0; c < Cases(12); ++c) {
    // Start from a known state: pixels at 600 dpi.
    form.ComboBoxDpi->setEditText("600");
    form.ApplyDpi();
    Pick(form.ComboBoxX, kPixelUnit);
    Pick(form.ComboBoxY, kPixelUnit);
    Type(form.EditWidth, "2000");
    Type(form.EditHeight, "2000");
    double w = 2000, h = 2000;
    int unitX = kPixelUnit, unitY = kPixelUnit, dpi = 600;
    for (int step = 0; step < 25; ++step) {
      const int op = rng.Int(0, 4);
      std::string where = "case " + std::to_string(c) + " step " + std::to_string(step);
      double slack = 0;  // a half hundredth that a redisplay may round away
      if (op == 0) {
        const int p = rng.Int(0, 22);
        Pick(form.ComboBoxType, p);
        unitX = unitY = kCmUnit;
        w = RefToPixels(kPresets[p].w, kCmUnit, dpi, 0);
        h = RefToPixels(kPresets[p].h, kCmUnit, dpi, 0);
        where += " preset " + std::to_string(p);
        EXPECT_EQ(form.EditWidth->text().toStdString(), Fixed(kPresets[p].w, 1)) << where;
        EXPECT_EQ(form.EditHeight->text().toStdString(), Fixed(kPresets[p].h, 1)) << where;
        EXPECT_EQ(form.ComboBoxType->currentIndex(), p) << where;
      } else if (op == 1) {
        const bool isX = rng.Chance(0.5);
        const int unit = rng.Int(0, 2);
        const bool changed = unit != (isX ? unitX : unitY);
        Pick(isX ? form.ComboBoxX : form.ComboBoxY, unit);
        (isX ? unitX : unitY) = unit;
        where += " unit " + std::to_string(unit);
        if (changed)
          ExpectShown((isX ? form.EditWidth : form.EditHeight)->text(), isX ? w : h, unit, dpi, 0,
                      where);
      } else if (op == 2 || op == 3) {
        const bool isX = op == 2;
        const int unit = isX ? unitX : unitY;
        const std::string text = unit == kPixelUnit ? TypedNumber(rng, 1, 30000, true)
                                 : unit == kCmUnit  ? TypedNumber(rng, 0.1, 120, true)
                                                    : TypedNumber(rng, 0.05, 50, true);
        Type(isX ? form.EditWidth : form.EditHeight, text);
        double v = 0;
        if (RefTyped(text, v)) (isX ? w : h) = RefToPixels(v, unit, dpi, 0);
        where += " typed '" + text + "'";
        EXPECT_EQ(form.ComboBoxType->currentIndex(), -1) << where;
      } else {
        dpi = dpis[rng.Int(0, 9)];
        // Lengths in cm or inch keep their length, as the edits show it.
        double shownW = 0, shownH = 0;
        const bool lengthW =
            unitX != kPixelUnit && RefParse(form.EditWidth->text().toStdString(), shownW);
        const bool lengthH =
            unitY != kPixelUnit && RefParse(form.EditHeight->text().toStdString(), shownH);
        if (lengthW) w = RefToPixels(shownW, unitX, dpi, 0);
        if (lengthH) h = RefToPixels(shownH, unitY, dpi, 0);
        if (rng.Chance(0.5)) {
          form.ComboBoxDpi->setEditText(QString::number(dpi));
          form.ApplyDpi();
        } else {
          // Cleared and typed, as a user does: the empty text in between
          // is no resolution.
          Type(form.ComboBoxDpi->lineEdit(), "");
          Type(form.ComboBoxDpi->lineEdit(), std::to_string(dpi));
          // Each key shows the lengths again, with at most two decimals.
          // An edit that held no number is shown at the first digit's
          // resolution, and that length is kept from then on.
          const int first = std::to_string(dpi)[0] - '0';
          if (unitX != kPixelUnit && !lengthW) shownW = RefFromPixels(w, unitX, first, 0);
          if (unitY != kPixelUnit && !lengthH) shownH = RefFromPixels(h, unitY, first, 0);
          if (unitX != kPixelUnit) w = RefToPixels(std::round(shownW * 100) / 100, unitX, dpi, 0);
          if (unitY != kPixelUnit) h = RefToPixels(std::round(shownH * 100) / 100, unitY, dpi, 0);
          slack = RefToPixels(0.0051, kInchUnit, dpi, 0);
        }
        where += " dpi " + std::to_string(dpi);
      }
      ASSERT_NEAR(form.sizes.Width(), w, 1e-6 * std::max(1.0, w) + slack) << where;
      ASSERT_NEAR(form.sizes.Height(), h, 1e-6 * std::max(1.0, h) + slack) << where;
      w = form.sizes.Width();
      h = form.sizes.Height();
      if (slack == 0 && !NearHalf(w) && !NearHalf(h)) {
        EXPECT_EQ(form.StatusBar->currentMessage().toStdString(),
                  std::to_string(RefRound(w)) + " * " + std::to_string(RefRound(h)) + " pixel")
            << where;
      }
    }
  }
  // A resolution that is no number changes nothing, on a unit pick either.
  Pick(form.ComboBoxX, kCmUnit);
  Type(form.EditWidth, "10");
  const double before = form.sizes.Width();
  const QString shown = form.EditWidth->text();
  form.ComboBoxDpi->setEditText("abc");
  form.ApplyDpi();
  Pick(form.ComboBoxX, kInchUnit);
  EXPECT_EQ(form.sizes.Width(), before);
  EXPECT_EQ(form.EditWidth->text(), shown);
}

// The recent-style lines for random styles in every unit.
TEST_F(DocumentDialogsReference, NewPageStyleLines) {
  TFormNew& form = *FormNew;
  Rng rng(6002);
  const char* unitNames[] = {" pixel", " cm", " inch"};
  for (int c = 0; c < Cases(20); ++c) {
    form.styles.Clear();
    const int n = rng.Int(0, 6);
    for (int i = 0; i < n; ++i) {
      TMangaStyle s;
      s.widthUnit = rng.Int(0, 2);
      s.heightUnit = rng.Int(0, 2);
      s.width = rng.Real(0.01, 20000);
      s.height = rng.Real(0.01, 20000);
      s.dpi = rng.Int(1, 2400);
      form.styles.Add(s);
    }
    form.FillStyleList();
    ASSERT_EQ(form.ListBoxStyle->count(), form.styles.GetCount());
    for (int i = 0; i < form.styles.GetCount(); ++i) {
      const TMangaStyle& s = form.styles.GetItem(i);
      auto side = [&](double v, int unit) {
        return (unit == kPixelUnit ? std::to_string(long(std::trunc(v))) : Fixed(v, 2)) +
               unitNames[unit];
      };
      EXPECT_EQ(form.ListBoxStyle->item(i)->text().toStdString(),
                side(s.width, s.widthUnit) + " * " + side(s.height, s.heightUnit) + " / " +
                    std::to_string(s.dpi) + " dpi");
    }
    if (form.styles.GetCount() == 0) continue;
    // A click takes the style's units, sizes and resolution; the delete
    // button then removes that line.
    const int row = rng.Int(0, form.styles.GetCount() - 1);
    const TMangaStyle s = form.styles.GetItem(row);
    form.ListBoxStyle->setCurrentRow(row);
    form.ListBoxStyleClick();
    EXPECT_TRUE(form.ButtonDelete->isEnabled());
    EXPECT_EQ(form.ComboBoxDpi->currentText().toStdString(), std::to_string(s.dpi));
    EXPECT_EQ(form.ComboBoxX->currentIndex(), s.widthUnit);
    EXPECT_EQ(form.ComboBoxY->currentIndex(), s.heightUnit);
    const double w = RefToPixels(s.width, s.widthUnit, s.dpi, 0);
    const double h = RefToPixels(s.height, s.heightUnit, s.dpi, 0);
    EXPECT_NEAR(form.sizes.Width(), w, 1e-9 * std::max(1.0, w));
    EXPECT_NEAR(form.sizes.Height(), h, 1e-9 * std::max(1.0, h));
    EXPECT_EQ(form.ComboBoxType->currentIndex(), -1);
    const int before = form.styles.GetCount();
    form.ButtonDeleteClick();
    EXPECT_EQ(form.styles.GetCount(), before - 1);
    EXPECT_EQ(form.ListBoxStyle->count(), before - 1);
    EXPECT_FALSE(form.ButtonDelete->isEnabled());
  }
}

// The centimetre grid of the preview: every vertical line where the
// restatement puts it, and nowhere else, along a row clear of the
// horizontal lines.
TEST_F(DocumentDialogsReference, NewPagePreviewGridLines) {
  TFormNew& form = *FormNew;
  Rng rng(6003);
  form.ComboBoxAlpha->setCurrentIndex(1);
  form.color = 0xFFFFFFFF;
  Pick(form.ComboBoxX, kPixelUnit);
  Pick(form.ComboBoxY, kPixelUnit);
  int checked = 0;
  for (int c = 0; c < Cases(60); ++c) {
    const int dpi = rng.Chance(0.5) ? 600 : rng.Int(50, 1200);
    const int w = rng.Int(20, 12000), h = rng.Int(20, 12000);
    form.ComboBoxDpi->setEditText(QString::number(dpi));
    form.ApplyDpi();
    Type(form.EditWidth, std::to_string(w));
    Type(form.EditHeight, std::to_string(h));
    form.DrawPreview();
    const CImage32& img = form.preview;
    int pw = 0, ph = 0;
    RefFit(img.Width(), img.Height(), w, h, pw, ph);
    const int left = (img.Width() - pw) / 2, top = (img.Height() - ph) / 2;
    const double scale = double(pw) / w;
    const double step = dpi / 2.54 * scale;
    std::set<int> columns, rows;
    for (int i = 0; i <= int(w * 2.54 / dpi); ++i) columns.insert(left + int(step * i));
    for (int i = 0; i <= int(h * 2.54 / dpi); ++i) rows.insert(top + int(step * i));
    int y = -1;
    for (int yy = top + ph / 2; yy < top + ph; ++yy)
      if (!rows.count(yy)) {
        y = yy;
        break;
      }
    if (y < 0 || pw < 2) continue;
    ++checked;
    const std::string where = std::to_string(w) + " x " + std::to_string(h) + " at " +
                              std::to_string(dpi) + " row " + std::to_string(y);
    for (int x = 0; x < img.Width(); ++x) {
      const bool inside = x >= left && x < left + pw;
      const uint32_t plain = inside ? 0xFFFFFFFFu : 0xFF707070u;
      const bool line = img.Pixels()[y * img.Width() + x] != plain;
      EXPECT_EQ(line, columns.count(x) > 0) << where << " x " << x;
    }
  }
  EXPECT_GT(checked, 0);
}

// The resolution dialog: one unit for both sides, the height following the
// width (and back) by the reference size, a resolution that is no number
// converting at 600.
TEST_F(DocumentDialogsReference, ResampleAspectAndUnits) {
  TFormResample& form = *FormResample;
  Rng rng(6004);
  for (int c = 0; c < Cases(25); ++c) {
    const int W = rng.Int(1, 2000), H = rng.Int(1, 2000), dpi0 = rng.Int(50, 1200);
    Open(W, H, dpi0);
    form.Prepare(&host->doc.engine, W, H, dpi0, 0, "res");
    const std::string dpiText = rng.Chance(0.25) ? "zz" : std::to_string(rng.Int(50, 1200));
    Type(form.EditDpi, dpiText);
    double parsed = 0;
    const int dpi = RefParse(dpiText, parsed) ? int(parsed) : 600;
    ASSERT_EQ(form.GetDpi(), dpi);
    const int unit = rng.Int(0, 3);
    const bool pickX = rng.Chance(0.5);
    Pick(pickX ? form.ComboBoxX : form.ComboBoxY, unit);
    ASSERT_EQ(form.ComboBoxX->currentIndex(), unit);
    ASSERT_EQ(form.ComboBoxY->currentIndex(), unit);
    const bool aspect = rng.Chance(0.7);
    form.CheckBoxAspect->setChecked(aspect);
    const bool typeWidth = rng.Chance(0.5);
    const std::string text = unit == kPixelUnit     ? TypedNumber(rng, 1, 8000, false, 2)
                             : unit == kPercentUnit ? TypedNumber(rng, 1, 400, false, 2)
                                                    : TypedNumber(rng, 0.1, 60, false, 2);
    Type(typeWidth ? form.EditWidth : form.EditHeight, text);
    double v = 0;
    ASSERT_TRUE(RefParse(text, v));
    double w = W, h = H;
    if (typeWidth) {
      w = RefToPixels(v, unit, dpi, W);
      if (aspect) h = w * H / W;
    } else {
      h = RefToPixels(v, unit, dpi, H);
      if (aspect) w = h * W / H;
    }
    const std::string where = std::to_string(W) + " x " + std::to_string(H) + " unit " +
                              std::to_string(unit) + " typed " + text + " dpi " + dpiText +
                              (typeWidth ? " width" : " height");
    EXPECT_NEAR(form.sizes.Width(), w, 1e-6 * std::max(1.0, w)) << where;
    EXPECT_NEAR(form.sizes.Height(), h, 1e-6 * std::max(1.0, h)) << where;
    if (aspect) {
      ExpectShown((typeWidth ? form.EditHeight : form.EditWidth)->text(), typeWidth ? h : w, unit,
                  dpi, typeWidth ? H : W, where, true);
    }
    // A new resolution typed after clearing the edit: lengths in cm or
    // inch keep what the edits show; the empty text in between counts as
    // 600, as any text that is no number.
    if (unit == kCmUnit || unit == kInchUnit) {
      double shownW = 0, shownH = 0;
      ASSERT_TRUE(RefParse(form.EditWidth->text().toStdString(), shownW));
      ASSERT_TRUE(RefParse(form.EditHeight->text().toStdString(), shownH));
      const int dpi2 = rng.Int(50, 1200);
      Type(form.EditDpi, "");
      EXPECT_EQ(form.GetDpi(), 600);
      Type(form.EditDpi, std::to_string(dpi2));
      EXPECT_NEAR(form.sizes.Width(), RefToPixels(shownW, unit, dpi2, W), 1e-6 * w + 1e-6)
          << where << " then dpi " << dpi2;
      EXPECT_NEAR(form.sizes.Height(), RefToPixels(shownH, unit, dpi2, H), 1e-6 * h + 1e-6)
          << where << " then dpi " << dpi2;
    }
  }
}

// The canvas-size corner: the engine's anchor rule and the dialog's corner
// for all nine anchors and odd sizes, and the anchor box's cells.
TEST_F(DocumentDialogsReference, CanvasSizeCornerForEveryAnchor) {
  Rng rng(6005);
  TViewDocument doc(64, 64, 10, 10);
  for (int c = 0; c < Cases(150); ++c) {
    const int W = rng.Int(1, 4000), H = rng.Int(1, 4000);
    const int w = rng.Int(1, 32760), h = rng.Int(1, 32760);
    doc.engine.SetCanvasSize(W, H);
    for (int anchor = 0; anchor < 9; ++anchor) {
      int32_t x = 7, y = 7;
      GetCanvasAnchorOffset(doc.engine, w, h, anchor, x, y);
      int rx = 0, ry = 0;
      RefAnchor(W, H, w, h, anchor, rx, ry);
      ASSERT_EQ(x, rx) << W << "x" << H << " -> " << w << "x" << h << " anchor " << anchor;
      ASSERT_EQ(y, ry) << W << "x" << H << " -> " << w << "x" << h << " anchor " << anchor;
    }
  }

  TFormResize2& form = *FormResize2;
  for (int c = 0; c < Cases(8); ++c) {
    const int W = rng.Int(1, 1500), H = rng.Int(1, 1500);
    Open(W, H, 600);
    form.Prepare(&host->doc.engine, "size");
    form.CheckBoxAspect->setChecked(false);
    for (int k = 0; k < 6; ++k) {
      const int w = rng.Int(1, 3000), h = rng.Int(1, 3000);
      const std::string wt = rng.Chance(0.3) ? Fixed(w + 0.75, 2) : std::to_string(w);
      Type(form.EditWidth, wt);
      Type(form.EditHeight, std::to_string(h));
      const int px = rng.Int(0, 59), py = rng.Int(0, 59);
      form.PaintBoxMouseDown(px, py);
      const int anchor = px / 20 + 3 * (py / 20);
      ASSERT_EQ(form.anchor, anchor) << px << "," << py;
      int32_t x = 7, y = 7;
      form.GetNewCorner(x, y);
      int rx = 0, ry = 0;
      RefAnchor(W, H, w, h, anchor, rx, ry);
      const std::string where = std::to_string(W) + "x" + std::to_string(H) + " -> " + wt + "x" +
                                std::to_string(h) + " anchor " + std::to_string(anchor);
      EXPECT_EQ(x, rx) << where;
      EXPECT_EQ(y, ry) << where;
      // The outline's top-left corner in the preview.
      form.DrawPanels();
      const CImage32& img = form.previewImage;
      int pw = 0, ph = 0;
      RefFit(img.Width(), img.Height(), W, H, pw, ph);
      const double sx = double(pw) / W, sy = double(ph) / H;
      const int ox = (img.Width() - pw) / 2, oy = (img.Height() - ph) / 2;
      const int lx = int(rx * sx + ox), ly = int(ry * sy + oy);
      const bool visible = int(w * sx) >= 1 && int(h * sy) >= 1;
      if (visible && lx >= 0 && ly >= 0 && lx < img.Width() && ly < img.Height()) {
        EXPECT_EQ(img.Pixels()[ly * img.Width() + lx], 0xFFFF0000u) << where;
      }
    }
  }
  // With the aspect box the other side follows the document's aspect.
  Open(1000, 300, 600);
  form.Prepare(&host->doc.engine, "size");
  form.CheckBoxAspect->setChecked(true);
  Type(form.EditWidth, "777");
  EXPECT_NEAR(form.sizes.Height(), 777.0 * 300 / 1000, 1e-9);
  Type(form.EditHeight, "123");
  EXPECT_NEAR(form.sizes.Width(), 123.0 * 1000 / 300, 1e-9);

  // Sizes past the 32-bit range: the outline stays drawable and the sizes
  // read as the range's ends, which the caller's clamp holds.
  Open(1, 1, 600);
  form.Prepare(&host->doc.engine, "size");
  form.CheckBoxAspect->setChecked(false);
  Type(form.EditWidth, "5e9");
  Type(form.EditHeight, "1e300");
  form.DrawPanels();
  EXPECT_EQ(form.PixelWidth(), INT32_MAX);
  EXPECT_EQ(form.PixelHeight(), INT32_MAX);
  Type(form.EditWidth, "-5e9");
  EXPECT_EQ(form.PixelWidth(), INT32_MIN);
  TFormResample& resample = *FormResample;
  resample.Prepare(&host->doc.engine, 1, 1, 600, 0, "res");
  resample.CheckBoxAspect->setChecked(false);
  Type(resample.EditWidth, "3e9");
  EXPECT_EQ(resample.PixelWidth(), INT32_MAX);
}

// The rotation angle: typed degrees (negated clockwise) and random drags
// around the box's centre; the edit shows minus the angle with one decimal.
TEST_F(DocumentDialogsReference, RotationTypedAndDragged) {
  TFormRot& form = *FormRot;
  Rng rng(6006);
  double angle = 0, degrees = 0;
  bool typed = true;  // the edit holds a number
  form.angle = 0;
  Type(form.EditDeg, "0");
  for (int c = 0; c < Cases(80); ++c) {
    const bool clock = rng.Chance(0.5);
    const double sign = clock ? -1 : 1;
    form.CheckBoxClock->setChecked(clock);
    form.ReadAngle();
    if (typed) angle = degrees / 360 * 2 * std::numbers::pi * sign;
    ASSERT_NEAR(form.angle, angle, 1e-12) << "clockwise " << clock;
    const std::string text = TypedNumber(rng, -720, 720, true);
    Type(form.EditDeg, text);
    typed = RefParse(text, degrees);
    double prefix = 0;
    if (RefTyped(text, prefix)) angle = prefix / 360 * 2 * std::numbers::pi * sign;
    ASSERT_NEAR(form.angle, angle, 1e-12) << "typed '" << text << "' clockwise " << clock
                                          << " edit '" << form.EditDeg->text().toStdString() << "'";
  }
  const double cx = form.PaintBox->width() / 2.0, cy = form.PaintBox->height() / 2.0;
  double lastX = 0, lastY = 0;
  form.lastX = form.lastY = 0;
  form.angle = angle = 0;
  for (int c = 0; c < Cases(250); ++c) {
    const double x = rng.Int(0, 299), y = rng.Int(0, 299);
    const bool held = rng.Chance(0.8);
    form.PaintBoxMouseMove(x, y, held);
    if (held) {
      angle -= std::atan2(y - cy, x - cx) - std::atan2(lastY - cy, lastX - cx);
      ASSERT_NEAR(std::remainder(form.angle - angle, 2 * std::numbers::pi), 0, 1e-9)
          << "move " << c << " to " << x << "," << y;
      angle = form.angle;
      EXPECT_EQ(form.EditDeg->text().toStdString(), Fixed(-angle * 180 / std::numbers::pi, 1));
    }
    lastX = x;
    lastY = y;
  }
}

// Panel division: OK for more than one cell, the preview's lines, and the
// margins each read on its own as whole numbers.
TEST_F(DocumentDialogsReference, PanelDivisionOkPreviewAndMargins) {
  TFormKomaDiv& form = *FormKomaDiv;
  Rng rng(6007);
  for (int c = 0; c < Cases(60); ++c) {
    const int rows = rng.Int(1, 12), cols = rng.Int(1, 12);
    form.UpDownRow->setValue(rows);
    form.UpDownColumn->setValue(cols);
    form.UpdateOk();
    form.DrawPreview();
    EXPECT_EQ(form.BitBtnOk->isEnabled(), rows * cols > 1) << rows << " x " << cols;
    const CImage32& img = form.preview;
    const int W = img.Width(), H = img.Height();
    std::set<int> xs, ys;
    for (int i = 1; i < cols; ++i) xs.insert(i * W / cols);
    for (int i = 1; i < rows; ++i) ys.insert(i * H / rows);
    int y = -1;
    for (int yy = H / 2; yy < H - 1; ++yy)
      if (!ys.count(yy)) {
        y = yy;
        break;
      }
    ASSERT_GE(y, 0);
    for (int x = 1; x < W - 1; ++x)
      EXPECT_EQ(img.Pixels()[y * W + x] == 0xFF000000u, xs.count(x) > 0)
          << rows << " x " << cols << " at " << x;
    EXPECT_EQ(img.Pixels()[y * W], 0xFF000000u);
    EXPECT_EQ(img.Pixels()[y * W + W - 1], 0xFF000000u);

    const char* texts[] = {"", "x", "3", "12", "-4", "0", "7a", "2.5", "+5"};
    const int ix = rng.Int(0, 8), iy = rng.Int(0, 8);
    form.EditFrameMarginX->setText(texts[ix]);
    form.EditFrameMarginY->setText(texts[iy]);
    const int values[] = {0, 0, 3, 12, -4, 0, 0, 0, 5};
    int32_t mx = -99, my = -99;
    form.ReadMargins(mx, my);
    EXPECT_EQ(mx, values[ix]) << "'" << texts[ix] << "'";
    EXPECT_EQ(my, values[iy]) << "'" << texts[iy] << "'";
  }
}

// The move amounts in any unit at any resolution, negative ones included,
// and what the edit shows after a unit pick.
TEST_F(DocumentDialogsReference, MoveAmountsInUnits) {
  TFormMove& form = *FormMove;
  Rng rng(6008);
  for (int c = 0; c < Cases(60); ++c) {
    const int dpi = rng.Int(1, 2400);
    form.Prepare(dpi);
    EXPECT_EQ(form.MoveX(), 0);
    EXPECT_EQ(form.MoveY(), 0);
    double x = 0, y = 0;
    int unitX = 0, unitY = 0;
    for (int step = 0; step < 6; ++step) {
      const bool isX = rng.Chance(0.5);
      int& unit = isX ? unitX : unitY;
      double& value = isX ? x : y;
      if (rng.Chance(0.5)) {
        const int picked = rng.Int(0, 2);
        const bool differs = picked != unit;
        unit = picked;
        Pick(isX ? form.ComboBoxX : form.ComboBoxY, unit);
        if (differs)
          ExpectShown((isX ? form.EditX : form.EditY)->text(), value, unit, dpi, 0,
                      "dpi " + std::to_string(dpi));
      } else {
        const std::string text = TypedNumber(rng, -50, 50, true);
        Type(isX ? form.EditX : form.EditY, text);
        double v = 0;
        if (RefTyped(text, v)) value = RefToPixels(v, unit, dpi, 0);
      }
      ASSERT_NEAR(form.MoveX(), x, 1e-6 * std::max(1.0, std::fabs(x)));
      ASSERT_NEAR(form.MoveY(), y, 1e-6 * std::max(1.0, std::fabs(y)));
    }
  }
}

// The millimetre label for any amount and resolution.
TEST_F(DocumentDialogsReference, MillimetreLabel) {
  Rng rng(6009);
  for (int c = 0; c < Cases(500); ++c) {
    const int px = rng.Int(1, 100), dpi = rng.Int(1, 2400);
    const double mm = px * 2.54 / dpi * 10;
    if (std::fabs(mm * 100 - std::floor(mm * 100) - 0.5) < 1e-6) continue;
    EXPECT_EQ(MillimetreText(px, dpi).toStdString(), "( " + Fixed(mm, 2) + " mm )")
        << px << " px at " << dpi;
  }
}

// The colour-range picture: its size and place in the box, and a form
// point's canvas point.
TEST_F(DocumentDialogsReference, ColourRangePictureMapping) {
  TFormSelectRange& form = *FormSelectRange;
  Rng rng(6010);
  for (int c = 0; c < Cases(12); ++c) {
    // First the portrait page of the dialog's own example and a ratio whose
    // exact fit the double ratio truncates one pixel short.
    const int W = c == 0 ? 1000 : c == 1 ? 30 : rng.Int(1, 2500);
    const int H = c == 0 ? 2000 : c == 1 ? 29 : rng.Int(1, 2500);
    Open(W, H, 600);
    form.BuildPreview();
    form.DrawPreview();
    int pw = 0, ph = 0;
    RefFit(240, 240, W, H, pw, ph);
    ASSERT_EQ(form.mask.Width(), pw) << W << " x " << H;
    ASSERT_EQ(form.mask.Height(), ph) << W << " x " << H;
    const int ox = (240 - pw) / 2, oy = (240 - ph) / 2;
    EXPECT_EQ(form.offsetX, ox);
    EXPECT_EQ(form.offsetY, oy);
    const QPoint box = form.PaintBox->mapTo(&form, QPoint(0, 0));
    for (int k = 0; k < 20; ++k) {
      const int fx = box.x() + rng.Int(0, 239), fy = box.y() + rng.Int(0, 239);
      int32_t x = 0, y = 0;
      form.ToCanvas(fx, fy, x, y);
      EXPECT_EQ(x, int((fx - box.x() - ox) / (double(pw) / W))) << W << " x " << H;
      EXPECT_EQ(y, int((fy - box.y() - oy) / (double(ph) / H))) << W << " x " << H;
    }
  }
  // A click beside the picture lies off the canvas: nothing to pick there.
  Open(40, 30, 600);
  form.BuildPreview();
  form.PickAt(-500, -7);
  form.PickAt(40, 30);
  form.PickAt(1 << 30, -(1 << 30));
  SUCCEED();
}

// The batch queue: packed and layered documents only (by the lower-case
// extension), each exact text once.
TEST(DocumentDialogsReferenceQueue, BatchQueueRules) {
  Rng rng(6011);
  const char* dirs[] = {"/a/", "/A/", "/a.kvp/", "/b c/", ""};
  const char* names[] = {"page", "Page", "book.v2", "x"};
  const char* exts[] = {".kvp", ".KVP", ".Kvp",     ".kvx", ".KVX", ".kvxbin", ".KVXBIN",
                        ".psd", "",     ".kvp.bak", "kvp",  ".kv",  ".kvpx"};
  for (int c = 0; c < Cases(50); ++c) {
    std::vector<std::string> queue, ref;
    for (int i = 0; i < 40; ++i) {
      const char* dir = dirs[rng.Int(0, 4)];
      const char* name = names[rng.Int(0, 3)];
      const std::string path = std::string(dir) + name + exts[rng.Int(0, 12)];
      std::string ext;
      const size_t slash = path.rfind('/');
      const size_t dot = path.rfind('.');
      if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        ext = path.substr(dot);
      std::transform(ext.begin(), ext.end(), ext.begin(),
                     [](unsigned char ch) { return char(std::tolower(ch)); });
      const bool take =
          (ext == ".kvp" || ext == ".kvx") && std::find(ref.begin(), ref.end(), path) == ref.end();
      if (take) ref.push_back(path);
      EXPECT_EQ(AddBatchPath(queue, path), take) << path;
    }
    EXPECT_EQ(queue, ref);
  }
}

}  // namespace
}  // namespace gesk
