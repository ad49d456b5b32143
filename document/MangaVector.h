#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/ComicTemplate.h"
#include "document/TextBalloon.h"
#include "image/Image1.h"
#include "image/Image32.h"
#include "image/Image8.h"
#include "image/ImageTile.h"
#include "image/Mipmap.h"
#include "image/NRect.h"
#include "image/TileRemap.h"
#include "image/Vector2.h"

namespace gesk {

class CMangaCore;
class CObjects3DList;
class CScene3D;

// The properties of a vector object. Kinds: 1 rect, 2 poly, 3 ellipse,
// 5 frame, 6 frame rect, 11 image, 12 text, 20 stroke, 21 line, 30 comic
// panel guide, 31 3D scene; 0 for a new object, which draws nothing.
struct TMangaVectorProp {
  int32_t kind = 0;
  uint8_t visible = 1;
  std::string name;  // Shift_JIS
  uint32_t color = 0xFF000000;
  uint8_t alpha = 255;
  uint8_t aa = 0;
  uint8_t oddEven = 0;  // polygon fill rule: even-odd when set, else non-zero
  int32_t width = 1;    // line or band width, canvas pixels
  uint8_t round = 0;    // rounded rectangle corners, smooth polygon curve
  double roundRate = 1.0;
  double minRatio = 0.0;   // stroke width at zero pressure, a fraction of width
  uint8_t pressWidth = 1;  // stroke width follows the samples' width factors
  int32_t dpi = 600;       // image objects: the bitmap's resolution
  double zoomx = 1.0, zoomy = 1.0;
  int32_t repeatx = 1, repeaty = 1;  // copies side by side, rows of copies
  TComicTemplate comic;              // page guides; the submission preset by default
  // Set on the objects of a pending cut to the object clipboard, so the
  // object panel shows them faded; never stored. Always last.
  uint8_t cutMark = 0;

  // Every member back to its default.
  void Reset() { *this = TMangaVectorProp(); }

  // Drawn from a point list or samples (polygon, frame, stroke, line).
  static bool IsPathKind(int32_t kind) {
    return kind == 2 || kind == 5 || kind == 20 || kind == 21;
  }
  // Placed by `rect`.
  static bool HasRect(int32_t kind) {
    return kind == 1 || kind == 3 || kind == 6 || kind == 11 || kind == 12 || kind == 31;
  }
  // Framed by a rectangle (rectangle, ellipse, frame rectangle).
  static bool IsBoxShape(int32_t kind) { return kind == 1 || kind == 3 || kind == 6; }
  // The same with the 3D scene, which the handle drag resizes like them.
  static bool IsBoxOr3D(int32_t kind) { return IsBoxShape(kind) || kind == 31; }
  // Paths kept as points (polygon, frame, line).
  static bool IsPointPath(int32_t kind) { return kind == 2 || kind == 5 || kind == 21; }
  static bool IsStroke(int32_t kind) { return kind == 20; }
  static bool HasLineWidth(int32_t kind) {
    return kind == 5 || kind == 6 || kind == 20 || kind == 21;
  }
  static bool CanRound(int32_t kind) { return kind == 1 || kind == 2; }
  static bool IsShapeKind(int32_t kind) {
    return kind == 1 || kind == 2 || kind == 3 || kind == 5 || kind == 20 || kind == 21;
  }
  // Comic guides stay where they are when the selection moves.
  static bool IsMovableKind(int32_t kind) { return kind != 30; }

  bool IsPathKind() const { return IsPathKind(kind); }
  bool HasRect() const { return HasRect(kind); }
  bool IsBoxShape() const { return IsBoxShape(kind); }
  bool IsBoxOr3D() const { return IsBoxOr3D(kind); }
  bool IsPointPath() const { return IsPointPath(kind); }
  bool IsStroke() const { return IsStroke(kind); }
  bool HasLineWidth() const { return HasLineWidth(kind); }
  bool CanRound() const { return CanRound(kind); }
  bool IsShapeKind() const { return IsShapeKind(kind); }
  bool IsMovableKind() const { return IsMovableKind(kind); }
};

// One sample of a stroke drawn on a vector layer: canvas position and the
// width factor (the pen pressure, 0..1).
struct CStrokePoint {
  double x = 0.0, y = 0.0;
  double pressure = 0.0;
};

// Where and how an object is drawn into a picture. A canvas point p lands at
// (p + origin) * scale + offset, per axis.
struct TVectorDrawParam {
  double offsetX = 0.0, offsetY = 0.0;
  double scaleX = 1.0, scaleY = 1.0;
  int32_t aaMode = 0;       // 0 the object's own, 1 on, 2 off
  uint8_t withHandles = 0;  // refill the handle outline
  double originX = 0.0, originY = 0.0;
  uint8_t output = 0;                // 1: leave out what is drawn only for the screen
  uint8_t panelGuides = 0;           // draw the panel guides of frame objects
  int32_t marginX = 0, marginY = 0;  // panel-guide margins, target pixels
  int32_t markedVertex = -1;         // frame vertex marked with cross lines

  void Init() { *this = TVectorDrawParam(); }
};

// The one flat rectangle an unturned, square-cornered rectangle object
// fills: target pixels before clipping, colour and opacity.
struct TFlatFill {
  NRECT rect;
  uint32_t color = 0;
  uint8_t opacity = 255;
  friend bool operator==(const TFlatFill&, const TFlatFill&) = default;
};

// Every point p becomes (p + d) * s + offset.
void TransformPointList(std::vector<CVector2<double>>& list, double offsetX, double offsetY,
                        double dx, double dy, double sx, double sy);
// True when the four points form an axis-parallel rectangle, in either
// order of sides; x, y are point 0 and width, height run to point 2.
bool IsAxisAlignedRect(const CVector2<double> points[4], double& x, double& y, double& width,
                       double& height);

class CMangaAlign;
class TGridSettings;

// One object of a vector layer: its properties and geometry, and the
// bitmap that image and text objects draw from.
class CMangaVector {
 public:
  CMangaVector();
  ~CMangaVector();
  CMangaVector(const CMangaVector&) = delete;
  CMangaVector& operator=(const CMangaVector&) = delete;

  TMangaVectorProp& GetProp() { return prop_; }
  const TMangaVectorProp& GetProp() const { return prop_; }
  void AssignProperties(const TMangaVectorProp& prop) { prop_ = prop; }
  int32_t GetType() const { return prop_.kind; }
  bool IsMovableKind() const { return prop_.IsMovableKind(); }
  bool IsVisible() const { return prop_.visible != 0; }
  void SetVisible(bool visible) { prop_.visible = visible ? 1 : 0; }
  std::string GetName() const { return prop_.name; }
  void SetName(const std::string& name) { prop_.name = name; }
  uint32_t GetColor() const { return prop_.color; }
  void SetColor(uint32_t color) { prop_.color = color; }
  uint8_t GetAlpha() const { return prop_.alpha; }
  void SetAlpha(uint8_t alpha) { prop_.alpha = alpha; }
  uint8_t GetAntiAlias() const { return prop_.aa; }
  void SetAntiAlias(uint8_t aa) { prop_.aa = aa; }
  bool GetCutMark() const { return prop_.cutMark != 0; }
  void SetCutMark(bool mark) { prop_.cutMark = mark ? 1 : 0; }
  // The document the object belongs to, known by its core.
  CMangaCore* GetDocument() const { return document_; }
  void SetDocument(CMangaCore* document) { document_ = document; }

  NRECT& GetRect() { return rect_; }
  const NRECT& GetRect() const { return rect_; }
  int32_t GetX() const { return rect_.x; }
  int32_t GetY() const { return rect_.y; }
  std::vector<CVector2<double>>& GetPoints() { return points_; }
  const std::vector<CVector2<double>>& GetPoints() const { return points_; }
  std::vector<CStrokePoint>& GetStrokePoints() { return strokePoints_; }
  const std::vector<CStrokePoint>& GetStrokePoints() const { return strokePoints_; }
  // 1, 8 or 32: the bitmap an image or text object draws from.
  int32_t GetImageBpp() const { return bitmapDepth_; }
  void SetImageBpp(int32_t bpp) { bitmapDepth_ = bpp; }
  CTextBalloon& GetTextBalloon() { return balloon_; }
  const CTextBalloon& GetTextBalloon() const { return balloon_; }
  const std::vector<uint8_t>& GetFileData() const { return fileData_; }
  const std::string& GetFileExt() const { return fileExt_; }

  // The drawn angle of a rectangle or ellipse, radians; it turns the fill
  // outline.
  double GetRotation() const { return rotation_; }
  void SetRotation(double angle) { rotation_ = angle; }
  // What the layer's live rotation of marked objects has added up; the
  // layer reads and clears it when it turns the layer for good.
  double GetPendingRotation() const { return pendingRotation_; }
  void AddPendingRotation(double angle) { pendingRotation_ += angle; }
  void ResetPendingRotation() { pendingRotation_ = 0.0; }

  // A full copy of source, owned by document. A 3D scene copy gets an object
  // list of its own.
  void CopyFrom(const CMangaVector& source, CMangaCore* document);

  // Setters that give the object its kind; none records undo.
  void SetRect(double x, double y, double w, double h);
  void SetEllipse(double x, double y, double w, double h);
  // A negative size moves the corner by it and turns positive.
  void SetFrameRect(double x, double y, double w, double h, double width);
  void SetPolygon(const std::vector<CVector2<double>>& points, bool round, double roundRate);
  // The rounding pair is kept and has no effect on lines.
  void SetLine(const std::vector<CVector2<double>>& points, bool round, double roundRate,
               double width);
  void SetFramePath(const std::vector<CVector2<double>>& points, double width);
  void SetStroke(const std::vector<CStrokePoint>& samples, double width, double minRatio,
                 bool pressWidth);
  // Image (11) or text (12) objects from a picture of 32, 8 or 1 bit; rect
  // becomes (0, 0, picture size).
  void SetImage(const CImage32& image, int32_t kind);
  void SetImage8(const CImage8& image, int32_t kind);
  void SetImage1(const CImage1& image, int32_t kind);
  void SetBitmapTiles32(const CImageTile32& tiles, int32_t kind);
  void SetBitmapTiles8(const CImageTile8& tiles, int32_t kind);
  void SetBitmapTiles1(const CImageTile1& tiles, int32_t kind);
  // The bytes and extension of the file an image object was made from.
  void SetFileData(const uint8_t* bytes, size_t size, const std::string& extension);
  void SetText(const std::string& name);
  void SetComicGuide(const std::string& name);
  // Makes this a 3D scene object (kind 31) placed at (0, 0, 640, 480) with a
  // new empty object list.
  void Set3DScene(const std::string& name);
  // False, changing nothing, for kinds not placed by a rectangle.
  bool SetPosition(int32_t x, int32_t y);
  // Mip levels of the bitmap in use, then the thumbnails.
  void RebuildBitmapCaches();

  // Geometry, canvas pixels.
  NRECT GetBounds() const;
  void GetCenter(double& x, double& y) const;
  static int32_t GetHandleCount() { return 8; }
  // Clockwise from the top left: corners and edge middles; (0, 0) for any
  // other index.
  CVector2<double> GetHandlePoint(int32_t i) const;
  void Offset(int32_t dx, int32_t dy);
  // keepPlace: sizes only for placed kinds, paths about their own top left.
  void Scale(double sx, double sy, bool keepPlace);
  // Turns the geometry of paths and strokes; other kinds keep theirs.
  void RotatePath(double angle, double cx, double cy);
  void SnapToGrid(const CMangaAlign* align, const TGridSettings* settings, int32_t dpi);
  // Turns and mirrors with the whole canvas, W x H before the change: the
  // geometry, an image object's bitmap, the thumbnails. Comic guides span
  // the canvas and stay as they are.
  void RotateCanvasCW90(int32_t W, int32_t H);
  void RotateCanvasCCW90(int32_t W, int32_t H);
  void MirrorCanvas(int32_t W, int32_t H);
  void FlipCanvas(int32_t W, int32_t H);
  void RotateCanvas180(int32_t W, int32_t H);
  // The drawn size of an image object: its bitmap at the document's
  // resolution and the zooms, one copy.
  double GetDrawnWidth() const;
  double GetDrawnHeight() const;

  // Refills the outlines for one drawing into target; 0 when a stroke lies
  // wholly outside it.
  int32_t BuildOutline(const CImage32& target, const TVectorDrawParam& param) const;
  const std::vector<CVector2<double>>& GetFillOutline() const { return fillOutline_; }
  const std::vector<std::vector<CVector2<double>>>& GetBandOutlines() const {
    return bandOutlines_;
  }

  // Draws the balloon into the bitmap of a text object (32-bit when the
  // object is anti-aliased or the balloon has an edge or a rotation, else
  // 1-bit) at the document's resolution, keeping the object's place, and
  // redraws the thumbnails. A balloon too large to draw leaves the object
  // without a bitmap: it then draws nothing.
  void BuildTextImage(const CTextBalloon& balloon);

  // Draws the object into target through the placement. With withHandles
  // set it first refills the handle outline. Returns 0 when a 3D scene lies
  // wholly outside the target, else 1.
  int32_t Render(CImage32& target, const TVectorDrawParam& param) const;
  // False for an object not drawn as one flat rectangle; else what Render
  // fills through the placement.
  bool GetFlatFill(const TVectorDrawParam& param, TFlatFill& fill) const;
  // Paints the part of fill inside clip, exactly as a whole render would
  // have painted those pixels.
  static void PaintFlatFill(CImage32& target, const TFlatFill& fill, const NRECT& clip);
  // Clears clip of target and paints every fill over it in order, leaving the
  // pixels clearing and then PaintFlatFill with each fill would. True when
  // each pixel was stored once, from the colour of its cell in the grid the
  // fills' edges make; false when there were too many fills for that and
  // they were painted one after another.
  // Whether PaintFlatFills paints that many fills by cells.
  static bool PaintsFlatFillsByCells(size_t count);
  static bool PaintFlatFills(CImage32& target, const std::vector<TFlatFill>& fills,
                             const NRECT& clip);
  // Milliseconds the last render took.
  int32_t GetRenderMs() const { return renderMs_; }
  // The part of the target the last 3D scene render filled, and the shift of
  // its scene when it began left of or above the target.
  NRECT GetDrawnRect() const { return drawnRect_; }
  CVector2<double> Get3DViewOffset() const { return viewOffset3D_; }
  // The canvas position of a point the scene recorded (vanishing points,
  // lines) in its last render with handles, whatever was drawn since: a
  // thumbnail or preview render leaves the scene's guides as they were but
  // moves its origin and view offset.
  CVector2<double> GuideToCanvas(const CVector2<double>& p) const {
    return CVector2<double>((p.x + guideShift_.x) / guideScale_.x,
                            (p.y + guideShift_.y) / guideScale_.y);
  }
  // The mip level that shows a bitmap at scale (see ChooseMipLevel of the
  // pyramids): factor gets 0.5^level; -1 at 1/128 and below.
  static int32_t ChooseMipLevel(double scale, double& factor);

  // Sizes the thumbnails for the object and clears them (32-bit white,
  // 8-bit 0); UpdateThumbnail draws the object into them.
  void ResetThumbnail();
  void UpdateThumbnail();
  void DrawThumbnail(CImage32& thumbnail32, CImage8& thumbnail8) const;
  // The object panel's 40 x 40 pictures: 32-bit, and 8-bit for image and
  // text objects whose bitmap is 1 or 8 bits deep (GetThumbnailDepth says
  // which is in use).
  CImage32& GetThumbnail32() { return thumbnail32_; }
  CImage8& GetThumbnail8() { return thumbnail8_; }
  const CImage32& GetThumbnail32() const { return thumbnail32_; }
  const CImage8& GetThumbnail8() const { return thumbnail8_; }
  int32_t GetThumbnailBpp() const;
  int32_t GetThumbnailDepth() const { return GetThumbnailBpp(); }

  // The points the view joins and marks on a selected object, as the last
  // outline build with withHandles left them (canvas positions plus the
  // origin): a placed object's eight handles and the first again, a path's
  // points (closed paths with the first again), a stroke's samples.
  void ClearHandles() const { handleOutline_.clear(); }
  const std::vector<CVector2<double>>& GetHandles() const { return handleOutline_; }

  // 3D scene objects: their object list and camera, and the edges and
  // vertices the last render found, in the coordinates of the picture drawn
  // into; the two origins map them back to the canvas.
  // Null unless this is a 3D scene object.
  CObjects3DList* GetObjects3D() const { return objects3D_.get(); }
  CScene3D& GetCamera3D() { return *scene_; }
  std::vector<std::pair<CVector2<double>, CVector2<double>>>& GetEdges3D() { return edges3D_; }
  std::vector<CVector2<double>>& GetVertices3D() { return vertices3D_; }
  CVector2<double> GetCanvasOrigin() const { return canvasOrigin_; }
  CVector2<double> GetCacheOrigin() const { return cacheOrigin_; }

  CImageTile1& GetImageTiles1() { return tiles1_; }
  CImageTile8& GetImageTiles8() { return tiles8_; }
  CImageTile32& GetImageTiles32() { return tiles32_; }
  const CImageTile1& GetImageTiles1() const { return tiles1_; }
  const CImageTile8& GetImageTiles8() const { return tiles8_; }
  const CImageTile32& GetImageTiles32() const { return tiles32_; }
  const CMangaMipmap32& GetMipmap32() const { return mipmap32_; }
  const CMangaMipmap8& GetMipmap8() const { return mipmap8_; }
  const CMangaMipmap1& GetMipmap1() const { return mipmap1_; }

 private:
  void TurnWithCanvas(TRemap map, int32_t W, int32_t H);
  void SetBitmapKind(int32_t kind, int32_t depth, int32_t w, int32_t h);
  void RenderBitmap(CImage32& target, const TVectorDrawParam& param) const;
  void RenderFrame(CImage32& target, const TVectorDrawParam& param, bool antiAlias) const;
  void RenderComicGuide(CImage32& target, const TVectorDrawParam& param) const;
  int32_t Render3D(CImage32& target, const TVectorDrawParam& param) const;
  double DocumentDpi() const;

  CMangaCore* document_ = nullptr;
  TMangaVectorProp prop_;
  int32_t bitmapDepth_ = 32;
  CImageTile32 tiles32_;
  CImageTile8 tiles8_;
  CImageTile1 tiles1_;
  CMangaMipmap32 mipmap32_;
  CMangaMipmap8 mipmap8_;
  CMangaMipmap1 mipmap1_;
  std::vector<uint8_t> fileData_;
  std::string fileExt_;
  CTextBalloon balloon_;
  std::unique_ptr<CObjects3DList> objects3D_;
  // The scene keeps what its last render found. Held apart so that the
  // many readers of objects do not include the 3D renderer.
  std::unique_ptr<CScene3D> scene_;
  mutable NRECT drawnRect_;
  mutable CVector2<double> viewOffset3D_;
  mutable CVector2<double> canvasOrigin_;
  mutable CVector2<double> cacheOrigin_;
  mutable CVector2<double> guideShift_{0.0, 0.0};
  mutable CVector2<double> guideScale_{1.0, 1.0};
  NRECT rect_;
  std::vector<CVector2<double>> points_;
  std::vector<CStrokePoint> strokePoints_;
  CImage32 thumbnail32_{40, 40};
  CImage8 thumbnail8_{40, 40};
  // Caches of the last outline build.
  mutable std::vector<CVector2<double>> handleOutline_;
  mutable std::vector<CVector2<double>> fillOutline_;
  mutable std::vector<std::vector<CVector2<double>>> bandOutlines_;
  mutable int32_t renderMs_ = 0;
  std::vector<std::pair<CVector2<double>, CVector2<double>>> edges3D_;
  std::vector<CVector2<double>> vertices3D_;
  double rotation_ = 0.0;
  double pendingRotation_ = 0.0;
};

// Whether the clipboard's text is XML, as copied objects are.
bool HasObjectsOnClipboard();

}  // namespace gesk
