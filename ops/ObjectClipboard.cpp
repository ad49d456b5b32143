/*
 * Turns a selection of vector objects into a small reference block and later resolves that block
 * against the open windows. CopyObjects and CutObjects encode it through WriteBlock; PasteObjects
 * gets it back through ReadObjectClipboard, which parses it, finds the source window and layer and
 * yields pointers to the objects still living there. Cut marks are never kept in step by hand:
 * MarkCutObjects derives them anew from the clipboard, so it has to run after each change of the
 * block.
 */
#include "ops/ObjectClipboard.h"

#include <algorithm>
#include <cstring>

#include "base/Clipboard.h"
#include "base/ClipboardExchange.h"
#include "base/LittleEndian.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaUndo.h"

namespace gesk {

namespace {

// The tag, the kind and the payload size, four bytes each.
constexpr size_t kHeaderBytes = 12;
// Window id, layer index, object count and number of indexes, four bytes each. The indexes follow,
// so three of them make a payload of 28 bytes and a block of 40.
constexpr size_t kFixedPayload = 16;

int32_t LoadI32(const uint8_t* p) { return static_cast<int32_t>(LoadLE32(p)); }

void PutI32(std::vector<uint8_t>& out, uint32_t value) {
  uint8_t bytes[4];
  StoreLE32(bytes, value);
  out.insert(out.end(), bytes, bytes + 4);
}

// The block on the clipboard when this process wrote it.
bool ReadOwnBlock(TObjectClipRef& ref) {
  CClipboardOpen clipboard;
  // Window ids are unique only within the process, so a block from another process could match a
  // window here by chance. It is turned away before it is parsed.
  if (!clipboard || !clipboard->OwnsContent()) return false;
  std::vector<uint8_t> block;
  if (!clipboard->GetData(TClipboardFormat::Private, block)) return false;
  return ParseObjectClipBlock(block, ref);
}

// Every check on the document and layer comes before Empty, so a refused copy leaves the clipboard
// as it was. A layer with nothing selected still writes a block, with no indexes, and returns
// true.
bool WriteBlock(int32_t kind, const TObjectClipWindow& active) {
  CMangaEngine* document = active.document;
  if (document == nullptr) return false;
  const CMangaLayer* layer = document->GetCurrentLayer();
  if (layer == nullptr || layer->GetType() != kLayerVector) return false;
  TObjectClipRef ref;
  ref.kind = kind;
  ref.window = active.id;
  ref.layer = document->GetCurrentLayerIndex();
  const CVectorList& objects = layer->GetVectorList();
  ref.count = objects.GetCount();
  for (int32_t i = 0; i < ref.count; ++i)
    if (objects.IsFlagged(i)) ref.indexes.push_back(i);
  CClipboardOpen clipboard;
  if (!clipboard) return false;
  clipboard->Empty();
  clipboard->SetData(TClipboardFormat::Private, EncodeObjectClipBlock(ref));
  return true;
}

// The result points into the caller's array and is good only as long as that array is. Id 0 is the
// default of an unfilled window and matches nothing.
const TObjectClipWindow* FindWindow(std::span<const TObjectClipWindow> windows, uint32_t id) {
  if (id == 0) return nullptr;
  for (const TObjectClipWindow& window : windows)
    if (window.id == id && window.document != nullptr) return &window;
  return nullptr;
}

}  // namespace

std::vector<uint8_t> EncodeObjectClipBlock(const TObjectClipRef& ref) {
  std::vector<uint8_t> out;
  out.reserve(kHeaderBytes + kFixedPayload + 4 * ref.indexes.size());
  for (const char c : {'G', 'E', 'S', 'K'}) out.push_back(uint8_t(c));
  PutI32(out, uint32_t(ref.kind));
  PutI32(out, uint32_t(kFixedPayload + 4 * ref.indexes.size()));
  PutI32(out, ref.window);
  PutI32(out, uint32_t(ref.layer));
  PutI32(out, uint32_t(ref.count));
  PutI32(out, uint32_t(ref.indexes.size()));
  for (int32_t index : ref.indexes) PutI32(out, uint32_t(index));
  return out;
}

// Fills ref only after the last check, so on false the caller's ref is unchanged.
bool ParseObjectClipBlock(std::span<const uint8_t> block, TObjectClipRef& ref) {
  if (block.size() < kHeaderBytes || std::memcmp(block.data(), "GESK", 4) != 0) return false;
  const int32_t kind = LoadI32(block.data() + 4);
  const int32_t size = LoadI32(block.data() + 8);
  if (kind != kObjectCopyKind && kind != kObjectCutKind) return false;
  // The signed comparison comes first and stops a negative size before the cast to size_t. The
  // subtraction cannot wrap because the block was found to hold a header. Bytes beyond the stated
  // size are ignored.
  if (size < int32_t(kFixedPayload) || size_t(size) > block.size() - kHeaderBytes) return false;
  const uint8_t* payload = block.data() + kHeaderBytes;
  const int32_t n = LoadI32(payload + 12);
  // The index count must agree with the size: 28 bytes give (28 - 16) / 4 = 3 with no remainder.
  // This also bounds n by the data present before the resize below.
  if (n < 0 || (size_t(size) - kFixedPayload) / 4 != size_t(n) ||
      (size_t(size) - kFixedPayload) % 4 != 0)
    return false;
  ref.kind = kind;
  ref.window = LoadLE32(payload);
  ref.layer = LoadI32(payload + 4);
  ref.count = LoadI32(payload + 8);
  ref.indexes.resize(size_t(n));
  for (int32_t k = 0; k < n; ++k) ref.indexes[size_t(k)] = LoadI32(payload + 16 + 4 * k);
  return true;
}

bool CanPasteObjects() {
  TObjectClipRef ref;
  return ReadOwnBlock(ref);
}

bool CopyObjects(const TObjectClipWindow& active, std::span<const TObjectClipWindow> windows) {
  const bool written = WriteBlock(kObjectCopyKind, active);
  // Runs even when the write failed: a new copy block ends the marks of an earlier cut, while a
  // cut block that is still there gets its marks again.
  MarkCutObjects(windows);
  return written;
}

bool CutObjects(const TObjectClipWindow& active, std::span<const TObjectClipWindow> windows) {
  const bool written = WriteBlock(kObjectCutKind, active);
  MarkCutObjects(windows);
  return written;
}

// Each early return leaves valid false, but objects may already be partly filled by then, so
// callers must test valid first. The object pointers lead to the source layer's own objects, not
// to copies.
TObjectClipRead ReadObjectClipboard(std::span<const TObjectClipWindow> windows) {
  TObjectClipRead read;
  TObjectClipRef ref;
  if (!ReadOwnBlock(ref)) return read;
  const TObjectClipWindow* source = FindWindow(windows, ref.window);
  if (source == nullptr) return read;
  const CMangaLayer* layer = source->document->GetLayer(ref.layer);
  if (layer == nullptr || layer->GetType() != kLayerVector) return read;
  const CVectorList& objects = layer->GetVectorList();
  // The indexes mean something only in the list they were taken from. A block written for 5
  // objects is stale once the layer holds 4.
  if (objects.GetCount() != ref.count) return read;
  for (int32_t index : ref.indexes) {
    if (index < 0 || index >= ref.count) return read;
    read.objects.push_back(objects.GetItem(index));
  }
  read.valid = true;
  read.kind = ref.kind;
  read.source = source;
  read.layer = ref.layer;
  read.indexes = std::move(ref.indexes);
  return read;
}

TObjectPasteResult PasteObjects(const TObjectClipWindow& active,
                                std::span<const TObjectClipWindow> windows) {
  TObjectPasteResult result;
  CMangaEngine* target = active.document;
  CMangaLayer* layer = target != nullptr ? target->GetCurrentLayer() : nullptr;
  const TObjectClipRead read = ReadObjectClipboard(windows);
  if (!read.valid || layer == nullptr || layer->GetType() != kLayerVector) {
    ClearObjectClipboard();
    MarkCutObjects(windows);
    return result;
  }
  const int32_t t = target->GetCurrentLayerIndex();
  CMangaLayer* source = read.source->document->GetLayer(read.layer);
  const bool cut = read.kind == kObjectCutKind;
  const bool sameWindow = read.source->id == active.id;
  // Recorded before either layer changes. Within one window a cut and its paste form a single step
  // over both layers; between windows each undo gets its own, the source's further down.
  if (active.undo != nullptr) {
    if (cut && sameWindow)
      active.undo->PushVectorCutPaste(*source, *layer, read.layer, t, "Cut/Paste Vector");
    else
      active.undo->PushLayer(*layer, t, "Paste Vector");
  }

  // Objects that no longer fit are skipped; a cut then takes from the
  // source only what it pasted.
  CVectorList& list = layer->GetVectorList();
  std::vector<int32_t> added;
  // Pointers rather than indexes, since source and target may be the same layer, where Add and
  // Delete change positions. The loop below finds each object again by its address.
  std::vector<const CMangaVector*> taken;
  for (size_t k = 0; k < read.objects.size(); ++k) {
    int32_t index = 0;
    CMangaVector* object = list.Add(index);
    if (object == nullptr) continue;
    object->CopyFrom(*read.objects[k], target);
    added.push_back(index);
    taken.push_back(read.objects[k]);
  }
  result.pasted = int32_t(added.size());
  layer->UpdateVectorPreview();
  layer->UpdateThumbnail();
  target->ClearCutMarks();
  layer->SetMarkedObjects(added);

  if (cut) {
    // Has to precede the deletions. In the same window the combined step above already covers the
    // source layer.
    if (!sameWindow && read.source->undo != nullptr)
      read.source->undo->PushLayer(*source, read.layer, "Cut Vector");
    CVectorList& from = source->GetVectorList();
    for (const CMangaVector* object : taken) {
      for (int32_t i = 0; i < from.GetCount(); ++i) {
        if (from.GetItem(i) == object) {
          from.Delete(i);
          break;
        }
      }
    }
    source->UpdateVectorPreview();
    source->UpdateThumbnail();
    result.cutSource = read.source;
    // A cut can be pasted once. The block is cleared first, so that MarkCutObjects finds no cut
    // and only removes marks.
    ClearObjectClipboard();
    MarkCutObjects(windows);
  }
  result.flags = RF_DOCUMENT_CHANGED | RF_LAYER_LAYOUT | RF_OBJECT_LAYOUT | RF_NAVI_LAYOUT;
  return result;
}

void MarkCutObjects(std::span<const TObjectClipWindow> windows) {
  for (const TObjectClipWindow& window : windows)
    if (window.document != nullptr) window.document->ClearCutMarks();
  const TObjectClipRead read = ReadObjectClipboard(windows);
  if (!read.valid || read.kind != kObjectCutKind) return;
  for (CMangaVector* object : read.objects) object->SetCutMark(true);
}

void ClearObjectClipboard() {
  CClipboardOpen clipboard;
  if (!clipboard) return;
  TClipboardBlockHeader header;
  InitClipboardBlockHeader(header);
  // Kind 0 is neither copy nor cut, so ParseObjectClipBlock refuses this block from now on.
  clipboard->SetData(TClipboardFormat::Private, EncodeClipboardBlock(header, nullptr));
}

}  // namespace gesk
