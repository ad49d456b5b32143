#pragma once

namespace gesk {

// The largest dab radius in pixels; the dab rasterisers refuse larger ones.
constexpr double GetMaxBrushRadius() { return 500.0; }

}  // namespace gesk
