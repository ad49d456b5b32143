#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/Parallel.h"
#include "filters/GaussLine.h"
#include "image/NRect.h"

namespace gesk {

// The two passes of the separable blur, shared by every image kind. An image
// kind supplies a Lines policy that reads and writes one line (row or column)
// of its pixels and reads the mask weights of a line; the passes own the rules
// that do not depend on storage: skipping all-zero lines, blurring, and the
// blend of each result under the mask.
//
// Lines policy (P is uint32_t or uint8_t):
//   bool HasMask() const;
//   void ReadInput(bool rows, int line, int from, int len, P* buf);   // pass input
//   void ReadOutput(bool rows, int line, int from, int len, P* buf);  // pass output
//   void WriteOutput(bool rows, int line, int from, int len, const P* buf);
//   void ReadMask(bool rows, int line, int from, int len, uint8_t* buf);
//   void Skipped(bool rows, int line);  // the line's input was all zero
//   void EndPass(bool rows);             // after the last line of a pass
//   int ChunkBase(bool rows, int first); // where the chunks of a pass are
//   int ChunkSize(bool rows);            //   counted from, and their length
//   bool RowsEmpty(int y0, int y1);  // true only when those rows hold nothing
//   // Unmasked vertical pass, across the columns x0 .. x0 + w - 1 of row y:
//   const P* InputRow(int y, int x0, int w, P* buf);  // null when all zero
//   void WriteRowPart(int y, int x0, int w, const P* px, const uint8_t* use);
//   Lines Fork() const;  // a Lines over the same images for another thread;
//                        // its chunks end with its own EndPass
// Chunks of one pass are worked on at once by several threads: a Lines must
// let two of its forks work on different chunks side by side.
// "rows" is true in the horizontal pass (line = y, from = x0) and false in the
// vertical one (line = x, from = y0). The first pass's output (the work
// image) starts all zero, or as a copy of the image under a mask, or is the
// image itself: the passes keep what a skipped column needs (TGaussKeptRows).

struct TGaussRegion {
  int x0, y0, x1, y1;  // inclusive, already clipped to the image
};

using TGaussProgress = std::function<void(double percent)>;

template <class P>
struct TGaussBuffers {
  std::vector<P> in, result, current;
  std::vector<uint8_t> mask;
  void Reserve(int len) {
    in.resize(len);
    result.resize(len);
    current.resize(len);
    mask.resize(len);
  }
};

// A line whose input is all zero is skipped: nothing is written for it, so a
// column the second pass skips keeps the image as it was. When the first pass
// writes into the image itself, that column has lost its pixels wherever the
// first pass blurred one that was not 0 to 0 (a transparent pixel with colour
// bits, or one too faint to survive the kernel: an 8 bpp value of 1 among
// zeros, a 32 bpp alpha of 1). Those rows keep their original pixels here,
// from the first lost pixel to the last, and a skipped column takes them back.
template <class P>
class TGaussKeptRows {
 public:
  void Keep(int line, int from, int len, const P* in, const P* out) {
    // Most rows lose nothing: one sweep tells. It masks instead of testing,
    // so that it vectorises.
    P lost = 0;
    for (int i = 0; i < len; ++i) lost |= in[i] & static_cast<P>(-static_cast<P>(out[i] == 0));
    if (lost == 0) return;
    int first = 0;
    while (first < len && !(in[first] != 0 && out[first] == 0)) ++first;
    if (first == len) return;
    int last = len - 1;
    while (!(in[last] != 0 && out[last] == 0)) --last;
    rows_.push_back({line, from + first, last - first + 1, pixels_.size()});
    pixels_.insert(pixels_.end(), in + first, in + last + 1);
  }

  // Puts the kept pixels of column x back into buf, which holds the column
  // from row `from` on; true when it changed anything.
  bool Restore(int x, int from, int len, P* buf) const {
    bool changed = false;
    for (const TRow& row : rows_) {
      const int i = row.line - from;
      if (x < row.x || x >= row.x + row.count || i < 0 || i >= len) continue;
      buf[i] = pixels_[row.offset + static_cast<size_t>(x - row.x)];
      changed = true;
    }
    return changed;
  }

  bool Empty() const { return rows_.empty(); }

  // Calls put(x, line, pixel) for each kept pixel of a column x where
  // skipped(x) is true, row by row in the order they were kept: what Restore
  // gives those columns, without walking every row for each column.
  template <class Skipped, class Put>
  void ForSkipped(Skipped skipped, Put put) const {
    for (const TRow& row : rows_)
      for (int i = 0; i < row.count; ++i)
        if (skipped(row.x + i)) put(row.x + i, row.line, pixels_[row.offset + size_t(i)]);
  }

  // Takes over the rows of other (kept by a later chunk of the same pass).
  void Append(TGaussKeptRows& other) {
    for (TRow row : other.rows_) {
      row.offset += pixels_.size();
      rows_.push_back(row);
    }
    pixels_.insert(pixels_.end(), other.pixels_.begin(), other.pixels_.end());
    other.rows_.clear();
    other.pixels_.clear();
  }

 private:
  struct TRow {
    int line, x, count;
    size_t offset;
  };
  std::vector<TRow> rows_;
  std::vector<P> pixels_;
};

// A skipped column of the second pass: the pixels the first pass lost come
// back. Under a single-sample kernel (half-width 0) every pixel keeps its
// value except that a transparent pixel with colour bits becomes 0, so in a
// skipped column those are cleared as a blurred pixel would be, except where
// the mask keeps the pixel.
template <class P, class Lines>
void FinishSkippedColumn(const CGaussLine& blur, Lines& lines, int line, int from, int len,
                         const TGaussKeptRows<P>& kept, TGaussBuffers<P>& b) {
  const bool clear = sizeof(P) == 4 && blur.HalfWidth() == 0;
  if (kept.Empty() && !clear) return;
  lines.ReadOutput(false, line, from, len, b.current.data());
  bool changed = kept.Restore(line, from, len, b.current.data());
  const auto hidden = [](P v) { return v != 0 && (v >> 24) == 0; };
  if (clear && std::any_of(b.current.begin(), b.current.begin() + len, hidden)) {
    if (lines.HasMask()) lines.ReadMask(false, line, from, len, b.mask.data());
    for (int i = 0; i < len; ++i) {
      if (!hidden(b.current[i]) || (lines.HasMask() && b.mask[i] == 0)) continue;
      b.current[i] = 0;
      changed = true;
    }
  }
  if (changed) lines.WriteOutput(false, line, from, len, b.current.data());
}

// One line: returns false when the input was all zero and nothing was written
// by the blur itself.
template <class P, class Lines>
bool GaussOneLine(CGaussLine& blur, Lines& lines, bool rows, int line, int from, int len,
                  TGaussBuffers<P>& b, TGaussKeptRows<P>& kept) {
  lines.ReadInput(rows, line, from, len, b.in.data());
  if (std::all_of(b.in.begin(), b.in.begin() + len, [](P v) { return v == 0; })) {
    if (!rows) FinishSkippedColumn(blur, lines, line, from, len, kept, b);
    return false;
  }
  const uint8_t* mask = nullptr;
  if (lines.HasMask()) {
    lines.ReadMask(rows, line, from, len, b.mask.data());
    mask = b.mask.data();
  }
  if constexpr (sizeof(P) == 4) {
    blur.Blur32(b.in.data(), mask, len, b.result.data());
  } else {
    blur.Blur8(b.in.data(), mask, len, b.result.data());
  }
  const P* out = b.result.data();
  if (mask != nullptr) {
    // Under a mask: 255 stores the result, 0 keeps what the output holds,
    // values between blend toward it. 32 bpp blends with the pass input;
    // 8 bpp with the output's own value, which in the vertical pass is the
    // untouched original.
    lines.ReadOutput(rows, line, from, len, b.current.data());
    for (int i = 0; i < len; ++i) {
      const int m = mask[i];
      if (m == 255) {
        b.current[i] = b.result[i];
      } else if (m != 0) {
        if constexpr (sizeof(P) == 4) {
          b.current[i] = BlendUnderMask32(b.result[i], b.in[i], m);
        } else {
          b.current[i] = BlendUnderMask8(b.result[i], b.current[i], m);
        }
      }
    }
    out = b.current.data();
  }
  if (rows) kept.Keep(line, from, len, b.in.data(), out);
  lines.WriteOutput(rows, line, from, len, out);
  return true;
}

// The horizontal pass runs over the rows of the region, the vertical pass over
// its columns; `kept` carries what the first leaves for the second. The lines
// are blurred in chunks (Lines::ChunkBase and ChunkSize) spread over the
// cores; each chunk works on its own copy of the line blur and its own Lines
// (Lines::Fork), and the rows a chunk keeps join `kept` in chunk order, so
// the result is the same for any thread count. Progress is reported from the
// calling thread only: 32 bpp reports the row's place in the unclipped region
// (on one thread) or the share of lines done, 8 bpp the count of rows blurred
// so far among the clipped rows (each pass is half of the whole).
template <class P, class Lines>
void GaussPass(CGaussLine& blur, Lines& lines, bool rows, const TGaussRegion& r, int rectStart,
               int rectLen, TGaussKeptRows<P>& kept, const TGaussProgress& progress) {
  const int first = rows ? r.y0 : r.x0;
  const int last = rows ? r.y1 : r.x1;
  const int from = rows ? r.x0 : r.y0;
  const int len = rows ? r.x1 - r.x0 + 1 : r.y1 - r.y0 + 1;
  const double base = rows ? 0.0 : 50.0;
  const int chunkBase = lines.ChunkBase(rows, first);
  const int chunkSize = std::max(1, lines.ChunkSize(rows));
  const int chunks = (last - chunkBase) / chunkSize + 1;
  std::vector<TGaussKeptRows<P>> chunkKept(rows ? static_cast<size_t>(chunks) : 0);
  const std::thread::id caller = std::this_thread::get_id();
  const bool serial = ThreadCount() == 1 || chunks == 1;
  std::atomic<int> done{0}, blurred{0};
  // Unmasked columns under narrow kernels go across, row by row, into the line blur's
  // accumulators: the columns of a chunk that hold anything are blurred
  // together, then the skipped ones are finished one by one.
  // Wide kernels keep the column strips: their ring of rows outgrows the
  // cache and the strips' sliding sums run faster there.
  constexpr int kByRowsMaxHalfWidth = 30;
  bool byRows = !rows && !lines.HasMask() && blur.HalfWidth() <= kByRowsMaxHalfWidth;
  if constexpr (sizeof(P) == 4) byRows = byRows && blur.ColumnsInOneWord(len);
  const auto runByRows = [&](int lo, int hi, Lines& local, CGaussLine& localBlur,
                             TGaussBuffers<P>& b) {
    const int width = hi - lo + 1;
    std::vector<uint8_t> any(static_cast<size_t>(width), 0);
    std::vector<P> buf(static_cast<size_t>(width));
    int anyCount = 0;
    for (int y = from; y < from + len && anyCount < width; ++y) {
      const P* p = local.InputRow(y, lo, width, buf.data());
      if (p == nullptr) continue;
      for (int i = 0; i < width; ++i) any[size_t(i)] |= p[i] != 0;
      anyCount = static_cast<int>(std::count(any.begin(), any.end(), 1));
    }
    if (anyCount > 0) {
      const auto row = [&](int i) { return local.InputRow(from + i, lo, width, buf.data()); };
      const auto put = [&](int i, int x, int count, const P* out) {
        local.WriteRowPart(from + i, lo + x, count, out, any.data() + x);
      };
      if constexpr (sizeof(P) == 4) {
        localBlur.BlurColumns32(len, width, row, put);
      } else {
        localBlur.BlurColumns8(len, width, row, put);
      }
    }
    for (int line = lo; line <= hi; ++line) {
      if (any[size_t(line - lo)]) continue;
      FinishSkippedColumn(localBlur, local, line, from, len, kept, b);
      local.Skipped(false, line);
    }
    return any;
  };
  const auto runChunk = [&](int k, Lines& local, CGaussLine& localBlur, TGaussBuffers<P>& b) {
    const int lo = std::max(first, chunkBase + k * chunkSize);
    const int hi = std::min(last, chunkBase + (k + 1) * chunkSize - 1);
    if (byRows) {
      const std::vector<uint8_t> did = runByRows(lo, hi, local, localBlur, b);
      const bool report = progress && std::this_thread::get_id() == caller;
      for (int line = lo; line <= hi; ++line) {
        const int total = done.fetch_add(1, std::memory_order_relaxed) + 1;
        if (!did[size_t(line - lo)]) continue;
        const int count = blurred.fetch_add(1, std::memory_order_relaxed) + 1;
        if (!report) continue;
        if constexpr (sizeof(P) == 4) {
          progress(base + (serial ? double(line - rectStart) / rectLen
                                  : double(total) / (last - first + 1)) *
                              50.0);
        } else {
          (void)total;
          progress(base + double(count) / (last - first + 1) * 50.0);
        }
      }
      return;
    }
    TGaussKeptRows<P>& keep = rows ? chunkKept[static_cast<size_t>(k)] : kept;
    const bool report = progress && std::this_thread::get_id() == caller;
    if (rows && local.RowsEmpty(lo, hi)) {
      // Nothing to blur in the whole chunk: its rows are skipped at once.
      for (int line = lo; line <= hi; ++line) local.Skipped(rows, line);
      done.fetch_add(hi - lo + 1, std::memory_order_relaxed);
      return;
    }
    for (int line = lo; line <= hi; ++line) {
      const bool did = GaussOneLine<P>(localBlur, local, rows, line, from, len, b, keep);
      if (!did) local.Skipped(rows, line);
      const int total = done.fetch_add(1, std::memory_order_relaxed) + 1;
      if (!did) continue;
      const int count = blurred.fetch_add(1, std::memory_order_relaxed) + 1;
      if (!report) continue;
      if constexpr (sizeof(P) == 4) {
        if (serial) {
          progress(base + double(line - rectStart) / rectLen * 50.0);
        } else {
          progress(base + double(total) / (last - first + 1) * 50.0);
        }
      } else {
        (void)total;
        progress(base + double(count) / (last - first + 1) * 50.0);
      }
    }
  };
  if (serial) {
    TGaussBuffers<P> b;
    b.Reserve(len);
    for (int k = 0; k < chunks; ++k) runChunk(k, lines, blur, b);
  } else {
    // One worker (Lines fork, line blur, buffers) per thread at a time,
    // reused from range to range: their strips are large, and allocating
    // them per range of chunks costs more than the work.
    struct TWorker {
      Lines lines;
      CGaussLine blur;
      TGaussBuffers<P> b;
    };
    std::mutex lock;
    std::vector<std::unique_ptr<TWorker>> idle;
    ParallelFor(0, chunks, 1, [&](int k0, int k1) {
      std::unique_ptr<TWorker> w;
      {
        std::lock_guard<std::mutex> hold(lock);
        if (!idle.empty()) {
          w = std::move(idle.back());
          idle.pop_back();
        }
      }
      if (!w) {
        w.reset(new TWorker{lines.Fork(), blur, {}});
        w->b.Reserve(len);
      }
      for (int k = k0; k < k1; ++k) runChunk(k, w->lines, w->blur, w->b);
      w->lines.EndPass(rows);
      std::lock_guard<std::mutex> hold(lock);
      idle.push_back(std::move(w));
    });
  }
  for (TGaussKeptRows<P>& part : chunkKept) kept.Append(part);
  lines.EndPass(rows);
}

// Both passes over the region of rect (x, y, w, h).
template <class P, class Lines>
void GaussPasses(CGaussLine& blur, Lines& lines, const TGaussRegion& r, const NRECT& rect,
                 const TGaussProgress& progress) {
  TGaussKeptRows<P> kept;
  GaussPass<P>(blur, lines, true, r, rect.y, rect.height, kept, progress);
  GaussPass<P>(blur, lines, false, r, rect.x, rect.width, kept, progress);
}

}  // namespace gesk
