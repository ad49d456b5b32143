#pragma once

// What lies under the pointer (handles and vertices of the selected vector
// objects, the free-transform box's handles), and the point filters a stroke
// drawn on a vector layer goes through before it becomes an object.

#include <cstdint>
#include <vector>

#include "image/Vector2.h"

#include "document/MangaVector.h"

namespace gesk {

class CMangaView;

// The hit tests' tolerance, in view pixels.
inline constexpr double kHitDistance = 7.0;

// Whether the canvas point (px, py), taken to the view, lies below 7.0 view
// pixels from the view point (x, y); the distance goes to `distance`.
bool IsNearPoint(const CMangaView& view, double x, double y, double px, double py,
                 double& distance);

// A handle or vertex of a vector object under the pointer, and the object
// tool's drag a press there began.
struct CAnchorInfo {
  int32_t kind = 0;
  int32_t layerIndex = -1;
  int32_t objectIndex = -1;
  int32_t index = -1;
  uint8_t hit = 0;
  uint8_t segmentHit = 0;  // on a segment of the current object: insert there
  uint8_t textHit = 0;     // move the object (text, image, several selected)
  // The drags: a vertex or box handle, a line or stroke bent by one of its
  // points, the selected objects (or a text object) moved whole, a stroke's
  // width at one of its samples.
  uint8_t anchorDrag = 0;
  uint8_t lineDrag = 0;
  uint8_t textMove = 0;
  uint8_t widthDrag = 0;
  int32_t insertIndex = -1;  // the segment's first vertex
  double insertX = 0, insertY = 0;

  CAnchorInfo() { Clear(); }
  // Forgets what was hit and ends the drags.
  void Clear();
  bool IsDragging() const { return anchorDrag || lineDrag || textMove || widthDrag; }
  void Set(int32_t k, int32_t layer, int32_t object, int32_t i) {
    kind = k;
    layerIndex = layer;
    objectIndex = object;
    index = i;
  }
};

// A handle of the free-transform box under the pointer: 0 top-left, 1 top,
// 2 top-right, 3 right, 4 bottom-right, 5 bottom, 6 bottom-left, 7 left;
// -1 none. And the box's drag a press began: scaled by a handle, moved from
// inside, turned from outside.
struct THandleHit {
  int32_t index = -1;
  int32_t pressX = 0, pressY = 0;
  bool scaleDrag = false, moveDrag = false, rotateDrag = false;

  void Clear() {
    index = -1;
    scaleDrag = moveDrag = rotateDrag = false;
  }
  bool IsDragging() const { return scaleDrag || moveDrag || rotateDrag; }
};

// Handles and vertices of the selected, visible objects of the current
// vector layer within 7 view pixels of view (x, y): the nearest wins.
// Several selected objects turn a hit into textHit (the drag moves them
// all). True when a handle or vertex was near.
bool HitTestAnchors(const CMangaView& view, double x, double y, CAnchorInfo& info);

// The topmost vector object drawn under view (x, y): layers from the top,
// objects from the last, each tested against the outline its last render
// left (GetFillOutline), which for the view's vector caches lies in cache
// pixels: canvas minus the caches' origin, at the zoom's mip scale. Hidden
// layers and objects are passed over, as the caches do not draw them. The
// indices are -1 when nothing is found.
bool FindObjectUnderPoint(const CMangaView& view, double x, double y, int32_t& layerIndex,
                          int32_t& objectIndex);

// 0 on a handle of the free-transform box (the nearest within 7 view
// pixels), else 1 inside the box and 2 outside.
int HitTestTransformHandles(const CMangaView& view, double x, double y, THandleHit& hit);

// Each point between the first and the last becomes the weighted mean of
// itself and its two neighbours: weights (0.15, 0.7, 0.15) for kind 0,
// (0.25, 0.5, 0.25) for kind 1, (0.3, 0.4, 0.3) for kind 2. Lists of 3
// points or fewer stay.
void SmoothStrokePoints(std::vector<CStrokePoint>& points, int kind);

// Drops interior points while the direction has turned by less than
// `degrees` since the last kept one, never leaving fewer than 7 points of a
// longer list; lists of 7 or fewer stay. Returns the number dropped.
int ThinStrokePoints(std::vector<CStrokePoint>& points, double degrees);

// The absolute change of direction at `current`, in [0, pi].
double TurnAngle(const CStrokePoint& next, const CStrokePoint& current,
                 const CStrokePoint& previous);

}  // namespace gesk
