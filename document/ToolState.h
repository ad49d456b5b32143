#pragma once

// The current tool: a tool kind and one remembered sub-tool per kind, as the
// toolbar, the tool option panel and the input controller set it. One record
// serves the whole program (GetToolState).

#include <cstdint>

namespace gesk {

struct TToolState {
  enum : int32_t {
    kBrushKind = 0,
    kShapeKind = 1,
    kMaterialKind = 2,
    kPathKind = 3,
    kSelectKind = 4,
    kTransformKind = 5,
    kViewKind = 6,
  };

  int32_t kind = kBrushKind;
  int32_t brushTool = 0;  // 0 brush, 1 dot pen, 2 stamp, 3 eraser
  int32_t shapeTool = 0;  // 0 rect, 1 ellipse, 2 polygon, 3 line, 4 frame, 5 bucket, 7 rect frame
  int32_t materialTool = 0;   // 0 gradation, 2 text
  int32_t selectTool = 0;     // 0 rect .. 7 selection eraser
  int32_t pathTool = 0;       // the path tool's edit mode 0..5
  int32_t transformTool = 0;  // 0 move, 1 rotate
  int32_t viewTool = 0;       // 0 hand .. 5 ruler
  int32_t reserved = 0;

  void Clear() { *this = TToolState(); }
  void CopyFrom(const TToolState& other) { *this = other; }
  // Stores sub as the remembered sub-tool of the current kind; nothing for
  // a kind outside 0..6.
  void SetSubTool(int32_t sub);
  // The remembered sub-tool of the current kind; -1 for another kind.
  int32_t GetSubTool() const;

  // Brush tools.
  bool IsDrawTool() const { return kind == kBrushKind; }
  bool IsDotTool() const { return kind == kBrushKind && brushTool == 1; }
  bool IsStampTool() const { return Is(kBrushKind, 2); }
  bool IsEraserTool() const { return Is(kBrushKind, 3); }
  // Shape tools.
  bool IsFillTool() const { return kind == kShapeKind; }
  bool IsFillRect() const { return Is(kShapeKind, 0); }
  bool IsFillEllipse() const { return Is(kShapeKind, 1); }
  bool IsFillPolygon() const { return Is(kShapeKind, 2); }
  bool IsFillLine() const { return Is(kShapeKind, 3); }
  bool IsFillFrame() const { return Is(kShapeKind, 4); }
  bool IsBucket() const { return Is(kShapeKind, 5); }
  bool IsFillRectFrame() const { return Is(kShapeKind, 7); }
  // Material tools.
  bool IsMaterialTool() const { return kind == kMaterialKind; }
  bool IsGradation() const { return Is(kMaterialKind, 0); }
  bool IsMaterial1() const { return Is(kMaterialKind, 1); }
  bool IsText() const { return Is(kMaterialKind, 2); }
  // The path object tool and its edit modes.
  bool IsPathTool() const { return kind == kPathKind; }
  bool IsPathVertex() const { return Is(kPathKind, 0); }
  bool IsPathAdd() const { return Is(kPathKind, 1); }
  bool IsPathDelete() const { return Is(kPathKind, 2); }
  bool IsPathPick() const { return Is(kPathKind, 3); }
  bool IsPathWidth() const { return Is(kPathKind, 4); }
  bool IsPathDivide() const { return Is(kPathKind, 5); }
  // Selection tools.
  bool IsSelectTool() const { return kind == kSelectKind; }
  bool IsSelectRect() const { return Is(kSelectKind, 0); }
  bool IsSelectEllipse() const { return Is(kSelectKind, 1); }
  bool IsSelectPolygon() const { return Is(kSelectKind, 2); }
  bool IsSelectRope() const { return Is(kSelectKind, 3); }
  bool IsSelectWand() const { return Is(kSelectKind, 4); }
  bool IsSelectRange() const { return Is(kSelectKind, 5); }
  bool IsSelectPen() const { return Is(kSelectKind, 6); }
  bool IsSelectErase() const { return Is(kSelectKind, 7); }
  // Transform tools.
  bool IsTransformTool() const { return kind == kTransformKind; }
  bool IsMove() const { return Is(kTransformKind, 0); }
  bool IsRotate() const { return Is(kTransformKind, 1); }
  // View tools.
  bool IsHandMove() const { return Is(kViewKind, 0); }
  bool IsHandRotate() const { return Is(kViewKind, 1); }
  bool IsSpoit() const { return Is(kViewKind, 2); }
  bool IsZoomIn() const { return Is(kViewKind, 3); }
  bool IsZoomOut() const { return Is(kViewKind, 4); }
  bool IsRuler() const { return Is(kViewKind, 5); }

  // Tools that collect a list of points.
  bool IsPolylineTool() const {
    return IsFillPolygon() || IsSelectPolygon() || IsFillLine() || IsFillFrame();
  }
  // Tools dragged out as a box.
  bool IsBoxTool() const {
    return IsSelectRect() || IsSelectEllipse() || IsFillRect() || IsFillEllipse() ||
           IsFillRectFrame();
  }
  bool IsLineDragTool() const { return IsGradation() || IsRuler() || IsPathDivide(); }
  // Tools that change the current layer.
  bool IsLayerTool() const {
    return IsDrawTool() || IsFillTool() || IsMaterialTool() || IsPathTool() || IsTransformTool();
  }
  bool IsStrokeTool() const { return IsDrawTool() || IsSelectPen() || IsSelectErase(); }
  bool IsShapeTool() const {
    return !IsSelectPen() && !IsSelectErase() && (IsFillTool() || IsSelectTool() || IsGradation());
  }

 private:
  bool Is(int32_t k, int32_t sub) const { return kind == k && GetSubTool() == sub; }
};

// The program's one tool record.
TToolState& GetToolState();
void ResetToolState();

// The busy flag: set while a long document operation runs, so that the
// events its progress reports let through cannot start a second one. It is
// a plain byte on the one user-interface thread, not a lock.
uint8_t GetBusyFlag();
void SetBusyFlag(uint8_t value);

// Takes the busy flag for a scope when it is free: Acquired() says whether
// the operation may run; the flag is cleared again only by the scope that
// set it.
class CBusyScope {
 public:
  CBusyScope();
  ~CBusyScope();
  CBusyScope(const CBusyScope&) = delete;
  CBusyScope& operator=(const CBusyScope&) = delete;
  bool Acquired() const { return acquired_; }

 private:
  bool acquired_;
};

}  // namespace gesk
