/*
 * Packs a tagged header and payload into one block of bytes and moves such blocks, and plain text,
 * through the installed clipboard. Each function that touches the clipboard holds a
 * CClipboardOpen, which closes it on every return path. Because opens must not nest, none of them
 * calls another while its own is still alive.
 */
#include "base/ClipboardExchange.h"

#include <cassert>
#include <cstring>

#include "base/Clipboard.h"
#include "base/LittleEndian.h"

namespace gesk {

namespace {

constexpr char kTag[4] = {'G', 'E', 'S', 'K'};
// Four bytes each for the tag, the kind and the size, the numbers little-endian.
constexpr size_t kHeaderBytes = 12;

}  // namespace

void InitClipboardBlockHeader(TClipboardBlockHeader& header) {
  std::memcpy(header.tag, kTag, 4);
  header.kind = 0;
  header.size = 0;
}

// The header is filled in before it is checked, so it may change even when the result is false;
// the payload is replaced only on success.
bool ReadClipboardBlock(std::span<const uint8_t> block, TClipboardBlockHeader& header,
                        std::vector<uint8_t>* payload) {
  if (block.size() < kHeaderBytes) return false;
  std::memcpy(header.tag, block.data(), 4);
  header.kind = static_cast<int32_t>(LoadLE32(block.data() + 4));
  header.size = static_cast<int32_t>(LoadLE32(block.data() + 8));
  if (std::memcmp(header.tag, kTag, 4) != 0) return false;
  // Another program's block, or a damaged one, may claim more than it holds.
  if (header.size < 0 || size_t(header.size) > block.size() - kHeaderBytes) return false;
  if (payload) {
    const uint8_t* first = block.data() + kHeaderBytes;
    payload->assign(first, first + header.size);
  }
  return true;
}

// A null payload with a positive size leaves that many zero bytes. The tag comes from the header,
// so a header not set up by InitClipboardBlockHeader may give a block that ReadClipboardBlock
// rejects.
std::vector<uint8_t> EncodeClipboardBlock(const TClipboardBlockHeader& header,
                                          const void* payload) {
  assert(header.size >= 0);
  std::vector<uint8_t> block(kHeaderBytes + size_t(header.size), 0);
  std::memcpy(block.data(), header.tag, 4);
  StoreLE32(block.data() + 4, static_cast<uint32_t>(header.kind));
  StoreLE32(block.data() + 8, static_cast<uint32_t>(header.size));
  if (payload && header.size > 0) std::memcpy(block.data() + kHeaderBytes, payload, header.size);
  return block;
}

bool PutPrivateClipboardBlock(const TClipboardBlockHeader& header, const void* payload,
                              bool empty) {
  // Checked before opening, so a bad size cannot empty the clipboard or reach the assertion in
  // EncodeClipboardBlock.
  if (header.size < 0) return false;
  CClipboardOpen clipboard;
  if (!clipboard) return false;
  if (empty) clipboard->Empty();
  clipboard->SetData(TClipboardFormat::Private, EncodeClipboardBlock(header, payload));
  return true;
}

bool GetPrivateClipboardBlock(TClipboardBlockHeader& header, std::vector<uint8_t>* payload) {
  CClipboardOpen clipboard;
  if (!clipboard) return false;
  std::vector<uint8_t> block;
  if (!clipboard->GetData(TClipboardFormat::Private, block)) return false;
  return ReadClipboardBlock(block, header, payload);
}

void ClearClipboard() {
  CClipboardOpen clipboard;
  if (clipboard) clipboard->Empty();
}

bool CopyTextToClipboard(const std::string& text) {
  CClipboardOpen clipboard;
  if (!clipboard) return false;
  clipboard->Empty();
  std::vector<uint8_t> bytes(text.begin(), text.end());
  bytes.push_back(0);
  clipboard->SetData(TClipboardFormat::Text, std::move(bytes));
  return true;
}

bool ClipboardHasDib() {
  CClipboardOpen clipboard;
  return clipboard && clipboard->HasFormat(TClipboardFormat::Dib);
}

bool ClipboardHasOwnImage() {
  TClipboardBlockHeader header;
  // The kind is read only after the block has passed its checks; until then the header is
  // uninitialised.
  return GetPrivateClipboardBlock(header, nullptr) && header.kind == kClipboardImageMarker;
}

}  // namespace gesk
