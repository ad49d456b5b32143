// The 3D scene editor's object list.
#include "view/panels/MangaViewList3D.h"

#include "base/ScrollBarSetup.h"
#include "base/SysHelpers.h"
#include "base/TextHelpers.h"
#include "document/Object3D.h"
#include "document/Scene3D.h"
#include "image/BltParam.h"
#include "image/WindowSurface.h"
#include "platform/VirtualKeys.h"
#include "text/TextRender.h"
#include "text/TextTarget.h"
#include "view/panels/PanelDrawing.h"

namespace gesk {

namespace {

// Paints and drives the scene's object list, which it reads and changes through objects_ without
// keeping a copy. The mouse handlers store the pointer in list coordinates, and RowAt, DropIndex
// and Render work from those stored values, so a move or press has to come before them. A press on
// a label selects the object and starts a drag, Render shows the drag in progress, and MouseUp
// carries out the move. Rows run from the highest index at the top to index 0 at the bottom, while
// the handlers and hoverRow_ deal in object indexes.
std::string Number(double value) { return RealToFixedString(value, 2); }

// Maps an object type to its place in typeIcons_; -1 means the row is drawn without an icon.
int IconSlot(int type) {
  switch (type) {
    case CObject3D::kCamera:
      return 0;
    case CObject3D::kBox:
      return 1;
    case CObject3D::kPlane:
      return 2;
    case CObject3D::kRoof:
      return 3;
    case CObject3D::kStairway:
      return 4;
    case CObject3D::kMesh:
      return 5;
    default:
      return -1;
  }
}

// The type is tested first, so a defaultCamera value in another object's placement never earns the
// star.
bool IsCameraInUse(const CObject3D& o) {
  return o.GetType() == CObject3D::kCamera && o.GetPlacement().defaultCamera != 0;
}

}  // namespace

std::string CMangaViewList3D::Label(const CObject3D& o) {
  switch (o.GetType()) {
    case CObject3D::kCamera:
      return std::string(IsCameraInUse(o) ? "*" : "") + "Camera [" +
             Number(o.GetPlacement().angle) + " deg]";
    case CObject3D::kBox:
      return "Box [" + Number(o.box.x) + " x " + Number(o.box.y) + " x " + Number(o.box.z) + " cm]";
    case CObject3D::kPlane:
      return "Plane [" + Number(o.plane.x) + " x " + Number(o.plane.z) + " cm]";
    case CObject3D::kRoof:
      return "Roof [" + Number(o.roof.x) + " x " + Number(o.roof.y) + " x " + Number(o.roof.z) +
             " cm]";
    case CObject3D::kStairway:
      return "Stairway [" + Number(o.stairway.x) + " x " + Number(o.stairway.y) + " x " +
             Number(o.stairway.z) + " cm]";
    case CObject3D::kMesh:
      return "Obj [" + IntToString(o.GetVertexCount()) + " vertices]";
    default:
      return "";
  }
}

void CMangaViewList3D::Setup(CScrollBar* bar, int offsetY) {
  scrollBar_ = bar;
  offsetY_ = offsetY;
}

void CMangaViewList3D::SetIcon(int slot, const CImage32* image) {
  if (slot >= 0 && slot < 6) typeIcons_[slot] = image;
}

int CMangaViewList3D::GetScrollPos() const { return scrollBar_ ? scrollBar_->Position() : 0; }

// Answers 0 while no list is set, which lets Render stop before it dereferences objects_.
int CMangaViewList3D::Count() const { return objects_ ? objects_->GetObject3DCount() : 0; }

// The image is resized even without a scroll bar; the list then draws at scroll position 0. With
// one, the range is set from the object count before the position is clamped to it.
void CMangaViewList3D::Resize(CWindowSurface*, int w, int h) {
  image_.Resize(w, h);
  if (!scrollBar_) return;
  SetupScrollBar(*scrollBar_, Count(), kRowH, h);
  ClampScrollBarPosition(*scrollBar_);
}

int CMangaViewList3D::RowAt() const {
  return ListRowAt(GetScrollPos(), mouseY_, image_.Height(), Count());
}

// Answers -1 unless a drag is running, so callers can use it as the test for a pending move.
int CMangaViewList3D::DropIndex() const {
  if (!dragging_ || dragSource_ == -1) return -1;
  return ListDropIndex(GetScrollPos(), mouseY_, pressY_, image_.Height(), Count(), dragSource_);
}

void CMangaViewList3D::Render() {
  image_.Fill(0xFF808080);
  const int count = Count();
  if (count == 0) return;
  const int w = image_.Width();
  int eyeMode = 0;
  // Mode 1 tints the hovered eye cell, mode 2 (Ctrl) the eye cells of the other rows, mirroring
  // what a press in MouseDown acts on.
  if (mouseX_ >= 0 && mouseX_ < 20) eyeMode = IsKeyDown(VK_CONTROL) ? 2 : 1;
  const int drop = DropIndex();
  const bool showDrag = dragging_ && dragSource_ != -1 && drop != -1;
  const int lo = std::min(dragSource_, drop), hi = std::max(dragSource_, drop);
  // Rows between source and drop position move 10 pixels towards the gap the dragged row leaves.
  // Dragging index 1 to 3 moves it up the list, so rows 2 and 3 are drawn 10 pixels lower;
  // dragging 3 to 1 draws rows 1 and 2 higher.
  const int shift = dragSource_ < drop ? 10 : -10;
  const int active = objects_->GetActiveIndex();
  if (row_.Width() != w || row_.Height() != kRowH) row_.Resize(w, kRowH);
  CTextTarget dc(row_);
  for (int r = 0; r < count; ++r) {
    const int y = kRowH * r - GetScrollPos();
    // The 10 pixels of slack keep a row that is just outside the image from being skipped when the
    // drag shift would bring it into view.
    if (y + kRowH + 10 <= 0 || y - 10 >= image_.Height()) continue;
    const int index = count - 1 - r;
    const CObject3D& o = *objects_->GetObject3DAt(index);
    const bool camera = o.GetType() == CObject3D::kCamera;
    row_.Fill(0xFFFFFFFF);
    if (index == active) row_.BlendRect(20, 0, w - 20, kRowH, 0xFF0000FF, 48);
    if (index == hoverRow_ && !dragging_ && eyeMode == 0)
      row_.BlendRect(20, 0, w - 20, kRowH, 0xFFFF0000, 12);
    row_.DrawRectFrame(0, 0, 20, kRowH, 0xFF000000, 128);
    // A camera's eye is drawn fainter, 64 * 64 / 255 = 16 and 96 * 64 / 255 = 24 in place of 64
    // and 96, since MouseDown does not toggle cameras.
    if (o.IsVisible())
      DrawEye(row_, 10, 20, camera ? 64 * 64 / 255 : 64, camera ? 96 * 64 / 255 : 96);
    if ((eyeMode == 1 && index == hoverRow_) || (eyeMode == 2 && index != hoverRow_))
      row_.BlendRect(0, 0, 20, kRowH, 0xFFFF0000, 12);
    const int slot = IconSlot(o.GetType());
    if (slot >= 0 && typeIcons_[slot]) row_.CopyImage(28, 5, *typeIcons_[slot]);
    CTextRender text;
    text.SetHeight(12);
    text.SetColors(0xFF000000, 0xFFFFFFFF);
    NRECT rect;
    text.DrawString(dc, Label(o), 44, 5, rect, true);
    text.SetHeight(14);
    text.SetBold(index == active);
    text.DrawString(dc, (IsCameraInUse(o) ? "*" : "") + o.GetName(), 28, 21, rect, true);
    row_.DrawRectFrame(0, 0, w, kRowH, 0xFF000000, 255);
    if (!camera) {
      row_.FillRect(w - 16, 24, 12, 12, 0xFF808080);
      row_.FillRect(w - 15, 25, 10, 10, o.GetColor());
    }
    // The finished row is copied before it is blended, so the image under the pointer has full
    // strength while its old place shows a faint one.
    if (dragging_ && index == dragSource_) {
      dragImage_.CopyFrom(row_);
      TBltParam32 faded;
      faded.kind = 6;
      faded.opacity = 64;
      image_.BlitImage(faded, 0, y, row_);
    } else {
      image_.CopyImage(0, y + (showDrag && index >= lo && index <= hi ? shift : 0), row_);
    }
  }
  // Drawn after the loop so that it lies over the rows. Subtracting 20, half a row, centres it
  // vertically on the pointer.
  if (dragging_ && dragSource_ != -1)
    image_.CopyImage(mouseX_ - pressX_ + 50, mouseY_ - 20, dragImage_);
}

void CMangaViewList3D::Draw(CWindowSurface* window) {
  Render();
  if (window) image_.DrawToWindowAt(*window, offsetX_, offsetY_);
}

void CMangaViewList3D::MouseMove(int x, int y) {
  mouseX_ = x - offsetX_;
  mouseY_ = y - offsetY_;
  hoverRow_ = RowAt();
}

int CMangaViewList3D::MouseDown(CWindowSurface* window, int x, int y, bool skip) {
  pressX_ = mouseX_ = x - offsetX_;
  pressY_ = mouseY_ = y - offsetY_;
  buttonDown_ = true;
  if (pressX_ < 0) return 0;
  // Swallows the press announced by DoubleClick, so opening an object's properties neither selects
  // again nor starts a drag.
  if (ignoreNextPress_) {
    ignoreNextPress_ = false;
    buttonDown_ = false;
    return 0;
  }
  const int i = RowAt();
  if (i != -1 && !skip) {
    CObject3D& o = *objects_->GetObject3DAt(i);
    if (pressX_ >= 20) {
      if (i != objects_->GetActiveIndex()) {
        const TCursorHandle cursor = BeginWaitCursor();
        objects_->SetCurrent(i);
        RestoreCursor(cursor);
      }
      // The camera is taken on every click, also when it already was current.
      if (o.GetType() == CObject3D::kCamera && scene_)
        scene_->SetCameraFromObject(o.GetPlacement());
      dragSource_ = i;
      dragging_ = true;
    } else if (IsKeyDown(VK_CONTROL)) {
      // Ctrl inverts the visibility of the other objects and leaves the pressed one as it is;
      // cameras are passed over.
      for (int k = 0; k < Count(); ++k) {
        CObject3D& other = *objects_->GetObject3DAt(k);
        if (k != i && other.GetType() != CObject3D::kCamera) other.SetVisible(!other.IsVisible());
      }
    } else if (o.GetType() != CObject3D::kCamera) {
      o.SetVisible(!o.IsVisible());
    }
  }
  Draw(window);
  return 0;
}

int CMangaViewList3D::MouseUp(CWindowSurface* window) {
  // Taken before the drag fields are reset, because DropIndex answers -1 once they are.
  const int target = DropIndex();
  if (target != -1) {
    if (dragSource_ != -1 && dragSource_ != target) {
      const TCursorHandle cursor = BeginWaitCursor();
      objects_->Move(target, dragSource_);
      RestoreCursor(cursor);
    }
    // The drag is ended before Draw, otherwise the list would be painted with the row still
    // lifted.
    dragSource_ = -1;
    dragging_ = false;
    Draw(window);
  }
  dragSource_ = -1;
  dragging_ = false;
  buttonDown_ = false;
  return 0;
}

// Relies on the pointer position stored by the last move or press. Below the last row the answer
// comes from RowAt, and the next press is swallowed all the same.
int CMangaViewList3D::DoubleClick(CWindowSurface*) {
  if (mouseX_ < 20) return -1;
  ignoreNextPress_ = true;
  return RowAt();
}

}  // namespace gesk
