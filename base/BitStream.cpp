/*
 * Keeps a heap buffer and one cursor, a byte position plus a bit offset of 0 to 7, shared by
 * reading and writing. Whole-byte operations copy directly while the offset is 0; otherwise they
 * take the bit path, which copies bit by bit and then moves the cursor with SeekBits. Writes and
 * forward moves get their room from Reserve, which may move the buffer, so a pointer from GetData
 * holds only until the next call that can grow it.
 */
#include "base/BitStream.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace gesk {
namespace {

constexpr int64_t kMaxCapacity = std::numeric_limits<int32_t>::max();

}  // namespace

// Reserve divides by the step, so it has to be at least 1.
CBitStream::CBitStream(int32_t growStep)
    : initialGrowStep_(growStep > 0 ? growStep : 1), growStep_(initialGrowStep_) {}

CBitStream::~CBitStream() { Clear(); }

void CBitStream::Clear() {
  std::free(data_);
  data_ = nullptr;
  capacity_ = position_ = bitOffset_ = 0;
  growStep_ = initialGrowStep_;
}

bool CBitStream::Reserve(int32_t n) {
  if (n < 0) n = 0;
  const int64_t extra = bitOffset_ != 0 ? 1 : 0;
  if (int64_t(position_) + n + extra <= capacity_) return true;
  // The growth is added to the whole capacity and covers the request by itself: with a step of 16,
  // asking for 20 bytes adds 32, and asking for 15 with a partly written byte adds 16.
  const int64_t growth =
      n + extra < growStep_ ? growStep_ : (int64_t(n) / growStep_ + 1) * growStep_;
  const int64_t capacity = capacity_ + growth;
  if (capacity > kMaxCapacity) return false;
  // When realloc fails the old block stays valid, so data_ is replaced only after the check.
  uint8_t* grown = static_cast<uint8_t*>(std::realloc(data_, static_cast<size_t>(capacity)));
  if (!grown) return false;
  // Reads are bounded by the capacity, so the new bytes must read as 0 rather
  // than whatever the heap held.
  std::memset(grown + capacity_, 0, static_cast<size_t>(growth));
  data_ = grown;
  capacity_ = static_cast<int32_t>(capacity);
  return true;
}

bool CBitStream::HasBits(int64_t bits) const {
  // Rounds up to whole bytes counted from the one at the position: 8 bits at offset 3 touch (3 + 8
  // + 7) / 8 = 2 bytes.
  return data_ && int64_t(position_) + (bitOffset_ + bits + 7) / 8 <= capacity_;
}

// Sets or clears one bit at a time, so the neighbouring bits in the first and last byte survive.
// The caller must have reserved the bytes.
void CBitStream::CopyBitsIn(const uint8_t* src, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const int64_t bit = int64_t(bitOffset_) + i;
    uint8_t& target = data_[position_ + bit / 8];
    const uint8_t mask = static_cast<uint8_t>(1u << (bit & 7));
    if ((src[i / 8] >> (i & 7)) & 1) {
      target |= mask;
    } else {
      target &= static_cast<uint8_t>(~mask);
    }
  }
}

void CBitStream::CopyBitsOut(uint8_t* dst, int32_t count) const {
  for (int32_t i = 0; i < count; ++i) {
    const int64_t bit = int64_t(bitOffset_) + i;
    const uint8_t mask = static_cast<uint8_t>(1u << (i & 7));
    if ((data_[position_ + bit / 8] >> (bit & 7)) & 1) {
      dst[i / 8] |= mask;
    } else {
      dst[i / 8] &= static_cast<uint8_t>(~mask);
    }
  }
}

bool CBitStream::WriteInt32(int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  const uint8_t bytes[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  if (bitOffset_ != 0) return WriteBits(bytes, 32);
  if (!Reserve(4)) return false;
  std::memcpy(data_ + position_, bytes, 4);
  position_ += 4;
  return true;
}

bool CBitStream::WriteBytes(const void* data, int32_t n) {
  if (n <= 0) return true;
  if (bitOffset_ != 0) {
    // The bit count has to fit in an int32_t, so an unaligned write of 2^28 bytes or more is
    // refused.
    if (int64_t(n) * 8 > std::numeric_limits<int32_t>::max()) return false;
    return WriteBits(data, n * 8);
  }
  if (!Reserve(n)) return false;
  std::memcpy(data_ + position_, data, static_cast<size_t>(n));
  position_ += n;
  return true;
}

bool CBitStream::WriteBits(const void* data, int32_t count) {
  if (count <= 0 || !Reserve(count / 8 + 2)) return false;
  CopyBitsIn(static_cast<const uint8_t*>(data), count);
  // SeekBits asks for the same count / 8 + 2 bytes that were reserved above, so it cannot fail
  // once the bits are written.
  return SeekBits(count);
}

bool CBitStream::WriteBitsOf(uint32_t value, int32_t count) {
  if (count > 32) return false;
  const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                            uint8_t(value >> 24)};
  return WriteBits(bytes, count);
}

bool CBitStream::FlushBits(bool ones) {
  if (bitOffset_ == 0) return true;
  if (!Reserve(1)) return false;
  return WriteBitsOf(ones ? 0xFF : 0x00, 8 - bitOffset_);
}

bool CBitStream::PadTo4Bytes(bool ones) {
  if (bitOffset_ == 0 && position_ % 4 == 0) return true;
  if (bitOffset_ != 0 && !FlushBits(ones)) return false;
  if (position_ % 4 == 0) return true;
  const uint8_t fill[4] = {0, 0, 0, 0};
  const uint8_t fillOnes[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  return WriteBytes(ones ? fillOnes : fill, 4 - position_ % 4);
}

int32_t CBitStream::ReadInt32() {
  if (!HasBits(32)) return 0;
  uint8_t b[4] = {};
  if (bitOffset_ != 0) {
    if (!ReadBits(b, 32)) return 0;
  } else {
    std::memcpy(b, data_ + position_, 4);
    position_ += 4;
  }
  return static_cast<int32_t>(b[0] | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                              uint32_t(b[3]) << 24);
}

bool CBitStream::ReadBytes(void* data, int32_t n) {
  if (n <= 0 || !HasBits(int64_t(n) * 8)) return false;
  if (bitOffset_ != 0) {
    // A bit count is 32-bit: an unaligned read of 256 MB or more is refused.
    if (n > INT32_MAX / 8) return false;
    return ReadBits(data, n * 8);
  }
  std::memcpy(data, data_ + position_, static_cast<size_t>(n));
  return SeekBytes(n);
}

bool CBitStream::ReadBits(void* data, int32_t count) {
  // The bits start inside the byte at the position, so a read at a non-zero
  // bit offset can reach one byte further than count / 8 suggests.
  if (count <= 0 || !HasBits(count)) return false;
  CopyBitsOut(static_cast<uint8_t*>(data), count);
  return SeekBits(count);
}

bool CBitStream::SeekBytes(int32_t n) {
  if (n < 0) {
    const int64_t p = int64_t(position_) + n;
    if (p < 0) {
      position_ = bitOffset_ = 0;
    } else {
      position_ = static_cast<int32_t>(p);
    }
    return true;
  }
  if (!Reserve(n)) return false;
  position_ += n;
  return true;
}

bool CBitStream::SeekBits(int32_t n) {
  // Widened before negating, because the smallest int32_t has no positive counterpart.
  const int64_t magnitude = n < 0 ? -int64_t(n) : int64_t(n);
  const int32_t whole = static_cast<int32_t>(magnitude / 8);
  const int32_t rest = static_cast<int32_t>(magnitude % 8);
  if (n < 0) {
    int64_t p = position_;
    int32_t offset = bitOffset_ - rest;
    // Borrows from the byte position: going back 13 bits from byte 5, bit 2 gives offset 2 - 5 + 8
    // = 5 and byte 5 - 1 - 1 = 3.
    if (offset < 0) {
      offset += 8;
      --p;
    }
    p -= whole;
    if (p < 0) {
      position_ = bitOffset_ = 0;
    } else {
      position_ = static_cast<int32_t>(p);
      bitOffset_ = offset;
    }
    return true;
  }
  // Makes sure the byte the cursor lands in exists. ReadBits comes through here too, so a read
  // near the end can grow the buffer.
  if (!Reserve(whole + 2)) return false;
  position_ += whole;
  bitOffset_ += rest;
  if (bitOffset_ > 7) {
    bitOffset_ &= 7;
    ++position_;
  }
  return true;
}

bool CBitStream::AlignTo(int32_t n) {
  if (n <= 0) return true;
  if (bitOffset_ != 0 && !SeekBits(8 - bitOffset_)) return false;
  // Skipped bytes keep their contents, unlike in PadTo4Bytes: from byte 9, bit 3 with n = 4 the
  // cursor goes to 10, then 12.
  if (n != 1 && position_ % n != 0) return SeekBytes(n - position_ % n);
  return true;
}

void CBitStream::Rewind() { position_ = bitOffset_ = 0; }

}  // namespace gesk
