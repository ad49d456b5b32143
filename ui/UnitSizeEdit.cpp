/*
 * Keeps a width and a height in pixels and translates them to and from the text of two edits with
 * unit boxes. Typed text goes through ParseSizeText and ToPixels into the side's size; shown text
 * is formed from that size by FormatSize or, when the unit changes, by UnitText. Side 0 is the
 * width and side 1 the height, and the private methods that take an index do the work for both.
 * The resolution is not stored, so callers pass the current dpi each time.
 */
#include "ui/UnitSizeEdit.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/SysHelpers.h"
#include "base/TextHelpers.h"
#include "image/Units.h"

namespace gesk {

namespace {

void Show(QLineEdit* edit, const std::string& text) { edit->setText(QString::fromStdString(text)); }

}  // namespace

bool ParseSizeText(const std::string& text, double& value) {
  size_t first = text.find_first_not_of(" \t");
  const size_t last = text.find_last_not_of(" \t");
  // Blank text leaves last at npos as well, so this check has to come before last is used.
  if (first == std::string::npos) return false;
  // from_chars accepts a leading minus but no plus, so the plus is skipped by hand.
  if (text[first] == '+') ++first;
  const char* end = text.data() + last + 1;
  double parsed = 0;
  const auto result = std::from_chars(text.data() + first, end, parsed);
  // Stopping before the end means trailing characters, so "12 px" is refused. The caller's value
  // is written only after every check has passed.
  if (result.ec != std::errc() || result.ptr != end || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

void CUnitSizeEdit::Bind(QLineEdit* widthEdit, QComboBox* widthUnit, QLineEdit* heightEdit,
                         QComboBox* heightUnit) {
  sides_[0].edit = widthEdit;
  sides_[0].unitBox = widthUnit;
  sides_[1].edit = heightEdit;
  sides_[1].unitBox = heightUnit;
  for (TSide& side : sides_) {
    if (side.unitBox) side.unitBox->setCurrentIndex(kPixel);
  }
}

double CUnitSizeEdit::ToPixels(double value, int dpi, int unit, bool isWidth) const {
  switch (unit) {
    case kCm:
      return CmToPixel(value, dpi);
    case kInch:
      return InchToPixel(value, dpi);
    case kPercent:
      // 50 percent of a reference of 512 gives 256 pixels.
      return value * 0.01 * sides_[isWidth ? 0 : 1].reference;
    default:
      return value;
  }
}

std::string CUnitSizeEdit::FormatSize(double pixels, int dpi, int unit, bool isWidth) const {
  switch (unit) {
    case kCm:
      return RealToFixedString(PixelToCm(pixels, dpi), 2);
    case kInch:
      return RealToFixedString(PixelToInch(pixels, dpi), 2);
    case kPercent: {
      const double reference = sides_[isWidth ? 0 : 1].reference;
      // A zero reference shows 0 instead of dividing by it.
      return RealToFixedString(reference == 0 ? 0 : pixels / reference * 100, 2);
    }
    default:
      return IntToString(static_cast<int>(RoundToNearestInt(pixels)));
  }
}

void CUnitSizeEdit::SetUnitsAndSizes(int widthUnit, double widthValue, int heightUnit,
                                     double heightValue, int dpi) {
  const int units[2] = {widthUnit, heightUnit};
  const double values[2] = {widthValue, heightValue};
  for (int i = 0; i < 2; ++i) {
    TSide& side = sides_[i];
    // A side that lacks either control keeps its old unit, size and reference.
    if (!side.edit || !side.unitBox) continue;
    // Stored before the box is changed, so that OnUnitChange, if the box's signal leads there,
    // finds no difference and returns.
    side.unit = units[i];
    side.unitBox->setCurrentIndex(units[i]);
    // Converted before the reference moves, so a percentage is taken of the old one: 50 with a
    // reference of 512 gives 256, which then becomes the new 100 percent.
    side.size = ToPixels(values[i], dpi, units[i], i == 0);
    side.reference = side.size;
    Show(side.edit, FormatSize(side.size, dpi, side.unit, i == 0));
  }
}

// The size is stored even for a side without an edit.
void CUnitSizeEdit::SetPixels(int i, double pixels, int dpi) {
  sides_[i].size = pixels;
  if (sides_[i].edit) Show(sides_[i].edit, FormatSize(pixels, dpi, sides_[i].unit, i == 0));
}

void CUnitSizeEdit::SetWidthPixels(double pixels, int dpi) { SetPixels(0, pixels, dpi); }
void CUnitSizeEdit::SetHeightPixels(double pixels, int dpi) { SetPixels(1, pixels, dpi); }

void CUnitSizeEdit::Redisplay(int dpi) {
  SetWidthPixels(Width(), dpi);
  SetHeightPixels(Height(), dpi);
}

bool CUnitSizeEdit::UnitText(int i, int unit, int dpi, std::string& text) const {
  const TSide& side = sides_[i];
  switch (unit) {
    case kCm:
      text = RealToFixedString(PixelToCm(side.size, dpi), 2);
      return true;
    case kInch:
      text = RealToFixedString(PixelToInch(side.size, dpi), 2);
      return true;
    case kPercent:
      if (side.reference == 0) return false;
      text = RealToFixedString(side.size / side.reference * 100, 2);
      return true;
    default:
      // Clamped first, because converting a double outside the range of int is undefined. The
      // fraction is dropped here, so 10.7 shows as 10, where FormatSize shows 11.
      text = IntToString(
          static_cast<int>(std::trunc(std::clamp(side.size, -2147483648.0, 2147483647.0))));
      return true;
  }
}

void CUnitSizeEdit::SetUnit(int i, int unit, int dpi) {
  TSide& side = sides_[i];
  std::string text;
  // The text is formed before anything changes, so a percentage of a zero reference leaves unit,
  // box and edit as they were.
  if (!UnitText(i, unit, dpi, text)) return;
  side.unit = unit;
  if (side.unitBox) side.unitBox->setCurrentIndex(unit);
  if (side.edit) Show(side.edit, text);
}

void CUnitSizeEdit::SetWidthUnit(int unit, int dpi) { SetUnit(0, unit, dpi); }
void CUnitSizeEdit::SetHeightUnit(int unit, int dpi) { SetUnit(1, unit, dpi); }

void CUnitSizeEdit::OnUnitChange(int i, int dpi) {
  TSide& side = sides_[i];
  if (!side.unitBox) return;
  const int unit = side.unitBox->currentIndex();
  // Also ends the nested call that resetting the box below can cause.
  if (unit == side.unit) return;
  std::string text;
  if (!UnitText(i, unit, dpi, text)) {
    // The size cannot be shown in that unit: the box goes back to the old one.
    side.unitBox->setCurrentIndex(side.unit);
    return;
  }
  if (side.edit) Show(side.edit, text);
  side.unit = unit;
}

void CUnitSizeEdit::OnWidthUnitChange(int dpi) { OnUnitChange(0, dpi); }
void CUnitSizeEdit::OnHeightUnitChange(int dpi) { OnUnitChange(1, dpi); }

void CUnitSizeEdit::OnTextChange(int i, int dpi) {
  TSide& side = sides_[i];
  double value;
  if (side.edit && ParseSizeText(side.edit->text().toStdString(), value)) {
    side.size = ToPixels(value, dpi, side.unit, i == 0);
  }
}

void CUnitSizeEdit::OnWidthTextChange(int dpi) { OnTextChange(0, dpi); }
void CUnitSizeEdit::OnHeightTextChange(int dpi) { OnTextChange(1, dpi); }

void CUnitSizeEdit::ApplyResolution(int dpi) {
  for (int i = 0; i < 2; ++i) {
    TSide& side = sides_[i];
    double value;
    // The length is read back from the edit, since the stored pixels belong to the old dpi, which
    // is not known here. An edit of 2 inches goes from 600 pixels at 300 dpi to 1200 at 600 dpi.
    // Sizes in pixels or percent stay.
    if (side.edit && (side.unit == kCm || side.unit == kInch) &&
        ParseSizeText(side.edit->text().toStdString(), value)) {
      side.size = ToPixels(value, dpi, side.unit, i == 0);
    }
  }
  Redisplay(dpi);
}

}  // namespace gesk
