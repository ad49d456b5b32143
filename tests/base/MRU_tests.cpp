/*
 * Checks how CMRU orders, limits and stores a list of recent paths. Init ties a list to a store, a
 * capacity, a section and a key prefix; Load and Save then use keys made of the prefix and an
 * index, with index 0 the most recent.
 */
#include "base/MRU.h"

#include <gtest/gtest.h>

#include "base/ConfigFile.h"

namespace gesk {
namespace {

std::vector<std::string> EntriesOf(const CMRU& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.Entry(i));
  return out;
}

using Paths = std::vector<std::string>;

TEST(CMRU, AddKeepsMostRecentFirstWithinCapacity) {
  CConfigFile store;
  CMRU list;
  list.Init(&store, 2, "Config", "MRUFiles");
  EXPECT_EQ(list.Add("A"), 1);
  EXPECT_EQ(list.Add("B"), 1);
  EXPECT_EQ(list.Add("C"), 1);
  EXPECT_EQ(EntriesOf(list), (Paths{"C", "B"}));
  // Add returns 1 for a path new to the list, and 0 for one that only moves to the front or is
  // refused.
  EXPECT_EQ(list.Add("B"), 0);
  EXPECT_EQ(EntriesOf(list), (Paths{"B", "C"}));
  EXPECT_EQ(list.Add(""), 0);
  EXPECT_EQ(EntriesOf(list), (Paths{"B", "C"}));
  EXPECT_EQ(list.Add("b"), 1);  // letter case makes another path
  EXPECT_EQ(EntriesOf(list), (Paths{"b", "B"}));
  EXPECT_FALSE(list.MoveToFront(2));
  EXPECT_FALSE(list.MoveToFront(-1));
  EXPECT_TRUE(list.MoveToFront(1));
  EXPECT_EQ(EntriesOf(list), (Paths{"B", "b"}));

  CMRU none;
  none.Init(&store, 0, "Config", "X");
  EXPECT_EQ(none.Add("A"), 0);
  EXPECT_EQ(none.Count(), 0);
}

TEST(CMRU, LoadsStoredOrderWithoutGapsOrRepeats) {
  CConfigFile store;
  store.SetStr("Config", "MRUFiles3", "/d");
  store.SetStr("Config", "MRUFiles1", "/b");
  store.SetStr("Config", "MRUFiles2", "/b");
  store.SetNum("Config", "MRUFiles0", 5);      // another type: skipped
  store.SetStr("Config", "MRUFiles16", "/z");  // beyond capacity
  CMRU list;
  list.Init(&store, 16, "Config", "MRUFiles");
  EXPECT_TRUE(list.Load());
  // Key 2 repeats key 1 and key 0 holds a number, so the two survivors close up to entries 0 and
  // 1.
  EXPECT_EQ(EntriesOf(list), (Paths{"/b", "/d"}));

  list.Add("/e");
  EXPECT_TRUE(list.Save());
  CMRU again;
  again.Init(&store, 16, "Config", "MRUFiles");
  again.Load();
  // Save replaced the number in key 0 by text. The leftover key 3 repeats /d, so Load drops it.
  EXPECT_EQ(EntriesOf(again), (Paths{"/e", "/b", "/d"}));
  // Keys from the count on are left as they were.
  std::string old;
  EXPECT_TRUE(store.GetStr("Config", "MRUFiles3", old));
  EXPECT_EQ(old, "/d");
}

}  // namespace
}  // namespace gesk
