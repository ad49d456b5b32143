// Tile blocks freed while plain memory has run out: freeing runs in
// destructors, also of images whose making just ran short, so it must not
// allocate.

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "image/TileBlocks.h"
#include "support/FailingNew.h"

namespace gesk {
namespace {

TEST(TileBlocksOutOfMemory, BlocksFreeWithoutAllocatingAndSlabsRefuseWhole) {
  for (const bool lazy : {false, true}) {
    for (size_t bytes : {size_t{2048}, size_t{16384}, size_t{65536}}) {
      if (lazy && !IsLazyTileBlockSize(bytes)) continue;
      SCOPED_TRACE(testing::Message() << (lazy ? "lazy " : "") << bytes);
      const auto make = [&] {
        return lazy ? AllocateLazyTileBlock(bytes) : AllocateTileBlock(bytes, true);
      };
      const auto free = [&](void* b) {
        lazy ? FreeLazyTileBlock(b, bytes) : FreeTileBlock(b, bytes);
      };
      // Three slabs' worth, so that freeing empties slabs, puts full ones
      // back among those with room and (lazy) gives kept pages back.
      const size_t count = (size_t{6} << 20) / bytes;
      std::vector<void*> blocks;
      blocks.reserve(count + 8);
      for (size_t i = 0; i < count; ++i) {
        blocks.push_back(make());
        ASSERT_NE(blocks.back(), nullptr);
      }
      {
        failingnew::CFailAllocation none(-1);
        // A slab that cannot get its bookkeeping is refused, not half made.
        for (size_t i = 0; i < 8; ++i) {
          void* b = nullptr;
          EXPECT_NO_THROW(b = make());
          if (b) blocks.push_back(b);
        }
        for (size_t i = 0; i < blocks.size(); i += 2) EXPECT_NO_THROW(free(blocks[i]));
        for (size_t i = 1; i < blocks.size(); i += 2) EXPECT_NO_THROW(free(blocks[i]));
      }
      // And the pool still works.
      void* b = make();
      ASSERT_NE(b, nullptr);
      free(b);
    }
  }
}

}  // namespace
}  // namespace gesk
