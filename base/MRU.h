#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gesk {

class CConfigFile;

// A short list of recently used paths, most recent first, kept in a settings
// store under keyPrefix followed by the entry's index ("MRUFiles0", ...).
// Entries are unique as exact byte strings. The owner reads Entry(0) to
// Entry(Count() - 1).
class CMRU {
 public:
  // Binds the list to a store section; the count is left as it is.
  void Init(CConfigFile* store, int32_t capacity, const std::string& section,
            const std::string& keyPrefix);
  // Reads the entries in stored order, skipping missing keys, keys of another
  // type and repeats.
  bool Load();
  // Writes the entries; keys beyond the count are left alone.
  bool Save() const;
  // Puts path at the front: 1 when it was new (the last entry drops out of a
  // full list), 0 when it was already listed or is empty.
  int Add(const std::string& path);
  bool MoveToFront(int32_t index);
  bool Contains(const std::string& path) const;

  int32_t Count() const { return count_; }
  int32_t Capacity() const { return capacity_; }
  const std::string& Entry(int32_t index) const { return entries_[size_t(index)]; }

 private:
  std::string KeyOf(int32_t index) const;
  int32_t IndexOf(const std::string& path) const;

  CConfigFile* store_ = nullptr;
  int32_t capacity_ = 0;
  std::string section_;
  std::string keyPrefix_;
  std::vector<std::string> entries_;
  int32_t count_ = 0;
};

}  // namespace gesk
