#pragma once

// The bands a canvas view's composites are made in, over the threads, and
// the clip groups' pictures each thread draws its bands' groups in.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/Parallel.h"
#include "base/TakeInOrder.h"
#include "view/BandGroup.h"

namespace gesk {

// Holds: one group picture per thread that composes bands (grown to the
// threads a composite uses, never shrunk, reserved for the widest composite
// the view's zoom steps make); whether a clip group's other layers are drawn
// only under its base's tiles; how many group pictures were so flushed.
// Stale: a group picture holds nothing between bands (a band clears what it
// drew); one that could not be had for a band leaves that band without its
// clip groups, which TakeRefusal reports once: the composite made meanwhile
// is then not kept.
// Written by: the view's composites (ForEachBand, each thread its own
// picture) and the sizing of its render images (Reserve).
class CBandComposer {
 public:
  // Rows per band of a composite that wide: about 256 KiB of target, which
  // stays in the core's cache while every layer is drawn over it.
  static int BandRows(int width) { return std::max(16, (1 << 16) / std::max(1, width)); }

  // band(b, group) for each band b of [0, bands), taken in order by the
  // threads as they come free, each thread with its own group picture.
  template <class F>
  void ForEachBand(int bands, const F& band) {
    const int workers = std::clamp(ThreadCount(), 1, std::max(1, bands));
    while (int(groups_.size()) < workers) groups_.push_back(std::make_unique<CBandGroup>());
    std::atomic<int> nextGroup{0};
    TakeInOrder(bands, workers, [&](const auto& take) {
      CBandGroup& group = *groups_[size_t(nextGroup.fetch_add(1, std::memory_order_relaxed))];
      for (int b = take(); b < bands; b = take()) band(b, group);
    });
  }

  // Whether a band's group picture could not be had since the last call,
  // clearing the mark.
  bool TakeRefusal();
  // A group picture for each of `threads` threads, each reserved for a band
  // of a composite `width` wide; failing is no failure (they grow when a
  // band needs it).
  void Reserve(int threads, int width);
  int64_t CapacityBytes() const;

  // A clip group's other layers drawn, and the group flushed, only under
  // its base's present tiles (the default); off, over the whole band. The
  // same pixels either way.
  void SetWithinBase(bool on) { withinBase_ = on; }
  bool WithinBase() const { return withinBase_; }
  void CountWithinBase(int flushed) {
    if (flushed > 0) withinBaseCount_.fetch_add(flushed, std::memory_order_relaxed);
  }
  int64_t GetWithinBaseCount() const { return withinBaseCount_.load(); }

 private:
  std::vector<std::unique_ptr<CBandGroup>> groups_;
  bool withinBase_ = true;
  std::atomic<int64_t> withinBaseCount_{0};
};

}  // namespace gesk
