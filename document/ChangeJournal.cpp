#include "document/ChangeJournal.h"

#include <atomic>

namespace gesk {

namespace {

std::atomic<uint64_t> g_nextJournalId{1};

}  // namespace

CChangeJournal::CChangeJournal() : id_(g_nextJournalId.fetch_add(1, std::memory_order_relaxed)) {}

void CChangeJournal::Note(const NRECT& rect) {
  const bool area = rect.width > 0 && rect.height > 0;
  Push(area ? rect : NRECT(), false);
}

void CChangeJournal::NoteAll() { Push(NRECT(), true); }

void CChangeJournal::Push(const NRECT& rect, bool all) {
  ++count_;
  if (size_ == kEntries) {
    // The two oldest become one: it stands for every change up to the
    // second's count.
    TEntry& first = entries_[0];
    const TEntry& second = entries_[1];
    first.rect.Union(second.rect);
    if (second.allAt != 0) first.allAt = second.allAt;
    first.count = second.count;
    for (int i = 1; i + 1 < kEntries; ++i) entries_[i] = entries_[i + 1];
    --size_;
  }
  entries_[size_++] = TEntry{count_, rect, all ? count_ : 0};
}

bool CChangeJournal::Since(uint64_t since, NRECT& out) const {
  out.Clear();
  if (since > count_) return false;
  // Entries are in count order; each covers the changes after the one
  // before it, the first every change from the start.
  for (int i = size_ - 1; i >= 0 && entries_[i].count > since; --i) {
    if (entries_[i].allAt > since) return false;
    out.Union(entries_[i].rect);
  }
  return true;
}

bool CChangeJournal::SinceEach(uint64_t since, std::vector<NRECT>& out) const {
  if (since > count_) return false;
  int first = size_;
  while (first > 0 && entries_[first - 1].count > since) {
    if (entries_[--first].allAt > since) return false;
  }
  for (int i = first; i < size_; ++i)
    if (!entries_[i].rect.IsEmpty()) out.push_back(entries_[i].rect);
  return true;
}

}  // namespace gesk
