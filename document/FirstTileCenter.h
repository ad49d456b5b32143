#pragma once

// Where a layer's painting starts: the filter dialogs centre their preview
// there when no selection gives them a place.

#include <cstdint>

namespace gesk {

class CMangaLayer;

// The centre of the first allocated tile of the layer's pixel store, scanning
// rows from the top and each row from the left; (0, 0) for a vector layer or
// a store without tiles.
void FindFirstTileCenter(const CMangaLayer& layer, int32_t& x, int32_t& y);

}  // namespace gesk
