#include "image/TileBlocks.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#if KV_TILE_BLOCKS_ASAN
#include <sanitizer/asan_interface.h>
#endif

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14 and later; older systems refuse it
#endif

namespace gesk {
namespace {

constexpr size_t kSlabBytes = size_t{2} << 20;
// Slabs of each block size mapped on 4 KB pages before huge pages are asked
// for (see CBlockPool::Allocate).
constexpr size_t kSmallPageSlabs = 2;
constexpr int kMinShift = 11;  // 2 KB
constexpr int kMaxShift = 18;  // 256 KB
// Under AddressSanitizer each block is followed by a gap that stays poisoned
// (a whole page for the lazy blocks, which must start on a page).
constexpr size_t kGapBytes = KV_TILE_BLOCKS_ASAN ? 256 : 0;
constexpr size_t kLazyGapBytes = KV_TILE_BLOCKS_ASAN ? kLazyPageBytes : 0;
constexpr int kMinLazyShift = 12;  // 4 KB: one page
// Freed lazy blocks of one size keep their pages, up to this many bytes of
// them, until they are handed out again or their slab empties: giving pages
// back costs a call into the kernel (and on some systems far more than
// clearing them), so it is done a whole slab at a time where it can be, and
// past this many bytes for all kept blocks at once, neighbours in one call.
constexpr size_t kLazyDirtyBytes = size_t{16} << 20;

void Poison(void* p, size_t n) {
#if KV_TILE_BLOCKS_ASAN
  ASAN_POISON_MEMORY_REGION(p, n);
#else
  (void)p;
  (void)n;
#endif
}
void Unpoison(void* p, size_t n) {
#if KV_TILE_BLOCKS_ASAN
  ASAN_UNPOISON_MEMORY_REGION(p, n);
#else
  (void)p;
  (void)n;
#endif
}

// Blocks and slabs of each kind: [0] the huge-page slabs, [1] the lazy ones.
std::atomic<int64_t> gSlabs[2];
std::atomic<int64_t> gBlocksInUse[2];

struct TSlab;

// The lazy slabs' address space, reserved once: a pointer is known to lie in
// a lazy slab by its address alone, and its slab is found without a lock
// (the rebuilds ask for every tile they read). Slabs are mapped into free
// slots and given back by mapping the slot inaccessible again.
class CLazyRange {
 public:
  static constexpr size_t kSlots = 8192;  // 16 GB

  static CLazyRange& Get() {
    static CLazyRange* range = new CLazyRange;  // never destroyed, like the pools
    return *range;
  }

  uint8_t* MapSlab() {
    std::lock_guard lock(mutex_);
    if (!base_) return nullptr;
    uint32_t slot;
    if (!free_.empty()) {
      slot = free_.back();
      free_.pop_back();
    } else if (next_ < kSlots) {
      slot = next_++;
    } else {
      return nullptr;
    }
    uint8_t* slab = base_ + slot * kSlabBytes;
    if (mmap(slab, kSlabBytes, PROT_READ | PROT_WRITE,
             MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1, 0) == MAP_FAILED) {
      // A fixed mapping that fails (no memory to commit, with overcommit
      // off) may already have dropped the slot's reservation: another
      // mapping could then land there, and mapping the slot again would
      // overwrite it. The slot is used again only once it is reserved anew.
      if (Reserve(slab)) free_.push_back(slot);
      return nullptr;
    }
    madvise(slab, kSlabBytes, MADV_NOHUGEPAGE);  // a hint
    return slab;
  }

  void UnmapSlab(uint8_t* slab) {
    std::lock_guard lock(mutex_);
    // As above: a slot whose reservation may be gone is not used again.
    if (mmap(slab, kSlabBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED,
             -1, 0) != MAP_FAILED ||
        Reserve(slab))
      free_.push_back(static_cast<uint32_t>((slab - base_) / kSlabBytes));
  }

  // Publishes (or, with null, withdraws) the slab at a mapped slot.
  void SetSlab(const uint8_t* slab, TSlab* s) {
    table_[(slab - base_) / kSlabBytes].store(s, std::memory_order_release);
  }

  // The slab holding p, or null when p lies in no lazy slab.
  TSlab* SlabOf(const void* p) const {
    const auto at = reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(base_);
    if (!base_ || at >= kSlots * kSlabBytes) return nullptr;
    return table_[at / kSlabBytes].load(std::memory_order_acquire);
  }

 private:
  // Reserves a slot again where nothing is mapped (false: something is, or
  // the system would not say).
  static bool Reserve(uint8_t* slab) {
    void* at = mmap(slab, kSlabBytes, PROT_NONE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
    if (at == slab) return true;
    if (at != MAP_FAILED) munmap(at, kSlabBytes);  // a system that took the address as a hint
    return false;
  }

  CLazyRange() : table_(new std::atomic<TSlab*>[kSlots]()) {
    const size_t bytes = kSlots * kSlabBytes + kSlabBytes;
    void* raw = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (raw == MAP_FAILED) return;  // no lazy blocks: ordinary ones are used
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    base_ = reinterpret_cast<uint8_t*>((start + kSlabBytes - 1) & ~(kSlabBytes - 1));
    free_.reserve(kSlots);  // giving a slot back, inside a free, never allocates
  }

  uint8_t* base_ = nullptr;
  std::unique_ptr<std::atomic<TSlab*>[]> table_;
  std::mutex mutex_;
  std::vector<uint32_t> free_;
  uint32_t next_ = 0;
};

// 2 MB of address space on a 2 MB boundary: huge pages asked for (huge) or
// refused, or (lazy) a slot of the lazy range, each 4 KB page taken when
// first touched.
uint8_t* MapSlab(bool lazy, bool huge) {
  uint8_t* slab = nullptr;
  if (lazy) {
    slab = CLazyRange::Get().MapSlab();
    if (!slab) return nullptr;
  } else {
    void* raw =
        mmap(nullptr, kSlabBytes * 2, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kSlabBytes - 1) & ~(kSlabBytes - 1);
    if (aligned > start) munmap(raw, aligned - start);
    const uintptr_t tail = aligned + kSlabBytes;
    const uintptr_t end = start + kSlabBytes * 2;
    if (end > tail) munmap(reinterpret_cast<void*>(tail), end - tail);
    slab = reinterpret_cast<uint8_t*>(aligned);
    // A hint: without huge pages the slab still works.
    madvise(slab, kSlabBytes, huge ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
  }
  Poison(slab, kSlabBytes);
  ++gSlabs[lazy];
  return slab;
}

void UnmapSlab(uint8_t* slab, bool lazy) {
  Unpoison(slab, kSlabBytes);
  if (lazy) {
    CLazyRange::Get().UnmapSlab(slab);
  } else {
    munmap(slab, kSlabBytes);
  }
  --gSlabs[lazy];
}

struct TSlab {
  uint8_t* base = nullptr;
  size_t bytes = 0, stride = 0;  // of its blocks
  uint32_t nextFresh = 0;        // blocks from here on were never handed out: still zero
  bool smallPages = false;       // an ordinary slab that refused huge pages
  uint32_t used = 0;
  int availPos = -1;  // index in the pool's list of slabs with room, or -1
  std::vector<uint32_t> freed;
  std::vector<uint32_t> dirty;  // lazy: freed blocks that still hold their pages
  // Lazy slabs: per block, set once every page of it was found held (pages
  // stay held until the block is freed, so it is not asked again).
  std::unique_ptr<std::atomic<uint8_t>[]> wholeHeld;
};

// One size of block: the slabs carved into it and the ones with room.
class CBlockPool {
 public:
  void Setup(size_t bytes, bool lazy) {
    bytes_ = bytes;
    lazy_ = lazy;
    stride_ = bytes + (lazy ? kLazyGapBytes : kGapBytes);
    perSlab_ = static_cast<uint32_t>(kSlabBytes / stride_);
  }

  void* Allocate(bool zeroed) {
    std::unique_lock lock(mutex_);
    TSlab* slab = avail_.empty() ? nullptr : avail_.back();
    if (!slab) {
      if (spare_) {
        slab = spare_;
        spare_ = nullptr;
      } else {
        // A huge page is taken whole at its first touch: a size's first
        // slabs stay on 4 KB pages, so that a page with few tiles of it pays
        // for those tiles rather than for 2 MB; once a size has that many
        // slabs, the next ones save their faults on huge pages.
        const bool huge = slabs_.size() >= kSmallPageSlabs;
        uint8_t* base = MapSlab(lazy_, huge);
        if (!base) return nullptr;
        slab = NewSlab(base, huge);
        if (!slab) {
          UnmapSlab(base, lazy_);
          return nullptr;
        }
      }
      AddAvail(slab);
    }
    bool fresh, dirty = false;
    uint32_t index;
    if (!slab->freed.empty()) {
      index = slab->freed.back();
      slab->freed.pop_back();
      fresh = false;
    } else if (slab->nextFresh < perSlab_) {
      index = slab->nextFresh++;
      fresh = true;
    } else {
      // A lazy block that kept its pages: they go back now.
      index = slab->dirty.back();
      slab->dirty.pop_back();
      dirtyBytes_ -= bytes_;
      fresh = false;
      dirty = true;
    }
    if (++slab->used == perSlab_) RemoveAvail(slab);
    lock.unlock();

    uint8_t* block = slab->base + static_cast<size_t>(index) * stride_;
    if (dirty) madvise(block, bytes_, MADV_DONTNEED);
    if (lazy_) slab->wholeHeld[index].store(0, std::memory_order_relaxed);
    Unpoison(block, bytes_);
    // A block never handed out since its slab was mapped is still the kernel's
    // zeros, and a lazy block gave its pages back when it was freed.
    if (zeroed && !fresh && !lazy_) std::memset(block, 0, bytes_);
    // A fresh block on small pages takes its pages in one call rather than
    // one fault each as it is written (they read zeros all the same).
    if (fresh && slab->smallPages) {
      const auto first = reinterpret_cast<uintptr_t>(block) & ~(kLazyPageBytes - 1);
      const auto end = (reinterpret_cast<uintptr_t>(block) + bytes_ + kLazyPageBytes - 1) &
                       ~(kLazyPageBytes - 1);
      madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);  // a hint
    }
    ++gBlocksInUse[lazy_];
    return block;
  }

  void Free(void* p) {
    auto* block = static_cast<uint8_t*>(p);
    Poison(block, bytes_);
    uint8_t* unmap = nullptr;
    {
      std::lock_guard lock(mutex_);
      const uintptr_t key = reinterpret_cast<uintptr_t>(block) & ~(kSlabBytes - 1);
      auto it = slabs_.find(key);
      if (it == slabs_.end())
        return;  // not ours: a caller fault, ignored rather than corrupting a slab
      TSlab* slab = it->second;
      // A lazy block keeps its pages for now (see kLazyDirtyBytes).
      const auto index = static_cast<uint32_t>((block - slab->base) / stride_);
      if (lazy_) {
        slab->dirty.push_back(index);
        dirtyBytes_ += bytes_;
      } else {
        slab->freed.push_back(index);
      }
      if (slab->used-- == perSlab_) AddAvail(slab);
      if (slab->used == 0) {
        RemoveAvail(slab);
        dirtyBytes_ -= slab->dirty.size() * bytes_;
        if (!spare_) {
          if (!slab->dirty.empty()) {
            // The kept slab gives all its pages back at once and starts over.
            madvise(slab->base, kSlabBytes, MADV_DONTNEED);
            slab->dirty.clear();
            slab->freed.clear();
            slab->nextFresh = 0;
          }
          spare_ = slab;
        } else {
          unmap = slab->base;
          if (lazy_) CLazyRange::Get().SetSlab(slab->base, nullptr);
          slabs_.erase(it);
          delete slab;
        }
      }
      if (dirtyBytes_ > kLazyDirtyBytes) GiveBackDirty();
    }
    --gBlocksInUse[lazy_];
    if (unmap) UnmapSlab(unmap, lazy_);
  }

 private:
  // The bookkeeping of a slab mapped at base, with room for every list Free
  // adds to: freeing never allocates, since it runs in destructors, also
  // of images whose making just ran out of memory. Null when that room
  // cannot be had.
  TSlab* NewSlab(uint8_t* base, bool huge) {
    try {
      std::unique_ptr<TSlab> slab(new TSlab);
      slab->smallPages = !lazy_ && !huge;
      slab->base = base;
      slab->bytes = bytes_;
      slab->stride = stride_;
      slab->freed.reserve(perSlab_);
      if (lazy_) {
        slab->dirty.reserve(perSlab_);
        slab->wholeHeld.reset(new std::atomic<uint8_t>[perSlab_]());
      }
      avail_.reserve(slabs_.size() + 1);
      slabs_.emplace(reinterpret_cast<uintptr_t>(base), slab.get());
      if (lazy_) CLazyRange::Get().SetSlab(base, slab.get());
      return slab.release();
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }

  // Every freed lazy block that kept its pages gives them back, a run of
  // neighbouring blocks in one call.
  void GiveBackDirty() {
    for (auto& [key, slab] : slabs_) {
      auto& dirty = slab->dirty;
      std::sort(dirty.begin(), dirty.end());
      for (size_t i = 0; i < dirty.size();) {
        size_t j = i + 1;
        while (j < dirty.size() && dirty[j] == dirty[j - 1] + 1) ++j;
        madvise(slab->base + static_cast<size_t>(dirty[i]) * stride_,
                static_cast<size_t>(dirty[j - 1] - dirty[i]) * stride_ + bytes_, MADV_DONTNEED);
        i = j;
      }
      slab->freed.insert(slab->freed.end(), dirty.begin(), dirty.end());
      dirty.clear();
    }
    dirtyBytes_ = 0;
  }

  void AddAvail(TSlab* slab) {
    slab->availPos = static_cast<int>(avail_.size());
    avail_.push_back(slab);
  }
  void RemoveAvail(TSlab* slab) {
    if (slab->availPos < 0) return;
    TSlab* last = avail_.back();
    avail_[slab->availPos] = last;
    last->availPos = slab->availPos;
    avail_.pop_back();
    slab->availPos = -1;
  }

  std::mutex mutex_;
  size_t bytes_ = 0;
  bool lazy_ = false;
  size_t stride_ = 0;
  uint32_t perSlab_ = 0;
  size_t dirtyBytes_ = 0;  // lazy blocks kept with their pages, over all slabs
  std::unordered_map<uintptr_t, TSlab*> slabs_;
  std::vector<TSlab*> avail_;  // slabs with a free block and at least one in use
  TSlab* spare_ = nullptr;     // the one empty slab kept mapped
};

int ShiftOf(size_t bytes) {
  if (bytes == 0 || (bytes & (bytes - 1)) != 0) return -1;
  const int shift = __builtin_ctzll(bytes);
  return shift >= kMinShift && shift <= kMaxShift ? shift : -1;
}

constexpr int kShifts = kMaxShift - kMinShift + 1;

CBlockPool& PoolFor(int shift, bool lazy) {
  // Never destroyed: tiles of static images may be freed after exit begins.
  static CBlockPool* pools = [] {
    auto* p = new CBlockPool[2 * kShifts];
    for (int s = kMinShift; s <= kMaxShift; ++s) {
      p[s - kMinShift].Setup(size_t{1} << s, false);
      p[kShifts + s - kMinShift].Setup(size_t{1} << s, true);
    }
    return p;
  }();
  return pools[(lazy ? kShifts : 0) + shift - kMinShift];
}

// Lazy blocks need pages of the size they are counted in.
bool PagesAreLazyPages() {
  static const bool same = sysconf(_SC_PAGESIZE) == static_cast<long>(kLazyPageBytes);
  return same;
}

int LazyShiftOf(size_t bytes) {
  const int shift = ShiftOf(bytes);
  return shift >= kMinLazyShift && PagesAreLazyPages() ? shift : -1;
}

// Whether the page table read through `fd` tells a written page from one
// never touched. Where it does not (a system that hides or fakes the table),
// pages not reported held could still hold data, so nothing is trusted.
bool PageMapTellsPages(int fd) {
  const long page = sysconf(_SC_PAGESIZE);
  void* p = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return false;
  static_cast<volatile uint8_t*>(p)[0] = 1;
  uint64_t entries[2] = {0, 0};
  const auto at = static_cast<off_t>(reinterpret_cast<uintptr_t>(p) / page * 8);
  const bool read = pread(fd, entries, sizeof entries, at) == sizeof entries;
  munmap(p, 2 * page);
  constexpr uint64_t kHeld = uint64_t{3} << 62;
  return read && (entries[0] & kHeld) && !(entries[1] & kHeld);
}

// The kernel's page table of this process, read for the pages' state; -1
// when it cannot be read or cannot be trusted.
int PageMapFile() {
  static const int fd = [] {
    int f = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (f >= 0 && !PageMapTellsPages(f)) {
      close(f);
      f = -1;
    }
    return f;
  }();
  return fd;
}

thread_local bool tLazyWanted = false;

// The whole-held flag of a lazy block of `bytes` in use, or null when the
// pointer is not one. The flag lives as long as the block.
std::atomic<uint8_t>* WholeHeldFlag(const void* p, size_t bytes) {
  TSlab* slab = CLazyRange::Get().SlabOf(p);
  if (!slab || slab->bytes != bytes) return nullptr;
  const size_t offset = static_cast<size_t>(static_cast<const uint8_t*>(p) - slab->base);
  if (offset % slab->stride != 0) return nullptr;
  return &slab->wholeHeld[offset / slab->stride];
}

// The pages of a lazy block that hold memory, as the kernel's page table
// tells; all of them when it cannot be read.
uint64_t QueryHeldPages(const void* block, size_t bytes) {
  const size_t pages = bytes / kLazyPageBytes;
  const uint64_t all = pages >= 64 ? ~uint64_t{0} : (uint64_t{1} << pages) - 1;
  const int fd = PageMapFile();
  if (fd < 0 || pages == 0 || pages > 64) return all;
  uint64_t entries[64];
  const auto at = static_cast<off_t>(reinterpret_cast<uintptr_t>(block) / kLazyPageBytes * 8);
  const auto want = static_cast<ssize_t>(pages * 8);
  if (pread(fd, entries, static_cast<size_t>(want), at) != want) return all;
  // Bit 63: in memory; bit 62: swapped out. Either way the page holds data.
  constexpr uint64_t kHeld = uint64_t{3} << 62;
  uint64_t mask = 0;
  for (size_t i = 0; i < pages; ++i)
    if (entries[i] & kHeld) mask |= uint64_t{1} << i;
  return mask;
}

}  // namespace

bool IsTileBlockSize(size_t bytes) { return ShiftOf(bytes) >= 0; }

void* AllocateTileBlock(size_t bytes, bool zeroed) {
  const int shift = ShiftOf(bytes);
  return shift < 0 ? nullptr : PoolFor(shift, false).Allocate(zeroed);
}

void FreeTileBlock(void* block, size_t bytes) {
  const int shift = ShiftOf(bytes);
  if (block && shift >= 0) PoolFor(shift, false).Free(block);
}

bool IsLazyTileBlockSize(size_t bytes) { return LazyShiftOf(bytes) >= 0; }

void* AllocateLazyTileBlock(size_t bytes) {
  const int shift = LazyShiftOf(bytes);
  return shift < 0 ? nullptr : PoolFor(shift, true).Allocate(false);
}

void FreeLazyTileBlock(void* block, size_t bytes) {
  const int shift = LazyShiftOf(bytes);
  if (block && shift >= 0) PoolFor(shift, true).Free(block);
}

bool IsLazyTileBlock(const void* block, size_t bytes) {
  const int shift = LazyShiftOf(bytes);
  return block && shift >= 0 && WholeHeldFlag(block, bytes) != nullptr;
}

uint64_t HeldTilePages(const void* buffer, size_t bytes) {
  const int shift = LazyShiftOf(bytes);
  std::atomic<uint8_t>* whole = buffer && shift >= 0 ? WholeHeldFlag(buffer, bytes) : nullptr;
  if (!whole || whole->load(std::memory_order_relaxed)) return ~uint64_t{0};
  const size_t pages = bytes / kLazyPageBytes;
  const uint64_t all = pages >= 64 ? ~uint64_t{0} : (uint64_t{1} << pages) - 1;
  const uint64_t held = QueryHeldPages(buffer, bytes);
  if (held != all) return held;
  whole->store(1, std::memory_order_relaxed);
  return ~uint64_t{0};
}

int64_t HeldTileBytes(const void* buffer, size_t bytes) {
  if (!buffer) return 0;
  const uint64_t held = HeldTilePages(buffer, bytes);
  if (held == ~uint64_t{0}) return static_cast<int64_t>(bytes);
  return static_cast<int64_t>(__builtin_popcountll(held)) * static_cast<int64_t>(kLazyPageBytes);
}

namespace {
// Cleared for good once the system says it does not know the call.
std::atomic<bool> tTakeWorks{true};
// Not 0: the error every call to take pages gets instead (tests).
std::atomic<int> tTakeRefusal{0};
}  // namespace

void RefuseTakingTilePagesForTests(int error) {
  tTakeRefusal.store(error, std::memory_order_relaxed);
  if (!error) tTakeWorks.store(true, std::memory_order_relaxed);
}

void TakeTilePages(void* buffer, size_t bytes, uint64_t pages) {
  std::atomic<bool>& works = tTakeWorks;
  const int shift = LazyShiftOf(bytes);
  std::atomic<uint8_t>* whole = buffer && shift >= 0 ? WholeHeldFlag(buffer, bytes) : nullptr;
  if (!whole || whole->load(std::memory_order_relaxed) || !works.load(std::memory_order_relaxed))
    return;
  const size_t count = bytes / kLazyPageBytes;
  if (count < 64) pages &= (uint64_t{1} << count) - 1;
  auto* base = static_cast<uint8_t*>(buffer);
  while (pages) {
    const int first = __builtin_ctzll(pages);
    const uint64_t from = pages >> first;
    const int run = ~from ? __builtin_ctzll(~from) : 64 - first;
    const int refusal = tTakeRefusal.load(std::memory_order_relaxed);
    if (refusal) errno = refusal;
    if ((refusal || madvise(base + static_cast<size_t>(first) * kLazyPageBytes,
                            static_cast<size_t>(run) * kLazyPageBytes, MADV_POPULATE_WRITE) != 0) &&
        errno == EINVAL) {
      // An older system: the pages are taken as they are written.
      works.store(false, std::memory_order_relaxed);
      return;
    }
    pages = first + run >= 64 ? 0 : pages & ~((uint64_t{1} << (first + run)) - 1);
  }
}

CLazyTileBlocks::CLazyTileBlocks(bool lazy) : outer_(tLazyWanted) { tLazyWanted = lazy; }
CLazyTileBlocks::~CLazyTileBlocks() { tLazyWanted = outer_; }
bool LazyTileBlocksWanted() { return tLazyWanted; }

TTileBlockStats TileBlockStats() {
  TTileBlockStats s;
  s.slabs = gSlabs[0].load();
  s.blocksInUse = gBlocksInUse[0].load();
  s.mappedBytes = s.slabs * static_cast<int64_t>(kSlabBytes);
  s.lazySlabs = gSlabs[1].load();
  s.lazyBlocksInUse = gBlocksInUse[1].load();
  return s;
}

}  // namespace gesk
