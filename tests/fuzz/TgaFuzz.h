#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fileio/Tga.h"
#include "fuzz/FuzzSupport.h"

// One fuzz input for the TGA reader: the bytes are read as a file; what
// loads is written again as the program's 32-bit run-length file and must
// read back to the same pixels.
inline void FuzzTgaImage(const uint8_t* data, size_t size) {
  if (size == 0) return;
  CFuzzReaderScope reader;
  FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (in == nullptr) return;
  gesk::CImage32 image;
  const bool loaded = gesk::LoadTgaStream(image, in);
  std::fclose(in);
  if (!loaded) return;

  char* written = nullptr;
  size_t writtenSize = 0;
  FILE* out = open_memstream(&written, &writtenSize);
  if (out == nullptr) return;
  gesk::TgaImage tga;
  gesk::TgaInitHeader(&tga, image.Bits(), image.Width(), image.Height(), 32);
  tga.imageType = 10;
  const int code = gesk::TgaWriteImage(out, &tga);
  std::fclose(out);
  gesk::CImage32 again;
  FILE* back = fmemopen(written, writtenSize, "rb");
  const bool same =
      code == gesk::kTgaOk && back != nullptr && gesk::LoadTgaStream(again, back) &&
      again.Width() == image.Width() && again.Height() == image.Height() &&
      std::memcmp(again.Bits(), image.Bits(), size_t(image.Width()) * image.Height() * 4) == 0;
  if (back != nullptr) std::fclose(back);
  std::free(written);
  if (!same) std::abort();
}
