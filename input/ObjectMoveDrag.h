#pragma once

// The object tool's drags on the current vector layer: a vertex or a box
// handle dragged, a line or stroke bent by one of its points, a stroke's
// width changed at one of its samples (each recorded as an undo step at the
// press), and the selected objects (or the text object under the text
// tool) moved whole, committed as one move at the release. It keeps what
// lies under the pointer between drags (the hover); the cursor follows that
// hover and the status the move's offset, so the drag sets neither.

#include <cstdint>
#include <vector>

#include "image/Vector2.h"
#include "input/InputDrag.h"
#include "input/StrokePoints.h"

namespace gesk {

class CMangaUndo;
class CMangaVector;
class CMangaView;

class CObjectMoveDrag : public CInputDrag {
 public:
  void OnPress(CMangaEvent& ev, TInputEvent& e) override;
  void OnMove(CMangaEvent& ev, TInputEvent& e) override;
  void OnRelease(CMangaEvent& ev, TInputEvent& e) override;
  // The text tool's, and the object tool's by what the hover found.
  int32_t Cursor(const CMangaEvent& ev) const override;
  // The object tool's edit modes' keys for the current object (and the
  // text tool's off vector layers); the move's offset.
  void Hint(const CMangaEvent& ev, std::string& hint) const override;
  void MoveStatus(const CMangaEvent& ev, std::string& text) const override;
  // While the hover is over an object, a key has the view drawn again.
  void OnKeyDown(CMangaEvent& /*ev*/, TKeyEvent& e) override {
    if (IsOverObject()) e.repaint = true;
  }
  void OnKeyUp(CMangaEvent& ev, TKeyEvent& e) override { OnKeyDown(ev, e); }

  bool IsActive() const override { return hover_.IsDragging(); }
  // A vertex, line or width drag.
  bool IsReshaping() const { return hover_.anchorDrag || hover_.lineDrag || hover_.widthDrag; }
  bool IsObjectMove() const { return hover_.textMove; }
  // The press changed an object or began a reshaping drag: the release
  // selects nothing by the box.
  bool IsEdited() const { return edited_; }

  // What lies under view (x, y) on the current vector layer.
  void Hover(const CMangaEvent& ev, int32_t x, int32_t y);
  CAnchorInfo& GetHover() { return hover_; }
  const CAnchorInfo& GetHover() const { return hover_; }
  // A vertex, segment or object to move under the pointer.
  bool IsOverObject() const { return hover_.hit || hover_.segmentHit || hover_.textHit; }

  // The object tool's press on what the hover found: a vertex added on a
  // segment, a vertex removed, or a reshaping drag begun.
  TRefreshFlags Press(CMangaEvent& ev, CWindowSurface* wnd, int button, int32_t x,
                      int32_t y) override;
  // The press found objects to move whole.
  void BeginObjectMove() { hover_.textMove = 1; }
  // The text dialog opened at the press: the next move only ends the press,
  // and the object move with it, unmoved. TakesIgnoredMove is true once, for
  // that move.
  void IgnoreNextMove() { ignoreNextMove_ = true; }
  bool TakesIgnoredMove() {
    if (!ignoreNextMove_) return false;
    ignoreNextMove_ = false;
    hover_.textMove = 0;
    return true;
  }
  // The reshaping drags at the pointer's new position; dx widens a
  // stroke's sample.
  TRefreshFlags Move(CMangaEvent& ev, CWindowSurface* wnd, int32_t x, int32_t y, double dx,
                     double dy) override;
  // The objects moved whole by the pointer's change (dx, dy) in view
  // pixels; not on a turned or mirrored view.
  void MoveObjects(CMangaEvent& ev, CWindowSurface* wnd, double dx, double dy);
  // The edit announced and the move committed; the hover is tested again at
  // (x, y) after either, and then forgotten.
  TRefreshFlags Release(CMangaEvent& ev, CWindowSurface* wnd, int button, int32_t x,
                        int32_t y) override;
  void Cancel() override;
  // Ends the drag without a release (the controller was reset): a reshaping
  // drag, recorded at its press, keeps the object as it stands and announces
  // the edit as the release would; a move of objects whole, recorded only at
  // its release, is taken back. The hover is forgotten with the drag.
  void Abandon(CMangaEvent& ev);
  void SetObjectMoveForTest(bool moving) { hover_.textMove = moving; }

 private:
  // The object the press acts on: the current layer's current object (null
  // unless the layer is a vector layer) and its place, with the undo that
  // records it before each change.
  struct TPressObject {
    CMangaVector* object = nullptr;
    int32_t layerIndex = -1, objectIndex = -1;
    CMangaUndo* undo = nullptr;
    void Record(const char* label) const;
  };
  static TPressObject PressObject(const CMangaEvent& ev);
  // The press's steps: a vertex added where the hover found a segment (the
  // hover forgets what it found); a vertex drag begun, a vertex removed,
  // and a line's or stroke's bend begun, on the hovered object.
  void AddVertexOnSegment(const TPressObject& target);
  void BeginVertexDrag(CMangaView& view, CWindowSurface* wnd, const TPressObject& target);
  void RemoveVertex(CMangaView& view, CWindowSurface* wnd, const TPressObject& target);
  void BeginLineDrag(const TPressObject& target);
  // The reshaping drags' steps: the hovered vertex (or box handle) to the
  // pointer, false when its object is gone (the move ends there); and a
  // transform line or stroke bent or turned by its hovered point.
  bool MoveVertex(CMangaEvent& ev);
  void BendLine(CMangaEvent& ev, CMangaVector& object);

  // What lies under the pointer, and the drag the press began.
  CAnchorInfo hover_;
  bool edited_ = false;
  bool ignoreNextMove_ = false;
  // A box object's edges (left, top, right, bottom) and a path's vertex at
  // the press, and a line's or stroke's points at the press.
  double pressRect_[4] = {};
  int32_t pressVertex_[2] = {};
  std::vector<CVector2<double>> pressPoints_;
};

}  // namespace gesk
