// The handles of the selected vector objects and of the transform box,
// drawn through a mapping from the canvas into the picture.

#include "view/HandleDrawing.h"

#include <vector>

#include "document/MangaLayer.h"
#include "document/MangaVector.h"
#include "image/Shape.h"
#include "view/OverlayClip.h"

namespace gesk {

namespace {

// Only the position goes through the mapping; DrawHandle is told nothing of the zoom.
void Handle(CImage32& picture, const Vector2d& q, bool swapped, const TCanvasToPicture& at) {
  const Vector2d p = at(q.x, q.y);
  COverlayClip::DrawHandle(picture, p.x, p.y, swapped);
}

void Edge(CImage32& picture, const Vector2d& a, const Vector2d& b, const TCanvasToPicture& at) {
  const Vector2d p = at(a.x, a.y);
  const Vector2d q = at(b.x, b.y);
  COverlayClip::DrawHandleEdge(picture, p.x, p.y, q.x, q.y);
}

}  // namespace

void DrawObjectHandles(CImage32& picture, const CMangaVector& object, bool swapped,
                       const TCanvasToPicture& at) {
  const std::vector<Vector2d>& handles = object.GetHandles();
  if (handles.empty()) return;
  const int kind = object.GetType();
  const bool edges = kind != 1 && kind != 5 && kind != 6 && (kind != 2 || object.GetProp().round);
  // The chain is left open: four handles give three edges. Testing i + 1 against the size avoids
  // subtracting from an unsigned count.
  if (edges)
    for (size_t i = 0; i + 1 < handles.size(); ++i) Edge(picture, handles[i], handles[i + 1], at);
  // Handles come after the edges so that they lie on top of the line ends.
  for (const Vector2d& h : handles) Handle(picture, h, swapped, at);
}

void DrawFlaggedHandles(CImage32& picture, const CMangaLayer& layer, const TCanvasToPicture& at) {
  const CVectorList& objects = layer.GetVectorList();
  // Counted once for the layer, so the flagged objects all get the same look, swapped as soon as
  // there are two.
  const bool swapped = objects.CountFlagged() > 1;
  for (int32_t k = 0; k < objects.GetCount(); ++k)
    if (objects.IsFlagged(k)) DrawObjectHandles(picture, *objects.GetItem(k), swapped, at);
}

void DrawBoxHandles(CImage32& picture, const CShape& box, const TCanvasToPicture& at) {
  const std::vector<Vector2d>& p = box.GetPoints();
  // The modulo closes the outline: with four points, the last edge joins point 3 to point 0. With
  // no points the loop body, and so the division, is never reached.
  for (size_t i = 0; i < p.size(); ++i) Edge(picture, p[i], p[(i + 1) % p.size()], at);
  for (const Vector2d& q : p) Handle(picture, q, false, at);
}

NRECT HandlesReach(int w, int h, const CMangaLayer* layer, const CShape* box,
                   const TCanvasToPicture& at) {
  COverlayClip::TReach reach(w, h);
  // Points pass through the same mapping as in the drawing functions, and the same flagged objects
  // are visited, so a change to what is drawn there must be followed here. Edges need no entry of
  // their own, as their ends are handles.
  const auto add = [&](const Vector2d& q) {
    const Vector2d p = at(q.x, q.y);
    reach.Add(p.x, p.y);
  };
  if (layer) {
    const CVectorList& objects = layer->GetVectorList();
    for (int32_t k = 0; k < objects.GetCount(); ++k)
      if (objects.IsFlagged(k))
        for (const Vector2d& q : objects.GetItem(k)->GetHandles()) add(q);
  }
  if (box)
    for (const Vector2d& q : box->GetPoints()) add(q);
  return reach.Rect();
}

}  // namespace gesk
