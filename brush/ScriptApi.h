#pragma once

// The functions a brush script draws and asks with (bs_param1 .. bs_fill),
// all acting on currentScriptBrush, the stroke counter they report, and the
// two number rules they share.

#include <cstdint>
#include <vector>

#include "image/Vector2.h"

struct lua_State;

namespace gesk {

class CMangaBrush;

// The renderer the brush-script functions act on: set on every entry into a
// renderer's script (opening it, each call of one of its functions, closing
// it) and cleared when that renderer closes its script or is destroyed.
extern CMangaBrush* currentScriptBrush;

// Strokes drawn with a script brush since start-up; bs_count reports it.
extern int32_t scriptStrokeCount;

// Registers the 57 brush-script functions as globals of the state, in their
// fixed order. Must run inside a protected call (it allocates).
void RegisterBrushScriptApi(lua_State* state);

// A script number taken as an integer: rounded to the nearest (halves to
// even), NaN as 0, held to the int32 range.
int32_t ScriptInteger(double value);

// The mean of the points' x and y; false, with (0, 0), for no points.
bool PolygonCentroid(const std::vector<Vector2d>& points, double& x, double& y);

}  // namespace gesk
