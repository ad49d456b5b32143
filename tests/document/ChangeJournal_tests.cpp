#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "document/ChangeJournal.h"

namespace gesk {
namespace {

// What changed since each count, against a plain list of every note: the
// journal's answer covers every rect noted after the count (more only once
// old notes were merged), says "anywhere" exactly when a note after it did,
// and is exact while no merge reached back past the count. Asked for its
// rects one by one it answers the same, and each noted rect lies within one.
TEST(CChangeJournal, SinceCoversEveryNoteAfterTheCount) {
  struct TNote {
    NRECT rect;
    bool all;
  };
  std::mt19937 rng(7);
  for (int run = 0; run < 20; ++run) {
    CChangeJournal journal;
    std::vector<TNote> notes;
    const int n = int(rng() % 120);
    for (int i = 0; i < n; ++i) {
      TNote note;
      // Every other run notes no "anywhere", so merged rects are asked for.
      note.all = rng() % 23 == 0 && run % 2 == 0;
      if (!note.all && rng() % 5 != 0) {
        const int x = int(rng() % 500) - 100;
        const int y = int(rng() % 500);
        const int w = int(rng() % 90) + 1;
        const int h = int(rng() % 90) + 1;
        note.rect = NRECT(x, y, w, h);
      }
      note.all ? journal.NoteAll() : journal.Note(note.rect);
      notes.push_back(note);
    }
    ASSERT_EQ(journal.Count(), uint64_t(n));
    for (int since = 0; since <= n; ++since) {
      NRECT exact;
      bool anywhere = false;
      for (int i = since; i < n; ++i) {
        anywhere |= notes[size_t(i)].all;
        exact.Union(notes[size_t(i)].rect);
      }
      NRECT got;
      const bool known = journal.Since(uint64_t(since), got);
      // One by one: the same answer, and every note's rect within one of
      // them, merged ones too.
      std::vector<NRECT> each;
      EXPECT_EQ(journal.SinceEach(uint64_t(since), each), known)
          << "run " << run << " since " << since;
      if (!known) {
        EXPECT_TRUE(each.empty()) << "run " << run << " since " << since;
      }
      NRECT joined;
      for (const NRECT& r : each) joined.Union(r);
      if (known) {
        EXPECT_EQ(joined, got) << "run " << run << " since " << since;
      }
      for (int i = since; known && i < n; ++i) {
        const NRECT& r = notes[size_t(i)].rect;
        if (r.IsEmpty()) continue;
        bool inside = false;
        for (const NRECT& e : each) inside |= e.ContainsRect(r);
        EXPECT_TRUE(inside) << "run " << run << " since " << since << " note " << i;
      }
      // An "anywhere" noted before the count does not stand for the notes
      // merged with it after the count.
      EXPECT_EQ(known, !anywhere) << "run " << run << " since " << since;
      if (!known) continue;
      EXPECT_TRUE(exact.IsEmpty() || got.ContainsRect(exact))
          << "run " << run << " since " << since;
      if (n - since < 15) {
        EXPECT_EQ(got, exact) << "run " << run << " since " << since;
      }
    }
  }
}

TEST(CChangeJournal, EdgeCases) {
  CChangeJournal journal;
  NRECT r(1, 2, 3, 4);
  EXPECT_TRUE(journal.Since(0, r));
  EXPECT_TRUE(r.IsEmpty());
  // A rect without area notes a change of nothing drawn.
  journal.Note(NRECT(50, 60, 0, 9));
  journal.Note(NRECT(5, 5, -3, 2));
  EXPECT_EQ(journal.Count(), 2u);
  EXPECT_TRUE(journal.Since(0, r));
  EXPECT_TRUE(r.IsEmpty());
  // A count from ahead (another journal's) answers nothing.
  EXPECT_FALSE(journal.Since(3, r));
  // Every journal has its own id.
  CChangeJournal other;
  EXPECT_NE(other.Id(), journal.Id());
}

}  // namespace
}  // namespace gesk
