#pragma once

// The brush renderer: the state that turns a pen stroke into pixels of one
// raster image (the images it is aimed at, the stroke being drawn, the
// drawing context of brush scripts) and the area, circle and pixel
// operations brush scripts draw with.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "brush/StampLine.h"
#include "image/BezierPath.h"
#include "image/ImageTile.h"
#include "image/NRect.h"
#include "image/StringMerge.h"
#include "image/Vector2.h"

struct lua_State;

namespace gesk {

class CBrushInfo;
class CBrushStroke;

// The drawing parameters a caller passes with every render call.
struct TBrushDrawParams {
  double width = 1.0;              // diameter before pressure
  uint32_t colour = 0xFF000000u;   // drawing colour
  uint32_t colour2 = 0xFFFFFFFFu;  // second colour (edge brush, scripts' background)
  uint8_t wideFirstRect = 0;       // first dab reports its full-pressure square plus 32
  uint8_t antiAlias = 1;
  uint8_t noise = 0;  // grain: pixels drawn whole or not against the noise plane
};

// Writes the defaults and returns the record.
TBrushDrawParams& InitBrushDrawParams(TBrushDrawParams& params);

// value x (ratio + (1 - ratio) x pressure).
double ScaleByRatio(double value, double ratio, double pressure);

// Appends the 17 x 17 grid of points spaced side / 16 apart around (x, y),
// row by row: where a watercolour stroke picks up its colour.
void SampleGrid17(std::vector<Vector2d>& points, double x, double y, double side);

// The images of one depth a stroke is drawn with; the renderer owns none of
// them. The layer images use layer coordinates, the others are canvas-sized
// and addressed with the layer offset added.
struct TBrushTarget32 {
  CImageTile32* layer = nullptr;
  CImageTile32* beforeEdit = nullptr;   // the layer as the stroke found it
  CImageTile8* strokeMask = nullptr;    // coverage of the pen-like kinds
  CImageTile8* strokeMask2 = nullptr;   // inner coverage of the edge brush
  CImageTile32* strokeImage = nullptr;  // colour dabs of watercolour and airbrush
  CImageTile8* selection = nullptr;     // null when nothing is selected
  CImageTile32* effect = nullptr;       // blurred copy of the blur brush
};
struct TBrushTarget8 {
  CImageTile8* layer = nullptr;
  CImageTile8* beforeEdit = nullptr;
  CImageTile8* strokeMask = nullptr;
  CImageTile8* strokeMask2 = nullptr;
  CImageTile8* selection = nullptr;
  CImageTile8* effect = nullptr;
};
struct TBrushTarget1 {
  CImageTile1* layer = nullptr;
  CImageTile1* beforeEdit = nullptr;
  CImageTile8* strokeMask = nullptr;
  CImageTile8* strokeMask2 = nullptr;
  CImageTile8* selection = nullptr;
};

class CMangaBrush {
 public:
  // Kinds as the renderer sees them (the settings' kinds plus those the
  // input controller picks by tool); kNone draws nothing.
  static constexpr int32_t kNone = 16;

  int32_t kind = kNone;
  int32_t depth = 0;  // 0 no target, else 32, 8 or 1: the live target set
  TBrushTarget32 target32;
  TBrushTarget8 target8;
  TBrushTarget1 target1;
  TStampHistory stampHistory;
  uint8_t protectAlpha = 0;  // the layer's alpha is locked
  int32_t layerOffsetX = 0;
  int32_t layerOffsetY = 0;
  uint32_t strokeStartTick = 0;
  const CImage32* pattern32 = nullptr;  // pattern brush images, not owned
  const CImage8* pattern8 = nullptr;
  const CImage1* pattern1 = nullptr;
  double lastDabX = 0;
  double lastDabY = 0;
  NRECT segmentRect;  // reported for the previous segment
  int32_t lastEnd = 0;
  uint8_t firstDab = 1;
  lua_State* script = nullptr;
  uint8_t scriptReady = 0;
  NRECT scriptRect;       // what the drawing calls touched during the current dab
  uint8_t antiAlias = 1;  // the draw parameters' flag, read by the area fills
  // Scratch images of the area fills under a selection or alpha lock.
  std::unique_ptr<CImageTile32> scratch32;
  std::unique_ptr<CImageTile8> scratch8;
  std::unique_ptr<CImageTile1> scratch1;
  Vector2d direction;  // unit direction of the stroke at the current dab
  Vector2d normal;     // direction turned by +90 degrees
  std::vector<Vector2d> polygon;
  CBezierPath bezier;
  uint32_t foreColour = 0xFF000000u;
  uint32_t backColour = 0xFFFFFFFFu;
  int32_t canvasWidth = 1;
  int32_t canvasHeight = 1;
  int32_t canvasDpi = 600;
  double canvasAngle = 0;
  double width = 0;
  double maxWidth = 0;
  double minWidth = 0;
  double opacity = 1.0;
  int32_t params[10] = {};
  double baseX = -1.0;
  double baseY = -1.0;
  int32_t scriptOffsetX = 0;
  int32_t scriptOffsetY = 0;
  CStringMerge debugText;

  CMangaBrush();
  ~CMangaBrush();
  CMangaBrush(const CMangaBrush&) = delete;
  CMangaBrush& operator=(const CMangaBrush&) = delete;

  void SetKind(int32_t k) { kind = k; }
  int32_t GetKind() const { return kind; }
  void SetLayerOffset(int32_t x, int32_t y);
  void SetProtectAlpha(bool on) { protectAlpha = on ? 1 : 0; }
  void MarkStrokeStart();
  void SetPattern(const CImage32* image32, const CImage8* image8, const CImage1* image1);
  void SetCanvasInfo(int32_t w, int32_t h, int32_t dpi, double angle);
  // No live target: every image pointer null.
  void ClearTargets();
  // Each clears the other two sets, so exactly one is live.
  void SetTarget32(CImageTile32* layer, CImageTile32* beforeEdit, CImageTile8* strokeMask,
                   CImageTile8* strokeMask2, CImageTile32* strokeImage, CImageTile8* selection,
                   CImageTile32* effect);
  void SetTarget8(CImageTile8* layer, CImageTile8* beforeEdit, CImageTile8* strokeMask,
                  CImageTile8* strokeMask2, CImageTile8* selection, CImageTile8* effect);
  void SetTarget1(CImageTile1* layer, CImageTile1* beforeEdit, CImageTile8* strokeMask,
                  CImageTile8* strokeMask2, CImageTile8* selection);
  // Watercolour and blur need grey levels: not on 1-bit layers.
  static bool AllowedOnDepth(int32_t kind, int32_t depth);

  // Stroke rendering. RenderSegment walks the stroke from index `from` to
  // `to`, places the dabs of the brush kind with the size, opacity and
  // spacing the brush and the pressure give, then rebuilds the touched
  // rectangle of the layer from the before-edit copy and the stroke masks.
  // The rectangle goes to `out` (layer coordinates) and into the stroke's
  // bounds; true when some dab drew. A segment that starts before the end
  // of the previous one begins a new stroke.
  bool RenderSegment(CBrushStroke& stroke, NRECT& out, const TBrushDrawParams& params, int from,
                     int to);
  // The newest complete segment while the pen is down: the third-newest
  // sample to the second-newest (one further back with curve
  // interpolation), after smoothing its end sample when `resmooth` and the
  // stroke asks for it. False without enough samples.
  bool RenderLatest(CBrushStroke& stroke, NRECT& out, const TBrushDrawParams& params,
                    bool resmooth);
  // At the first dab of a stroke: the watercolour pick-up under the first
  // sample, the script stroke count, the last dab at the first sample.
  void BeginStroke(CBrushStroke& stroke, const TBrushDrawParams& params);
  // The mip level of a bitmap tip drawn at scale s (see ChooseMipLevel); -1
  // when it is too small to draw.
  static int PickMipLevel(double s, double& levelScale, double& residual);
  // Watercolour pick-up: the alpha-weighted mean colour of the 32-bit
  // image at the points (transparent black when nothing shows), and the
  // plain mean of the 8-bit image's values.
  static uint32_t PickColour32(const CImageTile32& image, const std::vector<Vector2d>& points);
  static int PickValue8(const CImageTile8& image, const std::vector<Vector2d>& points);
  // Dabs the last RenderSegment drew.
  int32_t GetDabCount() const { return dabCount; }

  // The brush's sample stroke, an S swept from no pressure through full
  // pressure back to none, rendered on private images of the image's size
  // over a light checkerboard (the checkerboard alone without a brush). The
  // seed drives everything random in it. fit keeps the stroke's width
  // within 1.3 times the image height.
  static void DrawPreview(CBrushInfo* brush, CImage32& image, uint32_t seed, bool fit);

  // Brush scripts (kind 14). OpenScript starts a fresh interpreter for a
  // stroke drawn with the stroke's brush: the parameter values copied, the
  // debug text emptied, the scratch images the live target needs made, the
  // script file loaded and its top level run; scriptReady tells whether
  // that worked. CloseScript ends the interpreter (if any) and frees the
  // scratch images.
  void OpenScript(const CBrushStroke& stroke);
  void CloseScript();
  // Calls the script's main(x, y, pressure) for one dab; false when the
  // script is not ready, has no main or failed. A main that had to be
  // stopped leaves the script not ready for the rest of the stroke.
  bool RunScriptMain(double x, double y, double pressure);
  // Whether the script loads and its main(0, 0, 1) runs without error.
  bool TestScript(const CBrushStroke& stroke);
  // The answer of param1 .. param10 (slot 0 .. 9; any other slot asks
  // param1): its name and bounds (swapped when reversed, then held to
  // 0..100) and its default; the outputs are left alone on failure.
  bool QueryScriptParam(const CBrushStroke& stroke, int slot, std::string& name, int32_t& min,
                        int32_t& max, int32_t& def);
  // The answer of use_base taken as a boolean.
  bool QueryUseBase(const CBrushStroke& stroke, bool& flag);
  // For a script brush: its parameter names, bounds and count from the
  // script (and the defaults as values when takeDefaults), then useBase,
  // and the brush's parameters are no longer pending. Other kinds are left
  // alone. False when the script had to be stopped for running too long
  // (the queries after that are not made). A refresh cut short by a
  // CScriptDeadlineScope leaves the brush as it was, its parameters marked
  // pending (CBrushInfo::scriptParamsPending), and answers true.
  static bool RefreshScriptParams(CBrushInfo& brush, bool takeDefaults);
  // Whether the last entry into the script had to be stopped, and whether
  // an outer deadline rather than its own time limit stopped it.
  bool ScriptWasStopped() const { return scriptStopped; }
  bool ScriptWasCutShort() const { return scriptCutShort; }

  // Area operations of brush scripts, on the layer of the live target in
  // layer coordinates. Polygons fill by the non-zero winding rule with
  // anti-aliasing when antiAlias is set; 8-bit layers take the colour's ink
  // density, 1-bit layers its darkness as the bit. The selection clips them
  // and an alpha lock keeps the layer's alpha. Each grows scriptRect by the
  // fill's box (the points' bounds grown by 2, or the rect) and returns it.
  // Only the low 8 bits of the opacity count.
  NRECT FillPolygon(const std::vector<Vector2d>& points, uint32_t colour, int opacity);
  // Paths of fewer than 3 points are left out; the rest fill together, so
  // an inner path running the other way round cuts a hole.
  NRECT FillPolygons(const std::vector<std::vector<Vector2d>>& paths, uint32_t colour, int opacity);
  NRECT FillRect(int x, int y, int w, int h, uint32_t colour, int opacity);
  // A round dab, hard or with the soft profile of the hardness, sampled on
  // the CircleDabGrid of its radius; grows scriptRect by its square.
  void DrawCircleDab(double cx, double cy, double r, uint32_t colour, int opacity, bool hard,
                     double hardness);
  // Sub-samples per pixel side of DrawCircleDab: finer for smaller dabs.
  static int CircleDabGrid(double r);

  // The live layer's pixel as a colour: 8-bit values as the grey of their
  // density, 1-bit black or white; 0 outside, over missing tiles or with
  // no target. GetPixelAlpha gives alpha, value or 0/255.
  uint32_t GetPixel(int x, int y) const;
  int GetPixelAlpha(int x, int y) const;
  // Blends an opaque colour into one pixel (1-bit layers: sets the bit to
  // its darkness where the selection reaches 128, whatever the opacity);
  // grows scriptRect by the pixel.
  void SetPixel(int x, int y, int red, int green, int blue, int opacity);

 private:
  // Runs one protected entry into the script (see ScriptHost.cpp).
  bool EnterScript(int (*entry)(lua_State*), void* data);

  uint8_t scriptStopped = 0;
  uint8_t scriptCutShort = 0;

  // Stroke rendering (StrokeRender.cpp, StrokeFinish.cpp).
  struct TDab;
  bool DrawDab(TDab& d);
  bool MaskDab(TDab& d, CImageTile8* mask, CImageTile8* mask2, const CImageTile8* selection);
  bool ColourDab32(TDab& d);
  bool ValueDab8(TDab& d);
  bool BitDab1(TDab& d);
  bool DotDab(TDab& d);
  bool ScriptDab(TDab& d);
  bool BitmapDab(TDab& d);
  template <class Draw>
  double DrawBristles(const TDab& d, double cx, double cy, Draw&& draw);
  template <class TParam>
  void UsePatterns(TParam& p) const;
  void FinishSegment(const NRECT& q, const TBrushDrawParams& params, const CBrushInfo& brush,
                     double kmax);
  template <class TTile>
  void FinishBlur(TTile& layer, TTile& beforeEdit, TTile& effect, CImageTile8& mask,
                  std::unique_ptr<TTile>& scratch, const NRECT& q, double radius);

  int32_t dabCount = 0;
  // Scratch images of the blur brush, as large as the layer; they keep the
  // tiles around the newest segment for the next one.
  std::unique_ptr<CImageTile32> blurScratch32;
  std::unique_ptr<CImageTile8> blurScratch8;

  void GrowScriptRect(const NRECT& box);
  template <class Draw32, class Draw8, class Draw1>
  void FillArea(const NRECT& box, uint32_t colour, int opacity, Draw32&& draw32, Draw8&& draw8,
                Draw1&& draw1);
};

}  // namespace gesk
