/*
 * Keeps a layer's own state: it copies a layer, works on the marked objects of a vector layer,
 * counts memory and holds back fills meant for the view cache. A raster layer's size lives in the
 * tile store of its kind, while a vector layer uses its own width and height fields. Copying runs
 * from properties to pixels and pyramids and then to histograms, as the later steps derive from
 * the earlier ones. The postponed fills are guarded by a lock and an atomic flag, which lets
 * readers skip the lock when nothing is pending.
 */
#include "document/MangaLayer.h"

#include <cmath>

#include "base/SysHelpers.h"
#include "document/MangaCore.h"
#include "document/MangaSystem.h"
#include "document/PyramidLevels.h"
#include "image/ImageCopyWhole.h"
#include "platform/VirtualKeys.h"

namespace gesk {

namespace {

// The three stores and their pyramids, whose levels have smaller tiles.
int64_t StoreBytes(const CImageTile32& t32, const CImageTile8& t8, const CImageTile1& t1,
                   const CMangaMipmap32& m32, const CMangaMipmap8& m8, const CMangaMipmap1& m1) {
  // Only tiles that are present count, so an empty area costs nothing. For example, ten 8bpp tiles
  // with ten 1bpp tiles of halftone bits give 163840 + 20480 = 184320 bytes before the pyramids.
  return LayerTileBytes(t32.CountTiles(), kLayer32) + LayerTileBytes(t8.CountTiles(), kLayer8) +
         LayerTileBytes(t1.CountTiles(), kLayer1) + LevelTileBytes(m32) + LevelTileBytes(m8) +
         LevelTileBytes(m1);
}

}  // namespace

CMangaLayer::CMangaLayer() {
  // Each pyramid holds the address of a store inside this same object, so a layer has to stay
  // where it was constructed.
  mipmap32_.SetSource(&pixels32_);
  mipmap8_.SetSource(&pixels8_);
  mipmap1_.SetSource(&pixels1_);
}

CMangaLayer::~CMangaLayer() = default;

int32_t CMangaLayer::GetWidth() const {
  if (!IsRaster()) return width_;
  return VisitLayerTiles(*this, [](const auto& tiles) { return tiles.Width(); });
}

int32_t CMangaLayer::GetHeight() const {
  if (!IsRaster()) return height_;
  return VisitLayerTiles(*this, [](const auto& tiles) { return tiles.Height(); });
}

// The table is not in rising order: mode 3 gives 27 while modes 4 and 5 give 25 and 26. A mode
// outside 1 to 5 falls back to entry 0, which is 22.
int32_t CMangaLayer::GetBlendOp() const {
  static constexpr int32_t kOps[6] = {22, 23, 24, 27, 25, 26};
  return prop_.mode >= 1 && prop_.mode <= 5 ? kOps[prop_.mode] : kOps[0];
}

int32_t CMangaLayer::GetClipBlendOp() const {
  static constexpr int32_t kOps[6] = {6, 8, 7, 11, 9, 10};
  return prop_.mode >= 1 && prop_.mode <= 5 ? kOps[prop_.mode] : kOps[0];
}

// The stored offset is left alone, so releasing Shift brings the smaller axis back. With Shift
// held, a move of (5, -8) reads as (0, -8); at equal distances the strict comparison lets both
// axes through.
double CMangaLayer::GetMoveOffsetX() const {
  if (IsKeyDown(VK_SHIFT) && std::fabs(prop_.moveY) > std::fabs(prop_.moveX)) return 0.0;
  return prop_.moveX;
}

double CMangaLayer::GetMoveOffsetY() const {
  if (IsKeyDown(VK_SHIFT) && std::fabs(prop_.moveX) > std::fabs(prop_.moveY)) return 0.0;
  return prop_.moveY;
}

void CMangaLayer::MarkChanged() {
  // The pixels' own refresh notes where they changed.
  changes_.Note(NRECT());
  changed_ = 1;
  changeTick_ = GetTickMs();
}

// The source must be another layer: the object list is cleared before the source's list is read.
void CMangaLayer::CopyProperties(const CMangaLayer& source, CMangaCore* document) {
  changes_.NoteAll();
  document_ = document;
  prop_ = source.prop_;
  type_ = source.type_;
  id_ = source.id_;
  group_ = source.group_;
  objectScroll_ = source.objectScroll_;
  // Asked through the getter because a raster source keeps its size in its store, not in these
  // fields.
  width_ = source.GetWidth();
  height_ = source.GetHeight();
  if (type_ == kLayer8) SetHalftone(source.prop_.halftoneType, source.prop_.halftoneLine, true);
  if (type_ == kLayerVector) {
    objects_.Clear();
    const CVectorList& from = source.objects_;
    for (int32_t i = 0; i < from.GetCount(); ++i) {
      CMangaVector* object = objects_.InsertAt(i);
      if (object) object->CopyFrom(*from.GetItem(i), document);
    }
    for (int32_t i = 0; i < from.GetCount(); ++i) objects_.SetFlag(i, from.IsFlagged(i));
  }
  CopyImageWhole(thumbnail32_, source.thumbnail32_);
  CopyImageWhole(thumbnail8_, source.thumbnail8_);
}

// A vector layer is complete after CopyProperties, which copies its objects, so the switch has
// nothing to add for it.
void CMangaLayer::CopyFrom(const CMangaLayer& source, CMangaCore* document) {
  CopyProperties(source, document);
  switch (type_) {
    case kLayer32:
      pixels32_.Assign(source.pixels32_);
      AssignLevels(mipmap32_, source.mipmap32_);
      break;
    case kLayer8:
      pixels8_.Assign(source.pixels8_);
      AssignLevels(mipmap8_, source.mipmap8_);
      // The 1bpp bits of an 8bpp layer are not copied but made again from the screen and the
      // pixels, so this has to follow the pixel assignment.
      SetHalftoneFromProperties();
      RebuildHalftone();
      break;
    case kLayer1:
      pixels1_.Assign(source.pixels1_);
      AssignLevels(mipmap1_, source.mipmap1_);
      break;
    default:
      break;
  }
  UpdateHistograms();
}

// With fewer than two marked objects the place is just after the current one; otherwise it is just
// after the highest marked one, so marks on 1 and 4 give 5.
int32_t CMangaLayer::GetVectorInsertIndex() const {
  if (objects_.CountFlagged() < 2) return objects_.GetCurrentIndex() + 1;
  for (int32_t i = objects_.GetCount() - 1; i >= 0; --i)
    if (objects_.IsFlagged(i)) return i + 1;
  return 0;
}

void CMangaLayer::SetMarkedObjects(const std::vector<int32_t>& indexes) {
  if (type_ != kLayerVector) return;
  objects_.ClearFlags();
  for (int32_t i : indexes) objects_.SetFlag(i, true);
  objects_.FixSelection();
}

// The marked objects are gathered by address first, since deleting while walking by index would
// disturb the walk. Each is then looked up afresh, and the gathered pointers are only compared,
// never followed.
void CMangaLayer::DeleteMarkedObjects() {
  if (type_ != kLayerVector) return;
  std::vector<const CMangaVector*> marked;
  for (int32_t i = 0; i < objects_.GetCount(); ++i)
    if (objects_.IsFlagged(i)) marked.push_back(objects_.GetItem(i));
  for (const CMangaVector* object : marked) {
    for (int32_t i = 0; i < objects_.GetCount(); ++i) {
      if (objects_.GetItem(i) == object) {
        objects_.Delete(i);
        break;
      }
    }
  }
}

// True means that no two marked objects differ in kind, which also holds when none is marked. In
// that case kind is left untouched, so the caller should set it beforehand.
bool CMangaLayer::GetMarkedObjectsKind(int32_t& kind) const {
  if (type_ != kLayerVector) return false;
  bool found = false;
  int32_t first = 0;
  for (int32_t i = 0; i < objects_.GetCount(); ++i) {
    if (!objects_.IsFlagged(i)) continue;
    const int32_t k = objects_.GetItem(i)->GetType();
    if (!found) {
      first = k;
      found = true;
    } else if (k != first) {
      return false;
    }
  }
  if (found) kind = first;
  return true;
}

// Averages the centres of the marked path objects, hidden ones included, and returns how many
// there were. Centres (10, 20) and (30, 60) give (20, 40) and 2; a result of 0 leaves x and y at
// 0.
int32_t CMangaLayer::GetMarkedPathCentre(double& x, double& y) const {
  x = y = 0.0;
  if (type_ != kLayerVector) return 0;
  int32_t n = 0;
  double sx = 0.0, sy = 0.0;
  for (int32_t i = 0; i < objects_.GetCount(); ++i) {
    const CMangaVector* object = objects_.GetItem(i);
    if (!objects_.IsFlagged(i) || !object->GetProp().IsPathKind()) continue;
    double cx, cy;
    object->GetCenter(cx, cy);
    sx += cx;
    sy += cy;
    ++n;
  }
  if (n > 0) {
    x = sx / n;
    y = sy / n;
  }
  return n;
}

void CMangaLayer::RotateMarkedObjects(double angle, double cx, double cy) {
  if (type_ != kLayerVector) return;
  for (int32_t i = 0; i < objects_.GetCount(); ++i) {
    if (!objects_.IsFlagged(i)) continue;
    CMangaVector* object = objects_.GetItem(i);
    // Hidden objects stay, as with a move: the finished turn's undo step
    // turns back only the visible ones. The angle still adds up on every
    // marked object, since the current one, which may be hidden, carries it.
    if (object->IsVisible()) object->RotatePath(angle, cx, cy);
    object->AddPendingRotation(angle);
  }
}

// There is no check of the layer kind or the lock here; that is left to the caller. Any nonzero
// mode is passed on as true.
void CMangaLayer::ScaleObjects(double sx, double sy, bool onlyMarked, int32_t mode) {
  for (int32_t i = 0; i < objects_.GetCount(); ++i)
    if (!onlyMarked || objects_.IsFlagged(i)) objects_.GetItem(i)->Scale(sx, sy, mode != 0);
}

// One marked, visible object of a type other than 30 is enough for a vector layer, whatever else
// is marked.
bool CMangaLayer::CanMove() const {
  if (IsLocked()) return false;
  if (IsRaster()) return true;
  if (type_ != kLayerVector) return false;
  for (int32_t i = 0; i < objects_.GetCount(); ++i) {
    const CMangaVector* object = objects_.GetItem(i);
    if (objects_.IsFlagged(i) && object->IsVisible() && object->GetType() != 30) return true;
  }
  return false;
}

// Unlike CanMove, this also accepts a marked object that is hidden.
bool CMangaLayer::HasMarkedPathObject() const {
  if (IsLocked() || type_ != kLayerVector) return false;
  for (int32_t i = 0; i < objects_.GetCount(); ++i)
    if (objects_.IsFlagged(i) && objects_.GetItem(i)->GetProp().IsPathKind()) return true;
  return false;
}

int64_t CMangaLayer::GetMemoryUse() const {
  // All three stores are counted whatever the layer's kind, because an 8bpp layer also fills the
  // 1bpp store.
  int64_t bytes = StoreBytes(pixels32_, pixels8_, pixels1_, mipmap32_, mipmap8_, mipmap1_);
  bytes += int64_t(viewCache_.CapacityBytes());  // reserved or grown beyond its size
  if (type_ == kLayerVector) {
    for (int32_t i = 0; i < objects_.GetCount(); ++i) {
      const CMangaVector* o = objects_.GetItem(i);
      bytes += StoreBytes(o->GetImageTiles32(), o->GetImageTiles8(), o->GetImageTiles1(),
                          o->GetMipmap32(), o->GetMipmap8(), o->GetMipmap1());
    }
  }
  return bytes;
}

void CMangaLayer::LeaveViewCacheFills(const std::vector<TFlatFill>& fills,
                                      const std::vector<NRECT>& rects) {
  std::lock_guard lock(viewCacheLock_);
  // Room first, so that running out of memory changes nothing.
  viewCacheFills_.reserve(fills.size());
  viewCacheRects_.reserve(rects.size());
  viewCacheFills_.assign(fills.begin(), fills.end());
  viewCacheRects_.assign(rects.begin(), rects.end());
  // Raised last, once both lists are complete; a reader that sees it goes on to
  // PaintViewCacheFills and waits there for the lock.
  viewCacheFillsLeft_.store(true, std::memory_order_release);
}

void CMangaLayer::PaintViewCacheFills() {
  std::lock_guard lock(viewCacheLock_);
  // Checked again under the lock, as another thread may have painted the fills since GetViewCache
  // looked. Relaxed order is enough because the lock already orders the accesses.
  if (!viewCacheFillsLeft_.load(std::memory_order_relaxed)) return;
  // Painted again whole should a paint be cut short: the same pixels.
  for (const NRECT& r : viewCacheRects_)
    CMangaVector::PaintFlatFills(viewCache_, viewCacheFills_, r);
  // Lowered only after the painting. The release pairs with the acquire in GetViewCache, so a
  // reader that finds the flag down and skips the lock still sees the finished pixels.
  viewCacheFillsLeft_.store(false, std::memory_order_release);
}

void CMangaLayer::DropViewCacheFills() {
  std::lock_guard lock(viewCacheLock_);
  // The lists keep their contents and capacity; they are read only while the flag is up, and the
  // next LeaveViewCacheFills overwrites them.
  viewCacheFillsLeft_.store(false, std::memory_order_release);
}

// A layer without a document stands in for its own canvas.
int32_t CMangaLayer::CanvasWidth() const { return document_ ? document_->GetWidth() : GetWidth(); }

int32_t CMangaLayer::CanvasHeight() const {
  return document_ ? document_->GetHeight() : GetHeight();
}

int32_t CMangaLayer::ThumbnailBox() const {
  const CMangaSystem* system = document_ ? document_->GetSystem() : nullptr;
  // The box is 36 when there is no document or the document has no system.
  return system ? system->GetThumbnailSize() : 36;
}

int32_t CMangaLayer::DocumentDpi() const { return document_ ? document_->GetDpi() : 600; }

}  // namespace gesk
