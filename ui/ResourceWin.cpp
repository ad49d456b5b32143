/*
 * Serves the program's icons from its Qt resources in two independent ways. TFormResource loads
 * each listed name into a hidden label at its logical size, where Image finds it by object name.
 * CaptureResourcePicture bypasses the form and copies the one-to-one picture, made opaque and
 * scaled if necessary, into a CImage32. Both build the resource path from the same name, so a name
 * in the list is at once a label's object name and an icon's file name.
 */
#include "ui/ResourceWin.h"

#include <QImage>

#include <cstring>

#include "image/Image32.h"

namespace gesk {

// Starts out null, and the constructor does not set it: whoever creates the form has to assign it.
TFormResource* FormResource = nullptr;

namespace {

// "ImageText" becomes ":/kelvor/icons/ImageText.png".
QString ResourcePath(const char* name) {
  return QStringLiteral(":/kelvor/icons/") + QString::fromUtf8(name) + QStringLiteral(".png");
}

}  // namespace

const std::vector<std::string>& TFormResource::ImageNames() {
  // Built once, on the first call, and then shared by reference. A name changed here needs its
  // icon file renamed and the callers that look it up adjusted.
  static const std::vector<std::string> names = {"ImageBrushBrush",
                                                 "ImageBrushErase",
                                                 "ImageBrushStamp",
                                                 "ImageBrushDot",
                                                 "ImageFillRect",
                                                 "ImageFillEllipse",
                                                 "ImageFillPoly",
                                                 "ImageFillLine",
                                                 "ImageFillFrame",
                                                 "ImageFillFrameRect",
                                                 "ImageFillBucket",
                                                 "ImageMaterialGrad",
                                                 "ImageText",
                                                 "ImagePathObject",
                                                 "ImageSelectRect",
                                                 "ImageSelectEllipse",
                                                 "ImageSelectPoly",
                                                 "ImageSelectNawa",
                                                 "ImageSelectWand",
                                                 "ImageSelectRange",
                                                 "ImageSelectPen",
                                                 "ImageSelectErase",
                                                 "ImageMove",
                                                 "ImageMoveRot",
                                                 "ImageViewMove",
                                                 "ImageViewRot",
                                                 "ImageViewSpoit",
                                                 "ImageViewRuler",
                                                 "ImageViewZoomIn",
                                                 "ImageViewZoomOut",
                                                 "ImageNone",
                                                 "ImageAlignBrushOff",
                                                 "ImageAlignBrushPara",
                                                 "ImageAlignBrushXY",
                                                 "ImageAlignBrush3D",
                                                 "ImageAlignBrushConcent",
                                                 "ImageAlignBrushCircle",
                                                 "ImageAlignBrushCurve",
                                                 "ImageAlignShapeOff",
                                                 "ImageAlignShapeGrid",
                                                 "ImageAlignShapeCm",
                                                 "ImageAlignShapeMm",
                                                 "ImageCurveClose",
                                                 "ImageCurveRotate",
                                                 "ImageCurveUpdown",
                                                 "ImageCurveMirror"};
  return names;
}

QPixmap ResourcePixmap(const char* name) {
  // Qt picks the "@2x" file by itself where the screen scales by 2.
  return QPixmap(ResourcePath(name));
}

TFormResource::TFormResource() {
  setObjectName("FormResource");
  setWindowTitle("FormResource");
  resize(448, 264);
  for (const std::string& name : ImageNames()) {
    // The form owns the labels as their parent; images_ only points to them and deletes nothing.
    auto* image = new QLabel(this);
    image->setObjectName(QString::fromStdString(name));
    const QPixmap pixmap = ResourcePixmap(name.c_str());
    image->setPixmap(pixmap);
    // The logical size, not the pixel count: a double-size pixmap of 48 x 44 with ratio 2 gives a
    // 24 x 22 label.
    image->resize(pixmap.deviceIndependentSize().toSize());
    // The labels are a store to copy from and are not meant to be seen on the form.
    image->setVisible(false);
    images_.push_back(image);
  }
}

// A linear search with an exact, case-sensitive comparison; the first match wins.
QLabel* TFormResource::Image(const char* name) const {
  for (QLabel* image : images_)
    if (image->objectName() == QLatin1String(name)) return image;
  return nullptr;
}

bool CaptureResourcePicture(const char* name, CImage32& image, int w, int h) {
  image.Resize(w, h);
  // Filled before anything can fail, so a caller that ignores the result still has a white
  // picture.
  image.Fill(0xFFFFFFFF);
  if (w <= 0 || h <= 0) return false;
  // The one-to-one picture, read from the resource itself so that the screen's
  // scale does not pick the double-size one.
  QImage picture(ResourcePath(name));
  if (picture.isNull()) return false;
  // Whatever pixel format the PNG was stored in, the loop below can then read one 32-bit word per
  // pixel.
  picture = picture.convertToFormat(QImage::Format_ARGB32);
  // The fast transformation picks existing pixels and blends none, so scaled icons keep their hard
  // edges and exact colours.
  if (picture.width() != w || picture.height() != h)
    picture = picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  for (int y = 0; y < h; ++y) {
    const auto* src = reinterpret_cast<const uint32_t*>(picture.constScanLine(y));
    // The target has w pixels per row without gaps, while source rows are found through
    // constScanLine, which knows their stride. The cast makes the offset a size_t product, which
    // cannot overflow an int.
    uint32_t* dst = image.Pixels() + static_cast<size_t>(y) * w;
    // The alpha is overwritten, not blended with the white fill: a pixel 0x00123456 becomes
    // 0xFF123456, so a transparent pixel shows whatever colour is stored in it.
    for (int x = 0; x < w; ++x) dst[x] = src[x] | 0xFF000000u;
  }
  return true;
}

}  // namespace gesk
