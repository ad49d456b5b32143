// The layer panel's list: drawing, hit tests, visibility painting and
// moving layers by drag and drop.
#include "view/panels/MangaViewLayer.h"

#include <string>

#include "base/ScrollBarSetup.h"
#include "base/SysHelpers.h"
#include "base/TextHelpers.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaSystem.h"
#include "document/MangaUndo.h"
#include "image/BltParam.h"
#include "image/Dab.h"
#include "image/TileImageCopy.h"
#include "image/WindowSurface.h"
#include "platform/VirtualKeys.h"
#include "text/TextRender.h"
#include "text/TextTarget.h"
#include "view/MangaView.h"
#include "view/panels/PanelDrawing.h"

namespace gesk {

namespace {

// Draws the document's layers as rows, highest index on top, and handles the mouse on them. The
// pointer position stored by MouseDown and MouseMove feeds the hit tests, the hover tint and the
// drop target, so it must be set before any of these run. A press in a row's first cell starts
// visibility painting, one in the second asks the caller to change the link, and one further right
// selects the layer and arms a drag. MouseUp carries out the move and ends both kinds of drag.
// Clipping, masking and linking are only requested through TLayerAction.
bool Shift() { return IsKeyDown(VK_SHIFT); }
bool Ctrl() { return IsKeyDown(VK_CONTROL); }
// VK_MENU is the Windows key code for Alt.
bool Alt() { return IsKeyDown(VK_MENU); }
bool IsShiftOnly() { return Shift() && !Alt() && !Ctrl(); }
bool IsAltShiftOnly() { return Alt() && Shift() && !Ctrl(); }
bool IsAltOnly() { return Alt() && !Shift() && !Ctrl(); }
bool IsNoModifier() { return !Alt() && !Shift() && !Ctrl(); }

CMangaEngine* Document(CMangaView* view) { return view ? view->GetEngine() : nullptr; }

// Such rows are drawn 20 pixels further right, and each test on the pointer's x has to allow for
// the same 20.
bool Indented(const CMangaLayer& layer) { return layer.IsClipping() || layer.IsMasking(); }

void SetVisible(CMangaLayer& layer, bool visible) { layer.GetProperties().visible = visible; }

}  // namespace

CMangaViewLayer::CMangaViewLayer() = default;
CMangaViewLayer::~CMangaViewLayer() = default;

void CMangaViewLayer::Attach(CScrollBar* bar, int top) {
  scrollBar_ = bar;
  top_ = top;
}

void CMangaViewLayer::SetLinkIcon(const CImage32* image, int which) {
  // Slot 0 is drawn on linked rows and slot 1 on the others. Only the pointer is kept, so the
  // image must outlive its use here.
  if (which == 0 || which == 1) linkIcons_[which] = image;
}

int CMangaViewLayer::GetScrollPos() const { return scrollBar_ ? scrollBar_->Position() : 0; }

std::string CMangaViewLayer::KindLabel(const CMangaLayer& layer) {
  // A mask is labelled as such whatever its pixel type, so this test precedes the switch.
  if (layer.IsMasking()) return " (Mask)";
  switch (layer.GetType()) {
    case kLayer32:
      return " (32bpp)";
    case kLayer8:
      if (layer.GetHalftoneType() != 0)
        return " (8bpp/" + IntToString(layer.GetHalftoneLine()) + "L)";
      return " (8bpp)";
    case kLayer1:
      return " (1bpp)";
    default:
      return " (Vector)";
  }
}

void CMangaViewLayer::Resize(CWindowSurface*, CMangaView* view, int w, int h) {
  list_.Resize(w, h);
  const CMangaEngine* doc = Document(view);
  if (!scrollBar_) return;
  // Without a view or document the range is set for zero rows.
  SetupScrollBar(*scrollBar_, doc ? doc->GetLayerCount() : 0, kRowH, h);
  ClampScrollBarPosition(*scrollBar_);
}

int CMangaViewLayer::HitRow(CMangaView* view, int& offset) const {
  const CMangaEngine* doc = Document(view);
  offset = 0;
  if (!doc) return -1;
  // The pointer is taken relative to the list's own top: top_ is not subtracted here, so callers
  // of the mouse methods must have done it.
  const int index = ListRowAt(GetScrollPos(), pointerY_, list_.Height(), doc->GetLayerCount());
  if (index != -1) offset = (GetScrollPos() + pointerY_) % kRowH;
  return index;
}

int CMangaViewLayer::GetRowAtMouse(CMangaView* view) const {
  int offset;
  return HitRow(view, offset);
}

int CMangaViewLayer::IsPastIconColumns(CMangaView* view) const {
  const int index = GetRowAtMouse(view);
  if (index == -1) return -1;
  const CMangaLayer* layer = Document(view)->GetLayer(index);
  // The boundary lies just after the visibility cell, at x = 20, or at 40 in an indented row. The
  // link cell already counts as past it. The result is -1 when no row is hit.
  return pointerX_ >= (Indented(*layer) ? 40 : 20) ? 1 : 0;
}

int CMangaViewLayer::GetDropTarget(CMangaView* view) const {
  const CMangaEngine* doc = Document(view);
  // Only a drag under way has a target: a pointer merely passing by after
  // the release must not show one.
  if (!doc || !dragArmed_ || dragSource_ == -1) return -1;
  return ListDropIndex(GetScrollPos(), pointerY_, pressY_, list_.Height(), doc->GetLayerCount(),
                       dragSource_);
}

void CMangaViewLayer::DrawRow(CMangaView* view, int index, int hoverState, bool dragging,
                              int rowW) {
  CMangaEngine& doc = *Document(view);
  CMangaLayer& layer = *doc.GetLayer(index);
  const int current = doc.GetCurrentLayerIndex();
  const CMangaLayer* currentLayer = doc.GetLayer(current);
  const bool indented = Indented(layer);
  row_.Fill(0xFFFFFFFF);
  // The current row is tinted green when its layer belongs to a group and blue otherwise. The tint
  // starts at 20 to leave the visibility cell untouched.
  if (index == current)
    row_.BlendRect(20, 0, rowW - 20, kRowH, layer.GetGroup() != -1 ? 0xFF00E000 : 0xFF0000FF, 48);
  if (index == hoverRow_ && !dragging && hoverState == 0)
    row_.BlendRect(20, 0, rowW - 20, kRowH, 0xFFFF0000, 12);

  if (layer.IsVisible()) DrawEye(row_, 10, 20, 64, 96);
  row_.DrawRectFrame(0, 0, 20, kRowH, 0xFF000000, 128);

  // Group -1 means no group. Without that test, all ungrouped layers would show as linked whenever
  // the current layer is ungrouped.
  const bool linked = index == current || (currentLayer && currentLayer->GetGroup() != -1 &&
                                           layer.GetGroup() == currentLayer->GetGroup());
  TBltParam32 over;
  over.kind = 6;
  if (const CImage32* icon = linkIcons_[linked ? 0 : 1]) row_.BlitImage(over, 20, 0, *icon);
  row_.DrawRectFrame(19, 0, 22, kRowH, 0xFF000000, 128);

  // State 1 tints the hovered visibility cell, state 2 the cells of all other rows. This previews
  // what a press will flip, since with Shift it is the others that change.
  if ((hoverState == 1 && index == hoverRow_) || (hoverState == 2 && index != hoverRow_))
    row_.BlendRect(0, 0, 20, kRowH, 0xFFFF0000, 12);

  // The thumbnail, centred at (62, 20) over a checkerboard.
  const bool ink = layer.GetType() == kLayer8 || layer.GetType() == kLayer1;
  const int tw = ink ? layer.GetThumbnail8().Width() : layer.GetThumbnail32().Width();
  const int th = ink ? layer.GetThumbnail8().Height() : layer.GetThumbnail32().Height();
  const int tx = 62 - tw / 2, ty = 20 - th / 2;
  FillCheckerCells(row_, tx, ty, tw, th, 0xFFFFFFFF, 0xFFE0E0E0, 8);
  if (ink) {
    TBltParam32 colour;
    colour.kind = 6;
    colour.color = layer.GetColor();
    BltImage8To32View(colour, row_, tx, ty, layer.GetThumbnail8());
  } else {
    row_.BlitImage(over, tx, ty, layer.GetThumbnail32());
  }
  row_.DrawRectFrame(tx, ty, tw, th, 0xFF000000, 128);

  {
    CTextTarget dc(row_);
    CTextRender text;
    text.SetHeight(14);
    text.SetBold(index == current);
    text.SetColors(indented ? 0xFFA0A0A0 : 0xFF000000, 0xFFFFFFFF);
    NRECT rect;
    // The name starts to the right of the thumbnail: with size 36 it begins at x = 90, while a
    // thumbnail 36 wide covers 44 to 79. The 36 also serves when there is no system object.
    const int thumb = doc.GetSystem() ? doc.GetSystem()->GetLayerThumbSize() : 36;
    text.DrawString(dc, layer.GetNameString() + KindLabel(layer), thumb + 54, 14, rect, true);
  }
  row_.DrawRectFrame(0, 0, rowW, kRowH, 0xFF000000, 255);

  const int w = rowW;
  // The colour swatch appears only for a colour other than opaque black, the case where it tells
  // the user something.
  if (ink && layer.GetColor() != 0xFF000000) {
    row_.FillRect(w - 15, 25, 12, 12, 0xFF808080);
    row_.FillRect(w - 14, 26, 10, 10, layer.GetColor());
  }
  if (layer.IsDraft() && draftIcon_) row_.BlitImage(over, w - 15, 4, *draftIcon_);
  if (layer.IsLocked() && lockIcon_) {
    TBltParam32 key;
    key.kind = 20;
    key.key = 0xFF0000FF;
    row_.BlitImage(key, 37, 16, *lockIcon_);
  }
}

void CMangaViewLayer::Render(CMangaView* view) {
  list_.Fill(0xFF808080);
  CMangaEngine* doc = Document(view);
  if (!doc) return;
  const int count = doc->GetLayerCount();
  const int scroll = GetScrollPos();

  int hoverState = 0;
  if (hoverRow_ >= 0 && hoverRow_ < count) {
    // The x is measured from the row's own left edge: in an indented row, pointer x 25 gives 5 and
    // so lies in the visibility cell.
    const int rx = pointerX_ - (Indented(*doc->GetLayer(hoverRow_)) ? 20 : 0);
    if (rx >= 0 && rx < 20) hoverState = Shift() ? 2 : 1;
  }
  const int target = GetDropTarget(view);
  // The press made the dragged layer current, so a target equal to the current layer means a drop
  // in place, and nothing is shown as moving.
  const bool dragging = target != -1 && target != doc->GetCurrentLayerIndex();
  const int lo = std::min(dragSource_, target), hi = std::max(dragSource_, target);
  // Rows between source and target step aside by 10 pixels. Dragging layer 1 to 3 moves layers 2
  // and 3 down, because higher indices stand higher in the list and the dragged one passes above
  // them.
  const int shift = dragSource_ < target ? 10 : -10;

  for (int i = 0; i < count; ++i) {
    const int y = kRowH * i - scroll;
    // The margin of 10 keeps rows that the drag shift may bring into view at the top or bottom
    // edge.
    if (y + kRowH + 10 <= 0 || y - 10 >= list_.Height()) continue;
    const int index = count - 1 - i;
    const CMangaLayer& layer = *doc->GetLayer(index);
    const int indent = Indented(layer) ? 20 : 0;
    const int rowW = std::max(list_.Width() - indent, 1);
    // row_ is one buffer reused for every row, and it is resized only when the indent or the list
    // width changes its size.
    if (row_.Width() != rowW || row_.Height() != kRowH) row_.Resize(rowW, kRowH);
    DrawRow(view, index, hoverState, dragging, rowW);
    if (dragging && index == dragSource_) {
      // The row is kept at full strength for the image under the pointer, while its old place
      // shows it faded.
      dragImage_.CopyFrom(row_);
      TBltParam32 faded;
      faded.kind = 6;
      faded.opacity = 64;
      list_.BlitImage(faded, indent, y, row_);
    } else {
      const int dy = dragging && index >= lo && index <= hi ? shift : 0;
      list_.CopyImage(indent, y + dy, row_);
    }
    if (indent && clipIcon_) {
      TBltParam32 icon;
      icon.kind = 8;
      list_.BlitImage(icon, 4, y + 18, *clipIcon_);
    }
  }
  // Drawn after all rows so that it floats above them; it follows the pointer's movement since the
  // press.
  if (dragging) list_.CopyImage(pointerX_ - pressX_ + 50, pointerY_ - 20, dragImage_);
}

void CMangaViewLayer::Present(CWindowSurface* wnd) {
  if (wnd) list_.DrawToWindowAt(*wnd, 0, top_);
}

void CMangaViewLayer::Draw(CWindowSurface* wnd, CMangaView* view) {
  Render(view);
  Present(wnd);
}

TRefreshFlags CMangaViewLayer::MouseDown(CWindowSurface* wnd, CMangaView* view, int x, int y,
                                         bool right, TLayerAction& out) {
  pressX_ = pointerX_ = x;
  pressY_ = pointerY_ = y;
  pressed_ = true;
  out = TLayerAction();
  // Every press takes up a pending double click, one with Ctrl too, so that
  // it never swallows a later press.
  if (doubleClickPending_) {
    doubleClickPending_ = false;
    pressed_ = false;
    return 0;
  }
  // With Ctrl the press is recorded but selects, paints and requests nothing.
  if (Ctrl()) return 0;
  TRefreshFlags flags = 0;
  CMangaEngine* doc = Document(view);
  const int b = GetRowAtMouse(view);
  if (doc && b != -1 && !right) {
    CMangaLayer& layer = *doc->GetLayer(b);
    // The request is also made for a layer that already clips, or masks in the branch below, even
    // if it could not newly start to. The layer itself is not changed here.
    if (IsAltOnly() && !layer.IsMasking() && (doc->CanClipLayer(b) || layer.IsClipping())) {
      out = {b, 0};
      flags |= RF_NAVI_LAYOUT;
    } else if (IsAltShiftOnly() && !layer.IsClipping() &&
               (doc->CanMaskLayer(b) || layer.IsMasking())) {
      out = {b, 1};
      flags |= RF_NAVI_LAYOUT;
    }
    const int rx = x - (Indented(layer) ? 20 : 0);
    // Alt sends presses on the two icon cells here as well, so an Alt press never flips visibility
    // or links; neither inner branch accepts Alt, and only the request above remains.
    if (rx < 0 || rx >= 40 || Alt()) {
      if (IsShiftOnly()) {
        out = {b, 2};
        flags |= RF_LAYER_LIST | RF_NAVI_LAYOUT | RF_OBJECT_LAYOUT;
      } else if (IsNoModifier()) {
        if (b != doc->GetCurrentLayerIndex()) {
          // The drag is armed even if the layer was current already, but the switch and its wait
          // cursor are skipped then.
          const TCursorHandle cursor = BeginWaitCursor();
          doc->SetCurrentLayer(b);
          RestoreCursor(cursor);
          flags |= RF_LAYER_LIST | RF_OBJECT_LAYOUT;
        }
        dragArmed_ = true;
        dragSource_ = b;
      }
    } else if (rx >= 20) {
      // The link cell: the form toggles the link group and redraws.
      out = {b, 2};
      return flags | RF_LAYER_LIST | RF_NAVI_LAYOUT | RF_OBJECT_LAYOUT;
    } else {
      const int count = doc->GetLayerCount();
      if (Shift()) {
        // Shift flips every layer but the pressed one. The vector layers are rendered once after
        // the loop, as any of those flipped may be one.
        for (int i = 0; i < count; ++i)
          if (i != b) SetVisible(*doc->GetLayer(i), !doc->GetLayer(i)->IsVisible());
        view->RenderVectorLayers(false, -1);
      } else {
        // Painting works from this snapshot: a row crossed later gets the opposite of its recorded
        // state, not of the pressed row's. Recorded on, off, on becomes off, on, off when the drag
        // crosses all three.
        recordedVisibility_.assign(size_t(count), false);
        for (int i = 0; i < count; ++i)
          recordedVisibility_[size_t(i)] = doc->GetLayer(i)->IsVisible();
        visited_.assign(size_t(count), false);
        // The pressed row is flipped below, so it counts as visited and moving within it does not
        // touch it again.
        visited_[size_t(b)] = true;
        paintingVisibility_ = true;
        SetVisible(layer, !layer.IsVisible());
        doc->MarkModified();
        if (layer.GetType() == kLayerVector) view->RenderVectorLayers(false, -1);
      }
      flags |= RF_VIEW_RECACHE | RF_NAVI_LAYOUT;
    }
  }
  flags |= RF_CANVAS;
  Draw(wnd, view);
  return flags;
}

TRefreshFlags CMangaViewLayer::MouseMove(CMangaView* view, int x, int y) {
  pointerX_ = x;
  pointerY_ = y;
  hoverRow_ = GetRowAtMouse(view);
  CMangaEngine* doc = Document(view);
  if (!paintingVisibility_ || !doc || hoverRow_ == -1) return 0;
  const size_t r = size_t(hoverRow_);
  // Each row changes once per drag, however often the pointer returns to it. The size test guards
  // against a layer index beyond the snapshot taken at the press.
  if (r >= visited_.size() || visited_[r]) return 0;
  visited_[r] = true;
  SetVisible(*doc->GetLayer(hoverRow_), !recordedVisibility_[r]);
  return RF_CANVAS | RF_NAVI_LAYOUT;
}

TRefreshFlags CMangaViewLayer::MouseUp(CWindowSurface* wnd, CMangaView* view, CMangaUndo* undo) {
  // The target has to be read before the drag state is cleared, as GetDropTarget gives -1 once the
  // drag is disarmed.
  const int target = GetDropTarget(view);
  TRefreshFlags flags = 0;
  CMangaEngine* doc = Document(view);
  if (target != -1 && doc) {
    if (dragSource_ != -1 && target != dragSource_) {
      const TCursorHandle cursor = BeginWaitCursor();
      // The undo step is recorded before the move, while the layers still stand in their old
      // order.
      if (undo) undo->PushLayerMove(target, dragSource_, "Layer (Insert)");
      doc->GetLayers().Move(target, dragSource_);
      doc->InvalidateAll();
      RestoreCursor(cursor);
      flags = RF_CANVAS | RF_NAVI_LAYOUT;
    }
    // Cleared before drawing, so that Render finds no target and shows the rows at rest.
    dragSource_ = -1;
    dragArmed_ = false;
    Draw(wnd, view);
  }
  dragSource_ = -1;
  dragArmed_ = false;
  pressed_ = false;
  paintingVisibility_ = false;
  return flags;
}

int CMangaViewLayer::DoubleClick(CWindowSurface* wnd, CMangaView* view) {
  // The double click brings its own press after it; off the name area that
  // press acts normally, so the double click itself takes no second one.
  doubleClickPending_ = true;
  // On the name area the flag stays set, and the press that follows is swallowed. Elsewhere, or
  // with Alt, the MouseDown call below uses the flag up and returns at once, so the following
  // press acts. The -1 tells the caller that no row was opened.
  if (pointerX_ > 59 && !Alt()) return GetRowAtMouse(view);
  TLayerAction ignored;
  MouseDown(wnd, view, pointerX_, pointerY_, false, ignored);
  return -1;
}

}  // namespace gesk
