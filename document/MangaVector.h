#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/ComicTemplate.h"
#include "image/Image32.h"
#include "image/ImageTile.h"
#include "image/Mipmap.h"
#include "image/NRect.h"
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
  int32_t width = 1;
  TComicTemplate comic;  // page guides; the submission preset by default
  uint8_t selected = 0;  // the object's selection mark, always last

  // Every member back to its default.
  void Reset() { *this = TMangaVectorProp(); }
  static bool IsPathKind(int32_t kind) {
    return kind == 2 || kind == 5 || kind == 20 || kind == 21;
  }
  bool IsPathKind() const { return IsPathKind(kind); }
  bool IsNotPanel() const { return kind != 30; }
};

// Where and how an object is drawn into a picture: the picture shows the
// canvas shifted by the offsets and scaled by the factors.
struct TVectorRenderParam {
  double offsetX = 0.0, offsetY = 0.0;
  double scaleX = 1.0, scaleY = 1.0;
  int32_t antiAlias = 0;  // 0 the object's own, 1 on, 2 off
  uint8_t output = 0;     // 1: leave out what is drawn only for the screen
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
  uint32_t GetColor() const { return prop_.color; }
  CMangaEngine* GetDocument() const { return document_; }
  void SetDocument(CMangaEngine* document) { document_ = document; }

  NRECT& GetRect() { return rect_; }
  const NRECT& GetRect() const { return rect_; }
  std::vector<CVector2<double>>& GetPoints() { return points_; }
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

  void Render(CImage32& target, const TVectorRenderParam& param) const;
  void ResetThumbnail() {}
  void UpdateThumbnail() {}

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
  double rotation_ = 0.0;
  double pendingRotation_ = 0.0;
};

}  // namespace gesk
