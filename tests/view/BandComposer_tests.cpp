#include "view/BandComposer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "base/Parallel.h"

namespace gesk {
namespace {

// The thread count for one test, the cores' again after it.
struct TThreadCap {
  explicit TThreadCap(int threads) { SetThreadCap(threads); }
  ~TThreadCap() { SetThreadCap(0); }
};

// Every band is composed once, and no two threads draw in one group picture:
// each thread keeps its own from band to band.
TEST(CBandComposer, EveryBandOnceEachThreadWithItsOwnGroupPicture) {
  for (const int threads : {1, 4}) {
    TThreadCap cap(threads);
    for (const int bands : {0, 1, 3, 40}) {
      CBandComposer composer;
      std::mutex lock;
      std::vector<int> seen(size_t(bands), 0);
      std::map<const CBandGroup*, std::set<std::thread::id>> users;
      composer.ForEachBand(bands, [&](int b, CBandGroup& group) {
        std::lock_guard hold(lock);
        ++seen[size_t(b)];
        users[&group].insert(std::this_thread::get_id());
      });
      for (int b = 0; b < bands; ++b) EXPECT_EQ(seen[size_t(b)], 1) << b << " of " << bands;
      for (const auto& [group, ids] : users) EXPECT_EQ(ids.size(), 1u);
      EXPECT_LE(users.size(), size_t(std::max(1, std::min(threads, bands))));
    }
  }
}

// A band whose group picture could not be had is reported once.
TEST(CBandComposer, ARefusedGroupPictureIsReportedOnce) {
  TThreadCap cap(1);
  CBandComposer composer;
  composer.ForEachBand(2, [&](int b, CBandGroup& group) {
    EXPECT_EQ(group.Begin(b == 0 ? NRECT(0, 0, 8, 8) : NRECT(0, 0, 1 << 30, 1 << 30)), b == 0);
  });
  EXPECT_TRUE(composer.TakeRefusal());
  EXPECT_FALSE(composer.TakeRefusal());
  composer.ForEachBand(
      2, [&](int, CBandGroup& group) { EXPECT_TRUE(group.Begin(NRECT(0, 0, 8, 8))); });
  EXPECT_FALSE(composer.TakeRefusal());
}

// Reserved for a composite's width, each thread's picture holds a band of it.
TEST(CBandComposer, TheReserveHoldsABandPerThread) {
  CBandComposer composer;
  composer.Reserve(3, 1000);
  const int64_t rows = CBandComposer::BandRows(1000);
  EXPECT_GE(composer.CapacityBytes(), 3 * 1000 * rows * 4);
}

}  // namespace
}  // namespace gesk
