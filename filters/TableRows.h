#pragma once

#include <cstdint>

#include "filters/LookupTable.h"

namespace gesk {

// Row appliers of the table filters. The tile walk hands them one row of a tile
// (and the matching row of an aligned selection mask) at a time.

// The pixel's colour through the tables; alpha stays.
inline uint32_t MapThroughTables(uint32_t p, const TLookupTable& red, const TLookupTable& green,
                                 const TLookupTable& blue) {
  return (p & 0xFF000000u) | (uint32_t{red[(p >> 16) & 0xFF]} << 16) |
         (uint32_t{green[(p >> 8) & 0xFF]} << 8) | blue[p & 0xFF];
}

// Every pixel takes (red[R], green[G], blue[B]); alpha stays, also alpha 0.
void ApplyTablesRow32(uint32_t* row, int count, const TLookupTable& red, const TLookupTable& green,
                      const TLookupTable& blue);

// Every value v becomes table[v].
void ApplyTableRow8(uint8_t* row, int count, const TLookupTable& table);

// Under a mask value m: 255 stores table[v], otherwise
// (m table[v] + (255 - m) v) / 255, so m = 0 keeps v.
void ApplyTableRow8Masked(uint8_t* row, const uint8_t* mask, int count, const TLookupTable& table);

}  // namespace gesk
