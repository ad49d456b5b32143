#pragma once

namespace gesk {

// The largest brush width any brush accepts, and the largest dab radius in
// pixels: the dab rasterisers refuse larger ones.
constexpr double GetMaxBrushRadius() { return 500.0; }

}  // namespace gesk
