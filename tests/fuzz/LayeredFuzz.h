#pragma once

// Fuzz inputs for the layered document's readers: its XML part against a
// fixed binary part, its pixel streams, and the packed single file.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/BitStream.h"
#include "docfile/LayeredDocument.h"
#include "docfile/LayeredPair.h"
#include "docfile/PackedDocument.h"
#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "document/Packer.h"
#include "fileio/TileStream.h"
#include "fuzz/FuzzSupport.h"
#include "image/Image32.h"

// The binary part every XML input is read with: a thumbnail, a tile stream
// and a row stream under the names the corpus uses.
inline std::string FuzzLayeredBinaryPart(const std::string& xmlPath) {
  const std::string path = gesk::LayeredBinaryPath(xmlPath);
  gesk::CPackerEncode chunks;
  if (!chunks.Open(path)) abort();
  uint8_t thumb[16 * 8 * 4] = {};
  chunks.WriteChunk(thumb, sizeof(thumb), "thumb", 1);
  gesk::CImageTile32 tiles;
  tiles.Resize(300, 200);
  tiles.SetPixel(250, 150, 0xFF102030u);
  gesk::CBitStream tileStream(1024), rowStream(1024);
  gesk::WriteTileStream32(tiles, tileStream);
  gesk::WriteRowStream32(tiles, rowStream);
  chunks.WriteChunk(tileStream.GetData(), uint32_t(tileStream.GetSize()), "layer0img", 0);
  chunks.WriteChunk(rowStream.GetData(), uint32_t(rowStream.GetSize()), "layer1img", 1);
  if (!chunks.Close()) abort();
  return path;
}

inline void FuzzLayeredXml(const uint8_t* data, size_t size) {
  GuardXmlParsing();
  CFuzzReaderScope reader;
  static const std::string xml = FuzzScratchPath("layered.kvx");
  static const std::string binary = FuzzLayeredBinaryPart(xml);
  if (!FuzzWriteFile(xml, data, size)) return;
  gesk::CMangaSystem system;
  gesk::CMangaEngine document(nullptr, &system);
  gesk::TOpenResult result;
  if (gesk::ReadLayeredDocument(document, xml, nullptr, result, nullptr)) {
    if (document.GetLayerCount() < 1 || document.GetLayerCount() > 256) abort();
    if (document.GetCurrentLayer() == nullptr) abort();
  }
  gesk::CImage32 thumb;
  int32_t w = 0, h = 0;
  if (gesk::ReadLayeredDocumentThumbnail(thumb, xml, w, h) &&
      (thumb.Width() > 256 || thumb.Height() > 256)) {
    abort();
  }
  unlink(xml.c_str());
}

// The first byte picks the depth, the second a width step; the rest is the
// stream, read as a tile stream and as a row stream.
inline void FuzzPixelStreams(const uint8_t* data, size_t size) {
  if (size < 2) return;
  const int width = 1 + data[1] * 3;
  const uint8_t* stream = data + 2;
  const size_t length = size - 2;
  switch (data[0] % 3) {
    case 0: {
      gesk::CImageTile32 t;
      t.Resize(width, 300);
      gesk::ReadTileStream32(t, stream, length);
      t.Resize(width, 300);
      gesk::ReadRowStream32(t, stream, length);
      break;
    }
    case 1: {
      gesk::CImageTile8 t;
      t.Resize(width, 300);
      gesk::ReadTileStream8(t, stream, length);
      t.Resize(width, 300);
      gesk::ReadRowStream8(t, stream, length);
      break;
    }
    default: {
      gesk::CImageTile1 t;
      t.Resize(width, 300);
      gesk::ReadTileStream1(t, stream, length);
      t.Resize(width, 300);
      gesk::ReadRowStream1(t, stream, length);
      break;
    }
  }
}

inline void FuzzPackedDocument(const uint8_t* data, size_t size) {
  GuardXmlParsing();
  CFuzzReaderScope reader;
  static const std::string path = FuzzScratchPath("packed.kvp");
  uint32_t x = 0, b = 0;
  if (gesk::ParsePackedHeader(data, size, size, x, b) &&
      uint64_t(gesk::kPackedHeaderSize) + x + b > size) {
    abort();
  }
  if (!FuzzWriteFile(path, data, size)) return;
  // The thumbnail read in place answers what the unpacked pair gives.
  gesk::CImage32 thumb, pairThumb;
  int32_t w = 0, h = 0, pairW = 0, pairH = 0;
  const bool read = gesk::ReadPackedDocumentThumbnail(thumb, path, w, h);
  std::string xml, binary;
  const bool pairRead = gesk::UnpackPackedDocument(path, xml, binary) &&
                        gesk::ReadLayeredDocumentThumbnail(pairThumb, xml, pairW, pairH);
  if (!xml.empty()) gesk::RemoveUnpackedDocument(xml, binary);
  if (read != pairRead) abort();
  if (read) {
    if (w != pairW || h != pairH || thumb.Width() != pairThumb.Width() ||
        thumb.Height() != pairThumb.Height())
      abort();
    for (int y = 0; y < thumb.Height(); ++y)
      if (memcmp(thumb.RowAddress(y), pairThumb.RowAddress(y), size_t(thumb.Width()) * 4) != 0)
        abort();
  }
  gesk::CMangaSystem system;
  gesk::CMangaEngine document(nullptr, &system);
  gesk::TOpenResult result;
  gesk::ReadPackedDocument(document, path, nullptr, result, nullptr);
  unlink(path.c_str());
}
