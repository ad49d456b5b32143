// The canvas view's side of its kept composites (see CKeptComposite): the
// stamp of what a composite is made from, the layers it keeps, and the view's
// compositing handed to it.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "document/LayerStack.h"
#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "view/KeptComposite.h"
#include "view/MangaView.h"

namespace gesk {

namespace {

// The view's compositing, handed to its kept composites.
class CViewComposer final : public IKeptComposer {
 public:
  explicit CViewComposer(CMangaView& view) : view_(view) {}
  void ComposePart(CImage32& target, const TComposePart& part, const NRECT& rect, int level,
                   double s, const NRECT& clip) override {
    view_.ComposePart(target, part, rect, level, s, clip);
  }
  void ComposeParts(CImage32& target, const TComposePart& part, CImage32* next,
                    const TComposePart& nextPart, const NRECT& rect, int level, double s,
                    const NRECT& clip, const TBandDone* done) override {
    view_.ComposeParts(target, part, next, nextPart, rect, level, s, clip, done);
  }

 private:
  CMangaView& view_;
};

}  // namespace

bool CMangaView::IsCompositeKept() const { return keptComposite_->IsKept(); }

int64_t CMangaView::GetHeldCompositeUseCount() const { return keptComposite_->HeldUseCount(); }

int64_t CMangaView::GetSlidCompositeCount() const { return keptComposite_->SlidCount(); }

int64_t CMangaView::GetWholeComposeCount() const { return keptComposite_->WholeCount(); }

void CMangaView::ForgetKeptComposite() {
  keptComposite_->Forget();
  vectorCaches_.MarkAllChanged();
}

int CMangaView::KeptLayerEnd() const {
  const int n = engine_ ? engine_->GetLayerCount() : 0;
  int first = n;
  for (int i = 0; i < n; ++i) {
    const CMangaLayer* layer = engine_->GetLayer(i);
    if (!layer || layer->GetType() == kLayerVector) {
      first = i;
      break;
    }
  }
  // The current layer shows preview tiles, or floating pixels go over it.
  const int current = engine_ ? engine_->GetCurrentLayerIndex() : -1;
  if ((previewing_ || moving_ || transforming_) && current >= 0) first = std::min(first, current);
  while (first > 0 && first < n && !IsGroupBreak(*engine_->GetLayer(first))) --first;
  return first;
}

void CMangaView::MakeComposeStamp(TComposeStamp& out, int level, double s) const {
  std::vector<uint64_t>& words = out.words;
  words.clear();
  out.top.clear();
  const auto put = [&words](uint64_t v) { words.push_back(v); };
  const auto putDouble = [&out](double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    out.top.push_back(bits);
  };
  const auto putPointer = [&put](const void* p) { put(uint64_t(reinterpret_cast<uintptr_t>(p))); };
  putPointer(engine_);
  out.selection = nullptr;
  out.selectionShown = false;
  if (!engine_) {
    out.layers.clear();
    return;
  }
  put(uint64_t(uint32_t(GetCanvasWidth())) << 32 | uint32_t(GetCanvasHeight()));
  const CMangaSystem* system = engine_->GetSystem();
  putPointer(system);
  if (system) {
    put(uint64_t(system->IsCheckerBackground()) | uint64_t(system->IsQuickMask()) << 1 |
        uint64_t(uint32_t(system->GetSelectionDisplay())) << 32);
    put(uint64_t(system->GetQuickMaskColor()) << 8 | system->GetQuickMaskAlpha());
    put(uint64_t(system->GetSelectColorValue()) << 8 | system->GetSelectColorAlpha());
  }
  // The preview's and the free transform's plain halftones read all
  // layers; the floating pixels and the current layer only the top.
  put(uint64_t(previewing_) | uint64_t(transforming_) << 16);
  // With no layer drawn anew, the kept composite is finished (the checker,
  // the selection and the overlays over it): a layer coming or going above
  // it changes that.
  const int end = KeptLayerEnd();
  put(uint64_t(uint32_t(engine_->GetOverlayCount())) << 32 | uint32_t(end));
  put(end == engine_->GetLayerCount());
  // Which layer is current matters only to the preview and the floating
  // pixels.
  const bool floating = previewing_ || moving_ || transforming_;
  out.top.push_back(uint64_t(moving_) | uint64_t(cut_) << 8 |
                    uint64_t(uint32_t(floating ? engine_->GetCurrentLayerIndex() : -1)) << 32);
  if (moving_ || transforming_) {
    putDouble(moveX_), putDouble(moveY_), putDouble(GetMoveOffsetX()), putDouble(GetMoveOffsetY());
    putDouble(transformX_), putDouble(transformY_), putDouble(transformAngle_);
    putDouble(transformScaleX_), putDouble(transformScaleY_);
    out.top.push_back(uint64_t(uint32_t(box_.x)) << 32 | uint32_t(box_.y));
    out.top.push_back(uint64_t(uint32_t(box_.width)) << 32 | uint32_t(box_.height));
    out.top.push_back(uint64_t(uint32_t(boxOriginX_)) << 32 | uint32_t(boxOriginY_));
  }
  const CMangaSelect* selection = engine_->GetCurrentSelection();
  putPointer(selection);
  out.selection = selection;
  if (selection) {
    out.selectionJournal = selection->GetChanges().Id();
    out.selectionCount = selection->GetChanges().Count();
    out.selectionShown = system && !transforming_ && selection->GetMask().HasAnyTile() &&
                         (system->IsQuickMask() || (system->GetSelectionDisplay() & 2) != 0);
  }
  // Each layer overwrites the entry it had last time: the kept name's
  // storage takes the new name without allocating.
  out.layers.resize(size_t(std::max(0, engine_->GetLayerCount())));
  for (size_t i = 0; i < out.layers.size(); ++i) {
    TLayerStamp& stamp = out.layers[i];
    CMangaLayer* layer = engine_->GetLayer(int32_t(i));
    stamp.layer = layer;
    stamp.bounds.Clear();
    if (!layer) continue;
    stamp.journal = layer->GetChanges().Id();
    stamp.changeCount = layer->GetChangeCount();
    stamp.type = layer->GetType(), stamp.id = layer->GetId(), stamp.group = layer->GetGroup();
    stamp.moveOffsetX = layer->GetMoveOffsetX(), stamp.moveOffsetY = layer->GetMoveOffsetY();
    stamp.prop = layer->GetProperties();
    if (level < 0) continue;
    stamp.bounds = CKeptComposite::LayerBounds(*layer, stamp, level, s);
  }
}

CImage32* CMangaView::UpdateComposite(const NRECT& I, int level, double s, NRECT& changed,
                                      bool& all, std::vector<NRECT>& pieces, const TBandDone* done,
                                      bool* bandsDone) {
  CKeptComposite::TRequest request;
  request.rect = I;
  request.level = level;
  request.s = s;
  request.count = engine_->GetLayerCount();
  request.end = KeptLayerEnd();
  MakeComposeStamp(stampScratch_, level, s);
  request.now = &stampScratch_;
  // Preview tiles change in place, and a free transform is drawn over the
  // whole picture: both composite all of the layers drawn anew.
  request.topChangedAll = previewing_ || transforming_ || vectorCaches_.ChangedAll();
  request.vectorChanges = &vectorCaches_.Changed();
  request.done = done;
  CViewComposer composer(*this);
  CKeptComposite::TResult result;
  CImage32* composite = keptComposite_->Update(composer, request, pieces, result);
  changed = result.changed;
  all = result.all;
  if (bandsDone) *bandsDone = result.bandsDone;
  if (result.composed) ++composeCount_;
  // The finished composite took in where the vector caches changed.
  if (composite && request.end != request.count) vectorCaches_.ForgetChanges();
  return composite;
}

}  // namespace gesk
