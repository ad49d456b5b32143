// The brush-script functions: parameter and canvas queries, maths helpers,
// colours, single pixels, drawing primitives and the polygon and Bezier
// builders that bs_fill paints, each acting on currentScriptBrush.
#include "brush/ScriptApi.h"

#include <lua.hpp>

#include <cmath>
#include <cstring>
#include <new>

#include "base/SysHelpers.h"
#include "brush/MangaBrush.h"
#include "brush/ScriptSandbox.h"
#include "image/BlendPixel.h"
#include "image/NumericHelpers.h"
#include "image/Random.h"
#include "image/Shape.h"

namespace gesk {

// Lets a Lua brush script query and paint through the brush in currentScriptBrush. Lua enters
// through Api, which finds the brush, runs one body and turns a C++ failure into a script error. A
// body reads its arguments through TArgs, then pushes results or calls the brush's drawing
// methods. The polygon and Bezier functions share state between calls: they add to or transform
// the brush's polygon and bezier, and Fill paints both and empties them, so a shape must be built,
// then transformed, then filled. RegisterBrushScriptApi publishes the table of functions before
// the script's top level runs.
CMangaBrush* currentScriptBrush = nullptr;
int32_t scriptStrokeCount = 0;

namespace {

// A failure a function reports to the script as an error.
struct TScriptError {
  // Must point to text that outlives the exception, such as a literal: Api keeps only the pointer
  // and reads it after the handler has ended.
  const char* message;
};

// The arguments of one call, read from the end of the stack: with n
// expected, argument i (0-based) is at index i - n, so extra leading
// arguments are ignored. Missing leading ones are made nil (read as 0)
// rather than read from below the call's own stack.
class TArgs {
 public:
  // Pads from the front, so a short call loses its leading arguments, not its trailing ones. With
  // n = 2, bs_distance(3) turns the stack [3] into [nil, 3], and dx reads as 0 and dy as 3.
  TArgs(lua_State* L, int n) : L_(L), n_(n) {
    while (lua_gettop(L) < n) {
      lua_pushnil(L);
      lua_insert(L, 1);
    }
  }
  // The index is relative to the top of the stack, so a body has to read its arguments before it
  // pushes a result; a push would shift them all.
  double Num(int i) const { return lua_tonumber(L_, i - n_); }
  int32_t Int(int i) const { return ScriptInteger(Num(i)); }
  // Three integer arguments from i on as an opaque colour.
  uint32_t Rgb(int i) const {
    // Each component keeps its low 8 bits and is not clamped: 256 becomes 0 and -1 becomes 255.
    // The arguments 255, 128, 0 give 0xFFFF8000.
    return 0xFF000000u | (uint32_t(Int(i)) & 255) << 16 | (uint32_t(Int(i + 1)) & 255) << 8 |
           (uint32_t(Int(i + 2)) & 255);
  }

 private:
  lua_State* L_;
  int n_;
};

// Pushes red, green and blue and drops the alpha. The return value is the number of results Lua
// takes from the stack, so a caller that pushes more must return a larger count, as PixelGet does.
int PushColour(lua_State* L, uint32_t c) {
  lua_pushinteger(L, (c >> 16) & 255);
  lua_pushinteger(L, (c >> 8) & 255);
  lua_pushinteger(L, c & 255);
  return 3;
}

int PushNumbers(lua_State* L, double a, double b) {
  lua_pushnumber(L, a);
  lua_pushnumber(L, b);
  return 2;
}

// A bounding box grown point by point from the empty box (0, 0, -1, -1).
struct TRegion {
  // Tells the empty box from one around a single point, whose width and height are 0. Without it
  // the first point would stretch a box from (0, 0) instead of starting one.
  bool any = false;
  double x = 0, y = 0, w = -1, h = -1;

  // Adding (2, 3) and then (5, 1) gives x = 2, y = 1, w = 3, h = 2. After the first point, a NaN
  // coordinate fails both comparisons and leaves its axis unchanged.
  void Add(double px, double py) {
    if (!any) {
      any = true;
      x = px;
      y = py;
      w = h = 0;
      return;
    }
    if (px < x) {
      // The width grows before x moves, which keeps the right edge in place; in the other order
      // the difference would be 0.
      w += x - px;
      x = px;
    } else if (px > x + w) {
      w = px - x;
    }
    if (py < y) {
      h += y - py;
      y = py;
    } else if (py > y + h) {
      h = py - y;
    }
  }
  int Push(lua_State* L) const {
    PushNumbers(L, x, y);
    return 2 + PushNumbers(L, w, h);
  }
};

// Calls a function body with the current brush. The body reads its
// arguments before anything else, so an error the interpreter raises there
// passes no live C++ object; a failure of the body itself (TScriptError,
// memory) becomes a script error once it has unwound.
template <int (*kBody)(lua_State*, CMangaBrush&)>
int Api(lua_State* L) {
  const char* failure = "no brush is drawing";
  CMangaBrush* brush = currentScriptBrush;
  if (brush != nullptr) {
    try {
      return kBody(L, *brush);
    } catch (const TScriptError& e) {
      failure = e.message;
    } catch (const std::bad_alloc&) {
      failure = "not enough memory";
    }
  }
  return luaL_error(L, "%s", failure);
}

// Parameter and canvas queries.

template <int kSlot>
int Param(lua_State* L, CMangaBrush& b) {
  // Slots count from 0, so bs_param1 reads params[0]. OpenScript copies the values from the brush
  // when it has one.
  lua_pushinteger(L, b.params[kSlot]);
  return 1;
}

int Debug(lua_State* L, CMangaBrush& b) {
  // The values are not read through args, but the padding ensures that index -1 exists: bs_debug()
  // with no argument finds nil there and adds nothing.
  TArgs args(L, 1);
  size_t size = 0;
  const char* text = lua_tolstring(L, -1, &size);
  TScriptSandbox& sandbox = SandboxOf(L);
  if (text == nullptr || sandbox.debugTruncated) return 0;
  const size_t note = std::strlen(kScriptDebugTruncated);
  const size_t used = b.debugText.GetLength();
  // Room for the truncation note is held back from the start, plus 2 bytes for the line end. With
  // a limit of 100, a note of 10 and 60 used, a text of up to 28 bytes fits. The first test keeps
  // the unsigned subtraction in the second from wrapping.
  if (used + note <= kScriptDebugTextLimit && size + 2 <= kScriptDebugTextLimit - note - used) {
    b.debugText.Append(text, size);
    b.debugText.AppendNewLine();
  } else {
    b.debugText.AppendString(kScriptDebugTruncated);
    // From here on further texts are dropped, even short ones that would fit, so the note is added
    // once per script state.
    sandbox.debugTruncated = true;
  }
  return 0;
}

int Number(lua_State* L, double v) {
  lua_pushnumber(L, v);
  return 1;
}

int CanvasWidth(lua_State* L, CMangaBrush& b) { return Number(L, b.canvasWidth); }
int CanvasHeight(lua_State* L, CMangaBrush& b) { return Number(L, b.canvasHeight); }
int CanvasDpi(lua_State* L, CMangaBrush& b) { return Number(L, b.canvasDpi); }
int CanvasAngle(lua_State* L, CMangaBrush& b) { return Number(L, b.canvasAngle); }
// While the script's top level runs, these still give OpenScript's starting values: width and
// maximum 1.0, minimum 0.5, opacity 1.0.
int Width(lua_State* L, CMangaBrush& b) { return Number(L, b.width); }
int WidthMax(lua_State* L, CMangaBrush& b) { return Number(L, b.maxWidth); }
int WidthMin(lua_State* L, CMangaBrush& b) { return Number(L, b.minWidth); }
int Opaque(lua_State* L, CMangaBrush& b) { return Number(L, b.opacity); }

// Maths helpers.

int Distance(lua_State* L, CMangaBrush&) {
  TArgs args(L, 2);
  const double dx = args.Num(0), dy = args.Num(1);
  return Number(L, std::sqrt(dx * dx + dy * dy));
}

int GaussRandom(lua_State* L, CMangaBrush&) {
  TArgs args(L, 2);
  return Number(L, RandomGaussian(args.Num(0), args.Num(1)));
}

int Atan(lua_State* L, CMangaBrush&) {
  TArgs args(L, 2);
  // The arguments are swapped on the way: bs_atan(1, 0) calls AngleOf(0, 1).
  return Number(L, AngleOf(args.Num(1), args.Num(0)));
}

int Rotate(lua_State* L, CMangaBrush&) {
  TArgs args(L, 3);
  Vector2d v(args.Num(0), args.Num(1));
  // The same Vector2d rotation that PolygonRotate applies, so an angle turns a single vector and
  // the polygon's points alike.
  v.Rotate(args.Num(2));
  return PushNumbers(L, v.x, v.y);
}

int Ms(lua_State* L, CMangaBrush&) {
  lua_pushinteger(L, lua_Integer(GetTickMs()));
  return 1;
}

int Count(lua_State* L, CMangaBrush&) {
  lua_pushinteger(L, scriptStrokeCount);
  return 1;
}

int Base(lua_State* L, CMangaBrush& b) {
  // Both coordinates at -1 mean that there is no base point. The pair is returned without the
  // offset so that a script can still recognise it. Otherwise a base of (120, 80) with an offset
  // of (100, 50) gives (20, 30).
  if (b.baseX == -1 && b.baseY == -1) return PushNumbers(L, -1, -1);
  return PushNumbers(L, b.baseX - b.scriptOffsetX, b.baseY - b.scriptOffsetY);
}

// Colours.

int Fore(lua_State* L, CMangaBrush& b) { return PushColour(L, b.foreColour); }
int Back(lua_State* L, CMangaBrush& b) { return PushColour(L, b.backColour); }

int ForeOverBack(lua_State* L, CMangaBrush& b) {
  TArgs args(L, 1);
  // The opacity is t x 255 truncated, held to 0..255.
  const double t = args.Num(0) * 255;
  // Written as !(t > 0) so that NaN also gives 0 and never reaches the integer conversion. An
  // argument of 0.5 gives 127.5 and so 127.
  const int opacity = !(t > 0) ? 0 : t >= 255 ? 255 : int(t);
  return PushColour(L, BlendPixelOverOpaque(b.backColour, b.foreColour, opacity));
}

// Single pixels.

int PixelGet(lua_State* L, CMangaBrush& b) {
  TArgs args(L, 2);
  const uint32_t c = b.GetPixel(args.Int(0), args.Int(1));
  PushColour(L, c);
  // The alpha follows the three colour values, so the script receives red, green, blue, alpha.
  lua_pushinteger(L, c >> 24);
  return 4;
}

int PixelGetAlpha(lua_State* L, CMangaBrush& b) {
  TArgs args(L, 2);
  lua_pushinteger(L, b.GetPixelAlpha(args.Int(0), args.Int(1)));
  return 1;
}

int PixelSet(lua_State* L, CMangaBrush& b) {
  TArgs args(L, 6);
  // The last four values go to SetPixel as whole numbers without the 8-bit masking that Rgb
  // applies.
  b.SetPixel(args.Int(0), args.Int(1), args.Int(2), args.Int(3), args.Int(4), args.Int(5));
  return 0;
}

// Drawing primitives.

int Rect(lua_State* L, CMangaBrush& b) {
  TArgs args(L, 8);
  // Position and size are rounded to whole numbers here, while Ellipse and Air pass fractions on.
  b.FillRect(args.Int(0), args.Int(1), args.Int(2), args.Int(3), args.Rgb(4), args.Int(7));
  return 0;
}

int Ellipse(lua_State* L, CMangaBrush& b) {
  TArgs args(L, 9);
  const double x = args.Num(0), y = args.Num(1), w = args.Num(2), h = args.Num(3);
  const uint32_t colour = args.Rgb(5);
  const int opacity = args.Int(8);
  // An exact circle below 200 is drawn as a dab of radius w / 2, and the angle in argument 4 is
  // ignored because it cannot change a circle. Everything else becomes a polygon: 50 by 50 is a
  // dab of radius 25, while 200 by 200 or 50 by 51 is filled as an outline.
  if (w == h && w < 200) {
    b.DrawCircleDab(x, y, w / 2, colour, opacity, true, 1.0);
  } else {
    CShape shape;
    shape.SetEllipse(x, y, w, h, args.Num(4));
    b.FillPolygon(shape.points, colour, opacity);
  }
  return 0;
}

int Air(lua_State* L, CMangaBrush& b) {
  TArgs args(L, 8);
  // Shares DrawCircleDab with Ellipse but passes false where Ellipse passes true, and the script's
  // argument 3 in place of the fixed 1.0. The size is a diameter and has no upper limit here. The
  // colour starts at argument 4, not 5.
  b.DrawCircleDab(args.Num(0), args.Num(1), args.Num(2) / 2, args.Rgb(4), args.Int(7), false,
                  args.Num(3));
  return 0;
}

int Dir(lua_State* L, CMangaBrush& b) { return PushNumbers(L, b.direction.x, b.direction.y); }
int Normal(lua_State* L, CMangaBrush& b) { return PushNumbers(L, b.normal.x, b.normal.y); }

// The polygon builder.

int Polygon(lua_State* L, CMangaBrush& b) {
  TArgs args(L, 2);
  // Tested before the point is added, so a refused call leaves the points already collected as
  // they were.
  if (b.polygon.size() >= kScriptPolygonLimit) throw TScriptError{"too many polygon points"};
  b.polygon.emplace_back(args.Num(0), args.Num(1));
  return 0;
}

int PolygonMove(lua_State* L, CMangaBrush& b) {
  TArgs args(L, 2);
  const double dx = args.Num(0), dy = args.Num(1);
  for (Vector2d& p : b.polygon) p.Add(dx, dy);
  return 0;
}

int PolygonMoveCenter(lua_State*, CMangaBrush& b) {
  double cx = 0, cy = 0;
  // Uses the mean of the vertices, not the centre of the area. Points (0, 0), (6, 0), (0, 3) have
  // the mean (2, 1) and become (-2, -1), (4, -1), (-2, 2). An empty polygon is left alone.
  if (PolygonCentroid(b.polygon, cx, cy)) {
    for (Vector2d& p : b.polygon) p.Add(-cx, -cy);
  }
  return 0;
}

int PolygonRotate(lua_State* L, CMangaBrush& b) {
  TArgs args(L, 1);
  const double angle = args.Num(0);
  // Turns about (0, 0), not about the shape's own middle. To turn a shape in place, a script
  // centres it first and moves it to its position afterwards; the same order suits PolygonMul.
  for (Vector2d& p : b.polygon) p.Rotate(angle);
  return 0;
}

int PolygonMul(lua_State* L, CMangaBrush& b) {
  TArgs args(L, 2);
  const Vector2d s(args.Num(0), args.Num(1));
  for (Vector2d& p : b.polygon) p.MulComponents(s);
  return 0;
}

int PolygonRegion(lua_State* L, CMangaBrush& b) {
  TRegion region;
  for (const Vector2d& p : b.polygon) region.Add(p.x, p.y);
  return region.Push(L);
}

int PolygonClear(lua_State*, CMangaBrush& b) {
  b.polygon.clear();
  return 0;
}

// The Bezier builder.

void RoomForSegment(const CMangaBrush& b) {
  // Called before the path is changed, so a refused segment leaves the path intact. The functions
  // that append to the path have to call it first.
  if (size_t(b.bezier.GetSegmentCount()) >= kScriptBezierLimit)
    throw TScriptError{"too many path segments"};
}

int BezierBegin(lua_State* L, CMangaBrush& b) {
  TArgs args(L, 2);
  // Drops any unfilled path before setting the new start. BezierM, by contrast, keeps what has
  // been built.
  b.bezier.Clear();
  b.bezier.SetCurrentPoint(args.Num(0), args.Num(1));
  return 0;
}

int BezierM(lua_State* L, CMangaBrush& b) {
  TArgs args(L, 2);
  RoomForSegment(b);
  b.bezier.MoveTo(args.Num(0), args.Num(1));
  return 0;
}

int BezierC(lua_State* L, CMangaBrush& b) {
  TArgs args(L, 6);
  RoomForSegment(b);
  b.bezier.CurveTo(args.Num(0), args.Num(1), args.Num(2), args.Num(3), args.Num(4), args.Num(5));
  return 0;
}

int BezierV(lua_State* L, CMangaBrush& b) {
  TArgs args(L, 4);
  RoomForSegment(b);
  b.bezier.CurveToV(args.Num(0), args.Num(1), args.Num(2), args.Num(3));
  return 0;
}

int BezierY(lua_State* L, CMangaBrush& b) {
  TArgs args(L, 4);
  RoomForSegment(b);
  b.bezier.CurveToY(args.Num(0), args.Num(1), args.Num(2), args.Num(3));
  return 0;
}

int BezierL(lua_State* L, CMangaBrush& b) {
  TArgs args(L, 2);
  RoomForSegment(b);
  b.bezier.LineTo(args.Num(0), args.Num(1));
  return 0;
}

int BezierMove(lua_State* L, CMangaBrush& b) {
  TArgs args(L, 2);
  b.bezier.Translate(args.Num(0), args.Num(1));
  return 0;
}

int BezierMoveCenter(lua_State*, CMangaBrush& b) {
  b.bezier.CenterOnOrigin();
  return 0;
}

int BezierRotate(lua_State* L, CMangaBrush& b) {
  TArgs args(L, 1);
  b.bezier.Rotate(args.Num(0));
  return 0;
}

int BezierMul(lua_State* L, CMangaBrush& b) {
  TArgs args(L, 2);
  b.bezier.Scale(args.Num(0), args.Num(1));
  return 0;
}

int BezierRegion(lua_State* L, CMangaBrush& b) {
  TRegion region;
  for (int i = 0; i < b.bezier.GetSegmentCount(); ++i) {
    const CBezier& x = *b.bezier.GetSegmentX(i);
    const CBezier& y = *b.bezier.GetSegmentY(i);
    // Control points are included as well as end points, so the box encloses the curve but can be
    // larger. For (0, 0), (0, 10), (10, 10), (10, 0) the height is 10, although the curve only
    // reaches 7.5.
    region.Add(x.p0, y.p0);
    region.Add(x.c1, y.c1);
    region.Add(x.c2, y.c2);
    region.Add(x.p3, y.p3);
  }
  return region.Push(L);
}

int BezierClear(lua_State*, CMangaBrush& b) {
  b.bezier.Clear();
  return 0;
}

// At most the number of points the path flattens into.
size_t FlattenedPointBound(const CBezierPath& path) {
  // Starts at 1 for the first point; a straight segment then adds its end point and a curved one
  // its steps. A straight segment and a curve of 8 steps give 1 + 1 + 8 = 10.
  size_t total = 1;
  for (int i = 0; i < path.GetSegmentCount(); ++i) {
    const bool straight = path.GetSegmentX(i)->IsStraight() && path.GetSegmentY(i)->IsStraight();
    total += straight ? 1 : size_t(path.SegmentSteps(i));
  }
  return total;
}

int Fill(lua_State* L, CMangaBrush& b) {
  TArgs args(L, 4);
  const uint32_t colour = args.Rgb(0);
  const int opacity = args.Int(3);
  std::vector<Vector2d> points;
  // Takes the points out of the brush before painting, so the polygon is used up even if painting
  // fails.
  points.swap(b.polygon);
  if (!points.empty()) b.FillPolygon(points, colour, opacity);
  if (b.bezier.GetSegmentCount() == 0) return 0;
  // Set before the bound is computed, so that the count and the flattening below work with the
  // same quality.
  b.bezier.SetQuality(1);
  // Checked before flattening, so an overlong path never gets its points allocated. The path is
  // cleared before the throw, or the next bs_fill would meet it again. A polygon from the same
  // call has been painted by then.
  if (FlattenedPointBound(b.bezier) > kScriptFillPointLimit) {
    b.bezier.Clear();
    throw TScriptError{"path too long to fill"};
  }
  if (b.bezier.HasSubpaths()) {
    std::vector<std::vector<Vector2d>> paths;
    b.bezier.FlattenSubpaths(paths);
    b.bezier.Clear();
    // All outlines go into one call rather than being filled one after another. The path is
    // already cleared, so a failure while painting leaves none behind.
    b.FillPolygons(paths, colour, opacity);
  } else {
    // The vector still holds the polygon just painted and is emptied before it is reused for the
    // path.
    points.clear();
    b.bezier.Flatten(points);
    b.bezier.Clear();
    b.FillPolygon(points, colour, opacity);
  }
  return 0;
}

struct TApiEntry {
  const char* name;
  lua_CFunction function;
};

// In the order scripts have always been given them.
constexpr TApiEntry kApi[] = {
    {"bs_param1", Api<Param<0>>},
    {"bs_param2", Api<Param<1>>},
    {"bs_param3", Api<Param<2>>},
    {"bs_param4", Api<Param<3>>},
    {"bs_param5", Api<Param<4>>},
    {"bs_param6", Api<Param<5>>},
    {"bs_param7", Api<Param<6>>},
    {"bs_param8", Api<Param<7>>},
    {"bs_param9", Api<Param<8>>},
    {"bs_param10", Api<Param<9>>},
    {"bs_debug", Api<Debug>},
    {"bs_canvas_width", Api<CanvasWidth>},
    {"bs_canvas_height", Api<CanvasHeight>},
    {"bs_canvas_dpi", Api<CanvasDpi>},
    {"bs_canvas_angle", Api<CanvasAngle>},
    {"bs_width", Api<Width>},
    {"bs_width_max", Api<WidthMax>},
    {"bs_width_min", Api<WidthMin>},
    {"bs_opaque", Api<Opaque>},
    {"bs_distance", Api<Distance>},
    {"bs_grand", Api<GaussRandom>},
    {"bs_atan", Api<Atan>},
    {"bs_rotate", Api<Rotate>},
    {"bs_ms", Api<Ms>},
    {"bs_count", Api<Count>},
    {"bs_base", Api<Base>},
    {"bs_fore", Api<Fore>},
    {"bs_bg", Api<Back>},
    {"bs_forebg", Api<ForeOverBack>},
    {"bs_pixel_get", Api<PixelGet>},
    {"bs_pixel_get_alpha", Api<PixelGetAlpha>},
    {"bs_pixel_set", Api<PixelSet>},
    {"bs_rect", Api<Rect>},
    {"bs_ellipse", Api<Ellipse>},
    {"bs_air", Api<Air>},
    {"bs_dir", Api<Dir>},
    {"bs_normal", Api<Normal>},
    {"bs_polygon", Api<Polygon>},
    {"bs_polygon_move", Api<PolygonMove>},
    {"bs_polygon_move_center", Api<PolygonMoveCenter>},
    {"bs_polygon_rotate", Api<PolygonRotate>},
    {"bs_polygon_mul", Api<PolygonMul>},
    {"bs_polygon_region", Api<PolygonRegion>},
    {"bs_polygon_clear", Api<PolygonClear>},
    {"bs_bezier_begin", Api<BezierBegin>},
    {"bs_bezier_m", Api<BezierM>},
    {"bs_bezier_c", Api<BezierC>},
    {"bs_bezier_v", Api<BezierV>},
    {"bs_bezier_y", Api<BezierY>},
    {"bs_bezier_l", Api<BezierL>},
    {"bs_bezier_move", Api<BezierMove>},
    {"bs_bezier_move_center", Api<BezierMoveCenter>},
    {"bs_bezier_rotate", Api<BezierRotate>},
    {"bs_bezier_mul", Api<BezierMul>},
    {"bs_bezier_region", Api<BezierRegion>},
    {"bs_bezier_clear", Api<BezierClear>},
    {"bs_fill", Api<Fill>},
};
// Fails the build when an entry is added or dropped without updating this count; the comment in
// the header gives the same number.
static_assert(std::size(kApi) == 57);

}  // namespace

void RegisterBrushScriptApi(lua_State* L) {
  // Each function is a closure without upvalues, and lua_setfield pops it again, so the stack ends
  // as it began.
  for (const TApiEntry& entry : kApi) {
    lua_pushcclosure(L, entry.function, 0);
    lua_setfield(L, LUA_GLOBALSINDEX, entry.name);
  }
}

int32_t ScriptInteger(double value) {
  // Has to come first: NaN fails both range tests below and would reach the cast, which is
  // undefined for it.
  if (std::isnan(value)) return 0;
  const double r = std::nearbyint(value);
  // The limits are compared as doubles before the cast, since casting a value outside the int32
  // range is undefined. So 3e9 and infinity both give 2147483647.
  if (r >= 2147483647.0) return INT32_MAX;
  if (r <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(r);
}

bool PolygonCentroid(const std::vector<Vector2d>& points, double& x, double& y) {
  // Zeroed before the empty test, so the caller gets (0, 0) along with false. Both outputs also
  // serve as running sums, so they must not refer to a coordinate inside points.
  x = y = 0;
  if (points.empty()) return false;
  for (const Vector2d& p : points) {
    x += p.x;
    y += p.y;
  }
  x /= double(points.size());
  y /= double(points.size());
  return true;
}

}  // namespace gesk
