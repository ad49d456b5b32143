// The size entry against a plain model of its fields and texts, driven by
// random sequences of what a dialog and its user do.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QLineEdit>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "base/SysHelpers.h"
#include "base/TextHelpers.h"
#include "image/Units.h"
#include "support/QtTestApp.h"
#include "ui/UnitSizeEdit.h"

namespace gesk {
namespace {

// One side (width or height) as plain values.
struct TModelSide {
  // These starting values must equal those of a fresh CUnitSizeEdit, since sizes and references
  // are compared from the first step on, before a dialog may have opened.
  double reference = 512;
  int unit = 0;
  double size = 512;
  std::string text;
};

// Holds what the entry should contain, without any widgets. The size in pixels is the leading
// value; the text is derived from it, except after typing, when the size is derived from the text.
struct TModel {
  TModelSide side[2];

  double ToPixels(double value, int dpi, int unit, int i) const {
    if (unit == 1) return CmToPixel(value, dpi);
    if (unit == 2) return InchToPixel(value, dpi);
    // With a reference of 512, 50 percent gives 256 pixels.
    if (unit == 3) return value * 0.01 * side[i].reference;
    return value;
  }
  std::string Format(double px, int dpi, int unit, int i) const {
    if (unit == 0) return IntToString(int(RoundToNearestInt(px)));
    double v;
    if (unit == 1) {
      // A resolution of zero shows a length of 0 instead of dividing by it. At 600 dpi, 1200
      // pixels are 1200 * 2.54 / 600 = 5.08 cm.
      v = dpi == 0 ? 0 : px * 2.54 / dpi;
    } else if (unit == 2) {
      v = dpi == 0 ? 0 : px / dpi;
    } else {
      v = px / side[i].reference * 100;
    }
    return RealToFixedString(v, 2);
  }
  // The unit handlers: pixel truncated, the rest as Format.
  std::string UnitText(int unit, int dpi, int i) const {
    if (unit == 0) {
      // Sizes past the int range show its ends, as the rounded display does.
      const double t = std::trunc(side[i].size);
      // The limits are tested before the cast because converting a double outside the int range is
      // undefined. Such sizes do arise: dialogs opened in percent one after another can multiply
      // the reference up to 40 times each.
      return IntToString(t >= 2147483647.0 ? INT32_MAX : t <= -2147483648.0 ? INT32_MIN : int(t));
    }
    return Format(side[i].size, dpi, unit, i);
  }
  static bool Parse(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // The whole text must be used up, so "x1" fails, and isfinite turns away overflow and nan. The
    // value is written even on failure, so callers may use it only when this returns true.
    return !text.empty() && *end == 0 && std::isfinite(value);
  }
};

class UnitSizeEditReferenceTest : public ::testing::Test {
 protected:
  UnitSizeEditReferenceTest() {
    // The order of the items is the unit number, 0 to 3, that the model and the entry share.
    for (QComboBox* box : unitBox) box->addItems({"pixel", "cm", "inch", "%"});
    sizes.Bind(edit[0], unitBox[0], edit[1], unitBox[1]);
  }

  // The application must exist before any widget. The entry comes last, so it is destroyed before
  // the controls it is bound to.
  CQtTestApp app;
  QLineEdit widthEdit, heightEdit;
  QComboBox widthUnit, heightUnit;
  QLineEdit* edit[2] = {&widthEdit, &heightEdit};
  QComboBox* unitBox[2] = {&widthUnit, &heightUnit};
  CUnitSizeEdit sizes;
};

TEST_F(UnitSizeEditReferenceTest, RandomDialogSessionsMatchTheModel) {
  // The fixed seed repeats the same session on each run, so the step printed by a failure can be
  // reached again.
  std::mt19937 rng(1506);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // From 0.01 to 4000 and never zero, which keeps zero out of the references that Format divides
  // by.
  auto value = [&]() { return pick(1, 400000) / 100.0; };
  static const int kDpis[] = {72, 96, 300, 350, 600, 1200};
  TModel model;
  int dpi = 600;
  model.side[0].text = model.side[1].text = "";
  for (int step = 0; step < 4000; ++step) {
    const int i = pick(0, 1);
    switch (pick(0, 4)) {
      case 0: {  // the dialog opens
        const int units[2] = {pick(0, 3), pick(0, 3)};
        const double values[2] = {value(), value()};
        dpi = kDpis[pick(0, 5)];
        sizes.SetUnitsAndSizes(units[0], values[0], units[1], values[1], dpi);
        for (int k = 0; k < 2; ++k) {
          TModelSide& s = model.side[k];
          s.unit = units[k];
          // The percentage is taken of the old reference, so the size must be worked out before
          // the reference is replaced. With 512 before, 50 percent gives 256, which becomes the
          // new reference and is then shown as 100.
          s.size = model.ToPixels(values[k], dpi, units[k], k);
          s.reference = s.size;
          s.text = model.Format(s.size, dpi, s.unit, k);
        }
        break;
      }
      case 1: {  // the user types
        std::string text;
        if (pick(0, 5) == 0) {
          text = "x1";
        } else {
          char buffer[32];
          // Drawn into variables first, since the order in which function arguments are evaluated
          // is not fixed and would change the sequence between compilers.
          const auto first = pick(0, 3);
          const double second = value();
          std::snprintf(buffer, sizeof buffer, "%.*f", first, second);
          text = buffer;
        }
        edit[i]->setText(QString::fromStdString(text));
        (i == 0 ? sizes.OnWidthTextChange(dpi) : sizes.OnHeightTextChange(dpi));
        model.side[i].text = text;
        double v;
        // Text that is no number stays in the field, but the size keeps its last good value.
        if (TModel::Parse(text, v))
          model.side[i].size = model.ToPixels(v, dpi, model.side[i].unit, i);
        break;
      }
      case 2: {  // the user picks a unit
        const int unit = pick(0, 3);
        unitBox[i]->setCurrentIndex(unit);
        (i == 0 ? sizes.OnWidthUnitChange(dpi) : sizes.OnHeightUnitChange(dpi));
        TModelSide& s = model.side[i];
        // Picking the unit already in use must not rewrite the text, so a typed "12.345" keeps its
        // third decimal.
        if (unit != s.unit) {
          s.text = model.UnitText(unit, dpi, i);
          s.unit = unit;
        }
        break;
      }
      case 3: {  // the resolution changes
        dpi = kDpis[pick(0, 5)];
        sizes.ApplyResolution(dpi);
        for (int k = 0; k < 2; ++k) {
          TModelSide& s = model.side[k];
          double v;
          // A length is read back from its text, so it stays the same while the pixels change: 10
          // cm goes from 2362.2 pixels at 600 dpi to 1181.1 at 300. Pixel and percent sides keep
          // their pixels.
          if ((s.unit == 1 || s.unit == 2) && TModel::Parse(s.text, v))
            s.size = model.ToPixels(v, dpi, s.unit, k);
          s.text = model.Format(s.size, dpi, s.unit, k);
        }
        break;
      }
      case 4: {  // the program sets a size
        const double px = value();
        (i == 0 ? sizes.SetWidthPixels(px, dpi) : sizes.SetHeightPixels(px, dpi));
        model.side[i].size = px;
        model.side[i].text = model.Format(px, dpi, model.side[i].unit, i);
        break;
      }
    }
    const double got[2] = {sizes.Width(), sizes.Height()};
    const double refs[2] = {sizes.WidthReference(), sizes.HeightReference()};
    const int units[2] = {sizes.WidthUnit(), sizes.HeightUnit()};
    for (int k = 0; k < 2; ++k) {
      const TModelSide& s = model.side[k];
      ASSERT_DOUBLE_EQ(got[k], s.size) << step << " side " << k;
      ASSERT_DOUBLE_EQ(refs[k], s.reference) << step << " side " << k;
      ASSERT_EQ(units[k], s.unit) << step << " side " << k;
      ASSERT_EQ(unitBox[k]->currentIndex(), s.unit) << step << " side " << k;
      // The model's text is empty until something first sets that side, and until then there is
      // nothing to compare.
      if (step > 0 && !s.text.empty()) {
        ASSERT_EQ(edit[k]->text().toStdString(), s.text) << step << " side " << k;
      }
    }
  }
}

}  // namespace
}  // namespace gesk
