#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

namespace gesk {

// A fixed-capacity array that owns its items: N item pointers, a count and a
// current index. The capacity is part of the type, so a full array refuses a
// new item (Add returns null) instead of growing, and indexes stay stable.
// Every operation is bounds-checked; misuse gives null or false.
template <class T, int N>
class class_array {
 public:
  class_array() : items_(new T*[N]()) {}
  ~class_array() { Clear(); }
  class_array(const class_array&) = delete;
  class_array& operator=(const class_array&) = delete;

  int32_t GetCount() const { return count_; }
  static constexpr int32_t Capacity() { return N; }

  T* GetItem(int32_t i) const { return InRange(i) ? items_[i] : nullptr; }
  T* GetCurrent() const { return GetItem(current_); }
  int32_t GetCurrentRaw() const { return current_; }
  void SetCurrent(int32_t i) {
    if (InRange(i)) current_ = i;
  }

  // Appends a new default item, makes it current and returns it; null when
  // the array is full.
  T* Add(int32_t& index) {
    if (count_ >= N) return nullptr;
    index = count_;
    T* item = new T();
    items_[count_] = item;
    current_ = count_;
    ++count_;
    return item;
  }
  T* Add() {
    int32_t index;
    return Add(index);
  }

  // Appends a new item and moves it to i; null when full.
  T* InsertAt(int32_t i) {
    int32_t index;
    T* item = Add(index);
    if (item) Move(i, index);
    return item;
  }

  // The item at `from` takes index `to`; the items between shift by one
  // place, keeping their order. `to` becomes current.
  bool Move(int32_t to, int32_t from) {
    if (count_ <= 1 || to == from || !InRange(to) || !InRange(from)) return false;
    T** base = items_.get();
    if (from < to) {
      std::rotate(base + from, base + from + 1, base + to + 1);
    } else {
      std::rotate(base + to, base + from, base + from + 1);
    }
    current_ = to;
    return true;
  }

  // Destroys the item at i and closes the gap. Current stays on the same
  // index (naming the next item) unless it fell off the end.
  bool RemoveAt(int32_t i) {
    if (count_ == 0 || !InRange(i)) return false;
    delete items_[i];
    for (int32_t k = i; k + 1 < count_; ++k) items_[k] = items_[k + 1];
    items_[count_ - 1] = nullptr;
    --count_;
    if (current_ >= count_) --current_;
    if (current_ < 0) current_ = 0;
    return true;
  }

  // Destroys every item; the current index is left as it was.
  void Clear() {
    for (int32_t k = 0; k < count_; ++k) {
      delete items_[k];
      items_[k] = nullptr;
    }
    count_ = 0;
  }

  // Exchanges every item, the count and the current index with other;
  // needs no memory.
  void Swap(class_array& other) noexcept {
    std::swap(count_, other.count_);
    items_.swap(other.items_);
    std::swap(current_, other.current_);
  }

  // For flag arrays: stores the value into the item at i.
  template <class V>
  void SetItemValue(int32_t i, const V& value) {
    if (InRange(i)) *items_[i] = value;
  }

 private:
  bool InRange(int32_t i) const { return i >= 0 && i < count_; }

  int32_t count_ = 0;
  std::unique_ptr<T*[]> items_;
  int32_t current_ = 0;
};

// A class_array paired with one mark per item (the items selected in a
// panel's multiple selection). Every change keeps at least one item marked
// while the array is not empty, and keeps the current item marked; when the
// current item loses its mark, the topmost marked item becomes current.
template <class T, int N>
class class_array2 {
 public:
  class_array2() = default;
  ~class_array2() = default;  // flags go first, then the items
  class_array2(const class_array2&) = delete;
  class_array2& operator=(const class_array2&) = delete;

  int32_t GetCount() const { return items_.GetCount(); }
  static constexpr int32_t Capacity() { return N; }
  T* GetItem(int32_t i) const { return items_.GetItem(i); }
  T* GetCurrent() const { return items_.GetCurrent(); }
  int32_t GetCurrentIndex() const { return items_.GetCount() > 0 ? items_.GetCurrentRaw() : -1; }

  bool IsFlagged(int32_t i) const {
    const bool* flag = flags_.GetItem(i);
    return flag && *flag;
  }
  int32_t CountFlagged() const {
    int32_t n = 0;
    for (int32_t i = 0; i < flags_.GetCount(); ++i) n += IsFlagged(i) ? 1 : 0;
    return n;
  }
  void ClearFlags() {
    for (int32_t i = 0; i < flags_.GetCount(); ++i) flags_.SetItemValue(i, false);
  }

  void FixSelection() {
    const int32_t count = items_.GetCount();
    if (count == 0) return;
    if (CountFlagged() == 0) {
      const int32_t c = GetCurrentIndex();
      if (c >= 0 && c < count) {
        flags_.SetCurrent(c);
        ClearFlags();
        flags_.SetItemValue(c, true);
      }
    }
    if (IsFlagged(GetCurrentIndex())) return;
    for (int32_t i = count - 1; i >= 0; --i) {
      if (IsFlagged(i)) {
        items_.SetCurrent(i);
        flags_.SetCurrent(i);
        return;
      }
    }
  }

  // The new item becomes the current and only marked one; null when full.
  T* Add(int32_t& index) {
    if (items_.GetCount() >= N) return nullptr;  // a full array keeps its marks
    int32_t flagIndex;
    flags_.Add(flagIndex);
    T* item = items_.Add(index);
    ClearFlags();
    FixSelection();
    return item;
  }
  T* Add() {
    int32_t index;
    return Add(index);
  }

  T* InsertAt(int32_t i) {
    if (items_.GetCount() >= N) return nullptr;
    flags_.InsertAt(i);
    T* item = items_.InsertAt(i);
    ClearFlags();
    FixSelection();
    return item;
  }

  bool Delete(int32_t i) {
    flags_.RemoveAt(i);
    const bool removed = items_.RemoveAt(i);
    FixSelection();
    return removed;
  }

  void SetCurrent(int32_t i) {
    if (i < 0 || i >= items_.GetCount()) return;
    items_.SetCurrent(i);
    flags_.SetCurrent(i);
    ClearFlags();
    flags_.SetItemValue(i, true);
    FixSelection();
  }

  // Marks only the item at i and makes it current; a bad index is ignored.
  void SelectOnly(int32_t i) {
    if (i < 0 || i >= flags_.GetCount()) return;
    ClearFlags();
    flags_.SetItemValue(i, true);
    FixSelection();
  }

  void SetFlag(int32_t i, bool value) {
    if (i < 0 || i >= flags_.GetCount()) return;
    flags_.SetItemValue(i, value);
    FixSelection();
  }

  bool Move(int32_t to, int32_t from) {
    flags_.Move(to, from);
    return items_.Move(to, from);
  }

  bool MoveCurrentTo(int32_t i) {
    const int32_t current = items_.GetCurrentRaw();
    flags_.Move(i, current);
    return items_.Move(i, current);
  }

  // The other way: the item at i (with its flag) moves to the current
  // index, the items between shift, and the moved item becomes current.
  bool MoveToCurrent(int32_t i) {
    const int32_t current = items_.GetCurrentRaw();
    flags_.Move(current, i);
    return items_.Move(current, i);
  }

  void Clear() {
    items_.Clear();
    flags_.Clear();
  }

  // Exchanges every item with its mark, and the current index, with other;
  // needs no memory.
  void Swap(class_array2& other) noexcept {
    items_.Swap(other.items_);
    flags_.Swap(other.flags_);
  }

 private:
  // Declared so that the flags are destroyed before the items.
  class_array<T, N> items_;
  class_array<bool, N> flags_;
};

}  // namespace gesk
