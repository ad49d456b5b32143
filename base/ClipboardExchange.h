#pragma once

// Text, the program's private block and the queries of the copy and paste
// commands, on the installed clipboard (base/Clipboard.h). Bitmaps are in
// image/ClipboardImage.h.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace gesk {

// The 12 bytes that open the private block; the payload follows. Integers
// are little-endian on the clipboard.
struct TClipboardBlockHeader {
  char tag[4];
  int32_t kind;
  int32_t size;  // payload bytes
};

// Kind of the marker that says the bitmap beside it is a layer copy of this
// program. The object panel's copies use kinds 100 and 101.
inline constexpr int32_t kClipboardImageMarker = 0xFF0000;

// Tag "GESK", kind 0, size 0.
void InitClipboardBlockHeader(TClipboardBlockHeader& header);

// Reads a block as it came from the clipboard: false unless it holds the
// header, the tag "GESK" and a payload size that fits the block (bytes past
// the payload are allowed). With a payload destination, the payload is copied.
bool ReadClipboardBlock(std::span<const uint8_t> block, TClipboardBlockHeader& header,
                        std::vector<uint8_t>* payload);

// The block as it goes on the clipboard: the header, then header.size bytes
// of payload (zeros when no payload is given). The size must not be negative.
std::vector<uint8_t> EncodeClipboardBlock(const TClipboardBlockHeader& header, const void* payload);

// Puts the block (header, then header.size bytes of payload, zeros when no
// payload is given), emptying the clipboard first when asked. False when the
// clipboard cannot be opened or the size is negative.
bool PutPrivateClipboardBlock(const TClipboardBlockHeader& header, const void* payload, bool empty);
// False when the clipboard cannot be opened or holds no valid block
// (ReadClipboardBlock); the payload is copied only when asked for.
bool GetPrivateClipboardBlock(TClipboardBlockHeader& header, std::vector<uint8_t>* payload);

// Empties the clipboard; nothing when it cannot be opened.
void ClearClipboard();
// Empties the clipboard and puts the text. False when it cannot be opened.
bool CopyTextToClipboard(const std::string& text);

bool ClipboardHasDib();
// A valid private block of the image marker's kind is on the clipboard.
bool ClipboardHasOwnImage();

}  // namespace gesk
