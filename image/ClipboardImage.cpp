/*
 * Carries layer pixels between images and the clipboard's device-independent bitmap. On a copy,
 * rows go from the tiles through the image's own row buffer into a bitmap block, which is then
 * placed on the clipboard with a marker block after it. On a paste, the block is read back, its
 * bit count picks one of three target images, and that image is resized before the pixels are
 * converted into it.
 */
#include "image/ClipboardImage.h"

#include <cstring>

#include "base/Clipboard.h"
#include "base/ClipboardExchange.h"
#include "image/BitTable.h"
#include "image/Dib.h"
#include "image/DibBlock.h"

namespace gesk {

namespace {

// Rows pass through the tiled image's row buffer; each depth writes one row.
template <class TTiles, class WriteRow>
std::vector<uint8_t> BuildDib(TTiles* image, int bitCount, std::span<const uint32_t> palette,
                              WriteRow writeRow) {
  // A null image counts as 0 x 0, so the row loop never runs and the pointer is never followed.
  const int w = image ? image->Width() : 0, h = image ? image->Height() : 0;
  CDibBlock block;
  if (!block.Create(w, h, bitCount, palette)) return {};
  for (int y = 0; y < h; ++y) {
    // Each load overwrites the one row buffer the image owns, so a row has to be written out
    // before the next is loaded.
    image->LoadRow(0, y, w);
    writeRow(image->RowBuffer(), block.Row(y), w);
  }
  return std::move(block.Bytes());
}

// Failing to open leaves the old clipboard contents alone, but an empty bitmap is refused only
// after they have been cleared.
bool CopyDibToClipboard(std::vector<uint8_t> dib) {
  CClipboardOpen clipboard;
  if (!clipboard) return false;
  clipboard->Empty();
  if (dib.empty()) return false;
  clipboard->SetData(TClipboardFormat::Dib, std::move(dib));
  TClipboardBlockHeader marker;
  InitClipboardBlockHeader(marker);
  marker.kind = kClipboardImageMarker;
  clipboard->SetData(TClipboardFormat::Private, EncodeClipboardBlock(marker, nullptr));
  return true;
}

// Sizes the image to the bitmap and fills it; no image asks for the depth alone.
template <class TImage>
bool PasteInto(TImage* image, const CDIB& dib, void (CDIB::*convert)(TImage&) const) {
  if (!image) return true;
  if (!image->Resize(dib.Width(), dib.Height())) return false;
  (dib.*convert)(*image);
  return true;
}

}  // namespace

std::vector<uint8_t> BuildDib32FromTiles(CImageTile32* image) {
  return BuildDib(image, 32, {}, [](const uint8_t* src, uint8_t* dst, int w) {
    std::memcpy(dst, src, size_t(w) * 4);  // the pixels' own bytes B, G, R, A
  });
}

std::vector<uint8_t> BuildDib8FromTiles(CImageTile8* image) {
  uint32_t palette[256];
  // The multiplication copies one grey into all three colour bytes: entry 55 is 200, or 0xC8, and
  // becomes 0xC8C8C8.
  for (uint32_t i = 0; i < 256; ++i) palette[i] = (255 - i) * 0x010101u;
  return BuildDib(image, 8, palette,
                  [](const uint8_t* src, uint8_t* dst, int w) { std::memcpy(dst, src, w); });
}

std::vector<uint8_t> BuildDib1FromTiles(CImageTile1* image) {
  static constexpr uint32_t kPalette[2] = {0x000000u, 0xFFFFFFu};
  return BuildDib(image, 1, kPalette, [](const uint8_t* src, uint8_t* dst, int w) {
    // Rounds up to whole bytes, so 10 pixels take 2. Bitmaps keep the leftmost pixel in the
    // highest bit: a source byte 0x01 is reversed to 0x80 and inverted to 0x7F, which leaves that
    // pixel 0, black in the palette.
    for (int k = 0; k < (w + 7) / 8; ++k) {
      uint8_t b = src[k];
      ReverseBitOrder(b);
      dst[k] = uint8_t(~b);
    }
  });
}

bool CopyTiledImage32ToClipboard(CImageTile32& image) {
  return CopyDibToClipboard(BuildDib32FromTiles(&image));
}

bool CopyTiledImage8ToClipboard(CImageTile8& image) {
  return CopyDibToClipboard(BuildDib8FromTiles(&image));
}

bool CopyTiledImage1ToClipboard(CImageTile1& image) {
  return CopyDibToClipboard(BuildDib1FromTiles(&image));
}

bool ReadDibFromClipboard(std::vector<uint8_t>& block) {
  CClipboardOpen clipboard;
  return clipboard && clipboard->GetData(TClipboardFormat::Dib, block);
}

bool PasteDibFromClipboard(CImage32* image32, CImage8* image8, CImage1* image1, int& depth) {
  std::vector<uint8_t> data;
  if (!ReadDibFromClipboard(data)) return false;
  const CDIB dib(data);
  switch (dib.BitCount()) {
    case 1:
      // Set before the paste is tried, so the depth is reported even when the image is null or
      // cannot be resized. An unsupported bit count leaves it untouched.
      depth = 1;
      return PasteInto(image1, dib, &CDIB::CopyTo1);
    case 8:
      depth = 8;
      return PasteInto(image8, dib, &CDIB::CopyTo8);
    case 16:
    case 24:
    case 32:
      depth = 32;
      return PasteInto(image32, dib, &CDIB::CopyTo32);
    default:
      return false;
  }
}

}  // namespace gesk
