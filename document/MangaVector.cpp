/*
 * Keeps one object of a vector layer, whose kind number in prop_ decides which data counts: a
 * rectangle, a point list, stroke samples, bitmap tiles or a 3D scene. The setters choose the kind
 * and fill that data; geometry methods then branch on the kind to measure, move, scale, snap or
 * turn it. Bitmap kinds also carry pyramid levels and a thumbnail derived from the tiles, so a
 * change to the tiles has to be followed by RebuildBitmapCaches. BuildOutline maps the geometry to
 * target pixels and leaves the result in outline members shared by successive calls. Coordinates
 * from files may be extreme, so conversions to integers saturate.
 */
#include "document/MangaVector.h"
#include "document/Object3D.h"
#include "document/Scene3D.h"

#include <algorithm>
#include <cmath>

#include "base/Clipboard.h"
#include "base/XmlHelpers.h"
#include "brush/BezierBrush.h"
#include "document/MangaAlign.h"
#include "document/MangaCore.h"
#include "document/PyramidLevels.h"
#include "image/BezierSpline.h"
#include "image/ImageCopyWhole.h"
#include "image/ImageFlip.h"
#include "image/ImageRotate.h"
#include "image/LineOutline.h"
#include "image/NumericHelpers.h"
#include "image/Shape.h"

namespace gesk {

namespace {

// Truncation that NaN, infinities and values beyond 32 bits (from files)
// never reach as a plain conversion.
int32_t Trunc(double v) { return TruncToInt32Saturated(v); }

// A resolution that geometry may divide by.
double UsableDpi(int32_t dpi) { return dpi <= 0 ? 600.0 : double(dpi); }

// The union of the 1 x 1 cells at the truncated points.
template <class List>
NRECT CellUnion(const List& list) {
  // An empty list gives a default rectangle. Points (2.7, 3.2) and (5.1, 3.9) give the cells at
  // (2, 3) and (5, 3), so the union starts at (2, 3) and is 4 wide and 1 high.
  NRECT r;
  bool first = true;
  for (const auto& p : list) {
    const NRECT cell(Trunc(p.x), Trunc(p.y), 1, 1);
    // The first cell replaces r instead of being merged, so the default rectangle cannot pull the
    // union towards the origin.
    if (first)
      r = cell;
    else
      r.Union(cell);
    first = false;
  }
  return r;
}

// The tiles become the picture's size and pixels (tiles only where a pixel
// is set).
template <class Tiles, class Image, class PixelOf>
void CopyIntoTiles(Tiles& tiles, const Image& image, PixelOf pixelOf) {
  // Zero pixels are skipped below, so the old tiles must go first, or an earlier picture would
  // show through wherever the new one is zero.
  tiles.FreeAll();
  tiles.Resize(image.Width(), image.Height());
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      if (const auto v = pixelOf(x, y)) tiles.SetPixel(x, y, v);
}

}  // namespace

void TransformPointList(std::vector<CVector2<double>>& list, double offsetX, double offsetY,
                        double dx, double dy, double sx, double sy) {
  // dx and dy are added before scaling, the offset after it: x = 10 with dx = 5, sx = 2 and
  // offsetX = 100 becomes 130. BuildOutline's map lambda uses the same formula, and the two have
  // to agree.
  for (auto& p : list) {
    p.x = (p.x + dx) * sx + offsetX;
    p.y = (p.y + dy) * sy + offsetY;
  }
}

bool IsAxisAlignedRect(const CVector2<double> p[4], double& x, double& y, double& width,
                       double& height) {
  // The comparisons are exact, so corners that went through a rotation with rounding errors do not
  // pass. The four points must run around the rectangle; the first side may be horizontal (across)
  // or vertical (down).
  const bool across = p[0].y == p[1].y && p[2].y == p[3].y && p[1].x == p[2].x && p[0].x == p[3].x;
  const bool down = p[0].x == p[1].x && p[2].x == p[3].x && p[1].y == p[2].y && p[0].y == p[3].y;
  if (!across && !down) return false;
  x = p[0].x;
  y = p[0].y;
  // p[2] is the corner opposite p[0], so the size is signed: corners starting at (4, 3) with (0,
  // 0) opposite give width -4 and height -3. When the test fails, the outputs are left untouched.
  width = p[2].x - p[0].x;
  height = p[2].y - p[0].y;
  return true;
}

// The scene exists for every kind, so other methods use scene_ without a null check; the object
// list is made only for kind 31.
CMangaVector::CMangaVector() : scene_(std::make_unique<CScene3D>()) {}

CMangaVector::~CMangaVector() {
  // The scene points at the list: the list goes first.
  scene_->SetObjects(nullptr);
  objects3D_.reset();
}

void CMangaVector::CopyFrom(const CMangaVector& source, CMangaCore* document) {
  // Copying onto itself changes only the document; going on would, for kind 31, replace the object
  // list with an empty one before reading from it.
  if (&source == this) {
    document_ = document;
    return;
  }
  document_ = document;
  prop_ = source.prop_;
  rotation_ = source.rotation_;
  pendingRotation_ = source.pendingRotation_;
  rect_ = source.rect_;
  bitmapDepth_ = source.bitmapDepth_;
  const int32_t kind = source.prop_.kind;
  if (kind == 12) balloon_.Assign(source.balloon_);
  if (kind == 31) {
    // The scene lets go of the old list before that list is freed, and is attached again last, so
    // that it ends up pointing at this object's own list and not at the source's.
    scene_->SetObjects(nullptr);
    objects3D_ = std::make_unique<CObjects3DList>();
    if (source.objects3D_) objects3D_->CopyFrom(*source.objects3D_);
    scene_->CopyFrom(*source.scene_);
    scene_->SetObjects(objects3D_.get());
  } else if (objects3D_) {
    // Only a scene object owns a list.
    scene_->SetObjects(nullptr);
    objects3D_.reset();
  }
  if (kind == 11 || kind == 12) {
    switch (bitmapDepth_) {
      case 1:
        tiles1_.Assign(source.tiles1_);
        break;
      case 8:
        tiles8_.Assign(source.tiles8_);
        break;
      default:
        tiles32_.Assign(source.tiles32_);
        break;
    }
    if (kind == 11) {
      // The pyramids are bound to this object's own tile stores before the levels are copied. The
      // levels are taken over from the source, which saves building them again; kind 12 below
      // rebuilds them instead.
      mipmap32_.SetSource(&tiles32_);
      mipmap8_.SetSource(&tiles8_);
      mipmap1_.SetSource(&tiles1_);
      AssignLevels(mipmap32_, source.mipmap32_);
      AssignLevels(mipmap8_, source.mipmap8_);
      AssignLevels(mipmap1_, source.mipmap1_);
      if (!source.fileData_.empty()) {
        fileData_ = source.fileData_;
        fileExt_ = source.fileExt_;
      }
    } else {
      RebuildBitmapCaches();
    }
  }
  points_ = source.points_;
  if (kind == 20) strokePoints_ = source.strokePoints_;
  // This comes after RebuildBitmapCaches, which resets the thumbnail; done earlier, the copied
  // thumbnails of a text object would be lost.
  CopyImageWhole(thumbnail32_, source.thumbnail32_);
  CopyImageWhole(thumbnail8_, source.thumbnail8_);
}

// ---- setters ---------------------------------------------------------------

void CMangaVector::SetRect(double x, double y, double w, double h) {
  // Values are cut towards zero, so -0.5 becomes 0. A negative size is kept as it is here, while
  // SetFrameRect turns it round.
  prop_.kind = 1;
  rect_ = NRECT(Trunc(x), Trunc(y), Trunc(w), Trunc(h));
}

void CMangaVector::SetEllipse(double x, double y, double w, double h) {
  SetRect(x, y, w, h);
  // SetRect has just set kind 1, so the ellipse kind has to be set after the call.
  prop_.kind = 3;
}

void CMangaVector::SetFrameRect(double x, double y, double w, double h, double width) {
  prop_.kind = 6;
  // The corner moves while w is still negative: x = 10 with w = -4 becomes x = 6 with w = 4.
  // Swapping the two assignments would move the corner the wrong way.
  if (w < 0) x += w, w = -w;
  if (h < 0) y += h, h = -h;
  rect_ = NRECT(Trunc(x), Trunc(y), Trunc(w), Trunc(h));
  prop_.width = Trunc(width);
}

void CMangaVector::SetPolygon(const std::vector<CVector2<double>>& points, bool round,
                              double roundRate) {
  prop_.kind = 2;
  points_ = points;
  prop_.round = round ? 1 : 0;
  prop_.roundRate = roundRate;
}

void CMangaVector::SetLine(const std::vector<CVector2<double>>& points, bool round,
                           double roundRate, double width) {
  prop_.kind = 21;
  points_ = points;
  prop_.round = round ? 1 : 0;
  prop_.roundRate = roundRate;
  prop_.width = Trunc(width);
}

void CMangaVector::SetFramePath(const std::vector<CVector2<double>>& points, double width) {
  prop_.kind = 5;
  points_ = points;
  prop_.width = Trunc(width);
}

void CMangaVector::SetStroke(const std::vector<CStrokePoint>& samples, double width,
                             double minRatio, bool pressWidth) {
  prop_.kind = 20;
  strokePoints_ = samples;
  prop_.width = Trunc(width);
  prop_.minRatio = minRatio;
  // The samples keep their pressures whatever this flag says; BuildOutline looks at it and uses a
  // factor of 1 for each sample when it is off.
  prop_.pressWidth = pressWidth ? 1 : 0;
}

void CMangaVector::SetBitmapKind(int32_t kind, int32_t depth, int32_t w, int32_t h) {
  // The object goes back to the origin and takes the picture's size in its own pixels. Zoom,
  // resolution and repeat counts stay as they were, and the tiles are the caller's to fill.
  prop_.kind = kind;
  bitmapDepth_ = depth;
  rect_ = NRECT(0, 0, w, h);
}

void CMangaVector::SetImage(const CImage32& image, int32_t kind) {
  SetBitmapKind(kind, 32, image.Width(), image.Height());
  CopyIntoTiles(tiles32_, image, [&](int x, int y) { return image.GetPixel(x, y); });
  // The caches are derived from the tiles, so this has to follow the copy; the other bitmap
  // setters keep the same order.
  RebuildBitmapCaches();
}

void CMangaVector::SetImage8(const CImage8& image, int32_t kind) {
  SetBitmapKind(kind, 8, image.Width(), image.Height());
  CopyIntoTiles(tiles8_, image, [&](int x, int y) { return image.GetPixel(x, y); });
  RebuildBitmapCaches();
}

void CMangaVector::SetImage1(const CImage1& image, int32_t kind) {
  SetBitmapKind(kind, 1, image.Width(), image.Height());
  CopyIntoTiles(tiles1_, image, [&](int x, int y) { return uint8_t(image.GetBit(x, y)); });
  RebuildBitmapCaches();
}

void CMangaVector::SetBitmapTiles32(const CImageTile32& tiles, int32_t kind) {
  SetBitmapKind(kind, 32, tiles.Width(), tiles.Height());
  tiles32_.Assign(tiles);
  RebuildBitmapCaches();
}

void CMangaVector::SetBitmapTiles8(const CImageTile8& tiles, int32_t kind) {
  SetBitmapKind(kind, 8, tiles.Width(), tiles.Height());
  tiles8_.Assign(tiles);
  RebuildBitmapCaches();
}

void CMangaVector::SetBitmapTiles1(const CImageTile1& tiles, int32_t kind) {
  SetBitmapKind(kind, 1, tiles.Width(), tiles.Height());
  tiles1_.Assign(tiles);
  RebuildBitmapCaches();
}

void CMangaVector::SetFileData(const uint8_t* bytes, size_t size, const std::string& extension) {
  // With null bytes the size is ignored and the stored data becomes empty; the extension is set
  // either way.
  fileData_.assign(bytes, bytes + (bytes ? size : 0));
  fileExt_ = extension;
}

void CMangaVector::SetText(const std::string& name) {
  prop_.kind = 12;
  prop_.name = name;
  bitmapDepth_ = 32;
  BuildTextImage(balloon_);
}

void CMangaVector::SetComicGuide(const std::string& name) {
  // A guide takes its extent from the document: GetBounds answers the whole canvas for kind 30,
  // and TurnWithCanvas leaves the object alone.
  prop_.kind = 30;
  prop_.name = name;
  RebuildBitmapCaches();
}

void CMangaVector::Set3DScene(const std::string& name) {
  prop_.kind = 31;
  prop_.name = name;
  rect_ = NRECT(0, 0, 640, 480);
  // The scene must drop its pointer before the assignment below frees the old list.
  scene_->SetObjects(nullptr);
  objects3D_ = std::make_unique<CObjects3DList>();
  scene_->SetObjects(objects3D_.get());
}

bool CMangaVector::SetPosition(int32_t x, int32_t y) {
  // Kinds without a rectangle, such as point paths, are refused unchanged; Offset is the way to
  // move those.
  if (!prop_.HasRect()) return false;
  rect_.x = x;
  rect_.y = y;
  return true;
}

void CMangaVector::RebuildBitmapCaches() {
  // Only the pyramid of the current depth is rebuilt. Any depth other than 1 or 8 counts as 32, as
  // in CopyFrom and TurnWithCanvas, and the three have to stay in step.
  switch (bitmapDepth_) {
    case 1:
      mipmap1_.SetSource(&tiles1_);
      mipmap1_.BuildLevels();
      break;
    case 8:
      mipmap8_.SetSource(&tiles8_);
      mipmap8_.BuildAll();
      break;
    default:
      mipmap32_.SetSource(&tiles32_);
      mipmap32_.BuildAll();
      break;
  }
  ResetThumbnail();
  UpdateThumbnail();
}

int32_t CMangaVector::GetThumbnailBpp() const {
  const bool bitmapKind = prop_.kind == 11 || prop_.kind == 12;
  // Bitmaps and text of 1 or 8 bits have an 8-bit thumbnail; every other object uses 32 bits,
  // whatever bitmapDepth_ holds.
  return bitmapKind && bitmapDepth_ != 32 ? 8 : 32;
}

// ---- geometry --------------------------------------------------------------

double CMangaVector::DocumentDpi() const {
  // Without a document, or with a resolution of 0 or less, 600 is used.
  return UsableDpi(document_ ? document_->GetDpi() : 600);
}

double CMangaVector::GetDrawnWidth() const {
  // The size of one copy in document pixels, repeats left out: a picture 300 wide at 300 dpi in a
  // 600 dpi document is drawn 600 wide at zoom 1.
  return rect_.width * DocumentDpi() / UsableDpi(prop_.dpi) * prop_.zoomx;
}

double CMangaVector::GetDrawnHeight() const {
  return rect_.height * DocumentDpi() / UsableDpi(prop_.dpi) * prop_.zoomy;
}

NRECT CMangaVector::GetBounds() const {
  NRECT r;
  switch (prop_.kind) {
    case 1:
    case 3:
    case 6:
    case 12:
    case 31:
      r = rect_;
      break;
    case 2:
      r = CellUnion(points_);
      // The rounded outline is a spline and may bulge past its points, so an eighth of the size is
      // passed as margin: 10 for a width of 80.
      if (prop_.round) r.Inflate(r.width / 8, r.height / 8);
      break;
    case 5:
      r = CellUnion(points_);
      break;
    case 21:
      r = CellUnion(points_);
      r.Inflate(prop_.width, prop_.width);
      break;
    case 20:
      r = CellUnion(strokePoints_);
      r.Inflate(prop_.width, prop_.width);
      break;
    case 11: {
      const double k = DocumentDpi() / UsableDpi(prop_.dpi);
      // Unlike GetDrawnWidth, this takes in the repeated copies, so the bounds cover the whole
      // tiled area.
      r = NRECT(rect_.x, rect_.y, Trunc(k * prop_.zoomx * prop_.repeatx * rect_.width),
                Trunc(k * prop_.zoomy * prop_.repeaty * rect_.height));
      break;
    }
    case 30:
      if (document_) r = NRECT(0, 0, document_->GetWidth(), document_->GetHeight());
      break;
    default:
      break;
  }
  // An empty result becomes one pixel at the origin and a single zero side grows to 1, so callers
  // never get a side of zero.
  if (r.IsEmpty()) return NRECT(0, 0, 1, 1);
  if (r.width == 0) r.width = 1;
  if (r.height == 0) r.height = 1;
  return r;
}

void CMangaVector::GetCenter(double& x, double& y) const {
  // The halves below are whole-number divisions: a width of 5 adds 2, not 2.5.
  const NRECT r = GetBounds();
  // In doubles: a rectangle read from a file may reach past int's range.
  x = double(r.x) + r.width / 2;
  y = double(r.y) + r.height / 2;
}

CVector2<double> CMangaVector::GetHandlePoint(int32_t i) const {
  const double x = rect_.x, y = rect_.y;
  double w = rect_.width, h = rect_.height;
  // rect_ holds an image's size in its own pixels, so the handles need the drawn size. They frame
  // one copy, not the repeats.
  if (prop_.kind == 11) {
    w = GetDrawnWidth();
    h = GetDrawnHeight();
  }
  // Even numbers are corners and odd ones the middles of sides, clockwise from the top left.
  // rotation_ is not applied, and a number outside 0 to 7 gives the origin.
  switch (i) {
    case 0:
      return {x, y};
    case 1:
      return {x + w / 2, y};
    case 2:
      return {x + w, y};
    case 3:
      return {x + w, y + h / 2};
    case 4:
      return {x + w, y + h};
    case 5:
      return {x + w / 2, y + h};
    case 6:
      return {x, y + h};
    case 7:
      return {x, y + h / 2};
    default:
      return {0.0, 0.0};
  }
}

void CMangaVector::Offset(int32_t dx, int32_t dy) {
  if (prop_.HasRect()) {
    // The sum is made in 64 bits and then clamped, so a rectangle near the end of the 32-bit range
    // stops there instead of wrapping round.
    rect_.x = SaturateToInt32(int64_t(rect_.x) + dx);
    rect_.y = SaturateToInt32(int64_t(rect_.y) + dy);
  } else if (prop_.IsPointPath()) {
    for (auto& p : points_) p.Add(dx, dy);
  } else if (prop_.IsStroke()) {
    for (auto& s : strokePoints_) s.x += dx, s.y += dy;
  }
}

void CMangaVector::Scale(double sx, double sy, bool keepPlace) {
  const int32_t kind = prop_.kind;
  // Without keepPlace the object scales about the canvas origin, so its corner moves too; with it
  // the corner stays fixed.
  const auto place = [&] {
    if (keepPlace) return;
    rect_.x = Trunc(sx * rect_.x);
    rect_.y = Trunc(sy * rect_.y);
  };
  if (prop_.IsBoxOr3D()) {
    place();
    rect_.width = Trunc(sx * rect_.width);
    rect_.height = Trunc(sy * rect_.height);
  } else if (kind == 11) {
    place();
    // An image keeps its bitmap and rect_ size and grows through its zoom, so repeated scaling
    // does not lose pixels.
    prop_.zoomx *= sx;
    prop_.zoomy *= sy;
  } else if (kind == 12) {
    place();
  } else if (prop_.IsPathKind()) {
    const auto scaleList = [&](auto& list) {
      if (list.empty()) return false;
      double ox = 0.0, oy = 0.0;
      // The fixed point is the top left of the list's extent. Points at x = 10 and 30 scaled by 2
      // become 10 and 50 with keepPlace, but 20 and 60 without.
      if (keepPlace) {
        ox = list[0].x, oy = list[0].y;
        for (const auto& p : list) ox = std::min(ox, p.x), oy = std::min(oy, p.y);
      }
      for (auto& p : list) {
        p.x = (p.x - ox) * sx + ox;
        p.y = (p.y - oy) * sy + oy;
      }
      return true;
    };
    const bool scaled = kind == 20 ? scaleList(strokePoints_) : scaleList(points_);
    // The line width takes the mean of both factors: width 10 with sx = 2 and sy = 1 becomes 15.
    // Polygons (kind 2) are filled and skip this, and an empty list leaves the width alone.
    if (scaled && kind != 2) prop_.width = Trunc(prop_.width * (sx + sy) / 2);
  }
}

void CMangaVector::RotatePath(double angle, double cx, double cy) {
  const double c = std::cos(angle), s = std::sin(angle);
  const auto turn = [&](auto& p) {
    // Both differences are taken before p changes, since each new coordinate needs both old ones.
    // The angle is in radians; a quarter turn takes (1, 0) about the origin to (0, 1), the same
    // sense as kCW90.
    const double x = p.x - cx, y = p.y - cy;
    p.x = x * c - y * s + cx;
    p.y = x * s + y * c + cy;
  };
  if (prop_.IsPointPath())
    for (auto& p : points_) turn(p);
  else if (prop_.IsStroke())
    for (auto& p : strokePoints_) turn(p);
}

void CMangaVector::SnapToGrid(const CMangaAlign* align, const TGridSettings* settings,
                              int32_t dpi) {
  if (prop_.HasRect()) {
    // x and y start as the present position, so an output the snap does not write leaves the
    // object where it is.
    double x = rect_.x, y = rect_.y;
    CMangaAlign::SnapToGrid(align, settings, dpi, rect_.x, rect_.y, x, y);
    rect_.x = Trunc(x);
    rect_.y = Trunc(y);
  } else if (prop_.IsPointPath()) {
    // Each point snaps by itself, so the shape may change, not just its place. Stroke samples are
    // not snapped at all.
    for (auto& p : points_) {
      double x = p.x, y = p.y;
      CMangaAlign::SnapToGrid(align, settings, dpi, p.x, p.y, x, y);
      p = CVector2<double>(x, y);
    }
  }
}

void CMangaVector::RotateCanvasCW90(int32_t W, int32_t H) { TurnWithCanvas(TRemap::kCW90, W, H); }
void CMangaVector::RotateCanvasCCW90(int32_t W, int32_t H) { TurnWithCanvas(TRemap::kCCW90, W, H); }
void CMangaVector::MirrorCanvas(int32_t W, int32_t H) { TurnWithCanvas(TRemap::kMirrorX, W, H); }
void CMangaVector::FlipCanvas(int32_t W, int32_t H) { TurnWithCanvas(TRemap::kMirrorY, W, H); }
void CMangaVector::RotateCanvas180(int32_t W, int32_t H) { TurnWithCanvas(TRemap::k180, W, H); }

// W and H are the canvas size before the turn. On a canvas of 100 x 50, the point (10, 20) goes to
// (30, 10) with kCW90 and to (20, 90) with kCCW90.
void CMangaVector::TurnWithCanvas(TRemap map, int32_t W, int32_t H) {
  if (prop_.kind == 30) return;
  const auto turned = [&](auto& p) {
    const double x = p.x, y = p.y;
    switch (map) {
      case TRemap::kCW90:
        p.x = H - y, p.y = x;
        break;
      case TRemap::kCCW90:
        p.x = y, p.y = W - x;
        break;
      case TRemap::kMirrorX:
        p.x = W - x;
        break;
      case TRemap::kMirrorY:
        p.y = H - y;
        break;
      case TRemap::k180:
        p.x = W - x, p.y = H - y;
        break;
    }
  };
  for (auto& p : points_) turned(p);
  for (auto& p : strokePoints_) turned(p);

  const bool image = prop_.kind == 11;
  if (prop_.HasRect()) {
    // An image object reaches over all its copies.
    double ew = rect_.width, eh = rect_.height;
    if (image) {
      // The drawn extent has to be read here, before the zooms and repeats change places below.
      ew = GetDrawnWidth() * prop_.repeatx;
      eh = GetDrawnHeight() * prop_.repeaty;
    }
    const int32_t x = rect_.x, y = rect_.y, w = rect_.width, h = rect_.height;
    switch (map) {
      case TRemap::kCW90:
        // The new left edge comes from the old bottom edge: on a 100 x 50 canvas, a box at (10,
        // 20) of 30 x 5 goes to x = 50 - 25 = 25, y = 10, with size 5 x 30. For an image eh is the
        // drawn height, while the sides stored stay in bitmap pixels.
        rect_ = NRECT(Trunc(H - (y + eh)), x, h, w);
        break;
      case TRemap::kCCW90:
        rect_ = NRECT(y, Trunc(W - (x + ew)), h, w);
        break;
      case TRemap::kMirrorX:
        rect_.x = Trunc(W - (x + ew));
        break;
      case TRemap::kMirrorY:
        rect_.y = Trunc(H - (y + eh));
        break;
      case TRemap::k180:
        rect_.x = Trunc(W - (x + ew));
        rect_.y = Trunc(H - (y + eh));
        break;
    }
  }
  // A mirror image of a turned rectangle or ellipse is turned the other way;
  // quarter and half turns keep the angle (the sides change places instead).
  if ((prop_.kind == 1 || prop_.kind == 3) && (map == TRemap::kMirrorX || map == TRemap::kMirrorY))
    rotation_ = -rotation_;
  const bool quarter = map == TRemap::kCW90 || map == TRemap::kCCW90;
  if (image) {
    if (quarter) {
      // The bitmap turns: its sides, zooms and copies change places.
      std::swap(prop_.zoomx, prop_.zoomy);
      std::swap(prop_.repeatx, prop_.repeaty);
    }
    switch (bitmapDepth_) {
      case 1:
        RemapTiles(tiles1_, map, nullptr);
        break;
      case 8:
        RemapTiles(tiles8_, map, nullptr);
        break;
      default:
        RemapTiles(tiles32_, map, nullptr);
        break;
    }
    RebuildBitmapCaches();
  }
  switch (map) {
    case TRemap::kCW90:
      RotateCW90(thumbnail32_);
      RotateCW90(thumbnail8_);
      break;
    case TRemap::kCCW90:
      RotateCCW90(thumbnail32_);
      RotateCCW90(thumbnail8_);
      break;
    case TRemap::kMirrorX:
      FlipImageHorizontal32(thumbnail32_, nullptr);
      FlipImageHorizontal8(thumbnail8_, nullptr);
      break;
    case TRemap::kMirrorY:
      FlipImageVertical32(thumbnail32_, nullptr);
      FlipImageVertical8(thumbnail8_, nullptr);
      break;
    case TRemap::k180:
      Rotate180(thumbnail32_);
      Rotate180(thumbnail8_);
      break;
  }
}

// ---- outlines --------------------------------------------------------------

int32_t CMangaVector::BuildOutline(const CImage32& target, const TVectorDrawParam& param) const {
  // The method is const, yet it refills the outline members, so an earlier result is gone after
  // each call. Handles are cleared only when asked for; otherwise those of the last such call
  // remain.
  fillOutline_.clear();
  bandOutlines_.clear();
  if (param.withHandles) handleOutline_.clear();
  const auto map = [&](double x, double y) {
    return CVector2<double>((x + param.originX) * param.scaleX + param.offsetX,
                            (y + param.originY) * param.scaleY + param.offsetY);
  };
  const auto mappedPoints = [&] {
    std::vector<CVector2<double>> out = points_;
    TransformPointList(out, param.offsetX, param.offsetY, param.originX, param.originY,
                       param.scaleX, param.scaleY);
    return out;
  };
  // Frames are drawn at least one pixel wide: width 2 at scale 0.1 would give 0.2 and becomes 1.
  // Kind 21 below uses its width without this lower limit.
  const double bandWidth = std::max(1.0, prop_.width * param.scaleX);
  int32_t result = 1;
  switch (prop_.kind) {
    case 1:
    case 3: {
      // Only the corner goes through the full mapping, as the size must be scaled without origin
      // or offset. The shape is then built about its centre, which is therefore the point
      // rotation_ turns it around.
      const CVector2<double> corner = map(rect_.x, rect_.y);
      const double w = rect_.width * param.scaleX, h = rect_.height * param.scaleY;
      const double cx = corner.x + w / 2, cy = corner.y + h / 2;
      CShape shape;
      if (prop_.kind == 3)
        shape.SetEllipse(cx, cy, w, h, rotation_);
      else if (prop_.round)
        shape.SetRoundRect(cx, cy, w, h, rotation_, prop_.roundRate);
      else
        shape.SetRect(cx, cy, w, h, rotation_);
      fillOutline_ = shape.points;
      break;
    }
    case 6: {
      const double x = rect_.x, y = rect_.y, w = rect_.width, h = rect_.height;
      const std::vector<CVector2<double>> corners = {map(x, y), map(x + w, y), map(x + w, y + h),
                                                     map(x, y + h)};
      CShape2 band;
      band.SetFrame(corners, bandWidth, true);
      bandOutlines_ = std::move(band.outlines);
      break;
    }
    case 2: {
      const std::vector<CVector2<double>> mapped = mappedPoints();
      if (prop_.round) {
        CBezierPath path;
        path.SetClosedSpline(mapped, prop_.roundRate);
        path.Flatten(fillOutline_);
      } else {
        fillOutline_ = mapped;
      }
      break;
    }
    case 21:
      BuildLineOutline(fillOutline_, mappedPoints(), prop_.width * param.scaleX);
      break;
    case 5: {
      CShape2 band;
      band.SetFrame(mappedPoints(), bandWidth, true);
      bandOutlines_ = std::move(band.outlines);
      break;
    }
    case 20: {
      const double r = prop_.width * param.scaleX * 0.5;
      const int32_t tw = target.Width(), th = target.Height();
      std::vector<CVector2<double>> mapped;
      std::vector<double> factors;
      mapped.reserve(strokePoints_.size());
      factors.reserve(strokePoints_.size());
      for (const CStrokePoint& s : strokePoints_) {
        mapped.push_back(map(s.x, s.y));
        factors.push_back(prop_.pressWidth ? s.pressure : 1.0);
      }
      // A turned stroke that lies wholly above or below the target, its half width counted, gives
      // 0 and no fill outline. This is the one case that does not return 1; the handles are still
      // built.
      if (rotation_ != 0.0 && !mapped.empty()) {
        const bool above =
            std::all_of(mapped.begin(), mapped.end(), [&](const auto& p) { return p.y + r < 0; });
        const bool below =
            std::all_of(mapped.begin(), mapped.end(), [&](const auto& p) { return p.y - r > th; });
        if (above || below) {
          result = 0;
          break;
        }
      }
      // A cheap test on the samples' extent widened by the half width: a stroke that cannot touch
      // the target skips the curve work and leaves the outline empty, with the result still 1.
      NRECT reach = CellUnion(mapped);
      reach.Inflate(Trunc(r), Trunc(r));
      if (mapped.empty() || !reach.OverlapsSize(tw, th)) break;
      CBezierBrush curve;
      curve.SetClipRect(NRECT(0, 0, tw, th));
      std::vector<bool> corners;
      BuildSmoothCurveCorners(curve, mapped, 1.0, corners);
      // A lone corner between smooth samples pinches the stroke there.
      for (size_t i = 1; i + 1 < corners.size() && i + 1 < factors.size(); ++i)
        if (corners[i] && !corners[i - 1] && !corners[i + 1]) factors[i] = 0.0;
      curve.BuildOutline(fillOutline_, r, prop_.minRatio, factors);
      break;
    }
    default:
      break;
  }

  if (param.withHandles) {
    const auto shifted = [&](double x, double y) {
      // Handles are moved by the origin only, without scale or offset, so they are not in the same
      // coordinates as the outlines above.
      return CVector2<double>(x + param.originX, y + param.originY);
    };
    if (prop_.HasRect()) {
      // Nine points for eight handles: i = 8 wraps to handle 0 and closes the loop.
      for (int32_t i = 0; i <= 8; ++i) {
        const CVector2<double> h = GetHandlePoint(i % 8);
        handleOutline_.push_back(shifted(h.x, h.y));
      }
    } else if (prop_.IsPointPath()) {
      for (const auto& p : points_) handleOutline_.push_back(shifted(p.x, p.y));
      // A line (kind 21) is open; the other point paths get their first point again to close them.
      if (prop_.kind != 21 && !points_.empty())
        handleOutline_.push_back(shifted(points_[0].x, points_[0].y));
    } else if (prop_.IsStroke()) {
      for (const auto& s : strokePoints_) handleOutline_.push_back(shifted(s.x, s.y));
    }
  }
  return result;
}

// True when the clipboard text parses as XML; the elements in it are not examined. A clipboard
// that cannot be opened, has no text or has empty text gives false.
bool HasObjectsOnClipboard() {
  std::vector<uint8_t> text;
  {
    // The inner block ends the clipboard object's life before the parsing starts, so the clipboard
    // is not held meanwhile.
    CClipboardOpen clipboard;
    if (!clipboard || !clipboard->GetData(TClipboardFormat::Text, text)) return false;
  }
  // The text ends at its first zero byte, whatever follows.
  const auto end = std::find(text.begin(), text.end(), uint8_t(0));
  const size_t size = size_t(end - text.begin());
  if (size == 0) return false;
  text.resize(size);
  // The cut above removed the terminator, so one is put back for the parser; size does not count
  // it. Four characters followed by a zero and leftovers give size 4 and a buffer of 5 bytes.
  text.push_back(0);
  TiXmlDocument doc;
  return XmlParseText(doc, reinterpret_cast<const char*>(text.data()), size);
}

}  // namespace gesk
