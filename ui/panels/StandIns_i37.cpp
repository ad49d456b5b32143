#include "ui/panels/StandIns_i37.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <cstring>

#include "base/CallLog.h"
#include "image/Image32.h"

namespace gesk {

TStampPattern LoadPatternForPaste() {
  StandInCalls().Add("TFormBrush::LoadPatternForPaste");
  return {};
}

void AddPatternFromFile() { StandInCalls().Add("TFormBrush::AddPatternFromFile"); }

bool IsPatternPathEmpty() { return true; }

namespace {

struct TPicture {
  const char* name;
  const char* label;
  uint32_t colour;
};

constexpr TPicture kPictures[] = {
    {"ImageBrushBrush", "Br", 0xFF2060C0},
    {"ImageBrushErase", "Er", 0xFFC04040},
    {"ImageBrushDot", "Dt", 0xFF2060C0},
    {"ImageBrushStamp", "St", 0xFF2060C0},
    {"ImageFillRect", "Rc", 0xFF208040},
    {"ImageFillEllipse", "El", 0xFF208040},
    {"ImageFillPoly", "Pg", 0xFF208040},
    {"ImageFillLine", "Ln", 0xFF208040},
    {"ImageFillFrame", "Fr", 0xFF208040},
    {"ImageFillFrameRect", "RF", 0xFF208040},
    {"ImageText", "A", 0xFF000000},
    {"ImagePathObject", "Ob", 0xFF806000},
    {"ImageFillBucket", "Bk", 0xFF208040},
    {"ImageMaterialGrad", "Gr", 0xFF806000},
    {"ImageMove", "Mv", 0xFF600080},
    {"ImageMoveRot", "Rt", 0xFF600080},
    {"ImageSelectRect", "SR", 0xFF404040},
    {"ImageSelectEllipse", "SE", 0xFF404040},
    {"ImageSelectPoly", "SP", 0xFF404040},
    {"ImageSelectNawa", "SL", 0xFF404040},
    {"ImageSelectWand", "SW", 0xFF404040},
    {"ImageSelectRange", "SC", 0xFF404040},
    {"ImageSelectPen", "S+", 0xFF404040},
    {"ImageSelectErase", "S-", 0xFF404040},
    {"ImageViewSpoit", "Sp", 0xFF008080},
    {"ImageViewRuler", "Ru", 0xFF008080},
    {"ImageViewMove", "Hd", 0xFF008080},
    {"ImageViewRot", "HR", 0xFF008080},
    {"ImageViewZoomIn", "Z+", 0xFF008080},
    {"ImageViewZoomOut", "Z-", 0xFF008080},
    {"ImageAlignBrushOff", "x", 0xFF808080},
    {"ImageAlignBrushPara", "//", 0xFF2060C0},
    {"ImageAlignBrushXY", "+", 0xFF2060C0},
    {"ImageAlignBrush3D", "3D", 0xFF2060C0},
    {"ImageAlignBrushConcent", "*", 0xFF2060C0},
    {"ImageAlignBrushCircle", "O", 0xFF2060C0},
    {"ImageAlignBrushCurve", "S", 0xFF2060C0},
    {"ImageAlignShapeOff", "x", 0xFF808080},
    {"ImageAlignShapeGrid", "#", 0xFF208040},
    {"ImageAlignShapeCm", "cm", 0xFF208040},
    {"ImageAlignShapeMm", "mm", 0xFF208040},
    {"ImageCurveClose", "X", 0xFF000000},
    {"ImageCurveUpdown", "UD", 0xFF000000},
    {"ImageCurveMirror", "M", 0xFF000000},
    {"ImageCurveRotate", "R", 0xFF000000},
};

}  // namespace

bool CaptureResourcePicture(const char* name, CImage32& image, int w, int h) {
  image.Resize(w, h);
  image.Fill(0xFFFFFFFF);
  const TPicture* picture = nullptr;
  for (const TPicture& p : kPictures)
    if (std::strcmp(p.name, name) == 0) picture = &p;
  if (picture == nullptr) return false;
  QImage q(reinterpret_cast<uchar*>(image.Pixels()), w, h, w * 4, QImage::Format_ARGB32);
  QPainter painter(&q);
  QFont font = painter.font();
  font.setPixelSize(h * 9 / 20);
  font.setBold(true);
  font.setStyleStrategy(QFont::NoAntialias);
  painter.setFont(font);
  painter.setPen(QColor::fromRgba(picture->colour));
  painter.drawText(QRect(0, 0, w, h), Qt::AlignCenter, QString::fromUtf8(picture->label));
  painter.end();
  for (int i = 0; i < w * h; ++i) image.Pixels()[i] |= 0xFF000000u;
  return true;
}

}  // namespace gesk
