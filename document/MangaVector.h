#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/ComicTemplate.h"
#include "document/Object3D.h"
#include "document/Scene3D.h"
#include "document/TextBalloon.h"
#include "image/Image32.h"
#include "image/Image8.h"
#include "image/ImageTile.h"
#include "image/Mipmap.h"
#include "image/NRect.h"
#include "image/TileRemap.h"
#include "image/Vector2.h"

namespace gesk {

class CMangaEngine;

// The properties of a vector object. Kinds: 1 rect, 2 poly, 3 ellipse,
// 5 frame, 6 frame rect, 11 image, 12 text, 20 stroke, 21 line, 30 comic
// panel guide, 31 3D scene.
struct TMangaVectorProp {
  int32_t kind = 0;
  uint8_t visible = 1;
  std::string name;
  uint32_t color = 0xFF000000;
  uint8_t alpha = 255;
  uint8_t aa = 0;
  // The polygon fill rule (set: even-odd, clear: non-zero winding) and the
  // amount of rounding of `round`.
  uint8_t oddEven = 0;
  int32_t width = 1;
  double roundRate = 1.0;
  uint8_t round = 0;     // rounded rectangle corners, smooth polygon curve
  TComicTemplate comic;  // page guides; the submission preset by default
  // Set on the objects of a pending cut to the object clipboard, so the
  // object panel shows them faded; never stored. Always last.
  uint8_t cutMark = 0;

  // Every member back to its default.
  void Reset() { *this = TMangaVectorProp(); }
  static bool IsPathKind(int32_t kind) {
    return kind == 2 || kind == 5 || kind == 20 || kind == 21;
  }
  bool IsPathKind() const { return IsPathKind(kind); }
  // Paths kept as points (polygon, frame, line).
  static bool IsPointPath(int32_t kind) { return kind == 2 || kind == 5 || kind == 21; }
  // Placed by a rectangle (rectangle, ellipse, frame rectangle), and the same
  // with the 3D scene, which the handle drag resizes like them.
  static bool IsBoxShape(int32_t kind) { return kind == 1 || kind == 3 || kind == 6; }
  static bool IsBoxOr3D(int32_t kind) { return IsBoxShape(kind) || kind == 31; }
  bool IsNotPanel() const { return kind != 30; }
};

// One sample of a stroke drawn on a vector layer: canvas position and the
// width factor (the pen pressure, 0..1).
struct CStrokePoint {
  double x = 0.0, y = 0.0;
  double pressure = 0.0;
};

// Where and how an object is drawn into a picture: the picture shows the
// canvas shifted by the offsets and scaled by the factors.
struct TVectorRenderParam {
  double offsetX = 0.0, offsetY = 0.0;
  double scaleX = 1.0, scaleY = 1.0;
  int32_t antiAlias = 0;  // 0 the object's own, 1 on, 2 off
  uint8_t output = 0;     // 1: leave out what is drawn only for the screen
  // Refill the object's handle list (canvas positions plus the move offset).
  int32_t collectHandles = 0;
  double moveOffsetX = 0.0, moveOffsetY = 0.0;
  uint8_t selected = 0;
  int32_t marginX = 0, marginY = 0;  // panel-guide margins, target pixels
  int32_t editedHandle = -1;
};

// One object of a vector layer: its properties and geometry, and the
// bitmap that image and text objects draw from.
class CMangaVector {
 public:
  CMangaVector() = default;
  ~CMangaVector() = default;
  CMangaVector(const CMangaVector&) = delete;
  CMangaVector& operator=(const CMangaVector&) = delete;

  TMangaVectorProp& GetProp() { return prop_; }
  const TMangaVectorProp& GetProp() const { return prop_; }
  void AssignProperties(const TMangaVectorProp& prop) { prop_ = prop; }
  int32_t GetType() const { return prop_.kind; }
  bool IsVisible() const { return prop_.visible != 0; }
  void SetVisible(bool visible) { prop_.visible = visible ? 1 : 0; }
  std::string GetName() const { return prop_.name; }
  uint32_t GetColor() const { return prop_.color; }
  void SetColor(uint32_t color) { prop_.color = color; }
  uint8_t GetAntiAlias() const { return prop_.aa; }
  void SetAntiAlias(uint8_t aa) { prop_.aa = aa; }
  // The shapes the fill tools add. Reals are truncated toward zero; the
  // point lists are copied as given.
  void SetRect(double x, double y, double w, double h);
  void SetEllipse(double x, double y, double w, double h);
  // A negative w moves x by w and makes w positive; the same for h and y.
  void SetFrameRect(double x, double y, double w, double h, double width);
  void SetPolygon(const std::vector<CVector2<double>>& points, uint8_t round, double roundRate);
  // The rounding pair is kept but does not change how a line is drawn.
  void SetLine(const std::vector<CVector2<double>>& points, uint8_t round, double roundRate,
               double width);
  void SetFramePath(const std::vector<CVector2<double>>& points, double width);
  uint8_t GetAlpha() const { return prop_.alpha; }
  void SetAlpha(uint8_t alpha) { prop_.alpha = alpha; }
  bool GetCutMark() const { return prop_.cutMark != 0; }
  void SetCutMark(bool mark) { prop_.cutMark = mark ? 1 : 0; }
  CMangaEngine* GetDocument() const { return document_; }
  void SetDocument(CMangaEngine* document) { document_ = document; }

  NRECT& GetRect() { return rect_; }
  const NRECT& GetRect() const { return rect_; }
  std::vector<CVector2<double>>& GetPoints() { return points_; }
  const std::vector<CVector2<double>>& GetPoints() const { return points_; }
  std::vector<CStrokePoint>& GetStrokePoints() { return strokePoints_; }
  const std::vector<CStrokePoint>& GetStrokePoints() const { return strokePoints_; }
  // 1, 8 or 32: the bitmap an image or text object draws from.
  int32_t GetImageBpp() const { return bitmapDepth_; }
  void SetImageBpp(int32_t bpp) { bitmapDepth_ = bpp; }
  CTextBalloon& GetTextBalloon() { return balloon_; }
  const CTextBalloon& GetTextBalloon() const { return balloon_; }
  double GetPendingRotation() const { return pendingRotation_; }
  void AddPendingRotation(double angle) { pendingRotation_ += angle; }

  // A full copy of source, owned by document.
  void CopyFrom(const CMangaVector& source, CMangaEngine* document);
  void Offset(int32_t dx, int32_t dy);
  // Mode 0 scales the position as well as the size.
  void Scale(double sx, double sy, int32_t mode);
  // Turns the point geometry of path kinds; other kinds keep theirs.
  void RotateAbout(double angle, double cx, double cy);
  void GetCentre(double& x, double& y) const;
  // Turns and mirrors with the whole canvas of the object's document, as it
  // is at the call (before a quarter turn swaps its sides): the geometry, and
  // an image object's bitmap with it. Comic guides span the canvas and stay
  // as they are; an object of no document stays too.
  void RotateCW90() { TurnWithCanvas(TRemap::kCW90); }
  void RotateCCW90() { TurnWithCanvas(TRemap::kCCW90); }
  void FlipHorizontal() { TurnWithCanvas(TRemap::kMirrorX); }
  void FlipVertical() { TurnWithCanvas(TRemap::kMirrorY); }
  void Rotate180() { TurnWithCanvas(TRemap::k180); }

  // Renders a text object's text into its bitmap; text is not drawn yet.
  void BuildTextImage(const CTextBalloon&) {}

  // Draws the object; with collectHandles set it first refills the handle
  // list with the 8 placement handles.
  void Render(CImage32& target, const TVectorRenderParam& param) const;
  void ResetThumbnail() {}
  void UpdateThumbnail() {}
  // The object panel's 40 x 40 pictures: 32-bit, and 8-bit for image and
  // text objects whose bitmap is 1 or 8 bits deep (GetThumbnailBpp says which
  // is in use).
  CImage32& GetThumbnail32() { return thumbnail32_; }
  CImage8& GetThumbnail8() { return thumbnail8_; }
  int32_t GetThumbnailBpp() const;

  // Canvas positions of the handles the view marks on a selected object, as
  // the last render with collectHandles left them: the corners and edge
  // middles of the placement rectangle, clockwise from the top left.
  void ClearHandles() const { handles_.clear(); }
  const std::vector<CVector2<double>>& GetHandles() const { return handles_; }

  // 3D scene objects: their object list and camera, and the edges and
  // vertices the last render found, in the coordinates of the picture drawn
  // into; the two origins map them back to the canvas.
  // Makes this a 3D scene object (kind 31) placed at (0, 0, 640, 480) with a
  // new empty object list.
  void Set3DScene(const std::string& name);
  // Null unless this is a 3D scene object.
  CObjects3DList* GetObjects3D() const { return objects3D_.get(); }
  CScene3D& GetCamera3D() { return scene_; }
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
  void TurnWithCanvas(TRemap map);

  CMangaEngine* document_ = nullptr;
  TMangaVectorProp prop_;
  CImageTile32 tiles32_;
  CImageTile8 tiles8_;
  CImageTile1 tiles1_;
  CMangaMipmap32 mipmap32_;
  CMangaMipmap8 mipmap8_;
  CMangaMipmap1 mipmap1_;
  NRECT rect_;
  std::vector<CVector2<double>> points_;
  std::vector<CStrokePoint> strokePoints_;
  int32_t bitmapDepth_ = 32;
  CTextBalloon balloon_;
  std::unique_ptr<CObjects3DList> objects3D_;
  CScene3D scene_;
  std::vector<std::pair<CVector2<double>, CVector2<double>>> edges3D_;
  std::vector<CVector2<double>> vertices3D_;
  CVector2<double> canvasOrigin_, cacheOrigin_;
  CImage32 thumbnail32_{40, 40};
  CImage8 thumbnail8_{40, 40};
  mutable std::vector<CVector2<double>> handles_;  // refilled by Render
  double rotation_ = 0.0;
  double pendingRotation_ = 0.0;
};

// Whether the clipboard holds copied vector objects; never yet, since
// objects cannot be copied to the clipboard yet.
bool HasObjectsOnClipboard();

}  // namespace gesk
