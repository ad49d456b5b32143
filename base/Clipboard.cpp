/*
 * Chooses which clipboard the program talks to, through one process-wide pointer, and implements
 * the in-memory one used while that pointer is null.
 */
#include "base/Clipboard.h"

#include <cassert>

namespace gesk {

namespace {

// Returns a reference to the pointer itself, so the same function serves for reading and replacing
// it.
CClipboard*& Installed() {
  static CClipboard* installed = nullptr;
  return installed;
}

CMemoryClipboard& DefaultClipboard() {
  static CMemoryClipboard clipboard;
  return clipboard;
}

}  // namespace

bool CMemoryClipboard::Open() {
  assert(!open_ && "the clipboard is already open");
  if (locked_) return false;
  open_ = true;
  return true;
}

bool CMemoryClipboard::GetData(TClipboardFormat format, std::vector<uint8_t>& data) {
  auto it = formats_.find(format);
  if (it == formats_.end()) return false;
  data = it->second;
  return true;
}

void CMemoryClipboard::SetData(TClipboardFormat format, std::vector<uint8_t> data) {
  formats_[format] = std::move(data);
  foreign_ = false;
}

CClipboard& GetClipboard() {
  CClipboard* installed = Installed();
  return installed ? *installed : DefaultClipboard();
}

void SetClipboard(CClipboard* clipboard) { Installed() = clipboard; }

// The old pointer is saved before the body replaces it; it may be null, which restores the
// in-memory clipboard.
CClipboardScope::CClipboardScope(CClipboard& clipboard) : previous_(Installed()) {
  SetClipboard(&clipboard);
}

CClipboardScope::~CClipboardScope() { SetClipboard(previous_); }

}  // namespace gesk
