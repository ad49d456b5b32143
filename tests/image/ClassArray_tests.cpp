/*
 * Checks two fixed-capacity arrays that own their items: class_array, which keeps a current index,
 * and class_array2, which also keeps a mark per item. The tests fill an array with one-letter
 * items, change it, and read back the letters, the marks and the current index as they stand.
 * Item::alive is shared by the whole program, so the exact counts rely on earlier tests having
 * destroyed their items.
 */
#include "image/ClassArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gesk {
namespace {

// An item that knows its name and counts how many of its kind are alive, so
// the tests can see both the order and the ownership.
struct Item {
  static inline int alive = 0;
  char name = '?';
  // Only default construction counts up, while destruction counts down for copies as well. The
  // totals therefore hold only as long as items are not copied.
  Item() { ++alive; }
  ~Item() { --alive; }
};

template <int N>
std::string Names(const class_array<Item, N>& a) {
  std::string s;
  for (int i = 0; i < a.GetCount(); ++i) s += a.GetItem(i)->name;
  return s;
}

template <int N>
std::string Names(const class_array2<Item, N>& a) {
  std::string s;
  for (int i = 0; i < a.GetCount(); ++i) s += a.GetItem(i)->name;
  return s;
}

template <int N>
std::string Marks(const class_array2<Item, N>& a) {
  std::string s;
  // One character per item in index order, so ".*.*" means that items 1 and 3 are marked.
  for (int i = 0; i < a.GetCount(); ++i) s += a.IsFlagged(i) ? '*' : '.';
  return s;
}

template <class A>
void Fill(A& a, const char* names) {
  // The result of Add is used without a check, so the names must fit the array's capacity.
  // Afterwards the last item is current, and in class_array2 it is also the only one marked.
  for (const char* p = names; *p; ++p) a.Add()->name = *p;
}

TEST(class_array, FullArrayRefusesAndKeepsItsItems) {
  {
    // The inner block ends the array's life before the count is compared with 0.
    class_array<Item, 256> layers;
    for (int i = 0; i < 256; ++i) ASSERT_NE(layers.Add(), nullptr);
    // An unlikely value, so that a refused Add that still wrote an index would show.
    int index = -7;
    EXPECT_EQ(layers.Add(index), nullptr);
    EXPECT_EQ(index, -7);
    EXPECT_EQ(layers.GetCount(), 256);
    EXPECT_EQ(layers.InsertAt(0), nullptr);
    // A refused Add or InsertAt must not leave an extra item behind, which would make this 257.
    EXPECT_EQ(Item::alive, 256);
  }
  EXPECT_EQ(Item::alive, 0);

  class_array2<Item, 16> selections;
  for (int i = 0; i < 16; ++i) ASSERT_NE(selections.Add(), nullptr);
  // Item 15 is already marked as the last one added, so this makes two marks.
  selections.SetFlag(3, true);
  EXPECT_EQ(selections.Add(), nullptr);
  EXPECT_EQ(selections.InsertAt(0), nullptr);
  EXPECT_EQ(selections.GetCount(), 16);
  EXPECT_EQ(selections.CountFlagged(), 2);  // the marks are kept too
}

TEST(class_array, MoveKeepsOrderOfTheItemsBetween) {
  const struct {
    // The destination comes first. {0, 2} takes C out and puts it in at 0, which shifts A and B
    // down: CAB. The moved item becomes current, while a refused move leaves the current index at
    // 2, where Fill put it.
    int to, from;
    bool moved;
    const char* order;
    int current;
  } cases[] = {
      {0, 2, true, "CAB", 0},  {2, 0, true, "BCA", 2},   {1, 1, false, "ABC", 2},
      {3, 0, false, "ABC", 2}, {0, -1, false, "ABC", 2}, {1, 0, true, "BAC", 1},
  };
  for (const auto& c : cases) {
    class_array<Item, 8> a;
    Fill(a, "ABC");
    EXPECT_EQ(a.Move(c.to, c.from), c.moved) << c.to << "<-" << c.from;
    EXPECT_EQ(Names(a), c.order) << c.to << "<-" << c.from;
    EXPECT_EQ(a.GetCurrentRaw(), c.current) << c.to << "<-" << c.from;
  }
  class_array<Item, 8> one;
  Fill(one, "A");
  EXPECT_FALSE(one.Move(0, 0));
}

TEST(class_array, RemoveAtKeepsCurrentIndexUnlessItFallsOffTheEnd) {
  const struct {
    // The current index is a position and does not follow an item: with current 1, removing item 0
    // leaves index 1, which now means C instead of B. It changes only when it would pass the end,
    // as from 2 to 1 once two items are left.
    int current, remove;
    const char* order;
    int after;
  } cases[] = {{2, 1, "AC", 1}, {0, 1, "AC", 0}, {1, 0, "BC", 1}, {1, 2, "AB", 1}};
  for (const auto& c : cases) {
    class_array<Item, 8> a;
    Fill(a, "ABC");
    a.SetCurrent(c.current);
    EXPECT_TRUE(a.RemoveAt(c.remove));
    EXPECT_EQ(Names(a), c.order);
    EXPECT_EQ(a.GetCurrentRaw(), c.after);
    EXPECT_EQ(a.GetItem(2), nullptr);
  }
  class_array<Item, 8> one;
  Fill(one, "A");
  EXPECT_FALSE(one.RemoveAt(1));
  EXPECT_TRUE(one.RemoveAt(0));
  EXPECT_EQ(one.GetCount(), 0);
  // The raw index is 0 for an empty array as well, so it cannot tell whether there is a current
  // item; GetCurrent can, by returning null.
  EXPECT_EQ(one.GetCurrentRaw(), 0);
  EXPECT_EQ(one.GetCurrent(), nullptr);
  EXPECT_FALSE(one.RemoveAt(0));
  EXPECT_EQ(Item::alive, 0);
}

TEST(class_array, ClearKeepsCurrentAndAddResetsIt) {
  class_array<Item, 8> a;
  Fill(a, "ABC");
  a.SetCurrent(1);
  a.Clear();
  EXPECT_EQ(a.GetCount(), 0);
  EXPECT_EQ(a.GetCurrentRaw(), 1);
  EXPECT_EQ(a.GetCurrent(), nullptr);
  EXPECT_EQ(Item::alive, 0);
  a.Add();
  EXPECT_EQ(a.GetCurrentRaw(), 0);
  // With one item, index 5 is out of range and the request is ignored rather than held to the last
  // item.
  a.SetCurrent(5);
  EXPECT_EQ(a.GetCurrentRaw(), 0);
}

TEST(class_array, InsertAtPlacesTheNewItem) {
  class_array<Item, 8> a;
  Fill(a, "AB");
  a.InsertAt(0)->name = 'X';
  EXPECT_EQ(Names(a), "XAB");
  EXPECT_EQ(a.GetCurrentRaw(), 0);
  a.InsertAt(9)->name = 'Y';  // out of range: stays appended
  EXPECT_EQ(Names(a), "XABY");
  EXPECT_EQ(a.GetCurrentRaw(), 3);
}

// Unlike the raw index of class_array, the current index here is -1 when there are no items, and
// setting a current item or a mark must not create one.
TEST(class_array2, EmptyArrayHasNoCurrent) {
  class_array2<Item, 4> a;
  EXPECT_EQ(a.GetCurrentIndex(), -1);
  EXPECT_EQ(a.GetCurrent(), nullptr);
  EXPECT_FALSE(a.IsFlagged(0));
  EXPECT_FALSE(a.IsFlagged(-1));
  a.FixSelection();
  a.SetCurrent(0);
  a.SetFlag(0, true);
  EXPECT_EQ(a.CountFlagged(), 0);
  EXPECT_FALSE(a.Delete(0));
}

TEST(class_array2, AddAndInsertMarkOnlyTheNewItem) {
  class_array2<Item, 8> a;
  Fill(a, "ABC");
  // SetFlag adds to the marks, whereas Add and InsertAt drop the earlier marks and leave the new
  // item as the only marked and current one.
  a.SetFlag(0, true);
  EXPECT_EQ(Marks(a), "*.*");
  a.Add()->name = 'D';
  EXPECT_EQ(Marks(a), "...*");
  EXPECT_EQ(a.GetCurrentIndex(), 3);

  a.SetFlag(0, true);
  a.InsertAt(1)->name = 'E';
  EXPECT_EQ(Names(a), "AEBCD");
  EXPECT_EQ(Marks(a), ".*...");
  EXPECT_EQ(a.GetCurrentIndex(), 1);
}

TEST(class_array2, UnmarkingCurrentMovesToTopmostMark) {
  class_array2<Item, 8> a;
  Fill(a, "ABCDE");
  // SetCurrent drops the other marks: E, marked by Fill, is no longer marked below.
  a.SetCurrent(3);
  a.SetFlag(1, true);
  EXPECT_EQ(Marks(a), ".*.*.");
  // The current item must be a marked one. Once D loses its mark, the current index goes to the
  // lowest marked index, here 1.
  a.SetFlag(3, false);
  EXPECT_EQ(a.GetCurrentIndex(), 1);
  EXPECT_EQ(Marks(a), ".*...");
  a.SetFlag(1, false);  // the last mark comes back
  EXPECT_EQ(Marks(a), ".*...");
  EXPECT_EQ(a.GetCurrentIndex(), 1);
  a.SetFlag(7, true);  // ignored
  EXPECT_EQ(Marks(a), ".*...");
}

TEST(class_array2, MoveCarriesTheMark) {
  class_array2<Item, 8> a;
  Fill(a, "ABC");
  a.SetCurrent(2);
  a.SetFlag(0, true);
  // C goes to index 0 with its mark, and A's mark travels with A from index 0 to 1.
  EXPECT_TRUE(a.Move(0, 2));
  EXPECT_EQ(Names(a), "CAB");
  EXPECT_EQ(Marks(a), "**.");
  EXPECT_EQ(a.GetCurrentIndex(), 0);
  EXPECT_FALSE(a.Move(1, 1));

  a.SetCurrent(1);  // A, only marked
  EXPECT_TRUE(a.MoveCurrentTo(2));
  EXPECT_EQ(Names(a), "CBA");
  EXPECT_EQ(Marks(a), "..*");
  EXPECT_EQ(a.GetCurrentIndex(), 2);
}

TEST(class_array2, MoveToCurrentBringsAnItemAndItsMarkToTheCurrentPlace) {
  class_array2<Item, 8> a;
  Fill(a, "ABCD");
  a.SetCurrent(2);  // C, marked
  a.SetFlag(0, true);
  // A leaves index 0, B and C shift up, and A lands at index 2. The current index keeps its value,
  // so A replaces C as the current item, although C stays marked.
  EXPECT_TRUE(a.MoveToCurrent(0));
  EXPECT_EQ(Names(a), "BCAD");
  EXPECT_EQ(Marks(a), ".**.");
  EXPECT_EQ(a.GetCurrentIndex(), 2);
  // Downwards the items between shift up.
  EXPECT_TRUE(a.MoveToCurrent(3));
  EXPECT_EQ(Names(a), "BCDA");
  EXPECT_EQ(a.GetCurrentIndex(), 2);
  EXPECT_FALSE(a.MoveToCurrent(2));
  EXPECT_FALSE(a.MoveToCurrent(9));
}

TEST(class_array2, DeleteKeepsAMarkedCurrentItem) {
  class_array2<Item, 8> a;
  Fill(a, "ABCD");
  a.SetCurrent(3);
  a.SetFlag(1, true);
  EXPECT_TRUE(a.Delete(3));
  EXPECT_EQ(Names(a), "ABC");
  EXPECT_EQ(Marks(a), ".*.");
  EXPECT_EQ(a.GetCurrentIndex(), 1);
  // This removes the only marked item. The item that slides into its place, C, is marked and
  // current instead, so an array that is not empty keeps a selection.
  EXPECT_TRUE(a.Delete(1));
  EXPECT_EQ(Marks(a), ".*");
  EXPECT_EQ(a.GetCurrentIndex(), 1);
  EXPECT_FALSE(a.Delete(5));
  a.Clear();
  EXPECT_EQ(a.GetCount(), 0);
  EXPECT_EQ(Item::alive, 0);
}

TEST(class_array2, SwapExchangesTheItemsTheirMarksAndTheCurrentOnes) {
  {
    class_array2<Item, 8> a, b;
    Fill(a, "ABCD");
    a.SetCurrent(1);
    a.SetFlag(3, true);
    Fill(b, "XY");
    a.Swap(b);
    EXPECT_EQ(Names(a), "XY");
    EXPECT_EQ(Marks(a), ".*");
    EXPECT_EQ(a.GetCurrentIndex(), 1);
    EXPECT_EQ(Names(b), "ABCD");
    EXPECT_EQ(Marks(b), ".*.*");
    EXPECT_EQ(b.GetCurrentIndex(), 1);
    // Still four and two items: the exchange neither creates nor destroys any.
    EXPECT_EQ(Item::alive, 6);
    // Each array goes on with what it took.
    a.Add()->name = 'Z';
    EXPECT_EQ(Names(a), "XYZ");
    EXPECT_TRUE(b.Delete(0));
    EXPECT_EQ(Names(b), "BCD");
  }
  EXPECT_EQ(Item::alive, 0);
}

}  // namespace
}  // namespace gesk
