#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "fileio/JpegRead.h"
#include "fileio/PsdComposite.h"
#include "fileio/PsdParse.h"
#include "fileio/PsdRead.h"
#include "fileio/PsdRefusal.h"
#include "fuzz/FuzzImage.h"
#include "fuzz/FuzzSupport.h"

// Fuzz inputs for the PSD readers: the bytes are read as a PSD file. A page
// of 32760 x 32760 takes a few header bytes to claim and is rightly made, so
// the document and mask targets pass by inputs whose header asks for more
// than a million pixels, as the plain-image targets do through CFuzzImage32.

inline bool FuzzPsdSmallEnough(const uint8_t* data, size_t size) {
  if (size < 26) return true;  // refused before any size is used
  auto be32 = [&](size_t at) {
    return int64_t(data[at]) << 24 | int64_t(data[at + 1]) << 16 | int64_t(data[at + 2]) << 8 |
           data[at + 3];
  };
  const int64_t h = be32(14), w = be32(18);
  if (h > gesk::kPsdMaxSide || w > gesk::kPsdMaxSide) return true;  // refused from the header
  return w * h <= CFuzzImage32::kMaxPixels;
}

inline void FuzzPsdDocument(const uint8_t* data, size_t size) {
  // The reason for a refusal is read from any file, however large it claims
  // to be.
  gesk::ProbePsdRefusal(std::span<const uint8_t>(data, size));
  if (!FuzzPsdSmallEnough(data, size)) return;
  gesk::CMangaSystem system;
  gesk::CMangaEngine engine(nullptr, &system);
  for (const bool reduce : {false, true}) {
    if (gesk::ReadPsdDocumentBytes(data, size, engine, reduce, reduce, nullptr)) {
      // A document that opens has a layer and a current one.
      if (engine.GetLayerCount() < 1 || engine.GetCurrentLayer() == nullptr) abort();
    }
  }
}

inline void FuzzPsdComposite(const uint8_t* data, size_t size) {
  CFuzzReaderScope reader;
  CFuzzImage32 image;
  if (gesk::ReadPsdCompositeBytes(data, size, image)) {
    if (image.Width() < 1 || image.Height() < 1) abort();
  }
}

inline void FuzzPsdMono(const uint8_t* data, size_t size) {
  if (!FuzzPsdSmallEnough(data, size)) return;
  CFuzzReaderScope reader;
  gesk::CImage8 grey;
  gesk::CImage1 mono;
  gesk::ReadPsdMonoBytes(data, size, &grey, &mono);
}

inline void FuzzPsdThumbnail(const uint8_t* data, size_t size) {
  CFuzzImage32 image;
  int32_t w = 0, h = 0;
  gesk::ReadPsdThumbnailBytes(data, size, image, w, h, &gesk::DecodeJpegCallback);
}
