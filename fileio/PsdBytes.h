#pragma once

// The byte-level pieces of PSD files: a bounded big-endian cursor over a file
// held in memory, and the PackBits run-length packets channel rows are
// stored in.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace gesk {

// Reads big-endian fields from a block of bytes. A read past the end yields
// zeros and sets a failure that stays set; the position never passes the
// end.
class CPsdCursor {
 public:
  CPsdCursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t Position() const { return pos_; }
  size_t Size() const { return size_; }
  size_t Left() const { return size_ - pos_; }
  bool Failed() const { return failed_; }
  void Fail() { failed_ = true; }

  uint8_t U8() {
    if (pos_ >= size_) return Short();
    return data_[pos_++];
  }
  uint16_t U16() {
    if (Left() < 2) return Short();
    const uint16_t v = uint16_t(data_[pos_] << 8 | data_[pos_ + 1]);
    pos_ += 2;
    return v;
  }
  uint32_t U32() {
    if (Left() < 4) return Short();
    const uint32_t v = uint32_t(data_[pos_]) << 24 | uint32_t(data_[pos_ + 1]) << 16 |
                       uint32_t(data_[pos_ + 2]) << 8 | data_[pos_ + 3];
    pos_ += 4;
    return v;
  }
  int16_t I16() { return int16_t(U16()); }
  int32_t I32() { return int32_t(U32()); }
  // Whether the next four bytes are tag; consumed either way.
  bool Tag(const char* tag) {
    if (Left() < 4) {
      Short();
      return false;
    }
    const bool same = std::memcmp(data_ + pos_, tag, 4) == 0;
    pos_ += 4;
    return same;
  }
  // Copies n bytes out; zeros and the failure when fewer are left.
  bool Bytes(void* out, size_t n) {
    if (Left() < n) {
      std::memset(out, 0, n);
      Short();
      return false;
    }
    std::memcpy(out, data_ + pos_, n);
    pos_ += n;
    return true;
  }
  // The next n bytes in place, or null (and the failure) when fewer are left.
  const uint8_t* Take(size_t n) {
    if (Left() < n) {
      Short();
      return nullptr;
    }
    const uint8_t* at = data_ + pos_;
    pos_ += n;
    return at;
  }
  bool Skip(size_t n) { return n == 0 || Take(n) != nullptr; }
  // Moves to an absolute position inside the block.
  bool Seek(size_t at) {
    if (at > size_) {
      Short();
      return false;
    }
    pos_ = at;
    return true;
  }
  void AlignTo(size_t from, size_t n) {
    const size_t over = (pos_ - from) % n;
    if (over != 0) Skip(n - over);
  }

 private:
  uint8_t Short() {
    failed_ = true;
    pos_ = size_;
    return 0;
  }

  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool failed_ = false;
};

// Packets of one row appended to out: runs of equal bytes and literals of
// differing ones, each of at most 125 bytes.
void PackBitsEncode(const uint8_t* row, size_t n, std::vector<uint8_t>& out);
// n bytes of value v appended to out as runs of 120 and a shorter last run.
void PackBitsUniformRow(size_t n, uint8_t v, std::vector<uint8_t>& out);
// Decodes packets from the cursor until count bytes were written to out.
// False when a packet would pass count (nothing is written beyond it) or
// the cursor runs out.
bool PackBitsDecode(CPsdCursor& in, uint8_t* out, size_t count);
// The n 16-bit byte counts of packed rows; the readers only pass them by.
bool ReadPsdRowCounts(CPsdCursor& in, size_t n, std::vector<uint16_t>* counts = nullptr);

}  // namespace gesk
