#include "view/qt/QtImageDraw.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <limits>

#include "image/Image32.h"

namespace gesk {

namespace {

bool AllOpaque(const uint8_t* first, int w, int h, int stride) {
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(first + static_cast<size_t>(y) * stride);
    if (!std::all_of(row, row + w, [](uint32_t p) { return p >= 0xFF000000u; })) return false;
  }
  return true;
}

}  // namespace

bool DrawImageRect(QPainter& painter, int x, int y, const CImage32& image, int sx, int sy, int w,
                   int h) {
  if (!painter.isActive() || !image.Bits()) return false;
  NRECT r(sx, sy, w, h);
  if (!ClipRectToSize(image.Extent(), r)) return false;
  // The target moves with the clipped source; a place beyond the painter's
  // int coordinates shows nothing.
  const int64_t tx = int64_t{x} + r.x - sx, ty = int64_t{y} + r.y - sy;
  constexpr int64_t kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  if (tx < kMin || tx > kMax || ty < kMin || ty > kMax) return false;

  const int stride = static_cast<int>(image.Stride());
  const uint8_t* first = image.Bits() + static_cast<size_t>(r.y) * stride + size_t{4} * r.x;
  // Qt copies the top byte of a 32-bit RGB picture into targets that have
  // alpha, so the picture is the image's own bytes only where every pixel is
  // opaque; otherwise it is a copy made opaque. The raster engine is done
  // with the bytes when drawImage returns; other engines (printers,
  // recordings) may keep the picture, so they always get a copy.
  const QPaintEngine* engine = painter.paintEngine();
  const bool raster = engine != nullptr && engine->type() == QPaintEngine::Raster;
  QImage picture;
  if (raster && AllOpaque(first, r.width, r.height, stride)) {
    picture = QImage(first, r.width, r.height, stride, QImage::Format_RGB32);
  } else {
    picture = QImage(r.width, r.height, QImage::Format_RGB32);
    if (picture.isNull()) return false;
    for (int row = 0; row < r.height; ++row) {
      const auto* src =
          reinterpret_cast<const uint32_t*>(first + static_cast<size_t>(row) * stride);
      auto* dst = reinterpret_cast<uint32_t*>(picture.scanLine(row));
      for (int i = 0; i < r.width; ++i) dst[i] = src[i] | 0xFF000000u;
    }
  }
  painter.save();
  // Printers would otherwise compress the picture as JPEG.
  painter.setRenderHint(QPainter::LosslessImageRendering);
  painter.drawImage(QPoint(static_cast<int>(tx), static_cast<int>(ty)), picture);
  painter.restore();
  return true;
}

}  // namespace gesk
