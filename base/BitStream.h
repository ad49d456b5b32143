#pragma once

#include <cstdint>

namespace gesk {

// A growable in-memory byte buffer with one read/write position that can also
// address single bits (bit i of the data is in byte i / 8 under 1 << (i % 8),
// least significant first). Integers are little-endian. There is no separate
// length: write, Rewind, then read; reads are bounded by the capacity. Bytes
// that were reserved but never written read as 0. Failures are returned as
// false (0 from ReadInt32) and leave the position unchanged.
class CBitStream {
 public:
  // The capacity grows in whole multiples of `growStep` bytes.
  explicit CBitStream(int32_t growStep);
  ~CBitStream();
  CBitStream(const CBitStream&) = delete;
  CBitStream& operator=(const CBitStream&) = delete;

  // Frees the buffer; capacity, position and bit offset become 0.
  void Clear();
  // Makes room for `n` more bytes after the position (one more when a byte is
  // partly written). False when the buffer cannot grow.
  bool Reserve(int32_t n);

  uint8_t* GetData() { return data_; }
  const uint8_t* GetData() const { return data_; }
  // The position: after a run of writes from the start, the bytes written.
  int32_t GetSize() const { return position_; }
  int32_t GetCapacity() const { return capacity_; }
  int32_t GetBitOffset() const { return bitOffset_; }

  bool WriteInt32(int32_t value);
  // n <= 0 writes nothing and succeeds.
  bool WriteBytes(const void* data, int32_t n);
  // Writes bits 0..count-1 of `data` at the current bit; count <= 0 fails.
  bool WriteBits(const void* data, int32_t count);
  // The low `count` bits of `value` (count 1..32).
  bool WriteBitsOf(uint32_t value, int32_t count);
  // Completes a partly written byte with 1 or 0 bits.
  bool FlushBits(bool ones);
  // Completes the byte, then pads with 0xFF or 0x00 to a multiple of 4 bytes.
  bool PadTo4Bytes(bool ones);

  // 0 when the 32 bits are not all inside the capacity.
  int32_t ReadInt32();
  bool ReadBytes(void* data, int32_t n);
  // Reads `count` bits into bits 0..count-1 of `data` (other bits unchanged).
  bool ReadBits(void* data, int32_t count);

  // Backward moves clamp at the start; forward moves reserve room first.
  bool SeekBytes(int32_t n);
  bool SeekBits(int32_t n);
  // Moves to the next whole byte, then to the next multiple of `n` bytes.
  bool AlignTo(int32_t n);
  // Back to the start; contents and capacity stay.
  void Rewind();

 private:
  // Whether `bits` bits starting at the current bit lie inside the capacity.
  bool HasBits(int64_t bits) const;
  void CopyBitsIn(const uint8_t* src, int32_t count);
  void CopyBitsOut(uint8_t* dst, int32_t count) const;

  int32_t initialGrowStep_;
  int32_t growStep_;
  int32_t capacity_ = 0;
  int32_t position_ = 0;
  int32_t bitOffset_ = 0;
  uint8_t* data_ = nullptr;
};

}  // namespace gesk
