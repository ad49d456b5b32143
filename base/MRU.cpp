/*
 * Keeps a list of distinct paths, newest first, in a vector whose first count_ slots are in use.
 * Init comes first, as it sets the store and the capacity; Load and Save exchange the list with
 * numbered keys in that store, while Add and MoveToFront reorder it by rotation.
 */
#include "base/MRU.h"

#include <algorithm>

#include "base/ConfigFile.h"
#include "base/TextHelpers.h"

namespace gesk {

void CMRU::Init(CConfigFile* store, int32_t capacity, const std::string& section,
                const std::string& keyPrefix) {
  store_ = store;
  capacity_ = std::max(capacity, 0);
  entries_.resize(size_t(capacity_));
  count_ = std::min(count_, capacity_);
  section_ = section;
  keyPrefix_ = keyPrefix;
}

std::string CMRU::KeyOf(int32_t index) const { return keyPrefix_ + IntToString(index); }

int32_t CMRU::IndexOf(const std::string& path) const {
  for (int32_t i = 0; i < count_; ++i) {
    if (entries_[size_t(i)] == path) return i;
  }
  return -1;
}

bool CMRU::Load() {
  for (int32_t i = 0; i < capacity_; ++i) entries_[size_t(i)].clear();
  count_ = 0;
  if (store_ == nullptr) return true;
  for (int32_t i = 0; i < capacity_; ++i) {
    std::string text;
    if (store_->GetStr(section_, KeyOf(i), text) && !Contains(text)) {
      // Filling at count_ rather than i closes the gaps that missing or repeated keys would leave.
      entries_[size_t(count_++)] = text;
    }
  }
  return true;
}

bool CMRU::Save() const {
  if (store_ == nullptr) return true;
  for (int32_t i = 0; i < count_; ++i) store_->SetStr(section_, KeyOf(i), entries_[size_t(i)]);
  return true;
}

int CMRU::Add(const std::string& path) {
  if (path.empty() || capacity_ == 0) return 0;
  const int32_t found = IndexOf(path);
  if (found >= 0) {
    MoveToFront(found);
    return 0;
  }
  // The last slot, unused or oldest, comes to the front to be overwritten: with capacity 3, adding
  // D to A, B, C gives D, A, B.
  std::rotate(entries_.begin(), entries_.end() - 1, entries_.end());
  entries_[0] = path;
  count_ = std::min(count_ + 1, capacity_);
  return 1;
}

bool CMRU::MoveToFront(int32_t index) {
  if (index < 0 || index >= count_) return false;
  // Only the entries up to index shift: index 1 in A, B, C gives B, A, C.
  std::rotate(entries_.begin(), entries_.begin() + index, entries_.begin() + index + 1);
  return true;
}

bool CMRU::Contains(const std::string& path) const { return IndexOf(path) >= 0; }

}  // namespace gesk
