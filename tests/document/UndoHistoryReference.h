#pragma once

// A plain second reading of the history's bookkeeping: the ring of 128
// slots, the redo offset, the save level, the change counter and the trim
// to the memory cap, with every entry reduced to its tag and its size.

#include <array>
#include <cstdint>

namespace gesk::undoref {

struct History {
  static constexpr int kSlots = 128;
  static constexpr int64_t kCap = 0x4000000;

  int count = 0, position = 0, redoOffset = 0, saveLevel = 0, changes = 0;
  int trims = 0;                  // commits that dropped steps
  std::array<int, kSlots> tag{};  // -1 for an empty slot
  std::array<int64_t, kSlots> undoSize{}, redoSize{};

  History() { tag.fill(-1); }

  static int Mod(int v) { return ((v % kSlots) + kSlots) % kSlots; }

  void ClearSlot(int slot) {
    tag[slot] = -1;
    undoSize[slot] = 0;
    redoSize[slot] = 0;
  }

  bool CanUndo() const { return count != 0 && redoOffset != -count; }
  bool CanRedo() const { return redoOffset != 0; }
  // Slot of the step the next undo / redo takes, or -1.
  int PeekUndo() const {
    if (count == 0 || count + redoOffset == 0) return -1;
    return Mod(position + redoOffset - 1);
  }
  int PeekRedo() const { return redoOffset == 0 ? -1 : Mod(position + redoOffset); }

  // Records a step whose undo entry is charged `size`.
  void Push(int stepTag, int64_t size) {
    if (redoOffset != 0) {
      position += redoOffset;
      if (position < 0) position += kSlots;
      count += redoOffset;
      redoOffset = 0;
    }
    ClearSlot(position);
    tag[position] = stepTag;
    undoSize[position] = size;
    count = count + 1 > kSlots ? kSlots : count + 1;
    position = position + 1 == kSlots ? 0 : position + 1;
    ++changes;
    Trim();
    ++saveLevel;
  }

  void Trim() {
    if (count == 0) return;
    int64_t sum = 0;
    for (int i = 0; i < count; ++i) {
      const int slot = Mod(position - i - 1);
      sum += undoSize[slot] + redoSize[slot];
      if (sum > kCap) {
        ++trims;
        count = i < 1 ? 1 : i;
        for (int k = 0; k < kSlots - count; ++k) ClearSlot(Mod(position + k));
        return;
      }
    }
  }

  // The slot undone, its redo entry charged `captured`; -1 when nothing.
  int Undo(int64_t captured) {
    if (!CanUndo()) return -1;
    ++changes;
    --redoOffset;
    const int slot = Mod(position + redoOffset);
    --saveLevel;
    redoSize[slot] = captured;
    return slot;
  }
  int Redo() {
    if (!CanRedo()) return -1;
    ++changes;
    const int slot = Mod(position + redoOffset);
    ++redoOffset;
    ++saveLevel;
    return slot;
  }

  int64_t MemoryUsed() const {
    int64_t sum = 0;
    for (int s = 0; s < kSlots; ++s) sum += undoSize[s] + redoSize[s];
    return sum;
  }
};

}  // namespace gesk::undoref
