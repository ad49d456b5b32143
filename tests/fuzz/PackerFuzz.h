#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/Packer.h"

// One fuzz input for the chunk reader: the image is searched for a few names,
// and whatever is found must hold the size its header states and no more than
// the caller's limit. The reader that walks a file finds the same, read from
// the input at an offset.
inline void FuzzPackerChunk(const uint8_t* data, size_t size) {
  static const char* const names[] = {"thumb", "layer0", "", "a"};
  constexpr uint32_t kLimit = 16u << 20;
  std::vector<uint8_t> padded(size + 7, 0x5A);
  if (size > 0) memcpy(padded.data() + 3, data, size);
  FILE* file = fmemopen(padded.data(), padded.size(), "rb");
  if (file == nullptr) abort();
  for (const char* name : names) {
    gesk::TPackerHeader header, fileHeader;
    std::unique_ptr<uint8_t[]> out, fileOut;
    const bool found = gesk::FindPackerChunk({data, size}, name, kLimit, header, out);
    const bool fileFound =
        gesk::FindPackerChunkInFile(file, 3, size, name, kLimit, fileHeader, fileOut);
    if (found != fileFound || (out == nullptr) != (fileOut == nullptr)) abort();
    if (found && (memcmp(&header, &fileHeader, sizeof header) != 0 ||
                  (out && memcmp(out.get(), fileOut.get(), header.uncompressedSize) != 0)))
      abort();
    if (found && header.uncompressedSize > 0) {
      if (header.uncompressedSize > kLimit) abort();
      // Touch both ends so the sanitizers see a short buffer.
      volatile uint8_t first = out[0];
      volatile uint8_t last = out[header.uncompressedSize - 1];
      (void)first;
      (void)last;
    }
  }
  fclose(file);
}
