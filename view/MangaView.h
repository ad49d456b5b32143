#pragma once

// The canvas view of one document: the images its picture is built in, the
// view geometry, the tile copies a filter dialog previews on, and the pixels
// that float while a selection is moved or freely transformed.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "document/MangaVector.h"
#include "image/Image32.h"
#include "image/ImageTile.h"
#include "image/ImageView.h"
#include "image/Mipmap.h"
#include "image/NRect.h"
#include "image/ReusedImage32.h"
#include "image/WindowSurface.h"
#include "view/BandComposer.h"
#include "view/ComposePart.h"
#include "view/ComposeStamp.h"
#include "view/GridLines.h"
#include "view/HandleDrawing.h"
#include "view/MangaViewInfo.h"
#include "view/OverlayClip.h"
#include "view/ScrollCache.h"
#include "view/ScrollParts.h"
#include "view/VectorCaches.h"
#include "view/WorkBands.h"

namespace gesk {

class CGridLines;
class CKeptComposite;
struct TUprightColumns;
class CMangaEngine;
class CMangaLayer;
class CMangaVector;
class CShape;
struct TOverlayTarget;

// What a paint asks of the renderer; all off asks for an ordinary full
// render.
struct TPaintFlags {
  // Through the tile cache into the scroll image, which is reused while the
  // scroll has moved less than 256 view pixels since it was made.
  uint8_t cached = 0;
  // With cached: re-render the scroll image even for a small shift.
  uint8_t refresh = 0;
  // With cached: straight into the view image, never reusing the scroll
  // image, never smoothed.
  uint8_t fast = 0;
  void Clear() { cached = refresh = fast = 0; }
};

// A view does nothing until a document is bound. Operations that repaint
// take the window to present to; a null window presents nothing.
class CMangaView : public IViewExtent {
 public:
  CMangaView();
  virtual ~CMangaView();
  CMangaView(const CMangaView&) = delete;
  CMangaView& operator=(const CMangaView&) = delete;

  // The scroll bars of a window-bound view; a plain view has none.
  virtual void UpdateScrollRange() {}
  virtual void UpdateScrollPosition() {}
  virtual void ScrollFromBars() {}

  // Another document's selection mask is not kept for the preview.
  void SetEngine(CMangaEngine* engine);
  CMangaEngine* GetEngine() const { return engine_; }
  CMangaViewInfo& GetViewInfo() { return *info_; }
  const CMangaViewInfo& GetViewInfo() const { return *info_; }
  // The finished picture of the client area.
  CImageView& GetCanvasImage() { return viewImage_; }
  // Something drew into the finished picture or onto the window from
  // outside the view (a stroke's preview dab): the next render turns and
  // presents the picture whole.
  void NoteCanvasImageDrawn() {
    lastFull_.valid = false;
    windowShowsOther_ = true;
  }
  // A copy of the picture that cursors and transient overlays are drawn on.
  CImageView& GetBackImage() { return backImage_; }
  CImageView& GetScrollImage() { return scroll_.Image(); }
  CImageView& GetHorizontalRulerImage() { return rulerH_; }
  CImageView& GetVerticalRulerImage() { return rulerV_; }
  CImage32& GetWorkImage();
  CImage32& GetBrushOutlineImage() { return brushOutline_; }
  // The client size, always even.
  int GetViewWidth() const override { return viewWidth_; }
  int GetViewHeight() const override { return viewHeight_; }
  // The document's canvas size; 0 x 0 without a document.
  int GetCanvasWidth() const override;
  int GetCanvasHeight() const override;
  // The application's zoom steps (empty without a document).
  const std::vector<double>& GetZoomTable() const override;

  // Bytes held by the view, back and brush-outline images, the whole
  // buffers of the reused pictures (work, compose, the handles' copy, kept and
  // finished composites and their spare, the vector layers' copies, the
  // band groups), the three preview tiles and the preview selection mask.
  int64_t GetMemoryUse() const;

  // Sizes every image for a client area of w x h (each made even, from 0
  // to kMaxViewSide); false when an image could not be allocated.
  static constexpr int kMaxViewSide = 65536;
  bool Resize(int w, int h);
  // After the window was resized: Resize, the vector layers, the scroll
  // bars.
  void SetSize(int w, int h);
  void ForgetScrollImage() { scroll_.Forget(); }
  // Each full render keeps its canvas composite, the part of the layers
  // below the first one it draws anew every time (a vector layer, or the
  // current layer while a preview, move or free transform runs; the whole
  // stack when there is none). The next full render composites only what
  // changed since: where the layers' and the selection's journals say their
  // pixels changed, and the layers whose properties, kind, place in the
  // stack or pending move changed with their clip groups (see
  // MakeComposeStamp); after a scroll it copies the part still in view and
  // composites the canvas scrolled in. A change of the mip level or of a
  // setting the composite reads composites everything. What changed is then
  // turned, presented and copied to the back image alone, when the picture
  // lies where the last full render put it and no grid, guide, handle or
  // transform box is drawn over it.
  bool IsCompositeKept() const;
  // Forgets the kept composite (the next full render composites all).
  void ForgetKeptComposite();
  // Full renders of a view that shows the work image as it is finish band
  // by band (the default), whole or in the parts where the composite
  // changed; off, each of their last steps goes over the whole view (or
  // part) before the next. The same pixels either way.
  void SetFinishInBands(bool on) { finishInBands_ = on; }
  // The hand tool's scroll image drawn in parts, only where a drag shows it
  // (the default); off, each cached paint that makes it draws it whole. The
  // same pixels either way.
  void SetScrollImageInParts(bool on) { scroll_.SetInParts(on); }
  int GetScrollImageOriginX() const { return scroll_.OriginX(); }
  int GetScrollImageOriginY() const { return scroll_.OriginY(); }
  // The part of the scroll image drawn since it was made (all of it when
  // drawn whole).
  NRECT GetScrollImageMade() const { return scroll_.MadeOrAll(); }

  // Full conversions at any rotation and mirror.
  void CanvasToScreen(double x, double y, double& px, double& py) const;
  void ScreenToCanvas(double px, double py, double& x, double& y) const;
  // The canvas point under the middle of the view.
  void GetViewCenter(double& x, double& y) const;
  void CenterOn(double x, double y);
  void CenterCanvas();
  // Scrolls so that canvas point (x, y) lies under view point (px, py).
  void PlaceCanvasPointAt(double x, double y, double px, double py);
  void CenterOnAndRedraw(CWindowSurface* wnd, double x, double y, bool rerender);
  void PlaceCanvasPointAndRedraw(CWindowSurface* wnd, double x, double y, double px, double py);
  // One zoom step about the view centre (held on the canvas).
  void ZoomInCentred(CWindowSurface* wnd) { ZoomCentred(wnd, true); }
  void ZoomOutCentred(CWindowSurface* wnd) { ZoomCentred(wnd, false); }
  // One zoom step keeping the canvas point under the pointer (held on the
  // canvas) under it; about the centre when the settings ask for that.
  void ZoomInAt(CWindowSurface* wnd, double px, double py) { ZoomAt(wnd, px, py, true); }
  void ZoomOutAt(CWindowSurface* wnd, double px, double py) { ZoomAt(wnd, px, py, false); }
  void SetZoomCentred(CWindowSurface* wnd, double zoom);
  // Turning a rotation on or off, or force, repaints in full; a change
  // between two angles repaints fast.
  void SetRotation(CWindowSurface* wnd, double angle, bool force);
  void RotateBy(CWindowSurface* wnd, double delta);
  void ResetRotation(CWindowSurface* wnd);
  void ToggleMirror(CWindowSurface* wnd);

  // Renders the canvas rect (x, y, w, h) into the picture and presents
  // that part (a partial render, for live strokes), or the whole view when
  // all four are 0. A partial render falls back to a full one from 2048 x
  // 2048 mip pixels, and when the picture was not last fully rendered at
  // the present zoom, angle, mirror and scroll.
  void Render(CWindowSurface* wnd, int x, int y, int w, int h, const TPaintFlags& flags);
  // Nothing without a document; only a present while the document is
  // reshaped; else a full render.
  void Paint(CWindowSurface* wnd, const TPaintFlags& flags);
  void Redraw(CWindowSurface* wnd);
  // Cached and fast: between two angles of a turning view.
  void FastPaint(CWindowSurface* wnd);
  // The view image at (0, 0) of the window.
  void Present(CWindowSurface* wnd);
  void PresentImage(CWindowSurface* wnd, const CImageView& image);
  // That rectangle of the image at the same place of the window.
  void PresentRect(CWindowSurface* wnd, const CImageView& image, int x, int y, int w, int h);
  // Re-renders the vector layers' caches (every layer for index -1) when
  // rerender is set; aaOff draws them without anti-aliasing.
  void UpdateVectorLayers(bool rerender, bool aaOff, int index);
  void RenderVectorLayers(bool aaOff, int index);
  // The cache of the layer at the index holds the visible canvas part of a
  // full render at the zoom's mip scale; a hidden or non-vector layer only
  // has its objects' handles emptied.
  void RenderVectorLayer(int index, bool aaOff);

  // The scroll cache. ClearScrollCache empties every entry; the document
  // window calls ClearScrollCacheOnChange with the history's change
  // counter, which empties the cache whenever the counter differs from the
  // last one it was given (an edit, an undo or a redo); the kept composite
  // follows the changes by itself and stays. A cached render
  // also empties it, and makes the scroll image anew, when anything the
  // composite shows has changed since they were made (see
  // MakeComposeStamp); a scroll image made so is shown at once.
  void AllocCacheEntries(int n) { scrollCache_.Alloc(n); }
  void ResetCacheEntries() { scrollCache_.Reset(); }
  void ClearScrollCache() { ResetCacheEntries(); }
  void ClearScrollCacheOnChange(int32_t changeCounter) {
    scrollCache_.ClearOnChange(changeCounter);
  }
  int GetCacheEntryCount() const { return scrollCache_.Count(); }
  // The tile of the canvas rect's top-left at mip level and scale s, from
  // the cache or composited into the least recently used entry; null
  // without entries.
  CImage32* GetCacheTile(const NRECT& rect, int level, double s, bool& hit, bool renderNow);
  // The last cached render's hits in percent of its tiles (or of its
  // composite taken from the kept one); the last render's compose and
  // transform times in milliseconds; the number of composites made since
  // the view was created (canvas pictures, cache tiles and the scroll
  // image's parts alike).
  int GetCacheHitPercent() const { return scrollCache_.HitPercent(); }
  uint32_t GetComposeTime() const { return composeTime_; }
  uint32_t GetTransformTime() const { return transformTime_; }
  int64_t GetComposeCount() const { return composeCount_; }
  // The number of composites brought up to date from the one held when
  // the view moved away from it (see CKeptComposite).
  int64_t GetHeldCompositeUseCount() const;
  // The number of kept composites moved within their own buffers after a
  // scroll instead of copied.
  int64_t GetSlidCompositeCount() const;
  // The number of full renders' composites made whole over their canvas
  // rect (each layer composited everywhere) rather than brought up to date
  // from what was kept.
  int64_t GetWholeComposeCount() const;
  // Parts of the scroll image composited from the kept composite.
  int64_t GetScrollFromKeptCount() const { return scroll_.FromKeptCount(); }
  // The number of renders (whole or partial) since the view was created,
  // whether or not they composited anew.
  int64_t GetRenderCount() const { return renderCount_; }
  // The number of vector layer caches drawn since the view was created.
  int64_t GetVectorRenderCount() const { return vectorRenderCount_; }
  // How many of them kept pixels of the cache's last picture.
  int64_t GetVectorCacheKeptCount() const { return vectorCaches_.GetKeptCount(); }
  // Parts of flat vector caches painted cell by cell.
  int64_t GetFlatCellPaintCount() const { return vectorCaches_.GetFlatCellPaintCount(); }
  // Flat vector caches of this view's last picture painted whole where they
  // moved, instead of moving the part still in view.
  int64_t GetVectorCacheRepaintCount() const { return vectorCaches_.GetRepaintCount(); }
  // Flat vector caches drawn into a composite straight from their fills,
  // a band at a time (the default); off, blitted from the caches. The same
  // pixels either way. The count is of bands drawn from the fills.
  void SetFillsComposedStraight(bool on) { vectorCaches_.SetFillsStraight(on); }
  int64_t GetFillComposeCount() const { return vectorCaches_.GetFillComposeCount(); }
  // A clip group's other layers drawn, and the group flushed, only under
  // its base's present tiles, outside which its picture stays transparent
  // (the default); off, over the whole band. The same pixels either way.
  // The count is of group pictures so flushed.
  void SetGroupsWithinBaseTiles(bool on) { bands_.SetWithinBase(on); }
  int64_t GetGroupWithinBaseCount() const { return bands_.GetWithinBaseCount(); }
  // The number of whole renders whose last steps were taken band by band
  // within the composite's bands, as each was made.
  int64_t GetFinishedInComposeCount() const { return finishedInComposeCount_; }
  // The number of whole pictures reduced from the composite straight,
  // without a work image, since the view was created.
  int64_t GetDirectReductionCount() const { return directReductionCount_; }
  // The number of whole pictures reduced band by band within the
  // composite's bands, as each was made.
  int64_t GetReducedInComposeCount() const { return reducedInComposeCount_; }
  // The number of whole pictures reduced from bands of work rows made
  // apart, the work image left to be made when asked for.
  int64_t GetReducedFromBandsCount() const { return reducedFromBandsCount_; }
  // The number of pictures reduced within the composite's bands whose rows
  // went on into the back image as they were reduced.
  int64_t GetReducedIntoBackCount() const { return reducedIntoBackCount_; }
  int GetRenderLevel() const { return renderLevel_; }
  double GetRenderMipScale() const { return renderMipScale_; }
  // The rows of the work image a whole upright picture at a smooth
  // reduction makes and reduces at a time: 0 as many as stay in the
  // processor's cache, -1 all of them before any is reduced. At 0 and
  // above, where the work image would hold the composite's pixels alone,
  // the composite is reduced straight. The picture is the same at any
  // count.
  void SetWorkBandRows(int rows) { workBands_.SetRows(rows); }
  // Whether the view sizes its render images up front for every zoom of the
  // table (see ReserveRenderImages); on by default. A throwaway view that
  // draws once turns it off so that it maps only what its one picture
  // needs. The picture is the same either way.
  void SetRenderImagesReserved(bool reserved) { reserveRenderImages_ = reserved; }
  // The square view rect that covers a canvas rect at the angle and render
  // scale g.
  void GetScreenRectOfCanvasRect(int x, int y, int w, int h, double angle, double g,
                                 NRECT& out) const;
  // Not 0 and at least 0.1 degree away from 90, 180, 270 and 360.
  static bool IsOffRightAngle(double angle);

  // The selection outline straight onto the window's overlay, or, from
  // 20000 segments, through a copy of the picture: with throughCopy a copy
  // of the back image (which then holds the layer preview) that the view
  // keeps while the window shows it, else the back image itself. phase
  // moves the dashes; (offsetX, offsetY) is the canvas offset of a
  // selection being dragged; forced draws while the settings show only the
  // tint.
  void DrawAnts(CWindowSurface* wnd, int phase, double offsetX, double offsetY, bool forced,
                bool throughCopy);

  // Render state: the scales and placement of the last render, which the
  // grid, the snap guides and the vector caches follow. A canvas point p
  // lies at p x render scale + canvas origin in the image grid and guides
  // are drawn into; the sub-image offset is that image's place in the work
  // image.
  double GetRenderScale() const { return renderScale_; }
  double GetFinalScale() const { return finalScale_; }
  void SetRenderScales(double renderScale, double finalScale) {
    renderScale_ = renderScale, finalScale_ = finalScale;
  }
  double GetCanvasOriginX() const { return canvasOriginX_; }
  double GetCanvasOriginY() const { return canvasOriginY_; }
  void SetCanvasOrigin(double x, double y) { canvasOriginX_ = x, canvasOriginY_ = y; }
  int GetSubImageOffsetX() const { return subImageX_; }
  int GetSubImageOffsetY() const { return subImageY_; }
  void SetSubImageOffset(int x, int y) { subImageX_ = x, subImageY_ = y; }
  // Canvas position of the vector caches' top-left pixel.
  int GetVectorCacheOriginX() const { return vectorCaches_.OriginX(); }
  int GetVectorCacheOriginY() const { return vectorCaches_.OriginY(); }
  // The canvas rect a full render composites with the current work image,
  // zoom and scroll: held on the canvas and, below zoom 1, widened to whole
  // mip pixels. Empty when the canvas lies outside.
  NRECT GetFullRenderCanvasRect() const;

  // The canvas rect `rect` at mip `level` (scale s) into `target`, whose
  // top-left shows rect's top-left: the background (white, or transparent
  // flattened over a checker fixed to the canvas), the layers, the
  // selection tint or quick mask and the overlays. In bands of rows over
  // the threads; any count gives the same pixels.
  void ComposeCanvas(CImage32& target, bool drawFloating, const NRECT& rect, int level, double s,
                     bool skipVectors);
  // Part of the stack into part of a picture: the layers [first, end)
  // (first a group break, end the count or a group break) over what the
  // target holds, or over the background first; with finish the checker,
  // the selection and the overlays after them. The target shows `rect` as
  // ComposeCanvas's does; only its pixels inside `clip` are written, each
  // as a composite of the whole target would write it. With `under` (a
  // picture of the target's size) and no background, the layers go over
  // its pixels, copied into the target band by band.
  using TComposePart = gesk::TComposePart;
  void ComposePart(CImage32& target, const TComposePart& part, const NRECT& rect, int level,
                   double s, const NRECT& clip);
  // ComposePart(target, part, ...) and then, with `next` (a picture of the
  // target's size), ComposePart(*next, nextPart, ...), the same pixels as
  // the two calls; nextPart.under may be &target. Each band of `next` is
  // made right after the same band of the target, while that band is in
  // the core's cache, in one pass over the threads.
  // With `done`, each band of the last picture made (`next`, else the
  // target) is handed to it with its rows [first, end) once made, on the
  // thread that made it, while it is in that core's cache.
  using TBandDone = gesk::TBandDone;
  void ComposeParts(CImage32& target, const TComposePart& part, CImage32* next,
                    const TComposePart& nextPart, const NRECT& rect, int level, double s,
                    const NRECT& clip, const TBandDone* done = nullptr);
  // The visible layers alone, bottom first, each from its mip level.
  void CompositeLayers(CImage32& target, bool drawFloating, const NRECT& rect, int level, double s,
                       bool skipVectors);

  // Grid and snap guides, drawn into an image of the canvas at render scale
  // and limited to the clip rect; curve guides, handles and the transform
  // box into the finished picture in view pixels. The Shown members say
  // whether the draws would draw anything now.
  bool IsGridShown() const;
  bool AreSnapGuidesShown(bool cached) const;
  bool AreCurveGuidesShown(bool cached) const;
  bool AreObjectHandlesShown() const;
  void DrawGrid(CImage32& image, const NRECT& clip);
  // The pixels of DrawGrid(image, clip) inside part alone, each as DrawGrid
  // draws it.
  void DrawGridPart(CImage32& image, const NRECT& clip, const NRECT& part);
  // The lines DrawGridPart draws, noted (none while the grid is hidden).
  void NoteGrid(CGridLines& lines) const;
  void DrawSnapGuides(CImage32& image, const NRECT& clip, bool cached);
  void DrawCurveGuides(CImage32& image, const NRECT& clip, bool cached);
  // The curve guide as this view last drew it, in its own pixels: the
  // flattened curve that strokes snap along, and the button bar with its
  // buttons that the pointer is tested against. Each view keeps its own, so
  // that another view of the document, drawn at another zoom, angle or
  // scroll, moves neither under this view's pointer.
  struct TDrawnCurveGuide {
    std::vector<CVector2<double>> curvePath;
    NRECT panelRect;
    NRECT closeButton, flipVButton, flipHButton, rotateButton;
  };
  const TDrawnCurveGuide& GetDrawnCurveGuide() const { return drawnCurve_; }
  TDrawnCurveGuide& GetDrawnCurveGuide() { return drawnCurve_; }
  // The handles of the selected objects of the layer when it is the
  // current one, drawn on the view image (see DrawFlaggedHandles).
  void DrawSelectedObjectHandles(CMangaLayer* layer);
  // The same drawn on another image of the view's size.
  void DrawSelectedObjectHandlesOn(CImage32& image, CMangaLayer* layer);
  // Where CanvasToScreen puts a canvas point, for the handles' drawing.
  TCanvasToPicture CanvasToPicture() const;

  // The ruler images, and the rulers presented: straight onto the window
  // (PresentRulers, which leaves the canvas alone) or through the view
  // image (PresentWithRulers). Both do without rulers when "RulerShow" is
  // off, which then only presents the view image.
  void DrawRulers();
  void PresentRulers(CWindowSurface* wnd);
  void PresentWithRulers(CWindowSurface* wnd);
  // Presents the finished picture whole and keeps it as the back image: the
  // window shows the picture and nothing else.
  void PresentPicture(CWindowSurface* wnd);
  // The free transform's box and its handles, over the picture.
  void DrawTransformBox();
  // The box's outline: its corners and edge midpoints, on the canvas.
  void MakeTransformBox(CShape& shape) const;
  // The pixels of the picture the object handles and the transform box
  // may draw on (the whole picture when a point lies at no finite place).
  NRECT HandleReach() const;
  // The object handles and the transform box drawn over the rect V of the
  // picture, as a whole render draws them there; the picture outside V
  // stays as it is.
  void DrawHandlesWithin(const NRECT& V);
  // The rulers drawn and put over the picture; false when they are off.
  bool PutRulersOnPicture();

  // The brush-size outline that follows the pointer: a diameter under 2 or
  // from 512 view pixels shows none.
  void SetBrushCursorSize(int diameter);
  bool IsBrushOutlineShown() const { return brushOutlineValid_ != 0; }
  // A one-pixel black ring with a white inside up to radius 4, else a white
  // circle inside a black one, centred on (x, y).
  void DrawBrushOutline(CImage32& image, double x, double y, double r);
  // Draws the outline at the pointer on the back image and presents it:
  // with rectOnly only the union of the old and new outline places (grown
  // by 2); with a start mark a second, fainter outline at (dx, dy) canvas
  // pixels from it.
  void DrawBrushCursor(CWindowSurface* wnd, bool rectOnly, bool withStartMark, double dx,
                       double dy);
  // The outline of a brush of that canvas size in the middle of the view.
  void ShowBrushSize(CWindowSurface* wnd, double size);
  void CopyViewToBack();
  // The layer at the index, reduced to fit, centred over the picture until
  // the next present.
  void ShowLayerPreview(CWindowSurface* wnd, int index);

  // Filter preview. The visible canvas rect ignores rotation and is held
  // on the canvas: x, y and the sizes from 0, the sizes up to the canvas
  // size.
  NRECT GetVisibleCanvasRect() const;
  // The visible rect on the current layer at the preview level (grown by
  // a tile); keeps the selection mask and scale of that level.
  NRECT GetPreviewRect();
  NRECT GetPreviewSelectionRect() const;
  void BeginPreview();
  // Frees the preview tiles (keeping their grids) and lets go of the
  // selection mask.
  void EndPreview();
  bool IsPreviewing() const { return previewing_ != 0; }
  CImageTile32& GetPreviewTile32() { return preview32_; }
  CImageTile8& GetPreviewTile8() { return preview8_; }
  CImageTile1& GetPreviewTile1() { return preview1_; }
  CImageTile8* GetSelectionMaskForPreview() const { return previewMask_; }
  double GetPreviewScale() const { return previewScale_; }
  // The current layer's offset at the mip scale of the zoom, truncated.
  void GetLayerOffsetAtViewLevel(int& x, int& y) const;

  // Floating pixels. The box is in canvas pixels, its origin in pixels of
  // the current layer.
  void BeginFloating(bool cut, bool grow);
  void BeginMove(bool cut);
  void MoveBy(double dx, double dy);
  // With Shift held a move keeps to its dominant axis (on a tie both stay).
  double GetMoveOffsetX() const;
  double GetMoveOffsetY() const;
  // The layer rect that ending the move changes.
  NRECT GetMoveChangedRect() const;
  // Writes the floating pixels at the rounded move offset (nothing for a
  // zero offset); the caller restored the source first.
  void EndMove();
  void BeginTransform();
  bool HasTransform() const;
  double GetTransformOffsetX() const { return transformX_; }
  double GetTransformOffsetY() const { return transformY_; }
  void SetTransformOffsetX(double x) { transformX_ = x; }
  void SetTransformOffsetY(double y) { transformY_ = y; }
  double GetTransformAngle() const { return transformAngle_; }
  void SetTransformAngle(double angle);
  double GetTransformScaleX() const { return transformScaleX_; }
  double GetTransformScaleY() const { return transformScaleY_; }
  void SetTransformScaleX(double s) { transformScaleX_ = s; }
  void SetTransformScaleY(double s) { transformScaleY_ = s; }
  // The layer's pixels of the box as they were before anything was cut.
  void RestoreFloatingSource();
  void EndTransform();
  void FreeFloating();
  // Ends a move or transform under way without writing it: pixels a cut
  // took from the layer go back (a command refused for memory leaves the
  // layer as the drag found it).
  void CancelFloating();
  bool IsMoving() const { return moving_ != 0; }
  bool IsTransforming() const { return transforming_ != 0; }
  bool IsCutMove() const { return cut_ != 0; }
  const NRECT& GetFloatingBox() const { return box_; }
  int GetBoxOriginX() const { return boxOriginX_; }
  int GetBoxOriginY() const { return boxOriginY_; }
  CImageTile32& GetFloating32() { return floating32_; }
  CImageTile8& GetFloating8() { return floating8_; }
  CImageTile1& GetFloating1() { return floating1_; }
  CMangaMipmap32& GetFloatingMipmap32() { return floatingMip32_; }
  CMangaMipmap8& GetFloatingMipmap8() { return floatingMip8_; }
  CMangaMipmap1& GetFloatingMipmap1() { return floatingMip1_; }

  // Pointer and input state kept for the controller and the overlays.
  void SetEditedHandle(bool edited, int index) { editedHandle_ = edited, editedIndex_ = index; }
  bool IsHandleEdited() const { return editedHandle_ != 0; }
  int GetEditedHandleIndex() const { return editedIndex_; }
  void SetButtonDown(bool down) { buttonDown_ = down; }
  bool IsButtonDown() const { return buttonDown_ != 0; }
  void SetMousePosition(int x, int y) { mouseX_ = x, mouseY_ = y; }
  int GetMouseX() const { return mouseX_; }
  int GetMouseY() const { return mouseY_; }
  void SetMouseInside(bool inside);
  bool IsMouseInside() const { return mouseInside_ != 0; }
  void SetBasePointCursor(bool shown) { basePointCross_ = shown; }
  bool IsBasePointCursor() const { return basePointCross_ != 0; }

 protected:
  // The mip level and scale of the current zoom (scale 1 at level 0).
  int ViewLevel(double& scale) const;
  void ZoomCentred(CWindowSurface* wnd, bool in);
  void ZoomAt(CWindowSurface* wnd, double px, double py, bool in);
  // The canvas point under view point (px, py), held on the canvas.
  void ClampedCanvasPoint(double px, double py, double& x, double& y) const;
  // Clears the lifted pixels of the box in the layer: the selected ones
  // when there is a mask, else the whole box.
  void ClearLifted(CMangaLayer& layer, CImageTile8* mask);

  CMangaEngine* engine_ = nullptr;
  std::unique_ptr<CMangaViewInfo> info_;

  CImageView viewImage_;
  CReusedImage32 workImage_;
  CImageView backImage_;
  int viewWidth_ = 1;
  int viewHeight_ = 1;
  uint8_t editedHandle_ = 0;
  int editedIndex_ = -1;
  // The picture a hand-tool drag shows shifted, drawn in parts.
  CScrollParts scroll_;
  CImage32 brushOutline_;
  uint8_t mouseInside_ = 1;
  NRECT lastBrushRect_;
  uint8_t basePointCross_ = 0;
  TDrawnCurveGuide drawnCurve_;
  CImageView rulerH_;
  CImageView rulerV_;

  CImageTile32 preview32_;
  CImageTile8 preview8_;
  CImageTile1 preview1_;
  CImageTile8* previewMask_ = nullptr;
  double previewScale_ = 1.0;
  uint8_t previewing_ = 0;

  CImageTile32 source32_;
  CImageTile8 source8_;
  CImageTile1 source1_;
  CImageTile32 floating32_;
  CImageTile8 floating8_;
  CImageTile1 floating1_;
  CMangaMipmap32 floatingMip32_;
  CMangaMipmap8 floatingMip8_;
  CMangaMipmap1 floatingMip1_;
  uint8_t moving_ = 0;
  uint8_t transforming_ = 0;
  NRECT box_;
  uint8_t cut_ = 0;
  // The layer's pixels under the box were cleared and source*_ holds them.
  bool lifted_ = false;
  int boxOriginX_ = 0;
  int boxOriginY_ = 0;
  double moveX_ = 0;
  double moveY_ = 0;
  double transformX_ = 0;
  double transformY_ = 0;
  double transformAngle_ = 0;
  double transformScaleX_ = 1.0;
  double transformScaleY_ = 1.0;

  uint8_t buttonDown_ = 0;
  int mouseX_ = 0;
  int mouseY_ = 0;

  double finalScale_ = 1.0;
  double renderScale_ = 1.0;
  double canvasOriginX_ = 0;
  double canvasOriginY_ = 0;
  int subImageX_ = 0;
  int subImageY_ = 0;
  uint8_t brushOutlineValid_ = 0;

  // The composited tiles cached paints are made from.
  CScrollCache scrollCache_;
  uint32_t composeTime_ = 0;
  uint32_t transformTime_ = 0;
  int64_t composeCount_ = 0;
  int64_t renderCount_ = 0;
  int64_t vectorRenderCount_ = 0;
  int64_t finishedInComposeCount_ = 0;
  int renderLevel_ = 0;
  double renderMipScale_ = 1.0;
  CReusedImage32 composeImage_;
  // How overlays are drawn over part of the picture alone, and what the
  // last whole picture has drawn over its canvas.
  COverlayClip overlayClip_;
  // The bands composites are made in and each composing thread's group
  // picture (see ComposePart).
  CBandComposer bands_;

  // The composites kept between full renders (see CKeptComposite), and the
  // stamp a render makes of the document now.
  std::unique_ptr<CKeptComposite> keptComposite_;
  TComposeStamp stampScratch_;
  // Every input of a composite but the canvas rect: the settings the
  // composite reads, the view's preview and floating pixels, the selection
  // with its journal; per layer its journal, its whole property record, what
  // lives beside it and where it may draw at the mip level.
  void MakeComposeStamp(TComposeStamp& out, int level, double s) const;
  // The first layer of the group of the first layer drawn anew each
  // render; the count when none is.
  int KeptLayerEnd() const;
  // The whole stack's composite of canvas rect I at the level, brought up
  // to date from what was kept; `changed` gets the part of it (in its
  // pixels) that differs from the composite the last full render used, and
  // `all` whether all of it may; `pieces` the rects within `changed` that
  // were composited anew (where the rest of it is the same as before).
  // Null when a picture cannot be had.
  // With `done`, a composite made whole in one pass hands it each band as
  // ComposeParts does, and `bandsDone` says so; one brought up to date in
  // part is not.
  CImage32* UpdateComposite(const NRECT& I, int level, double s, NRECT& changed, bool& all,
                            std::vector<NRECT>& pieces, const TBandDone* done = nullptr,
                            bool* bandsDone = nullptr);
  // The vector layers' caches as this view drew them, and where they
  // changed since the last full composite.
  CVectorCaches vectorCaches_;
  // The parts of a render's change.
  std::vector<NRECT> pieceScratch_;
  bool reserveRenderImages_ = true;
  // The last whole picture was reduced from the composite straight: the
  // work image does not hold it.
  bool workUnmade_ = false;
  // The composite it was reduced from and its place in the work image, and
  // the grid drawn over it (none when the picture was reduced straight).
  const CImage32* workComposite_ = nullptr;
  int workQ_ = 0, workR_ = 0;
  std::optional<CGridLines> workGrid_;
  int64_t directReductionCount_ = 0;
  int64_t reducedInComposeCount_ = 0;
  int64_t reducedIntoBackCount_ = 0;
  int64_t reducedFromBandsCount_ = 0;
  // The bands of work rows a smooth reduction makes and reduces apart.
  CWorkBands workBands_;
  // The vector layers whose caches another view drew since this one drew
  // them, drawn again as this view's last full render drew them, for a
  // render that composites them without drawing them first.
  void TakeBackVectorCaches();
  // Canvas rects partial renders drew since the last full render.
  NRECT partialDrawn_;
  // Something other than the view image was shown in the window since the
  // last full present (the layer preview, the brush outline, the ants
  // through a copy).
  bool windowShowsOther_ = true;
  // The picture was drawn whole since the view was last sized: before that
  // it holds whatever its memory held.
  bool pictureDrawn_ = false;

  CImageView antsImage_;
  // The view state of the last full render into the view image, which a
  // partial render draws over, and what it drew over the composite.
  struct TFullRenderState {
    bool valid = false;
    double zoom = 0, angle = 0, mirror = 0, scrollX = 0, scrollY = 0;
    int workW = 0, workH = 0;
    int canvasW = 0, canvasH = 0;
    bool operator==(const TFullRenderState&) const = default;
  } lastFull_;
  int lastFullLevel_ = -1;
  NRECT lastFullRect_;
  // The grid a whole render would draw now: drawn again in part where the
  // composite changed when it is the one the last whole picture has.
  COverlayClip::TGrid CurrentGridState() const;
  TFullRenderState CurrentRenderState() const;
  // The non-cached full render (Render's whole view without flags), in the
  // order it takes its steps.
  void RenderWhole(CWindowSurface* wnd);
  struct TWholePass;
  // The scales, the work image, the canvas rect and its place, and how the
  // picture is to be finished; false when nothing is left to do (a canvas
  // out of view is presented as the colour around it).
  bool PlanWhole(TWholePass& p);
  // The vector layers' caches and the composite brought up to date; false
  // when no composite could be had.
  bool ComposeWhole(TWholePass& p);
  // What is drawn over the canvas, noted for the next render.
  void NoteWholeOverlays(TWholePass& p);
  // The picture is the last one but for what changed of the composite.
  bool RedrawsChangedPartsOnly(const TWholePass& p) const;
  void RedrawChangedParts(const TWholePass& p);
  // The picture made whole; true when it went on into the back image as
  // it was made.
  bool FinishWholePicture(const TWholePass& p);
  void PresentWholePicture(const TWholePass& p, bool backKept);
  // The work image into the picture's rect, as the view shows it.
  void TransformWorkRect(const TWholePass& p, const NRECT& rect);
  // Rows [first, end) of a whole picture's work image: the colour around
  // the canvas where `placed` does not cover them; with the composite, it
  // at (Q, R) too, and with MakeWorkRows the grid over them.
  void FillAroundRows(const NRECT& placed, int first, int end);
  void PlaceWorkRows(const CImage32& composite, int Q, int R, int first, int end);
  void MakeWorkRows(const CImage32& composite, int Q, int R, int first, int end);
  // PlaceWorkRows's rows made in `into` instead, an image of the work
  // image's width whose row 0 stands for work row `top`.
  void PlaceWorkRowsInto(CImage32& into, int top, const CImage32& composite, int Q, int R,
                         int first, int end);
  // How a band of work rows made apart was reduced.
  enum class TBandReduce { kDone, kNotUpright, kRefused };
  // MakeAndReduceWorkInBands's steps for a composite that is not enlarged,
  // in bands of `band` rows each made apart, the work image left unmade.
  // With `backed`, each picture row goes on into the back image as it is
  // reduced (the rows that read outside the work image after), and
  // `backed` says whether every row did.
  bool ReduceWorkInBandsApart(CImage32& target, const CImage32& composite, int Q, int R, double l,
                              double cx, double cy, int band, bool* backed);
  // Work rows [top, bottom), the composite at (Q, R) with the grid over
  // it, made in a band scratch image and reduced from there into the
  // target rows [from, to), which read none but them, as
  // StretchUprightBilinear reduces the work image with those columns.
  TBandReduce ReduceWorkRowsApart(CImage32& target, const CImage32& composite, int Q, int R,
                                  CGridLines& grid, const TUprightColumns& columns, int top,
                                  int bottom, int from, int to);
  // The work image left unmade after a reduction, to be made when asked for.
  void LeaveWorkUnmade(const CImage32& composite, int Q, int R, std::optional<CGridLines> grid);
  // The work image made as MakeWorkRows makes it (or, with an enlarged
  // size, as FinishWholeInSteps makes it with the composite enlarged to
  // enlargedW x enlargedH and no grid) and reduced into the target upright
  // as StretchUprightBilinear does, a band of rows at a time; false, the
  // work image whole and the target untouched, when the reduction is not an
  // upright one.
  // With `backed`, as ReduceWorkInBandsApart takes it (a picture reduced
  // another way leaves it false).
  bool MakeAndReduceWorkInBands(CImage32& target, const CImage32& composite, int Q, int R, double l,
                                double cx, double cy, int enlargedW = 0, int enlargedH = 0,
                                bool* backed = nullptr);
  // A whole render's last steps for a view that shows the work image as it
  // is (not turned, mirrored, smoothed or enlarged, no snap guides): the
  // colour around the canvas where the composite, placed at (x, y), does
  // not reach, the composite, the grid over it, the work image into the
  // picture and, with `back`, the picture into the back image. Band by
  // band over the threads, each band going on to the next image while it
  // is in the core's cache; the same pixels as the steps one after the
  // other over the whole view. False, with nothing drawn, when the work
  // image and the picture differ in size.
  bool FinishWholeInBands(const CImage32& composite, int x, int y, bool back);
  // Rows [first, end) of FinishWholeInBands's steps, with the grid's lines
  // noted.
  void FinishWorkRows(const CImage32& composite, int x, int y, CGridLines& grid, bool back,
                      int first, int end);
  // UpdateComposite, taking FinishWholeInBands's steps for a composite
  // placed at (x, y) band by band as it makes the composite whole in one
  // pass (`finished` then says so); a composite brought up to date in part
  // is left for them.
  CImage32* UpdateCompositeFinishing(const NRECT& I, int level, double s, NRECT& changed, bool& all,
                                     std::vector<NRECT>& pieces, int x, int y, bool back,
                                     bool& finished);
  // UpdateComposite for a whole upright picture at a smooth reduction
  // (MakeAndReduceWorkInBands's steps): as it makes the composite whole in
  // one pass, each band of it goes into the work image at (x, y) with the
  // grid over it, and the picture rows that read that band alone are
  // reduced from it at scale l while it is in the core's cache; the rows
  // that read two bands are reduced once all are made. `reduced` then says
  // so, and `upright` whether the reduction was an upright one (false: the
  // work image is whole, the picture to be made by the general transform).
  // With `back`, each picture row reduced goes on into the back image too,
  // while it is in the cache, and `backed` says whether every row did.
  // A composite brought up to date in part is left for the steps.
  CImage32* UpdateCompositeReducing(const NRECT& I, int level, double s, NRECT& changed, bool& all,
                                    std::vector<NRECT>& pieces, int x, int y, double l,
                                    bool& reduced, bool& upright, bool back, bool& backed);
  // The work image of a whole render step after step: the colour around
  // the canvas where `placed` does not reach, the composite copied to (x, y)
  // or, unless `copied`, enlarged to sw x sh there, grid and snap guides.
  void FinishWholeInSteps(const CImage32& composite, const NRECT& placed, int x, int y, int sw,
                          int sh, bool copied);
  bool finishInBands_ = true;
  // The work image and the composites sized, once per view and canvas size,
  // for the largest picture a step through the zoom table makes upright, so
  // that zoom steps map no fresh pages; `reserved_` holds what they were
  // sized for, and the composite size the vector layers' caches reserve.
  void ReserveRenderImages();
  struct TReserved {
    int viewW = -1, viewH = -1, canvasW = -1, canvasH = -1;
    int composeW = 0, composeH = 0;
    int threads = 0;
    bool operator==(const TReserved&) const = default;
  } reserved_;
  // Render's steps, in the order it takes them.
  struct TRenderPass;
  void ChooseRenderScales(TRenderPass& p);
  // True when the kept scroll image, shifted, was shown: nothing is left
  // to render.
  bool ChooseRenderTarget(TRenderPass& p);
  bool PrepareWorkImage(const TRenderPass& p);
  NRECT RenderCanvasRect(const TRenderPass& p) const;
  void PresentEmptyRender(const TRenderPass& p);
  void ComposeRenderRect(const TRenderPass& p);
  void ComposeFromCacheTiles(const TRenderPass& p);
  void PlaceComposite(TRenderPass& p);
  // Grid and snap guides over the work image's rect r, as a whole render
  // draws them there (see COverlayClip::WholeFrame); r lies inside the
  // whole render's rect.
  void DrawOverlaysOver(const NRECT& r, bool cached);
  // The same with the whole render's frame given: its rect, and whether
  // the places are found from its corner.
  void DrawOverlaysOver(const NRECT& r, bool cached, const NRECT& whole, bool framed);
  void DrawSnapGuidesInto(const TOverlayTarget& image, const NRECT& clip, bool cached);
  void TransformIntoTarget(TRenderPass& p);
  void PresentRender(const TRenderPass& p);
  void PresentScrollImage(CWindowSurface* wnd);
  // The work image's size for a render into p's target.
  static void WorkImageSize(const TRenderPass& p, int& ww, int& wh);
  // The scroll image made where a view shifted so shows it and was not
  // made yet (see CScrollParts::DrawWindow); false when a part was refused.
  bool DrawScrollWindow(const TRenderPass& p, int shiftX, int shiftY);
  // The steps of p that draw a part of the scroll image.
  class TScrollCanvas;
  // The composite of p.I (composeImage_) as the cache tiles give it: from
  // the kept composite where that shows the same (see KeptCompositeFor).
  // When the kept one is the whole stack it returns it, and its part
  // `common` of the composite (at kx, ky in it) is left for the caller to
  // take from it; else null.
  const CImage32* ComposeScrollPart(TRenderPass& p, NRECT& common, int& kx, int& ky);
  // The kept composite, its canvas rect and the end of the layers it holds,
  // when what it holds is as the document is now and the layers from `end`
  // on, composited over it as cache tiles composite them, give a cache
  // tile's pixels; else null.
  const CImage32* KeptCompositeFor(int level, double s, NRECT& rect, int& end);
  TComposeStamp keptCheck_;
};

}  // namespace gesk
