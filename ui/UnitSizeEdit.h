#pragma once

// A width and a height entered in pixels, centimetres, inches or percent:
// the size edits of the new-page, resample, canvas-size, move and object
// dialogs. The sizes are always kept in pixels; the units only decide how
// they are shown and read.

#include <string>

class QComboBox;
class QLineEdit;

namespace gesk {

class CUnitSizeEdit {
 public:
  // Units, the item indexes of the unit boxes.
  static constexpr int kPixel = 0;
  static constexpr int kCm = 1;
  static constexpr int kInch = 2;
  static constexpr int kPercent = 3;

  // No controls; both sizes and both percent references 512 pixels, both
  // units pixel.
  CUnitSizeEdit() = default;

  // Stores the controls (the height ones may be null) and selects pixel in
  // both unit boxes.
  void Bind(QLineEdit* widthEdit, QComboBox* widthUnit, QLineEdit* heightEdit,
            QComboBox* heightUnit);

  // A value in a unit as pixels: cm and inch at dpi, percent of the width
  // or height reference.
  double ToPixels(double value, int dpi, int unit, bool isWidth) const;
  // Pixels as shown in a unit: pixel rounded to an integer (halves away from
  // zero), the others with at most 2 decimals.
  std::string FormatSize(double pixels, int dpi, int unit, bool isWidth) const;

  // For each bound side: its unit, the value in it as pixels, which also
  // becomes the side's 100 percent, shown in the edit.
  void SetUnitsAndSizes(int widthUnit, double widthValue, int heightUnit, double heightValue,
                        int dpi);
  void SetWidthPixels(double pixels, int dpi);
  void SetHeightPixels(double pixels, int dpi);
  void Redisplay(int dpi);
  // Selects the unit and shows the size in it.
  void SetWidthUnit(int unit, int dpi);
  void SetHeightUnit(int unit, int dpi);

  // Handlers of the unit boxes: the size is shown in the newly selected
  // unit (pixel with the fraction dropped); the pixels never change.
  void OnWidthUnitChange(int dpi);
  void OnHeightUnitChange(int dpi);
  // Handlers of the edits: the typed number in the side's unit becomes its
  // size; text that is not a number leaves the size as it was.
  void OnWidthTextChange(int dpi);
  void OnHeightTextChange(int dpi);
  // After the resolution changed: sizes shown in cm or inch keep their
  // length and get new pixels; both are shown again.
  void ApplyResolution(int dpi);

  double Width() const { return sides_[0].size; }
  double Height() const { return sides_[1].size; }
  double WidthReference() const { return sides_[0].reference; }
  double HeightReference() const { return sides_[1].reference; }
  int WidthUnit() const { return sides_[0].unit; }
  int HeightUnit() const { return sides_[1].unit; }

 private:
  struct TSide {
    QLineEdit* edit = nullptr;
    QComboBox* unitBox = nullptr;
    double reference = 512;
    int unit = kPixel;
    double size = 512;
  };

  void SetPixels(int side, double pixels, int dpi);
  void SetUnit(int side, int unit, int dpi);
  void OnUnitChange(int side, int dpi);
  void OnTextChange(int side, int dpi);
  // The size as the unit handlers show it; false when it cannot be shown
  // (a percentage of a zero reference).
  bool UnitText(int side, int unit, int dpi, std::string& text) const;

  TSide sides_[2];
};

// The whole text as a number in the "C" form, blanks around it allowed;
// false for anything else, infinities and NaN included.
bool ParseSizeText(const std::string& text, double& value);

}  // namespace gesk
