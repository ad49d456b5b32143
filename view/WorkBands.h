#pragma once

// The bands of rows a canvas view makes a whole picture's work rows in and
// reduces them from, and the images that hold such a band apart from the
// work image while it is reduced.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "image/ReusedImage32.h"

namespace gesk {

// Holds: the rows a band takes (a setting); one band image for each thread
// that reduces bands (grown, never shrunk, reserved for the widest work
// image the view's zoom steps make), each marked busy while a thread holds
// it; the band of work rows each picture row reads, as scratch.
// Stale: a band image holds nothing between bands: the thread that takes it
// makes its rows anew before it reduces them; one not had (none idle, or
// no memory) is a refusal the caller answers by making the work image whole.
// Written by: the view's smooth reductions (Take, each thread its own
// image; the row scratch from one thread) and the sizing of its render
// images (Reserve).
class CWorkBands {
 public:
  // Rows of a band: 0 as many as stay in the processor's cache, -1 all of
  // them before any is reduced, above 0 that many. The picture is the same
  // at any count.
  void SetRows(int rows) { rows_ = rows; }
  int RowSetting() const { return rows_; }
  // The rows of a band of a work image that wide.
  int Rows(int width) const;

  // An image that holds a band of work rows, taken by one thread until the
  // handle goes.
  class THeld {
   public:
    explicit THeld(std::atomic<bool>* busy, CReusedImage32* image) : busy_(busy), image_(image) {}
    THeld(const THeld&) = delete;
    THeld& operator=(const THeld&) = delete;
    ~THeld() {
      if (busy_) busy_->store(false, std::memory_order_release);
    }
    explicit operator bool() const { return image_ != nullptr; }
    CReusedImage32& Image() { return *image_; }

   private:
    std::atomic<bool>* busy_;
    CReusedImage32* image_;
  };
  // One band image for each of `count` threads (it may throw
  // std::bad_alloc).
  void Provide(int count);
  // An idle one taken (empty when none is idle).
  THeld Take();
  // A band image for each of `threads` threads, reserved for a band of a
  // work image `width` wide and a row or two more; failing is no failure.
  void Reserve(int threads, int width);
  int64_t CapacityBytes() const;

  // The band (or the upper work row) each picture row reads, kept from
  // render to render.
  std::vector<int>& RowScratch() { return rowScratch_; }

 private:
  struct TBand {
    CReusedImage32 image;
    std::atomic<bool> busy{false};
  };
  int rows_ = 0;
  std::vector<std::unique_ptr<TBand>> bands_;
  std::vector<int> rowScratch_;
};

}  // namespace gesk
