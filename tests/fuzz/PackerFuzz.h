#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "document/Packer.h"

// One fuzz input for the chunk reader: the image is searched for a few names,
// and whatever is found must hold the size its header states and no more than
// the caller's limit.
inline void FuzzPackerChunk(const uint8_t* data, size_t size) {
  static const char* const names[] = {"thumb", "layer0", "", "a"};
  constexpr uint32_t kLimit = 16u << 20;
  for (const char* name : names) {
    gesk::TPackerHeader header;
    std::unique_ptr<uint8_t[]> out;
    if (gesk::FindPackerChunk({data, size}, name, kLimit, header, out) &&
        header.uncompressedSize > 0) {
      if (header.uncompressedSize > kLimit) abort();
      // Touch both ends so the sanitizers see a short buffer.
      volatile uint8_t first = out[0];
      volatile uint8_t last = out[header.uncompressedSize - 1];
      (void)first;
      (void)last;
    }
  }
}
