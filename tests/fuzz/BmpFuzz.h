#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "fileio/BmpRead.h"
#include "fuzz/FuzzImage.h"
#include "fuzz/FuzzSupport.h"

// One fuzz input as a BMP file: probed, read by every reader that keeps the
// depth, and loaded whole. A bitmap the probe accepts must be read by the
// readers of its bit count and by LoadBmpBytes, at its own size. A message
// box LoadBmpBytes shows goes to a platform of this input's own.
inline void FuzzBmpInput(const uint8_t* data, size_t size) {
  CFuzzReaderScope reader;
  const std::span<const uint8_t> file(data, size);
  int bits = 0, dpi = 0;
  bool compressed = false, coloured = false;
  const bool probed = gesk::ProbeBmpBytes(file, bits, compressed, coloured);

  gesk::CImageTile32 colour, palette;
  gesk::CImageTile8 grey;
  gesk::CImageTile1 ink;
  const bool read24 = gesk::ReadBmp24Tile32(&colour, file, dpi, nullptr);
  const bool read8 = gesk::ReadBmp8Tile32(&palette, file, dpi, nullptr);
  const bool read8Grey = gesk::ReadBmp8Tile8(&grey, file, dpi, nullptr);
  const bool read1 = gesk::ReadBmp1Tile1(&ink, file, dpi, nullptr);
  CFuzzImage32 whole;
  const bool loaded = gesk::LoadBmpBytes(whole, file);
  if (!probed) return;
  const bool read = bits == 24 ? read24 : bits == 8 ? read8 && read8Grey : read1;
  const int width = bits == 24 ? colour.Width() : bits == 8 ? palette.Width() : ink.Width();
  const int height = bits == 24 ? colour.Height() : bits == 8 ? palette.Height() : ink.Height();
  const bool tooLarge = int64_t(width) * height > CFuzzImage32::kMaxPixels;
  if (!read || (!loaded && !tooLarge) || (loaded && width != whole.Width())) std::abort();
}
