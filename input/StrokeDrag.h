#pragma once

// The freehand stroke of the brush tools and the quick-mask pen, from the
// press that gives its first mouse sample to the release that commits it. The
// controller renders, records and abandons the stroke
// (input/MangaEventStroke.cpp); the drag keeps what belongs to one stroke:
// whether it runs, the pointer's last positions that short moves are
// averaged with, a vector layer's samples, the edge brush's kept mask and
// where the last stroke sample landed. A pen stroke is fed by the pen's
// packets instead and ends with the packet that lifts the pen.

#include <cstdint>
#include <string>
#include <vector>

#include "brush/MangaBrush.h"
#include "brush/Stroke.h"
#include "document/ToolState.h"
#include "image/NRect.h"
#include "input/InputDrag.h"
#include "input/StrokePoints.h"

namespace gesk {

class CMangaEngine;
class CMangaLayer;
class CMangaSelect;

class CStrokeDrag : public CInputDrag {
 public:
  // A draw tool's or the quick mask's stroke; a move it takes ends there.
  void OnPress(CMangaEvent& ev, TInputEvent& e) override;
  void OnMove(CMangaEvent& ev, TInputEvent& e) override;
  void OnRelease(CMangaEvent& ev, TInputEvent& e) override;
  // The painting tools' cursor: the pen, eraser or stamp, refused where the
  // stroke would not paint.
  int32_t Cursor(const CMangaEvent& ev) const override;
  // The edge brush's keys.
  void Hint(const CMangaEvent& ev, std::string& hint) const override;
  // A key pressed during the stroke is marked; Ctrl let go after the
  // stroke empties the edge brush's kept mask.
  void OnKeyDown(CMangaEvent& ev, TKeyEvent& e) override;
  void OnKeyUp(CMangaEvent& ev, TKeyEvent& e) override;

  // A draw tool's (or the quick mask's) first mouse sample.
  TRefreshFlags Press(CMangaEvent& ev, CWindowSurface* wnd, int button, int32_t x,
                      int32_t y) override;
  // A mouse sample of the button the press holds.
  TRefreshFlags Move(CMangaEvent& ev, CWindowSurface* wnd, int32_t x, int32_t y, double dx,
                     double dy) override;
  // A mouse sample of the move's button; true when a stroke runs (the move
  // stops there).
  bool TakesMove(CMangaEvent& ev, CWindowSurface* wnd, int button, int32_t x, int32_t y);
  // The mouse stroke committed at the release position (a pen stroke ends
  // with its last packet).
  TRefreshFlags Release(CMangaEvent& ev, CWindowSurface* wnd, int button, int32_t x,
                        int32_t y) override;

  // The controller's marks: the first sample rendered; the stroke
  // committed or abandoned. The stroke keeps the tool and the target (the
  // quick mask or the layer) of its first sample to its end, whatever a
  // shortcut chooses meanwhile.
  void Begin(const TToolState& tool, bool quickMask, int32_t layerId) {
    active_ = true;
    tool_ = tool;
    quickMask_ = quickMask;
    layerId_ = layerId;
  }
  void End() { active_ = false; }
  const TToolState& Tool() const { return tool_; }
  bool OnQuickMask() const { return quickMask_; }
  // The id of the layer current at the first sample (-1 without one).
  int32_t LayerId() const { return layerId_; }
  // Averages a new pointer position (view pixels) with the last ones when
  // it is at most 3 pixels from the last and the zoom is below 2: with the
  // last one after a sample when pairs (mouse sampling), else with the last
  // two after two samples; count is the stroke's samples so far. The
  // position, averaged or not, becomes the last one.
  void FollowPointer(double& x, double& y, bool pairs, int count, double zoom);

  // The live render of a sample (canvas pixels), past the catch of running
  // out of memory (input/StrokeDragRender.cpp); its pieces: the draw
  // parameters, aiming the renderer at the current layer or the selection
  // mask, and what follows a rendered rect (caches, the view).
  void DrawStrokeSample(CMangaEvent& ev, CWindowSurface* wnd, TStrokePoint sample, bool force);
  // Its steps: whether the tool draws now (the button held, a brush tool
  // or the quick mask, no transform, a curve guide ready); the keys that
  // hold the stroke back, named in the key warning; whether the target and
  // the brush take paint; the first sample's start of the stroke (false
  // when memory ran out); the sample bent to the snap guide; the brush's
  // base point and canvas; a vector layer's preview dab in the view.
  bool DrawsNow(CMangaEvent& ev, bool force) const;
  bool WarnsOfHeldKeys(CMangaEvent& ev) const;
  bool TargetTakesPaint(CMangaEvent& ev) const;
  bool StartStroke(CMangaEvent& ev, CWindowSurface* wnd);
  void SnapSample(CMangaEvent& ev, CWindowSurface* wnd, TStrokePoint& sample, int ox, int oy,
                  int mode);
  void AimBrushAtCanvas(CMangaEvent& ev) const;
  void DrawVectorDab(CMangaEvent& ev, CWindowSurface* wnd, const TStrokePoint& sample, int ox,
                     int oy, const TBrushDrawParams& params) const;
  // The brush stroke's sampling rules for the tool and the snap guide.
  void SetupStrokeParameters(CMangaEvent& ev);
  TBrushDrawParams MakeDrawParams(const CMangaEvent& ev) const;
  bool AimRenderer(CMangaEvent& ev);
  void AfterStrokeRect(CMangaEvent& ev, CWindowSurface* wnd, NRECT rect, bool live);
  // The commit's first step: a stroke whose target (the layer or the
  // quick mask current now) is gone, or can no longer take it and holds
  // none of it, ends here with no step; true when it ended.
  bool EndsWithoutStep(CMangaEvent& ev, const CMangaLayer* layer, const CMangaSelect* selection);
  // The commit's steps. A pen lifted after a few samples runs the stroke
  // on past the last one with no pressure, unless the release is a click;
  // false when memory ran out on the way.
  bool RunOutPenStroke(CMangaEvent& ev, CWindowSurface* wnd, const TStrokePoint& release, int ox,
                       int oy);
  // A vector layer's stroke: its samples snapped, smoothed and thinned
  // into a brush object.
  void CommitVectorStroke(CMangaEvent& ev, CWindowSurface* wnd, int mode);
  // The undo step of a raster layer's (or the quick mask's) stroke rect,
  // then the before-edit copy and the pyramid brought level; false when
  // memory ran out (the stroke is abandoned).
  bool RecordStrokeStep(CMangaEvent& ev, CWindowSurface* wnd, CMangaEngine& engine,
                        CMangaLayer* layer, CMangaSelect* selection, const NRECT& rect,
                        const std::string& label);
  // Its two kinds; pushed turns true once the step is recorded.
  void RecordMaskStroke(CMangaEvent& ev, CMangaEngine& engine, CMangaSelect& selection,
                        const NRECT& rect, const std::string& label, bool& pushed);
  void RecordLayerStroke(CMangaEvent& ev, CMangaEngine& engine, CMangaLayer& layer,
                         const NRECT& rect, const std::string& label, bool& pushed);
  void FinishRasterStroke(CMangaEvent& ev, CMangaEngine& engine, CMangaLayer* layer,
                          const NRECT& rect, int ox, int oy);
  // The brush script's debug text, when it wrote any, to "bs_debug.txt" in
  // the debug folder.
  void WriteBrushDebugText(CMangaEvent& ev);
  // Memory ran out part way through a stroke: the stroke ends without a
  // step, the layer (or the quick mask) and its pyramid go back to the
  // before-edit copy (unless restore is false: nothing was painted), the
  // user is told, and the rest of the press paints nothing.
  void AbandonStroke(CMangaEvent& ev, CWindowSurface* wnd, bool restore = true);

  // A vector layer's samples, and the least distance (view pixels) between
  // two of them.
  std::vector<CStrokePoint>& Samples() { return samples_; }
  const std::vector<CStrokePoint>& Samples() const { return samples_; }
  double MinSampleDistance() const { return minSampleDistance_; }
  // The edge brush's stroke mask kept for the next stroke (Ctrl held).
  bool KeepsMask() const { return keepMask_; }
  void SetKeepsMask(bool keep) { keepMask_ = keep; }
  // A live piece of the stroke reached 256 pixels; cleared at the release.
  bool IsLargeArea() const { return largeArea_; }
  void SetLargeArea(bool large) { largeArea_ = large; }
  // A key went down while the stroke ran: the release shows the full view.
  bool KeyDuringStroke() const { return keyDuringStroke_; }
  void SetKeyDuringStroke(bool key) { keyDuringStroke_ = key; }
  // Where the next straight line starts: the canvas position of the last
  // stroke sample, or of the last straight line's end.
  double EndX() const { return endX_; }
  double EndY() const { return endY_; }
  void SetEnd(double x, double y) {
    endX_ = x;
    endY_ = y;
  }
  // Where a script brush's debug text is written after each stroke.
  const std::string& DebugFolder() const { return debugFolder_; }
  void SetDebugFolder(const std::string& folder) { debugFolder_ = folder; }

 private:
  bool keepMask_ = false;
  bool keyDuringStroke_ = false;
  bool largeArea_ = false;
  double lastX_ = 0, lastY_ = 0;
  double prevX_ = 0, prevY_ = 0;
  double endX_ = 0, endY_ = 0;
  std::vector<CStrokePoint> samples_;
  double minSampleDistance_ = 3.5;
  TToolState tool_;
  bool quickMask_ = false;
  int32_t layerId_ = -1;
  std::string debugFolder_;
};

}  // namespace gesk
