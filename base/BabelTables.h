#pragma once

#include <cstdint>

namespace babel {

// A read-only code table from a 16-bit key to a 32-bit code, held as constant
// data in three levels: 256 pages by the key's high byte, 8 blocks per page by
// bits 7..5, 32 codes per block by bits 4..0. A missing page or block, or a
// code of 0, means the key has no mapping, so no key can map to 0.
struct bbl_map {
  const uint32_t* const* const* root;

  // The code of `key`, or 0 when it has none (keys above 0xFFFF have none).
  uint32_t lookup(uint32_t key) const {
    if (key > 0xFFFF) return 0;
    const uint32_t* const* page = root[key >> 8];
    if (!page) return 0;
    const uint32_t* block = page[(key >> 5) & 7];
    return block ? block[key & 31] : 0;
  }
};

// Code page 932 double-byte code (lead * 256 + trail) or half-width katakana
// byte 0xA1..0xDF to its UTF-16 unit. The user-defined rows 0xF040..0xF9FC
// have no entries.
extern const bbl_map cp932_to_unicode_map;

// UTF-16 unit of 0x80 or more to its code page 932 code: one byte for
// katakana, otherwise lead byte in the high byte. Where several codes give one
// character the lowest code is chosen.
extern const bbl_map unicode_to_cp932_map;

}  // namespace babel
