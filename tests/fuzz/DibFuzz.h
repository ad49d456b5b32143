#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/Clipboard.h"
#include "base/ClipboardExchange.h"
#include "image/ClipboardImage.h"
#include "image/Dib.h"
#include "image/DibBlock.h"

// One fuzz input as clipboard data from another program: pasted as a bitmap
// into images of every depth, read as a bitmap file, and read as the private
// block. The reads must stay inside the input and agree with what the
// header promised.
inline void FuzzDibInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  gesk::CMemoryClipboard clipboard;
  gesk::CClipboardScope scope(clipboard);
  clipboard.SetData(gesk::TClipboardFormat::Dib, bytes);
  clipboard.SetData(gesk::TClipboardFormat::Private, bytes);

  gesk::CImage32 image32;
  gesk::CImage8 image8;
  gesk::CImage1 image1;
  int depth = 0;
  if (gesk::PasteDibFromClipboard(&image32, &image8, &image1, depth)) {
    const gesk::CDIB dib(bytes);
    if (!dib.IsValid()) __builtin_trap();
  }

  std::vector<uint8_t> packed;
  if (gesk::DibFromBmpFile(bytes, packed)) {
    // What the file gave is a packed bitmap the reader takes.
    const gesk::CDIB dib(packed);
    if (!dib.IsValid()) __builtin_trap();
    gesk::CImage32 again;
    if (dib.BitCount() >= 16 && again.Resize(dib.Width(), dib.Height())) dib.CopyTo32(again);
  }

  gesk::TClipboardBlockHeader header;
  std::vector<uint8_t> payload;
  if (gesk::GetPrivateClipboardBlock(header, &payload) && size_t(header.size) != payload.size()) {
    __builtin_trap();
  }
}
