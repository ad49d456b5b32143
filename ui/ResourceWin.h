#pragma once

// The hidden form that carries the tool and snap icons: 46 pictures named
// after what they show, each at its own size (24 x 22 tool icons, 18 x 18
// snap icons, 20 x 20 curve-snap icons), with a double-size variant for
// high-density screens. The panels copy them while they are created.

#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include <string>
#include <vector>

namespace gesk {

class CImage32;

class TFormResource : public QWidget {
 public:
  TFormResource();

  // The image control of that name ("ImageBrushBrush"), or null.
  QLabel* Image(const char* name) const;
  // Every picture's name, in the form's order.
  static const std::vector<std::string>& ImageNames();

 private:
  std::vector<QLabel*> images_;
};

extern TFormResource* FormResource;

// The picture of the image control of that name ("ImageBrushBrush",
// "ImageAlignBrushOff", "ImageCurveClose", ...) copied into image at w x h
// (scaled by nearest sample when the sizes differ), alpha 255. False for an
// unknown name (the image is then white).
bool CaptureResourcePicture(const char* name, CImage32& image, int w, int h);

// The picture of that name from the program's resources, with its
// double-size variant for screens that scale by 2 (null for an unknown name).
QPixmap ResourcePixmap(const char* name);

}  // namespace gesk
