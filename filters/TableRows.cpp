/*
 * Maps one row of pixels in place through lookup tables, keeping no state between calls, so rows
 * may come in any order.
 */
#include "filters/TableRows.h"

namespace gesk {

void ApplyTablesRow32(uint32_t* row, int count, const TLookupTable& red, const TLookupTable& green,
                      const TLookupTable& blue) {
  for (int i = 0; i < count; ++i) row[i] = MapThroughTables(row[i], red, green, blue);
}

void ApplyTableRow8(uint8_t* row, int count, const TLookupTable& table) {
  for (int i = 0; i < count; ++i) row[i] = table[row[i]];
}

void ApplyTableRow8Masked(uint8_t* row, const uint8_t* mask, int count, const TLookupTable& table) {
  for (int i = 0; i < count; ++i) {
    const int m = mask[i];
    const int v = row[i];
    // For v = 100, table[v] = 200 and m = 128 this gives 38300 / 255 = 150.
    row[i] = m == 255 ? table[v] : static_cast<uint8_t>((m * table[v] + (255 - m) * v) / 255);
  }
}

}  // namespace gesk
