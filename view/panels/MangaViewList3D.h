#pragma once

// The object list of the 3D scene editor: one 40-pixel row per object (the
// last at the top) with an eye column, a click that makes an object current
// (a camera also becomes the scene's camera) and reordering by drag and drop.

#include <string>

#include "image/ImageView.h"

namespace gesk {

class CObject3D;
class CObjects3DList;
class CScene3D;
class CScrollBar;
class CWindowSurface;

class CMangaViewList3D {
 public:
  static constexpr int kRowH = 40;

  CMangaViewList3D() = default;

  void Setup(CScrollBar* bar, int offsetY);
  void SetObjects(CObjects3DList* objects) { objects_ = objects; }
  void SetScene(CScene3D* scene) { scene_ = scene; }
  // Slots 0 camera, 1 box, 2 plane, 3 roof, 4 stairway, 5 imported mesh.
  void SetIcon(int slot, const CImage32* image);
  int GetScrollPos() const;

  void Resize(CWindowSurface* window, int w, int h);
  void Draw(CWindowSurface* window);
  int RowAt() const;
  int DropIndex() const;
  // Window coordinates.
  void MouseMove(int x, int y);
  int MouseDown(CWindowSurface* window, int x, int y, bool skip);
  int MouseUp(CWindowSurface* window);
  // On a row's label: the object whose properties the form opens, and the
  // press that follows is swallowed; on the eye column -1, swallowing nothing.
  int DoubleClick(CWindowSurface* window);

  // Draws the list into its image without presenting it.
  void Render();
  const CImageView& Image() const { return image_; }
  static std::string Label(const CObject3D& object);

 private:
  int Count() const;

  CScrollBar* scrollBar_ = nullptr;
  CObjects3DList* objects_ = nullptr;
  CScene3D* scene_ = nullptr;
  int offsetY_ = 0, offsetX_ = 0;
  CImageView image_;
  CImage32 row_;
  CImage32 dragImage_;
  bool buttonDown_ = false;
  int mouseX_ = -1, mouseY_ = -1;
  int pressX_ = 0, pressY_ = 0;
  bool dragging_ = false;
  int dragSource_ = -1;
  bool ignoreNextPress_ = false;
  int hoverRow_ = -1;
  const CImage32* typeIcons_[6] = {};
};

}  // namespace gesk
