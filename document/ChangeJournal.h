#pragma once

// The rects a change count went up for, so that a picture made at an older
// count can be brought up to date by redrawing only what changed since.

#include <array>
#include <cstdint>
#include <vector>

#include "image/NRect.h"

namespace gesk {

// Each change raises the count by one and notes where it happened: a rect,
// nothing (a change of what is drawn elsewhere, or of nothing drawn), or
// anywhere. The newest changes are kept one by one; older ones are merged
// into the oldest entry, so that what changed since any count is always
// known, if less tightly the further back it lies.
class CChangeJournal {
 public:
  // Takes an id no other journal of the process had, also one made where a
  // freed one lay, so that a count seen is never matched against another
  // journal's.
  CChangeJournal();
  CChangeJournal(const CChangeJournal&) = delete;
  CChangeJournal& operator=(const CChangeJournal&) = delete;

  uint64_t Id() const { return id_; }
  uint64_t Count() const { return count_; }
  // One more change, inside the rect (none when it has no area).
  void Note(const NRECT& rect);
  // One more change that may have touched anything.
  void NoteAll();
  // The union of the rects noted after count `since` (empty when nothing was
  // noted with an area); false when a change since may have touched
  // anything, or `since` lies ahead of the count.
  bool Since(uint64_t since, NRECT& out) const;
  // The same, one rect per entry instead of their union: the rects with an
  // area noted after `since` are appended to out, the merged ones as one.
  // Nothing is appended when it answers false.
  bool SinceEach(uint64_t since, std::vector<NRECT>& out) const;

 private:
  struct TEntry {
    uint64_t count = 0;  // the count after the change, or after the last merged
    NRECT rect;
    // The count after the newest change of the entry that may have touched
    // anything (0: none), so that one older than a count asked about does
    // not stand for the changes merged with it after that count.
    uint64_t allAt = 0;
  };
  static constexpr int kEntries = 48;
  void Push(const NRECT& rect, bool all);

  uint64_t id_;
  uint64_t count_ = 0;
  std::array<TEntry, kEntries> entries_;
  int size_ = 0;
};

}  // namespace gesk
