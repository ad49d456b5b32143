#include "image/TileBlocks.h"

#include <sys/mman.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define KV_BLOCKS_ASAN 1
#else
#define KV_BLOCKS_ASAN 0
#endif

namespace gesk {
namespace {

constexpr size_t kSlabBytes = size_t{2} << 20;
constexpr int kMinShift = 11;  // 2 KB
constexpr int kMaxShift = 18;  // 256 KB
// Under AddressSanitizer each block is followed by a gap that stays poisoned.
constexpr size_t kGapBytes = KV_BLOCKS_ASAN ? 256 : 0;

void Poison(void* p, size_t n) {
#if KV_BLOCKS_ASAN
  ASAN_POISON_MEMORY_REGION(p, n);
#else
  (void)p;
  (void)n;
#endif
}
void Unpoison(void* p, size_t n) {
#if KV_BLOCKS_ASAN
  ASAN_UNPOISON_MEMORY_REGION(p, n);
#else
  (void)p;
  (void)n;
#endif
}

std::atomic<int64_t> gSlabs{0};
std::atomic<int64_t> gBlocksInUse{0};

// 2 MB of address space on a 2 MB boundary, huge pages asked for.
uint8_t* MapSlab() {
  void* raw =
      mmap(nullptr, kSlabBytes * 2, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (start + kSlabBytes - 1) & ~(kSlabBytes - 1);
  if (aligned > start) munmap(raw, aligned - start);
  const uintptr_t tail = aligned + kSlabBytes;
  const uintptr_t end = start + kSlabBytes * 2;
  if (end > tail) munmap(reinterpret_cast<void*>(tail), end - tail);
  auto* slab = reinterpret_cast<uint8_t*>(aligned);
  madvise(slab, kSlabBytes, MADV_HUGEPAGE);  // a hint: without huge pages the slab still works
  Poison(slab, kSlabBytes);
  ++gSlabs;
  return slab;
}

void UnmapSlab(uint8_t* slab) {
  Unpoison(slab, kSlabBytes);
  munmap(slab, kSlabBytes);
  --gSlabs;
}

struct TSlab {
  uint8_t* base = nullptr;
  uint32_t nextFresh = 0;  // blocks from here on were never handed out: still zero
  uint32_t used = 0;
  int availPos = -1;  // index in the pool's list of slabs with room, or -1
  std::vector<uint32_t> freed;
};

// One size of block: the slabs carved into it and the ones with room.
class CBlockPool {
 public:
  void Setup(size_t bytes) {
    bytes_ = bytes;
    stride_ = bytes + kGapBytes;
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
        uint8_t* base = MapSlab();
        if (!base) return nullptr;
        slab = new TSlab;
        slab->base = base;
        slabs_.emplace(reinterpret_cast<uintptr_t>(base), slab);
      }
      AddAvail(slab);
    }
    bool fresh;
    uint32_t index;
    if (!slab->freed.empty()) {
      index = slab->freed.back();
      slab->freed.pop_back();
      fresh = false;
    } else {
      index = slab->nextFresh++;
      fresh = true;
    }
    if (++slab->used == perSlab_) RemoveAvail(slab);
    lock.unlock();

    uint8_t* block = slab->base + static_cast<size_t>(index) * stride_;
    Unpoison(block, bytes_);
    // A block never handed out since its slab was mapped is still the kernel's zeros.
    if (zeroed && !fresh) std::memset(block, 0, bytes_);
    ++gBlocksInUse;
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
      slab->freed.push_back(static_cast<uint32_t>((block - slab->base) / stride_));
      if (slab->used-- == perSlab_) AddAvail(slab);
      if (slab->used == 0) {
        RemoveAvail(slab);
        if (!spare_) {
          spare_ = slab;
        } else {
          unmap = slab->base;
          slabs_.erase(it);
          delete slab;
        }
      }
    }
    --gBlocksInUse;
    if (unmap) UnmapSlab(unmap);
  }

 private:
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
  size_t stride_ = 0;
  uint32_t perSlab_ = 0;
  std::unordered_map<uintptr_t, TSlab*> slabs_;
  std::vector<TSlab*> avail_;  // slabs with a free block and at least one in use
  TSlab* spare_ = nullptr;     // the one empty slab kept mapped
};

int ShiftOf(size_t bytes) {
  if (bytes == 0 || (bytes & (bytes - 1)) != 0) return -1;
  const int shift = __builtin_ctzll(bytes);
  return shift >= kMinShift && shift <= kMaxShift ? shift : -1;
}

CBlockPool& PoolFor(int shift) {
  // Never destroyed: tiles of static images may be freed after exit begins.
  static CBlockPool* pools = [] {
    auto* p = new CBlockPool[kMaxShift - kMinShift + 1];
    for (int s = kMinShift; s <= kMaxShift; ++s) p[s - kMinShift].Setup(size_t{1} << s);
    return p;
  }();
  return pools[shift - kMinShift];
}

}  // namespace

bool IsTileBlockSize(size_t bytes) { return ShiftOf(bytes) >= 0; }

void* AllocateTileBlock(size_t bytes, bool zeroed) {
  const int shift = ShiftOf(bytes);
  return shift < 0 ? nullptr : PoolFor(shift).Allocate(zeroed);
}

void FreeTileBlock(void* block, size_t bytes) {
  const int shift = ShiftOf(bytes);
  if (block && shift >= 0) PoolFor(shift).Free(block);
}

TTileBlockStats TileBlockStats() {
  TTileBlockStats s;
  s.slabs = gSlabs.load();
  s.blocksInUse = gBlocksInUse.load();
  s.mappedBytes = s.slabs * static_cast<int64_t>(kSlabBytes);
  return s;
}

}  // namespace gesk
