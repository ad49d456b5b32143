#pragma once

// Copy, cut and paste of vector objects between the vector layers of the open
// document windows. The clipboard carries only a reference (the source
// window's id, the layer index, the layer's object count and the indexes of
// the selected objects) in the private block under kinds 100 (copy) and 101
// (cut); the objects are copied from the source layer when pasted. A cut
// leaves its objects in place, marked, until they are pasted.

#include <cstdint>
#include <span>
#include <vector>

#include "document/RefreshFlags.h"

namespace gesk {

class CMangaEngine;
class CMangaUndo;
class CMangaVector;

inline constexpr int32_t kObjectCopyKind = 100;
inline constexpr int32_t kObjectCutKind = 101;

// One open document window as the clipboard sees it. Ids are unique within
// the process and never 0.
struct TObjectClipWindow {
  uint32_t id = 0;
  CMangaEngine* document = nullptr;
  CMangaUndo* undo = nullptr;
};

// The reference a block holds.
struct TObjectClipRef {
  int32_t kind = 0;  // 100 copy, 101 cut
  uint32_t window = 0;
  int32_t layer = 0;
  int32_t count = 0;  // objects the layer held at the copy
  std::vector<int32_t> indexes;
};

// The whole block (header and payload) for the reference.
std::vector<uint8_t> EncodeObjectClipBlock(const TObjectClipRef& ref);
// Reads a block as it came from the clipboard: false unless it holds the tag,
// kind 100 or 101 and a payload of exactly 16 + 4 n bytes (n >= 0) within
// the data.
bool ParseObjectClipBlock(std::span<const uint8_t> block, TObjectClipRef& ref);

// A valid copy or cut block, written by this process, is on the clipboard.
bool CanPasteObjects();

// Writes a copy (or cut) block for the current vector layer of the active
// window and refreshes the cut marks. False, writing nothing, when the
// active document's current layer is not a vector layer or the clipboard
// cannot be opened.
bool CopyObjects(const TObjectClipWindow& active, std::span<const TObjectClipWindow> windows);
bool CutObjects(const TObjectClipWindow& active, std::span<const TObjectClipWindow> windows);

// The block checked against the open windows.
struct TObjectClipRead {
  bool valid = false;
  int32_t kind = 0;
  const TObjectClipWindow* source = nullptr;
  int32_t layer = -1;
  std::vector<int32_t> indexes;        // block order
  std::vector<CMangaVector*> objects;  // the objects they name
};
TObjectClipRead ReadObjectClipboard(std::span<const TObjectClipWindow> windows);

// What a paste did: the refresh flags for the main window (0 when nothing
// was pasted) and, after a cut, the source document whose view must
// re-render its vector caches.
struct TObjectPasteResult {
  TRefreshFlags flags = 0;
  int32_t pasted = 0;
  const TObjectClipWindow* cutSource = nullptr;
};
// Pastes into the current vector layer of the active window. A stale or
// foreign block is cleared and the cut marks go.
TObjectPasteResult PasteObjects(const TObjectClipWindow& active,
                                std::span<const TObjectClipWindow> windows);

// Clears the cut marks of every open document, then marks the objects of a
// valid cut block.
void MarkCutObjects(std::span<const TObjectClipWindow> windows);
// Writes a cleared block (kind 0, no payload) beside whatever else is there.
void ClearObjectClipboard();

}  // namespace gesk
