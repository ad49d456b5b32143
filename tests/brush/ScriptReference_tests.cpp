// The brush-script functions checked against a plain restatement of their
// rules: seeded random scripts (wrong argument counts, NaN, infinities, huge
// numbers and strings where numbers belong included) run once through the
// program's script host and once through the functions below, and their
// answers, debug text and pixels must agree.

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/CrtRandom.h"
#include "base/SysHelpers.h"
#include "brush/BrushInfo.h"
#include "brush/MangaBrush.h"
#include "brush/ScriptApi.h"
#include "brush/ScriptSandbox.h"
#include "brush/Stroke.h"
#include "image/BlendPixel.h"
#include "image/Shape.h"
#include "platform/Platform.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

// ---------------------------------------------------------------------------
// The restatement: one function a rule, arguments counted from the top of
// the stack, nothing shared with the program's bindings.

CMangaBrush* refBrush = nullptr;
// Filled by r_debug. Compare clears it once a script, not once a dab, so after the second dab it
// still holds the first dab's lines and the two logs are compared whole.
std::string refDebug;

// Nearest integer with halves to even, NaN as 0, held to the int32 range.
int32_t RefInt(double v) {
  // NaN is the one value unequal to itself. It has to go first, because it would fail both range
  // tests below and reach the cast, which has no defined result for it.
  if (v != v) return 0;
  // The limits are settled before the cast, since converting a double outside the int32 range is
  // undefined. Infinities end here too.
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  double f = std::floor(v);
  const double d = v - f;
  // 2.5 has floor 2 and d 0.5; 2 is even, so it stays 2. 3.5 has floor 3, which is odd, and goes
  // to 4. -2.5 has floor -3, fmod gives -1, and the result is -2.
  if (d > 0.5 || (d == 0.5 && std::fmod(f, 2.0) != 0)) f += 1;
  return int32_t(f);
}

// Argument k (0-based) of a function that takes n: the arguments are the
// last n values on the stack; one below the bottom reads as nil.
double Num(lua_State* L, int n, int k) {
  // With five values on the stack and n = 2, argument 0 is at index 4, so extra leading arguments
  // are skipped. With one value and n = 2, argument 0 falls at index 0 and reads as missing, while
  // argument 1 still finds the value.
  const int index = lua_gettop(L) - n + 1 + k;
  // The test keeps out zero and negative indexes, which Lua would count from the top or take as
  // special. lua_tonumber turns numeric strings such as '12.5' into numbers and gives 0 for nil,
  // tables and other text.
  return index >= 1 ? lua_tonumber(L, index) : 0.0;
}
int32_t Int(lua_State* L, int n, int k) { return RefInt(Num(L, n, k)); }

uint32_t Rgb(int r, int g, int b) {
  // Channels wrap to their low byte instead of being clamped: 300 becomes 44 and -10 becomes 246.
  // Alpha is fixed at 255, as opacity travels as a separate argument.
  return 0xFF000000u | uint32_t(r & 0xFF) << 16 | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF);
}

// The result is the count of Lua return values, so a binding can return it directly. r_pixel_get
// ignores it because it pushes a fourth value.
int PushRgb(lua_State* L, uint32_t c) {
  lua_pushinteger(L, (c >> 16) & 0xFF);
  lua_pushinteger(L, (c >> 8) & 0xFF);
  lua_pushinteger(L, c & 0xFF);
  return 3;
}

// Bounding box grown point by point from (0, 0, -1, -1).
struct TRefBox {
  bool any = false;
  // The negative size marks a box without points; a script sees 0, 0, -1, -1 for an empty polygon
  // or path.
  double x = 0, y = 0, w = -1, h = -1;
  void Add(double px, double py) {
    // The first point replaces the starting box outright. Growing from (0, 0) instead would pull
    // the origin into every box.
    if (!any) {
      any = true;
      x = px;
      y = py;
      w = h = 0;
      return;
    }
    // The width grows by the distance moved, before x changes, so the right edge stays put: x =
    // 10, w = 5 and a point at 7 give w = 8, x = 7 and still end at 15. A NaN point after the
    // first fails these comparisons and changes nothing.
    if (px < x) {
      w += x - px;
      x = px;
    }
    if (py < y) {
      h += y - py;
      y = py;
    }
    if (px > x + w) w = px - x;
    if (py > y + h) h = py - y;
  }
  int Push(lua_State* L) const {
    lua_pushnumber(L, x);
    lua_pushnumber(L, y);
    lua_pushnumber(L, w);
    lua_pushnumber(L, h);
    return 4;
  }
};

template <int I>
int r_param(lua_State* L) {
  lua_pushinteger(L, refBrush->params[I]);
  return 1;
}
int r_debug(lua_State* L) {
  const int top = lua_gettop(L);
  // Only the last argument is looked at. Nil, booleans and tables add nothing, not even an empty
  // line.
  if (top >= 1 && (lua_type(L, top) == LUA_TSTRING || lua_type(L, top) == LUA_TNUMBER)) {
    size_t n = 0;
    // The explicit length keeps zero bytes inside a string, as in 'a\0b'. lua_tolstring also
    // changes a number on the stack into a string in place, which is harmless here since nothing
    // reads it afterwards.
    const char* s = lua_tolstring(L, top, &n);
    refDebug.append(s, n);
    refDebug += "\r\n";
  }
  return 0;
}
int r_canvas_width(lua_State* L) {
  lua_pushnumber(L, refBrush->canvasWidth);
  return 1;
}
int r_canvas_height(lua_State* L) {
  lua_pushnumber(L, refBrush->canvasHeight);
  return 1;
}
int r_canvas_dpi(lua_State* L) {
  lua_pushnumber(L, refBrush->canvasDpi);
  return 1;
}
int r_canvas_angle(lua_State* L) {
  lua_pushnumber(L, refBrush->canvasAngle);
  return 1;
}
int r_width(lua_State* L) {
  lua_pushnumber(L, refBrush->width);
  return 1;
}
int r_width_max(lua_State* L) {
  lua_pushnumber(L, refBrush->maxWidth);
  return 1;
}
int r_width_min(lua_State* L) {
  lua_pushnumber(L, refBrush->minWidth);
  return 1;
}
int r_opaque(lua_State* L) {
  lua_pushnumber(L, refBrush->opacity);
  return 1;
}
int r_distance(lua_State* L) {
  const double dx = Num(L, 2, 0), dy = Num(L, 2, 1);
  lua_pushnumber(L, std::sqrt(dx * dx + dy * dy));
  return 1;
}
int r_grand(lua_State* L) {
  const double mean = Num(L, 2, 0), spread = Num(L, 2, 1);
  double s = 0;
  // Taking CrtRand as even over 0 to 32767, one term has variance 1/12, so 48 of them have
  // variance 4 and deviation 2. The 0.5 below brings that to 1, which makes spread the standard
  // deviation. The number of draws matters as well: one more or fewer would shift all later random
  // answers in the run.
  for (int i = 0; i < 48; ++i) s += CrtRand() * (1.0 / 32767) - 0.5;
  lua_pushnumber(L, mean + spread * 0.5 * s);
  return 1;
}
int r_atan(lua_State* L) {
  const double x = Num(L, 2, 0), y = Num(L, 2, 1);
  // On the y axis the answer is exact: 0 at the origin, else a quarter turn
  // by the sign of y.
  double a = std::atan2(y, x);
  // x == 0 also catches -0, where atan2 would answer pi for y = 0 instead of 0. A NaN y fails both
  // tests on y and gets the negative quarter turn.
  if (x == 0) a = y == 0 ? 0.0 : y > 0 ? std::acos(-1.0) / 2 : -std::acos(-1.0) / 2;
  lua_pushnumber(L, a);
  return 1;
}
int r_rotate(lua_State* L) {
  const double x = Num(L, 3, 0), y = Num(L, 3, 1), a = Num(L, 3, 2);
  lua_pushnumber(L, x * std::cos(a) - y * std::sin(a));
  lua_pushnumber(L, x * std::sin(a) + y * std::cos(a));
  return 2;
}
int r_ms(lua_State* L) {
  // The tick comes from the clock that Compare sets before the run, so the two answers don't
  // depend on when each script is executed.
  lua_pushinteger(L, lua_Integer(GetTickMs()));
  return 1;
}
int r_count(lua_State* L) {
  lua_pushinteger(L, scriptStrokeCount);
  return 1;
}
int r_base(lua_State* L) {
  // The pair (-1, -1) means there is no base point and is passed on without the offset. One
  // coordinate at -1 is an ordinary position, a case SetDab makes for seeds with remainder 1 by 3.
  if (refBrush->baseX == -1 && refBrush->baseY == -1) {
    lua_pushnumber(L, -1);
    lua_pushnumber(L, -1);
  } else {
    lua_pushnumber(L, refBrush->baseX - refBrush->scriptOffsetX);
    lua_pushnumber(L, refBrush->baseY - refBrush->scriptOffsetY);
  }
  return 2;
}
int r_fore(lua_State* L) { return PushRgb(L, refBrush->foreColour); }
int r_bg(lua_State* L) { return PushRgb(L, refBrush->backColour); }
int r_forebg(lua_State* L) {
  // The fraction is cut, not rounded, when it becomes an opacity: 0.5 gives 127.5 and then 127.
  const double t = Num(L, 1, 0) * 255;
  // Outside 0..1 (and NaN) held to the opacity range.
  const int op = t >= 255 ? 255 : t > 0 ? int(t) : 0;
  return PushRgb(L, BlendPixelOverOpaque(refBrush->backColour, refBrush->foreColour, op));
}
int r_pixel_get(lua_State* L) {
  const uint32_t c = refBrush->GetPixel(Int(L, 2, 0), Int(L, 2, 1));
  PushRgb(L, c);
  // Alpha follows red, green and blue, so the script gets four values in that order.
  lua_pushinteger(L, c >> 24);
  return 4;
}
int r_pixel_get_alpha(lua_State* L) {
  lua_pushinteger(L, refBrush->GetPixelAlpha(Int(L, 2, 0), Int(L, 2, 1)));
  return 1;
}
int r_pixel_set(lua_State* L) {
  // The colour parts go on as plain rounded integers, without the byte masking that Rgb applies
  // for the rectangle, ellipse and air functions.
  refBrush->SetPixel(Int(L, 6, 0), Int(L, 6, 1), Int(L, 6, 2), Int(L, 6, 3), Int(L, 6, 4),
                     Int(L, 6, 5));
  return 0;
}
int r_rect(lua_State* L) {
  refBrush->FillRect(Int(L, 8, 0), Int(L, 8, 1), Int(L, 8, 2), Int(L, 8, 3),
                     Rgb(Int(L, 8, 4), Int(L, 8, 5), Int(L, 8, 6)), Int(L, 8, 7));
  return 0;
}
int r_ellipse(lua_State* L) {
  const double x = Num(L, 9, 0), y = Num(L, 9, 1), w = Num(L, 9, 2), h = Num(L, 9, 3),
               a = Num(L, 9, 4);
  const uint32_t colour = Rgb(Int(L, 9, 5), Int(L, 9, 6), Int(L, 9, 7));
  const int op = Int(L, 9, 8);
  // Equal sides under 200 take the round dab with half the side as radius, and the angle plays no
  // part. Equal sides of 200 or more, unequal sides and NaN, which never equals itself, go through
  // the ellipse outline as a polygon.
  if (w == h && w < 200) {
    refBrush->DrawCircleDab(x, y, w / 2, colour, op, true, 1.0);
  } else {
    CShape shape;
    shape.SetEllipse(x, y, w, h, a);
    refBrush->FillPolygon(shape.points, colour, op);
  }
  return 0;
}
int r_air(lua_State* L) {
  const double x = Num(L, 8, 0), y = Num(L, 8, 1), w = Num(L, 8, 2), hardness = Num(L, 8, 3);
  // The same dab call as the round case of r_ellipse, but with the script's hardness in place of
  // 1.0 and the flag before it false.
  refBrush->DrawCircleDab(x, y, w / 2, Rgb(Int(L, 8, 4), Int(L, 8, 5), Int(L, 8, 6)), Int(L, 8, 7),
                          false, hardness);
  return 0;
}
int r_dir(lua_State* L) {
  lua_pushnumber(L, refBrush->direction.x);
  lua_pushnumber(L, refBrush->direction.y);
  return 2;
}
int r_normal(lua_State* L) {
  lua_pushnumber(L, refBrush->normal.x);
  lua_pushnumber(L, refBrush->normal.y);
  return 2;
}
int r_polygon(lua_State* L) {
  // Points gather across calls and, as nothing resets the polygon between dabs on the reference
  // side, across dabs too. r_fill and r_polygon_clear empty it.
  refBrush->polygon.push_back({Num(L, 2, 0), Num(L, 2, 1)});
  return 0;
}
int r_polygon_move(lua_State* L) {
  const double dx = Num(L, 2, 0), dy = Num(L, 2, 1);
  for (auto& p : refBrush->polygon) {
    p.x += dx;
    p.y += dy;
  }
  return 0;
}
int r_polygon_move_center(lua_State*) {
  auto& poly = refBrush->polygon;
  // Without points the mean below would divide by zero.
  if (poly.empty()) return 0;
  double sx = 0, sy = 0;
  for (const auto& p : poly) {
    sx += p.x;
    sy += p.y;
  }
  // The centre is the mean of the corners, not the middle of the bounding box: (0,0), (10,0) and
  // (2,6) give (4,2), while the box's middle is (5,3).
  const double mx = sx / double(poly.size()), my = sy / double(poly.size());
  for (auto& p : poly) {
    p.x -= mx;
    p.y -= my;
  }
  return 0;
}
int r_polygon_rotate(lua_State* L) {
  const double a = Num(L, 1, 0);
  for (auto& p : refBrush->polygon) {
    // Both new coordinates are worked out from the old point before it is overwritten; storing x
    // first would feed the turned x into y.
    const double x = p.x * std::cos(a) - p.y * std::sin(a);
    const double y = p.x * std::sin(a) + p.y * std::cos(a);
    p = {x, y};
  }
  return 0;
}
int r_polygon_mul(lua_State* L) {
  const double sx = Num(L, 2, 0), sy = Num(L, 2, 1);
  // Scaling is about the origin, as is turning, so a polygon away from the origin also changes its
  // position. Negative factors mirror it.
  for (auto& p : refBrush->polygon) {
    p.x *= sx;
    p.y *= sy;
  }
  return 0;
}
int r_polygon_region(lua_State* L) {
  TRefBox box;
  for (const auto& p : refBrush->polygon) box.Add(p.x, p.y);
  return box.Push(L);
}
int r_polygon_clear(lua_State*) {
  refBrush->polygon.clear();
  return 0;
}
int r_bezier_begin(lua_State* L) {
  // The path edits go through CBezierPath itself, so what the path functions restate is which
  // arguments are used and in what order, not the curve arithmetic.
  refBrush->bezier.Clear();
  refBrush->bezier.SetCurrentPoint(Num(L, 2, 0), Num(L, 2, 1));
  return 0;
}
int r_bezier_m(lua_State* L) {
  refBrush->bezier.MoveTo(Num(L, 2, 0), Num(L, 2, 1));
  return 0;
}
int r_bezier_c(lua_State* L) {
  refBrush->bezier.CurveTo(Num(L, 6, 0), Num(L, 6, 1), Num(L, 6, 2), Num(L, 6, 3), Num(L, 6, 4),
                           Num(L, 6, 5));
  return 0;
}
int r_bezier_v(lua_State* L) {
  refBrush->bezier.CurveToV(Num(L, 4, 0), Num(L, 4, 1), Num(L, 4, 2), Num(L, 4, 3));
  return 0;
}
int r_bezier_y(lua_State* L) {
  refBrush->bezier.CurveToY(Num(L, 4, 0), Num(L, 4, 1), Num(L, 4, 2), Num(L, 4, 3));
  return 0;
}
int r_bezier_l(lua_State* L) {
  refBrush->bezier.LineTo(Num(L, 2, 0), Num(L, 2, 1));
  return 0;
}
int r_bezier_move(lua_State* L) {
  refBrush->bezier.Translate(Num(L, 2, 0), Num(L, 2, 1));
  return 0;
}
int r_bezier_move_center(lua_State*) {
  refBrush->bezier.CenterOnOrigin();
  return 0;
}
int r_bezier_rotate(lua_State* L) {
  refBrush->bezier.Rotate(Num(L, 1, 0));
  return 0;
}
int r_bezier_mul(lua_State* L) {
  refBrush->bezier.Scale(Num(L, 2, 0), Num(L, 2, 1));
  return 0;
}
// The box covers the handles as well as the end points, so it can be larger than the drawn curve:
// heights 0, 10, 10, 0 give a box 10 high although the curve peaks at 7.5. A path without segments
// gives 0, 0, -1, -1.
int r_bezier_region(lua_State* L) {
  TRefBox box;
  const CBezierPath& path = refBrush->bezier;
  for (int i = 0; i < path.GetSegmentCount(); ++i) {
    // The two coordinates are kept as separate curves in parallel lists; the same index in both
    // makes one segment.
    const CBezier& x = path.xSegments[size_t(i)];
    const CBezier& y = path.ySegments[size_t(i)];
    box.Add(x.p0, y.p0);
    box.Add(x.c1, y.c1);
    box.Add(x.c2, y.c2);
    box.Add(x.p3, y.p3);
  }
  return box.Push(L);
}
int r_bezier_clear(lua_State*) {
  refBrush->bezier.Clear();
  return 0;
}
// Draws the polygon first and the path second, in the same colour and opacity, and empties both.
// The order shows in the pixels where the two overlap at partial opacity.
int r_fill(lua_State* L) {
  const uint32_t colour = Rgb(Int(L, 4, 0), Int(L, 4, 1), Int(L, 4, 2));
  const int op = Int(L, 4, 3);
  if (!refBrush->polygon.empty()) refBrush->FillPolygon(refBrush->polygon, colour, op);
  refBrush->polygon.clear();
  CBezierPath& path = refBrush->bezier;
  if (path.GetSegmentCount() >= 1) {
    path.SetQuality(1);
    // The program refuses a path that flattens into more points than a
    // script may fill at once.
    size_t points = 0;
    {
      // The list lives in its own block so that it is destroyed before luaL_error, which in a Lua
      // built as C leaves by longjmp and would skip its destructor.
      std::vector<Vector2d> all;
      path.Flatten(all);
      points = all.size();
    }
    // A path with exactly the limit is still filled. When the path is refused, the polygon has
    // already been drawn and emptied, and the path is cleared first because luaL_error does not
    // come back.
    if (points > kScriptFillPointLimit) {
      path.Clear();
      return luaL_error(L, "path too long to fill");
    }
    // Subpaths are handed over together in one call rather than filled one after another, which
    // would blend overlapping parts twice.
    if (path.HasSubpaths()) {
      std::vector<std::vector<Vector2d>> lists;
      path.FlattenSubpaths(lists);
      refBrush->FillPolygons(lists, colour, op);
    } else {
      std::vector<Vector2d> points;
      path.Flatten(points);
      refBrush->FillPolygon(points, colour, op);
    }
  }
  path.Clear();
  return 0;
}

struct TRefFunction {
  const char* name;
  lua_CFunction fn;
};
// Script names and the functions behind them. A name used in CallShapes but absent here would be
// nil in the reference state, and calling it would end main with an error.
const TRefFunction kRefApi[] = {
    {"bs_param1", r_param<0>},
    {"bs_param2", r_param<1>},
    {"bs_param3", r_param<2>},
    {"bs_param4", r_param<3>},
    {"bs_param5", r_param<4>},
    {"bs_param6", r_param<5>},
    {"bs_param7", r_param<6>},
    {"bs_param8", r_param<7>},
    {"bs_param9", r_param<8>},
    {"bs_param10", r_param<9>},
    {"bs_debug", r_debug},
    {"bs_canvas_width", r_canvas_width},
    {"bs_canvas_height", r_canvas_height},
    {"bs_canvas_dpi", r_canvas_dpi},
    {"bs_canvas_angle", r_canvas_angle},
    {"bs_width", r_width},
    {"bs_width_max", r_width_max},
    {"bs_width_min", r_width_min},
    {"bs_opaque", r_opaque},
    {"bs_distance", r_distance},
    {"bs_grand", r_grand},
    {"bs_atan", r_atan},
    {"bs_rotate", r_rotate},
    {"bs_ms", r_ms},
    {"bs_count", r_count},
    {"bs_base", r_base},
    {"bs_fore", r_fore},
    {"bs_bg", r_bg},
    {"bs_forebg", r_forebg},
    {"bs_pixel_get", r_pixel_get},
    {"bs_pixel_get_alpha", r_pixel_get_alpha},
    {"bs_pixel_set", r_pixel_set},
    {"bs_rect", r_rect},
    {"bs_ellipse", r_ellipse},
    {"bs_air", r_air},
    {"bs_dir", r_dir},
    {"bs_normal", r_normal},
    {"bs_polygon", r_polygon},
    {"bs_polygon_move", r_polygon_move},
    {"bs_polygon_move_center", r_polygon_move_center},
    {"bs_polygon_rotate", r_polygon_rotate},
    {"bs_polygon_mul", r_polygon_mul},
    {"bs_polygon_region", r_polygon_region},
    {"bs_polygon_clear", r_polygon_clear},
    {"bs_bezier_begin", r_bezier_begin},
    {"bs_bezier_m", r_bezier_m},
    {"bs_bezier_c", r_bezier_c},
    {"bs_bezier_v", r_bezier_v},
    {"bs_bezier_y", r_bezier_y},
    {"bs_bezier_l", r_bezier_l},
    {"bs_bezier_move", r_bezier_move},
    {"bs_bezier_move_center", r_bezier_move_center},
    {"bs_bezier_rotate", r_bezier_rotate},
    {"bs_bezier_mul", r_bezier_mul},
    {"bs_bezier_region", r_bezier_region},
    {"bs_bezier_clear", r_bezier_clear},
    {"bs_fill", r_fill},
};
// CallShapes has the same 57 names. A function added here needs a row there as well, or no random
// script will call it.
static_assert(std::size(kRefApi) == 57);

// A state as a brush script gets it, with the functions above.
lua_State* NewRefState() {
  lua_State* L = luaL_newstate();
  // Files, the operating system and module loading are left out of the reference state.
  const lua_CFunction libs[] = {luaopen_base, luaopen_math, luaopen_string, luaopen_table,
                                luaopen_debug};
  for (lua_CFunction open : libs) {
    // The openers are called through Lua, as its 5.1 interface expects, rather than as plain C
    // functions.
    lua_pushcfunction(L, open);
    lua_call(L, 0, 0);
  }
  for (const auto& f : kRefApi) {
    lua_pushcclosure(L, f.fn, 0);
    lua_setfield(L, LUA_GLOBALSINDEX, f.name);
  }
  // The caller owns the state; Compare closes it.
  return L;
}

// ---------------------------------------------------------------------------
// Random scripts.

enum TArg { kCoord, kSize, kColour, kOpacity, kAngle, kUnit, kScale, kText };

struct TCallShape {
  const char* name;
  std::vector<TArg> args;
  // Relative share of the picks. The weights add up to 138, so bs_polygon with 14 makes up about
  // one call in ten.
  int weight;
};

// Adding points weighs far more than clearing them, so fills often find something to draw.
// Reordering rows or changing weights gives the same seed a different script.
const std::vector<TCallShape>& CallShapes() {
  static const std::vector<TCallShape> shapes = {
      {"bs_param1", {}, 1},
      {"bs_param2", {}, 1},
      {"bs_param3", {}, 1},
      {"bs_param4", {}, 1},
      {"bs_param5", {}, 1},
      {"bs_param6", {}, 1},
      {"bs_param7", {}, 1},
      {"bs_param8", {}, 1},
      {"bs_param9", {}, 1},
      {"bs_param10", {}, 1},
      {"bs_debug", {kText}, 2},
      {"bs_canvas_width", {}, 1},
      {"bs_canvas_height", {}, 1},
      {"bs_canvas_dpi", {}, 1},
      {"bs_canvas_angle", {}, 1},
      {"bs_width", {}, 1},
      {"bs_width_max", {}, 1},
      {"bs_width_min", {}, 1},
      {"bs_opaque", {}, 1},
      {"bs_distance", {kCoord, kCoord}, 2},
      {"bs_grand", {kCoord, kSize}, 2},
      {"bs_atan", {kScale, kScale}, 3},
      {"bs_rotate", {kCoord, kCoord, kAngle}, 2},
      {"bs_ms", {}, 1},
      {"bs_count", {}, 1},
      {"bs_base", {}, 1},
      {"bs_fore", {}, 1},
      {"bs_bg", {}, 1},
      {"bs_forebg", {kUnit}, 3},
      {"bs_pixel_get", {kCoord, kCoord}, 4},
      {"bs_pixel_get_alpha", {kCoord, kCoord}, 3},
      {"bs_pixel_set", {kCoord, kCoord, kColour, kColour, kColour, kOpacity}, 5},
      {"bs_rect", {kCoord, kCoord, kSize, kSize, kColour, kColour, kColour, kOpacity}, 5},
      {"bs_ellipse",
       {kCoord, kCoord, kSize, kSize, kAngle, kColour, kColour, kColour, kOpacity},
       8},
      {"bs_air", {kCoord, kCoord, kSize, kUnit, kColour, kColour, kColour, kOpacity}, 6},
      {"bs_dir", {}, 1},
      {"bs_normal", {}, 1},
      {"bs_polygon", {kCoord, kCoord}, 14},
      {"bs_polygon_move", {kScale, kScale}, 2},
      {"bs_polygon_move_center", {}, 1},
      {"bs_polygon_rotate", {kAngle}, 2},
      {"bs_polygon_mul", {kScale, kScale}, 2},
      {"bs_polygon_region", {}, 3},
      {"bs_polygon_clear", {}, 1},
      {"bs_bezier_begin", {kCoord, kCoord}, 3},
      {"bs_bezier_m", {kCoord, kCoord}, 4},
      {"bs_bezier_c", {kCoord, kCoord, kCoord, kCoord, kCoord, kCoord}, 5},
      {"bs_bezier_v", {kCoord, kCoord, kCoord, kCoord}, 3},
      {"bs_bezier_y", {kCoord, kCoord, kCoord, kCoord}, 3},
      {"bs_bezier_l", {kCoord, kCoord}, 6},
      {"bs_bezier_move", {kScale, kScale}, 2},
      {"bs_bezier_move_center", {}, 1},
      {"bs_bezier_rotate", {kAngle}, 1},
      {"bs_bezier_mul", {kScale, kScale}, 1},
      {"bs_bezier_region", {}, 3},
      {"bs_bezier_clear", {}, 1},
      {"bs_fill", {kColour, kColour, kColour, kOpacity}, 10},
  };
  return shapes;
}

// Writes Lua source from one seeded generator. The draws form a single sequence that Compare
// continues for its own setup, so an added or removed draw changes everything after it. The
// standard distributions may differ between libraries, so a seed names the same script only within
// one of them.
class CScriptMaker {
 public:
  explicit CScriptMaker(uint32_t seed) : rng_(seed) {}

  double Real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
  // Gives 0 to n - 1; n must be at least 1.
  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  std::string Number(double v) {
    char buf[40];
    // Seventeen significant digits bring a double back exactly, so both Lua states parse the same
    // value.
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
  }

  // A value that is not what the argument wants, or an extreme one.
  std::string Odd() {
    // These are pieces of Lua source, so the inner quotes make string arguments. The halves, odd
    // and even, test the rounding in RefInt, and the values just past the int32 range test its
    // limits.
    static const char* const kOdd[] = {
        "0/0",  "1/0",    "-1/0", "1e300", "-1e300", "2147483648", "-2147483649", "2.5",
        "-2.5", "3.5",    "0.5",  "-0.5",  "'12.5'", "'abc'",      "nil",         "true",
        "{}",   "'0x10'", "-0",   "1e9",   "-1e9",   "4294967296", "'  7  '",     "1.5"};
    return kOdd[Below(int(std::size(kOdd)))];
  }

  std::string Arg(TArg kind) {
    // About 7 in 100 arguments ignore their kind.
    if (Below(100) < 7) return Odd();
    switch (kind) {
      case kCoord:
        // Whole values run from -4 to 67 on a layer 64 wide, so some calls land partly or wholly
        // outside it.
        return Below(3) == 0 ? std::to_string(Below(72) - 4) : Number(Real(-8, 72));
      case kSize:
        return Below(3) == 0 ? std::to_string(Below(48) - 2) : Number(Real(-4, 48));
      case kColour:
        // Runs from -10 to 309, past both ends of a byte, so that wrapping is exercised.
        return std::to_string(Below(320) - 10);
      case kOpacity:
        return Below(4) == 0 ? "255" : std::to_string(Below(320) - 10);
      case kAngle:
        return Number(Real(-7, 7));
      case kUnit:
        return Number(Real(-0.3, 1.3));
      case kScale:
        return Number(Real(-2.5, 2.5));
      case kText: {
        static const char* const kTexts[] = {"'hello'", "'a\\0b'",  "12.25", "nil",
                                             "{}",      "'\\r\\n'", "''",    "true"};
        return kTexts[Below(int(std::size(kTexts)))];
      }
    }
    return "0";
  }

  std::string Call() {
    const auto& shapes = CallShapes();
    int total = 0;
    for (const auto& s : shapes) total += s.weight;
    // The pick walks down the weights: the ten bs_param rows use up 0 to 9, and 10 or 11 lands on
    // bs_debug with its weight of 2.
    int pick = Below(total);
    size_t i = 0;
    while (pick >= shapes[i].weight) pick -= shapes[i++].weight;
    const TCallShape& shape = shapes[i];
    std::vector<std::string> args;
    for (TArg a : shape.args) args.push_back(Arg(a));
    // Equal sides for the round dab of bs_ellipse, sometimes past its limit.
    if (std::string(shape.name) == "bs_ellipse" && Below(2) == 0) {
      // Gives 195 to 204, on both sides of the 200 at which r_ellipse changes method.
      if (Below(4) == 0) args[2] = std::to_string(195 + Below(10));
      args[3] = args[2];
    }
    // Wrong counts: leading extras, or the first few missing.
    const int count = Below(10);
    // One call in ten gets one to three extra leading values, which must not alter the answer
    // because arguments are counted from the top.
    if (count == 0) {
      const int extra = 1 + Below(3);
      for (int k = 0; k < extra; ++k) args.insert(args.begin(), Arg(kCoord));
    } else if (count == 1 && !args.empty()) {
      // One in ten loses between one and all of its leading arguments; those left still count as
      // the last ones, and the missing ones read as 0.
      args.erase(args.begin(), args.begin() + 1 + Below(int(args.size())));
    }
    // The call is wrapped in rec, so the number of its results and their values reach the debug
    // text. A function that returns nothing still leaves a line ending in 0.
    std::string text = std::string("rec('") + shape.name + "', " + shape.name + "(";
    for (size_t k = 0; k < args.size(); ++k) text += (k ? ", " : "") + args[k];
    return text + "))\n";
  }

  // The Lua helper rec writes NaN as a plain word because its printed sign can vary, and other
  // values with 17 digits so that the smallest difference shows. The global pending is set before
  // each call and tells Compare where a run stopped.
  std::string Script(int calls) {
    std::string s =
        "local function rec(name, ...)\n"
        "  local n = select('#', ...)\n"
        "  local line = name .. ' ' .. n\n"
        "  for i = 1, n do\n"
        "    local v = select(i, ...)\n"
        "    if v ~= v then line = line .. ' nan'\n"
        "    else line = line .. ' ' .. type(v) .. ':' .. string.format('%.17g', v) end\n"
        "  end\n"
        "  bs_debug(line)\n"
        "end\n"
        "function main(x, y, p)\n"
        "  rec('main', x, y, p)\n";
    for (int i = 0; i < calls; ++i) s += "  pending = " + std::to_string(i) + "; " + Call();
    return s + "  return 1\nend\n";
  }

 private:
  std::mt19937 rng_;
};

// ---------------------------------------------------------------------------
// One renderer aimed at one depth, with the dab's values set as the stroke
// renderer sets them.

struct TTargetSetup {
  // 32, 8 or 1; CTargetSet treats other values as 1.
  int depth = 32;
  bool selection = false;
  bool protectAlpha = false;
  bool antiAlias = true;
  int offsetX = 0, offsetY = 0;
  uint32_t seed = 0;
};

constexpr int kLayerSide = 64;
// The selection mask has this size. Compare draws offsets of 0 to 15, and 64 + 15 = 79, so a
// shifted layer still lies within it.
constexpr int kCanvasSide = 80;

// Layers, mask and the brush that draws on them. Two sets built from the same setup start with
// identical pixels, which is what makes a later difference meaningful. The brush is given the
// addresses of the members beside it, so a set must stay where it was built.
class CTargetSet {
 public:
  explicit CTargetSet(const TTargetSetup& setup) : setup_(setup) {
    std::mt19937 rng(setup.seed);
    layer32.Resize(kLayerSide, kLayerSide);
    layer8.Resize(kLayerSide, kLayerSide);
    layer1.Resize(kLayerSide, kLayerSide);
    mask.Resize(kCanvasSide, kCanvasSide);
    for (int y = 0; y < kLayerSide; ++y) {
      for (int x = 0; x < kLayerSide; ++x) {
        // Drawn before the skip, so the sequence advances by one for each pixel whether or not it
        // is used.
        const uint32_t r = rng();
        if ((x / 8 + y / 8) % 3 == 0) continue;  // leave some tiles' pixels empty
        layer32.SetPixel(x, y, (r & 3) == 0 ? 0 : r);
        layer8.SetPixel(x, y, uint8_t(r >> 8));
        layer1.SetPixel(x, y, (r >> 16) & 1);
      }
    }
    for (int y = 0; y < kCanvasSide; ++y) {
      // The remainder can reach 299 and the cast wraps it, so 260 becomes 4. This gives the mask
      // sudden jumps beside its smooth slopes.
      for (int x = 0; x < kCanvasSide; ++x) mask.SetPixel(x, y, uint8_t((x * 7 + y * 13) % 300));
    }
    CImageTile8* sel = setup.selection ? &mask : nullptr;
    if (setup.depth == 32) {
      brush.SetTarget32(&layer32, nullptr, nullptr, nullptr, nullptr, sel, nullptr);
    } else if (setup.depth == 8) {
      brush.SetTarget8(&layer8, nullptr, nullptr, nullptr, sel, nullptr);
    } else {
      brush.SetTarget1(&layer1, nullptr, nullptr, nullptr, sel);
    }
    brush.SetProtectAlpha(setup.protectAlpha);
    brush.SetLayerOffset(setup.offsetX, setup.offsetY);
    brush.antiAlias = setup.antiAlias ? 1 : 0;
  }

  // What the stroke renderer gives a script before each dab.
  void SetDab(int dab) {
    // The height is three less than the width, so a mix-up of the two would show in the answers.
    brush.SetCanvasInfo(kCanvasSide, kCanvasSide - 3, 350, 0.25 * dab);
    brush.width = 12.5 + dab;
    brush.maxWidth = 20;
    brush.minWidth = 4.25;
    brush.opacity = 0.75;
    brush.foreColour = 0xFF336699u + uint32_t(dab) * 0x00010203u;
    brush.backColour = 0xFFF0E0D0u;
    // The seed picks the base point: remainder 0 gives no base, 1 gives a real x with y at -1, and
    // 2 gives two real coordinates.
    if (setup_.seed % 3 == 0) {
      brush.baseX = brush.baseY = -1;
    } else {
      brush.baseX = 10.5 + dab;
      brush.baseY = setup_.seed % 3 == 1 ? -1 : 20;
    }
    brush.scriptOffsetX = setup_.offsetX;
    brush.scriptOffsetY = setup_.offsetY;
    brush.direction = {0.6, -0.8};
    brush.normal = {0.8, 0.6};
    // Reset for each dab, so the rectangle compared afterwards covers this dab's drawing alone.
    brush.scriptRect = NRECT();
  }

  // The scratch image a fill under a selection or alpha lock needs.
  void MakeScratch() {
    // Compare calls this for the reference brush only; the program's brush goes through OpenScript
    // instead. Alpha protection counts at depth 32 alone, the one depth where Compare turns it on.
    if (setup_.depth == 32 && (setup_.selection || setup_.protectAlpha)) {
      brush.scratch32 = std::make_unique<CImageTile32>();
      brush.scratch32->Resize(kLayerSide, kLayerSide);
    } else if (setup_.depth == 8 && setup_.selection) {
      brush.scratch8 = std::make_unique<CImageTile8>();
      brush.scratch8->Resize(kLayerSide, kLayerSide);
    } else if (setup_.depth == 1 && setup_.selection) {
      brush.scratch1 = std::make_unique<CImageTile1>();
      brush.scratch1->Resize(kLayerSide, kLayerSide);
    }
  }

  // First differing pixel as text, empty when none.
  std::string Diff(const CTargetSet& o) const {
    for (int y = 0; y < kLayerSide; ++y) {
      for (int x = 0; x < kLayerSide; ++x) {
        uint32_t a = 0, b = 0;
        // Only the layer the brush was aimed at is compared.
        if (setup_.depth == 32) {
          a = layer32.GetPixel(x, y);
          b = o.layer32.GetPixel(x, y);
        } else if (setup_.depth == 8) {
          a = layer8.GetPixel(x, y);
          b = o.layer8.GetPixel(x, y);
        } else {
          a = layer1.GetPixel(x, y);
          b = o.layer1.GetPixel(x, y);
        }
        if (a != b) return "pixel " + std::to_string(x) + "," + std::to_string(y);
      }
    }
    return {};
  }

  TTargetSetup setup_;
  CImageTile32 layer32;
  CImageTile8 layer8;
  CImageTile1 layer1;
  CImageTile8 mask;
  // Declared after the images it points to, so it is destroyed before them.
  CMangaBrush brush;
};

std::string DebugOf(const CMangaBrush& b) {
  // Built from a length, so zero bytes in the text survive the comparison.
  return std::string(reinterpret_cast<const char*>(b.debugText.GetData()), b.debugText.GetLength());
}

// Points as text; NaN without its sign, which no rule fixes.
std::string PointText(double x, double y) {
  char buf[64];
  std::snprintf(buf, sizeof buf, " %.17g,%.17g", x != x ? NAN : x, y != y ? NAN : y);
  return buf;
}

// Sets out what is left in the builders, so moves, turns and scalings are checked even when the
// script never fills the shape. With 17 digits, equal text means equal values.
std::string PathText(const CMangaBrush& b) {
  std::string s = "polygon";
  for (const auto& p : b.polygon) s += PointText(p.x, p.y);
  s += " path " + std::to_string(b.bezier.GetSegmentCount()) + " " +
       std::to_string(b.bezier.HasSubpaths());
  for (int i = 0; i < b.bezier.GetSegmentCount(); ++i) {
    const CBezier& x = b.bezier.xSegments[size_t(i)];
    const CBezier& y = b.bezier.ySegments[size_t(i)];
    s += PointText(x.p0, y.p0) + PointText(x.c1, y.c1) + PointText(x.c2, y.c2) +
         PointText(x.p3, y.p3);
  }
  return s + " at" + PointText(b.bezier.currentX, b.bezier.currentY);
}

class ScriptReferenceTest : public ::testing::Test {
 protected:
  // The limit is shared by all scripts, so it is raised here to keep slow machines from cutting
  // runs short and put back in the destructor. platform_ must stay declared before scope_, which
  // is built from it.
  ScriptReferenceTest() : scope_(platform_.Services()) { SetScriptTimeLimitMs(600000); }
  ~ScriptReferenceTest() override {
    // Compare leaves this pointing at a local brush that is gone once it returns.
    refBrush = nullptr;
    SetScriptTimeLimitMs(kScriptTimeLimitMs);
  }

  // Runs one random script through both and compares what they answered
  // and drew; false (with the difference reported) when they disagree.
  bool Compare(uint32_t seed, int calls) {
    CScriptMaker maker(seed);
    const std::string script = maker.Script(calls);
    const std::string path = dir_ / "random.lua";
    TempDir::Write(path, script);
    TTargetSetup setup;
    setup.seed = seed;
    // 32 stands twice, so half of the scripts run at that depth.
    const int depths[] = {32, 32, 8, 1};
    setup.depth = depths[maker.Below(4)];
    setup.selection = maker.Below(3) == 0;
    setup.protectAlpha = setup.depth == 32 && maker.Below(3) == 0;
    setup.antiAlias = maker.Below(4) != 0;
    setup.offsetX = maker.Below(16);
    setup.offsetY = maker.Below(16);

    CBrushInfo info;
    info.SetKindProgram();
    info.scriptFile = path;
    for (int i = 0; i < 10; ++i) info.property.values[size_t(i)] = maker.Below(120) - 10;
    CBrushStroke stroke;
    stroke.SetBrush(&info);
    scriptStrokeCount = maker.Below(1000);
    platform_.tick.Set(0x89ABCDEFu + seed);

    CTargetSet program(setup), reference(setup);
    program.brush.OpenScript(stroke);
    if (!program.brush.scriptReady) {
      ADD_FAILURE() << "script did not open\n" << script;
      return false;
    }

    reference.MakeScratch();
    refBrush = &reference.brush;
    for (int i = 0; i < 10; ++i) reference.brush.params[i] = info.property.values[size_t(i)];
    refDebug.clear();
    lua_State* L = NewRefState();
    // Running the file's top level defines main and rec; nothing is drawn yet.
    const bool loaded = luaL_loadfile(L, path.c_str()) == 0 && lua_pcall(L, 0, 0, 0) == 0;
    EXPECT_TRUE(loaded);

    bool same = true;
    // The second dab reuses both Lua states and brushes, so leftover points and globals carry
    // over. A mismatch ends the loop, since later differences would only follow from it.
    for (int dab = 0; dab < 2 && same; ++dab) {
      const double x = 10.5 * dab + 3, y = 20 - dab, p = 0.5 + dab * 0.25;
      program.SetDab(dab);
      reference.SetDab(dab);
      // Both sides draw from the same generator, so it is set back before each run; otherwise the
      // reference would continue where the program stopped.
      CrtSrand(seed + uint32_t(dab));
      const bool ranProgram = program.brush.RunScriptMain(x, y, p);
      CrtSrand(seed + uint32_t(dab));
      lua_getfield(L, LUA_GLOBALSINDEX, "main");
      lua_pushnumber(L, x);
      lua_pushnumber(L, y);
      lua_pushnumber(L, p);
      // The protected call turns an error, such as the refused fill in r_fill, into a result that
      // can be compared with the program's outcome.
      const bool ranReference = lua_pcall(L, 3, 1, 0) == 0;
      // Drops main's result or the error message, whichever is there, so the next dab starts on an
      // empty stack.
      lua_settop(L, 0);
      std::string why;
      if (ranProgram != ranReference) {
        // Each call line first sets pending to its number.
        lua_State* S = program.brush.script;
        lua_getfield(S, LUA_GLOBALSINDEX, "pending");
        why = "main's outcome; the program's run ended in call " +
              std::to_string(lua_tointeger(S, -1));
        lua_pop(S, 1);
      }
      const std::string a = DebugOf(program.brush), b = refDebug;
      if (why.empty() && a != b) {
        size_t at = 0;
        while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
        const size_t line = a.rfind('\n', at) == std::string::npos ? 0 : a.rfind('\n', at) + 1;
        why = "answers differ at: " + a.substr(line, 200) + "\n  reference: " + b.substr(line, 200);
      }
      // The checks go from outcome to text, pixels, builders and rectangle, and the first
      // difference found is the one reported.
      if (why.empty()) why = program.Diff(reference);
      if (why.empty() && PathText(program.brush) != PathText(reference.brush))
        why =
            "builders: " + PathText(program.brush) + "\n  reference: " + PathText(reference.brush);
      if (why.empty() && !(program.brush.scriptRect == reference.brush.scriptRect))
        why = "touched rectangle";
      if (!why.empty()) {
        // The seed is enough to build the same script and setup again, and the script is printed
        // in full beside it.
        ADD_FAILURE() << "seed " << seed << " depth " << setup.depth << " dab " << dab << ": "
                      << why << "\n"
                      << script;
        same = false;
      }
    }
    lua_close(L);
    program.brush.CloseScript();
    return same;
  }

  CHeadlessPlatform platform_;
  CPlatformScope scope_;
  TempDir dir_;
};

// KV_SCRIPT_SEEDS sets a longer run by hand (a few thousand scripts).
TEST_F(ScriptReferenceTest, RandomScriptsAnswerAndDrawAsTheRulesSay) {
  const char* seeds = std::getenv("KV_SCRIPT_SEEDS");
  const uint32_t count = seeds != nullptr ? uint32_t(std::strtoul(seeds, nullptr, 10)) : 30;
  int failures = 0;
  // Stops after three failing scripts, as each one prints its whole source.
  for (uint32_t seed = 1; seed <= count && failures < 3; ++seed) {
    if (!Compare(seed, 60)) ++failures;
  }
}

}  // namespace
}  // namespace gesk
