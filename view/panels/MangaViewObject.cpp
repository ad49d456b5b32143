// The object panel's object list and raster layer information.
#include "view/panels/MangaViewObject.h"

#include "base/MessageText.h"
#include "base/ScrollBarSetup.h"
#include "base/SysHelpers.h"
#include "base/TextHelpers.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaSystem.h"
#include "document/MangaUndo.h"
#include "document/MangaVector.h"
#include "filters/Dither.h"
#include "filters/HalftoneData.h"
#include "image/BltParam.h"
#include "image/Histogram.h"
#include "image/TileImageCopy.h"
#include "image/WindowSurface.h"
#include "platform/VirtualKeys.h"
#include "text/TextRender.h"
#include "text/TextTarget.h"
#include "view/MangaView.h"
#include "view/panels/PanelDrawing.h"

namespace gesk {

namespace {

// Shows the current layer of the view's document in one of two forms: a vector layer as a list of
// object rows, a raster layer as information bands kSection pixels high. Render picks the form
// afresh from the layer type on each call, so the panel keeps no layer pointer between calls. The
// mouse handlers store the pointer, update hover, selection or drag state and redraw; a drag
// begins in MouseDown, is previewed by DrawObjectList and is carried out in MouseUp. Changes go
// straight into the layer's vector list, and the returned flags tell the caller what else to
// refresh.
constexpr int kSection = 70;

CMangaEngine* Document(CMangaView* view) { return view ? view->GetEngine() : nullptr; }

// Null without a view, document or current layer, and also for a raster layer. RowAt and DropIndex
// turn that into -1, which keeps the list handling away from raster layers.
CMangaLayer* VectorLayer(CMangaView* view) {
  CMangaEngine* doc = Document(view);
  CMangaLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
  return layer && layer->GetType() == kLayerVector ? layer : nullptr;
}

// Packs the scattered kind numbers into the slots 0 to 10 of kindIcons_; -1 leaves the row without
// an icon.
int IconSlot(int kind) {
  switch (kind) {
    case 12:
      return 0;
    case 1:
      return 1;
    case 2:
      return 2;
    case 3:
      return 3;
    case 11:
      return 4;
    case 20:
      return 5;
    case 5:
      return 6;
    case 21:
      return 7;
    case 30:
      return 8;
    case 31:
      return 9;
    case 6:
      return 10;
    default:
      return -1;
  }
}

void HoverFrames(CImage32& image, int y, bool hovered) {
  if (!hovered) return;
  image.DrawRectFrame(0, y, image.Width(), kSection, 0xFFFF0000, 96);
  image.DrawRectFrame(1, y + 1, image.Width() - 2, kSection - 2, 0xFFFF0000, 96);
}

// Makes object i current and marked, keeping the other marks.
void MakeCurrentKeepingMarks(CVectorList& list, int i) {
  // The marks are collected before SetCurrent and put back after it, so none is lost to the change
  // of current object. Marks are set here, never cleared.
  std::vector<int> marked;
  for (int k = 0; k < list.GetCount(); ++k)
    if (list.IsFlagged(k)) marked.push_back(k);
  list.SetCurrent(i);
  for (int k : marked) list.SetFlag(k, true);
}

// Reinterprets the layer's stored histogram, so that data must have the layout of THistogram, and
// the pointer must not be null as it is dereferenced at once. Index 0 is the grey histogram, 1 to
// 3 are the colour channels.
const THistogram& Histogram(const CMangaLayer& layer, int i) {
  return *reinterpret_cast<const THistogram*>(layer.GetHistogram(i));
}

}  // namespace

void DrawHalftoneRamp(CImage32& image, int x, int y, int w, int h, const CHalftoneData* screen) {
  // Both loops are clipped to the image, so a ramp may lie partly outside it.
  for (int py = std::max(y, 0); py < std::min(y + h, image.Height()); ++py)
    for (int px = std::max(x, 0); px < std::min(x + w, image.Width()); ++px) {
      // Measured from x and not from the clipped start, so a cut-off ramp keeps its shades in
      // place. With w = 101, the pixel 50 columns in gets 50 * 255 / 100 = 127. A width of 1 would
      // divide by zero and takes ink 0, white on the plain ramp.
      const int ink = w > 1 ? (px - x) * 255 / (w - 1) : 0;
      uint32_t colour;
      if (screen)
        colour = screen->IsPixelOn(px, py, ink) ? 0xFF000000 : 0xFFFFFFFF;
      else
        colour = 0xFF000000u | uint32_t(255 - ink) * 0x010101u;
      image.SetPixel(px, py, colour);
    }
}

void CMangaViewObject::SetIcon(int slot, const CImage32* image) {
  if (slot >= 0 && slot <= 10) kindIcons_[slot] = image;
}

int CMangaViewObject::GetScrollPos() const { return scrollBar_ ? scrollBar_->Position() : 0; }

// Builds the label from message texts and the object's numbers. The vertex count comes from
// GetPoints except for kind 20, which counts its stroke points; a kind not listed yields an empty
// label.
std::string CMangaViewObject::KindLabel(const CMangaVector& o) {
  const TMangaVectorProp& p = o.GetProp();
  const std::string n = IntToString(int(o.GetPoints().size()));
  const std::string w = IntToString(p.width);
  const std::string vertices = GetMessageText(112), width = GetMessageText(111);
  switch (p.kind) {
    case 1:
      return GetMessageText(p.round ? 36 : 35);
    case 3:
      return GetMessageText(37);
    case 2:
      return GetMessageText(38) + " [" + n + " " + vertices + "]";
    case 5:
      return GetMessageText(43) + " [" + width + " " + w + " px " + n + " " + vertices + "]";
    case 6:
      return GetMessageText(44) + " [" + width + " " + w + " px " + "]";
    case 20:
      return GetMessageText(41) + " [" + width + " " + w + " px " +
             IntToString(int(o.GetStrokePoints().size())) + " " + vertices + "]";
    case 21:
      return GetMessageText(39) + " [" + width + " " + w + " px " + n + " " + vertices + "]";
    case 11:
      return GetMessageText(42) + " [" + IntToString(o.GetImageBpp()) + "bpp]";
    case 30:
      return GetMessageText(45);
    case 31:
      return GetMessageText(46);
    case 12:
      return GetMessageText(p.aa ? 114 : 113);
    default:
      return "";
  }
}

int CMangaViewObject::RowAt(CMangaView* view) const {
  const CMangaLayer* layer = VectorLayer(view);
  if (!layer) return -1;
  return ListRowAt(GetScrollPos(), mouseY_, image_.Height(), layer->GetVectorList().GetCount());
}

// Answers -1 when no drag is running, so DrawObjectList and MouseUp need no separate test for a
// valid source.
int CMangaViewObject::DropIndex(CMangaView* view) const {
  const CMangaLayer* layer = VectorLayer(view);
  if (!layer || !dragging_ || dragSource_ == -1) return -1;
  return ListDropIndex(GetScrollPos(), mouseY_, pressY_, image_.Height(),
                       layer->GetVectorList().GetCount(), dragSource_);
}

void CMangaViewObject::DrawObjectList(CMangaView* view, CMangaLayer& layer) {
  CVectorList& list = layer.GetVectorList();
  const int count = list.GetCount(), w = image_.Width();
  int eyeMode = 0;
  // Shift, not Ctrl, selects the mode that tints the other rows' eye cells, matching the key
  // MouseDown tests in this column.
  if (mouseX_ >= 0 && mouseX_ < 20) eyeMode = IsKeyDown(VK_SHIFT) ? 2 : 1;
  const int drop = DropIndex(view);
  const bool showDrag = dragging_ && drop != -1;
  const int lo = std::min(dragSource_, drop), hi = std::max(dragSource_, drop);
  // The topmost row has the highest index, so dragging index 4 down to 2 draws rows 2 and 3 10
  // pixels higher, closing up towards the place it left.
  const int shift = dragSource_ < drop ? 10 : -10;
  const int current = list.GetCurrentIndex();
  if (row_.Width() != w || row_.Height() != kRowH) row_.Resize(w, kRowH);
  for (int r = 0; r < count; ++r) {
    const int y = kRowH * r - GetScrollPos();
    // Allows for the 10 pixel drag shift, so a row about to slide into view is still drawn.
    if (y + kRowH + 10 <= 0 || y - 10 >= image_.Height()) continue;
    const int index = count - 1 - r;
    CMangaVector& o = *list.GetItem(index);
    const int kind = o.GetType();
    row_.Fill(0xFFFFFFFF);
    // The marked and current tints are separate and add up, so a row that is both looks darker
    // than one that is merely marked.
    if (list.IsFlagged(index)) row_.BlendRect(20, 0, w - 20, kRowH, 0xFF0000FF, 32);
    if (index == current) row_.BlendRect(20, 0, w - 20, kRowH, 0xFF0000FF, 18);
    if (index == hoverRow_ && !dragging_ && eyeMode == 0)
      row_.BlendRect(20, 0, w - 20, kRowH, 0xFFFF0000, 12);
    row_.DrawRectFrame(0, 0, 20, kRowH, 0xFF000000, 128);
    if (o.IsVisible()) DrawEye(row_, 10, 20, 64, 96);
    if ((eyeMode == 1 && index == hoverRow_) || (eyeMode == 2 && index != hoverRow_))
      row_.BlendRect(0, 0, 20, kRowH, 0xFFFF0000, 12);

    const bool eight = o.GetThumbnailBpp() == 8;
    const int tw = eight ? o.GetThumbnail8().Width() : o.GetThumbnail32().Width();
    const int th = eight ? o.GetThumbnail8().Height() : o.GetThumbnail32().Height();
    // Centres the thumbnail on x 42, y 20 of the row: one of 40 x 30 pixels starts at 22, 5.
    const int tx = 42 - tw / 2, ty = 20 - th / 2;
    // The checker goes down first so that it shows wherever the thumbnail is see-through.
    FillCheckerCells(row_, tx, ty, tw, th, 0xFFFFFFFF, 0xFFE0E0E0, 8);
    TBltParam32 over;
    over.kind = 6;
    over.color = o.GetColor();
    if (eight)
      BltImage8To32View(over, row_, tx, ty, o.GetThumbnail8());
    else
      row_.BlitImage(over, tx, ty, o.GetThumbnail32());
    row_.DrawRectFrame(tx, ty, tw, th, 0xFF000000, 128);

    const int slot = IconSlot(kind);
    if (slot >= 0 && kindIcons_[slot]) row_.CopyImage(72, 4, *kindIcons_[slot]);
    DrawPanelText(row_, KindLabel(o), 87, 4, 10, false, 0xFF000000);
    // Leaves out kinds 11, 30 and 31, the same three that get no colour swatch below; a new kind
    // has to be considered in both tests.
    const bool aaKind = kind == 1 || kind == 2 || kind == 3 || kind == 5 || kind == 6 ||
                        kind == 12 || kind == 20 || kind == 21;
    DrawPanelText(row_, o.GetName() + (aaKind && o.GetAntiAlias() ? " (AA)" : ""), 72, 20, 12,
                  index == current, 0xFF000000);
    if (kind != 11 && kind != 30 && kind != 31) {
      // The balloon's edge colour is drawn first and 3 pixels up and left, so the object's own
      // swatch covers most of it and the edge colour remains as a corner behind. An edge width of
      // 0 shows no second swatch.
      if (kind == 12 && o.GetTextBalloon().GetEdgeWidth() > 0) {
        row_.FillRect(w - 16, 24, 10, 10, 0xFF808080);
        row_.FillRect(w - 15, 25, 8, 8, o.GetTextBalloon().GetEdgeColor());
      }
      row_.FillRect(w - 13, 27, 10, 10, 0xFF808080);
      row_.FillRect(w - 12, 28, 8, 8, o.GetColor());
    }
    row_.DrawRectFrame(0, 0, w, kRowH, 0xFF000000, 255);

    // Tested before the cut mark, so a dragged row that is also cut gets the drag look. The copy
    // for the pointer is taken from row_ before the faint blend into the list.
    if (dragging_ && index == dragSource_) {
      dragImage_.CopyFrom(row_);
      TBltParam32 faded;
      faded.kind = 6;
      faded.opacity = 64;
      image_.BlitImage(faded, 0, y, row_);
    } else if (o.GetCutMark()) {
      // A cut row is blended over the grey background and so looks paler, but it still takes part
      // in the drag shift.
      TBltParam32 cut;
      cut.kind = 6;
      cut.opacity = 196;
      image_.BlitImage(cut, 0, y + (showDrag && index >= lo && index <= hi ? shift : 0), row_);
    } else {
      image_.CopyImage(0, y + (showDrag && index >= lo && index <= hi ? shift : 0), row_);
    }
  }
  if (dragging_ && dragSource_ != -1)
    image_.CopyImage(mouseX_ - pressX_ + 50, mouseY_ - 20, dragImage_);
}

void CMangaViewObject::DrawLayerInfo(CMangaLayer& layer, const CDither& dither) {
  const int w = image_.Width();
  const int type = layer.GetType();
  if (type == kLayer1) {
    std::string caption = GetMessageText(115);
    if (dither.GetMode() == 0) caption += " (" + IntToString(dither.GetLines()) + "L)";
    image_.FillRect(0, 0, w, kSection, 0xFFFFFFFF);
    DrawPanelText(image_, caption, 3, 3, 12, false, 0xFF000000);
    for (int y = 20; y < 60; ++y)
      for (int x = 0; x < w; ++x) {
        // Spreads the levels 0 to 255 over the width and asks the dither about each pixel, so the
        // strip shows how each grey turns into black and white. The guard avoids dividing by zero
        // at width 1.
        const int level = w > 1 ? x * 255 / (w - 1) : 0;
        image_.SetPixel(x, y, dither.IsPixelOn(x, y, level) ? 0xFF000000 : 0xFFFFFFFF);
      }
    image_.DrawRectFrame(0, 20, w, 40, 0xFF000000, 128);
    HoverFrames(image_, 0, hoverMonoSection_ == 0);
    return;
  }
  // At least one pixel wide, even while the panel has width 0. The 32-bit branch draws its second
  // histogram into the same image, which works because the first has been copied out by then.
  CImage32 graph(std::max(w, 1), kSection);
  DrawHistogram(Histogram(layer, 0), graph, 1.0, 0xFFA0A0A0, 0, 255);
  graph.BlendRect(w / 2, 0, 1, kSection / 2, 0xFF0000FF, 32);
  graph.DrawRectFrame(0, 0, w, kSection, 0xFF000000, 128);
  DrawPanelText(graph, "Histogram", 3, 3, 11, false, 0xFF000000);
  image_.CopyImage(0, 0, graph);
  // The two types keep separate hover fields; MouseMove sets the one that matches the layer type
  // and resets the other to -1.
  const int hover = type == kLayer8 ? hoverGreySection_ : hoverRgbSection_;
  if (type == kLayer8) {
    const int screenType = layer.GetHalftoneType();
    const bool screened = screenType != CHalftoneData::kNone;
    DrawHalftoneRamp(image_, 0, kSection, w, kSection, screened ? &layer.GetHalftone() : nullptr);
    std::string caption = "Halftone";
    const char* names[] = {"", " / Circle (", " / XLine (", " / YLine ("};
    // The range test keeps screenType inside the names array, whose entry 0 is a placeholder.
    if (screened && screenType >= 1 && screenType <= 3) {
      caption += names[screenType] + IntToString(layer.GetHalftoneLine()) + "L)";
      // Whitens a strip 16 pixels high behind the caption, which would be hard to read on the
      // screen's dots.
      image_.BlendRect(0, kSection, w, 16, 0xFFFFFFFF, 220);
    } else {
      caption += " / None";
    }
    DrawPanelText(image_, caption, 3, kSection + 3, 11, false, 0xFF000000);
    image_.DrawRectFrame(0, kSection, w, kSection, 0xFF000000, 128);
  } else {
    DrawHistogramRGB(Histogram(layer, 1), Histogram(layer, 2), Histogram(layer, 3), graph, 1.0, 0,
                     255);
    graph.BlendRect(w / 2, 0, 1, kSection / 2, 0xFF0000FF, 32);
    graph.DrawRectFrame(0, 0, w, kSection, 0xFF000000, 128);
    image_.CopyImage(0, kSection, graph);
    DrawPanelText(image_, "Histogram (RGB)", 3, kSection + 3, 11, false, 0xFFFFFFFF);
  }
  // Drawn last, because the bands would otherwise paint over the hover frames.
  HoverFrames(image_, 0, hover == 0);
  HoverFrames(image_, kSection, hover == 1);
}

int CMangaViewObject::Render(CMangaView* view) {
  image_.Fill(0xFF808080);
  CMangaEngine* doc = Document(view);
  CMangaLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
  if (!layer) return -1;
  if (layer->GetType() == kLayerVector) {
    DrawObjectList(view, *layer);
    return 1;
  }
  // Without a system there is no dither to pass on, so the panel stays grey, yet the answer is
  // still 0.
  if (doc->GetSystem()) DrawLayerInfo(*layer, doc->GetSystem()->GetDither());
  return 0;
}

int CMangaViewObject::Redraw(CWindowSurface* window, CMangaView* view) {
  const int which = Render(view);
  if (window) image_.DrawToWindowAt(*window, 0, 0);
  return which;
}

void CMangaViewObject::Resize(CWindowSurface* window, CMangaView* view, int w, int h) {
  image_.Resize(w, h);
  CMangaEngine* doc = Document(view);
  const CMangaLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
  if (scrollBar_) {
    // The range is set before the position, so the layer's remembered scroll offset is applied to
    // a bar already sized for its list.
    SetupScrollBar(*scrollBar_, layer ? layer->GetVectorList().GetCount() : 0, kRowH, h);
    if (layer) SetScrollBarPosition(*scrollBar_, layer->GetObjectScroll());
  }
  Redraw(window, view);
}

TRefreshFlags CMangaViewObject::MouseDown(CWindowSurface* window, CMangaView* view, int x, int y) {
  pressX_ = mouseX_ = x;
  pressY_ = mouseY_ = y;
  buttonDown_ = true;
  // Consumes the press announced by DoubleClick before anything is selected, toggled or dragged.
  if (ignoreNextPress_) {
    ignoreNextPress_ = false;
    buttonDown_ = false;
    return 0;
  }
  TRefreshFlags flags = 0;
  CMangaLayer* layer = VectorLayer(view);
  const int i = RowAt(view);
  if (layer && i != -1) {
    CMangaEngine& doc = *Document(view);
    CVectorList& list = layer->GetVectorList();
    if (x < 20) {
      // Shift inverts the other objects and leaves the pressed one alone; a plain press toggles
      // just that object.
      if (IsKeyDown(VK_SHIFT)) {
        for (int k = 0; k < list.GetCount(); ++k)
          if (k != i) list.GetItem(k)->SetVisible(!list.GetItem(k)->IsVisible());
      } else {
        list.GetItem(i)->SetVisible(!list.GetItem(i)->IsVisible());
      }
      const TCursorHandle cursor = BeginWaitCursor();
      // A visibility change alters what the layer shows, so its preview and the view's vector
      // rendering are renewed before the document is invalidated and marked modified.
      layer->UpdateVectorPreview();
      view->RenderVectorLayers(false, -1);
      doc.InvalidateAll();
      doc.MarkModified();
      RestoreCursor(cursor);
      flags |= RF_NAVI;
    } else {
      if (IsKeyDown(VK_CONTROL)) {
        // Ctrl toggles one mark. A newly marked object also becomes current; when a mark is
        // removed, the current index is not set here and FixSelection follows directly.
        const bool set = !list.IsFlagged(i);
        list.SetFlag(i, set);
        if (set) MakeCurrentKeepingMarks(list, i);
        list.FixSelection();
      } else if (IsKeyDown(VK_SHIFT)) {
        // Shift marks the whole span between the current object and the pressed one, in either
        // direction: with 2 current, pressing 5 marks 2 to 5 and makes 5 current. Marks outside
        // the span stay.
        const int from = list.GetCurrentIndex();
        for (int k = std::min(from, i); k <= std::max(from, i); ++k) list.SetFlag(k, true);
        MakeCurrentKeepingMarks(list, i);
        list.FixSelection();
      } else {
        // A plain press on the object that is already current still calls SetCurrent if several
        // are marked, which reduces the selection to that one.
        if (i != list.GetCurrentIndex() || list.CountFlagged() > 1) list.SetCurrent(i);
        // On a locked layer objects can still be selected, but no drag starts, so MouseUp finds no
        // drop target and the order stays as it is.
        if (!layer->IsLocked()) {
          dragSource_ = i;
          dragging_ = true;
        }
        flags |= RF_DOCUMENT_CHANGED;
      }
      flags |= RF_CANVAS;
    }
  }
  Redraw(window, view);
  return flags;
}

void CMangaViewObject::MouseMove(CWindowSurface* window, CMangaView* view, int x, int y) {
  mouseX_ = x;
  mouseY_ = y;
  if (VectorLayer(view)) {
    hoverRow_ = RowAt(view);
  } else if (CMangaEngine* doc = Document(view); doc && doc->GetCurrentLayer()) {
    // Splits the panel into the two bands: y 0 to 69 is section 0, 70 to 139 is section 1,
    // anything else -1.
    const int section = y >= 0 && y < kSection ? 0 : y >= kSection && y < 2 * kSection ? 1 : -1;
    const int type = doc->GetCurrentLayer()->GetType();
    // All three fields are written each time, so hover left over from a layer of another type is
    // cleared. A 1-bit layer has just the upper band.
    hoverRgbSection_ = type == kLayer32 ? section : -1;
    hoverGreySection_ = type == kLayer8 ? section : -1;
    hoverMonoSection_ = type == kLayer1 && section == 0 ? 0 : -1;
  }
  Redraw(window, view);
}

TRefreshFlags CMangaViewObject::MouseUp(CWindowSurface* window, CMangaView* view,
                                        CMangaUndo* undo) {
  buttonDown_ = false;
  TRefreshFlags flags = 0;
  CMangaLayer* layer = VectorLayer(view);
  // Worked out while the drag fields are still set; DropIndex answers -1 after they are reset.
  const int target = layer ? DropIndex(view) : -1;
  if (target != -1 && dragSource_ != -1 && target != dragSource_) {
    CMangaEngine& doc = *Document(view);
    // Recorded before the move, while source and target still describe the old order. With a null
    // undo the move takes place unrecorded.
    if (undo)
      undo->PushVectorReorder(doc.GetCurrentLayerIndex(), target, dragSource_, "Vector (Insert)");
    layer->GetVectorList().Move(target, dragSource_);
    // The drag ends before Redraw, so the list is painted in its new order without a lifted row.
    dragSource_ = -1;
    dragging_ = false;
    Redraw(window, view);
    // The vector layers are rendered again after the move because a new order can change which
    // object covers another.
    view->UpdateVectorLayers(true, false, -1);
    flags = RF_CANVAS | RF_LAYER_LAYOUT | RF_OBJECT_LAYOUT | RF_NAVI_LAYOUT;
  }
  dragSource_ = -1;
  dragging_ = false;
  return flags;
}

// Uses the pointer stored by the last mouse event. On a raster layer the answer is -1 as well, but
// there the next press is swallowed, unlike in the eye column.
int CMangaViewObject::DoubleClick(CWindowSurface*, CMangaView* view) {
  if (mouseX_ < 20) return -1;
  ignoreNextPress_ = true;
  return RowAt(view);
}

}  // namespace gesk
