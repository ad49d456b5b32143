#pragma once

#include <cstddef>
#include <cstdint>

namespace gesk {

// Growable byte string: runs of bytes, strings, line ends and little-endian
// integers appended one after another and read back as one block. The block
// starts at 16 bytes and doubles; the content is always followed by at
// least one zero byte, so text can be read as a zero-terminated string.
class CStringMerge {
 public:
  CStringMerge();
  ~CStringMerge();
  CStringMerge(const CStringMerge&) = delete;
  CStringMerge& operator=(const CStringMerge&) = delete;

  // Frees the block and starts again with 16 zero bytes.
  void Reset();

  // Appends n bytes (which may lie inside this string's own block). False,
  // with the content unchanged, when the block cannot grow to hold them.
  bool Append(const void* bytes, size_t n);
  bool AppendString(const char* text);
  bool AppendNewLine();  // "\r\n"
  bool AppendInt32(uint32_t value);
  bool AppendInt16(uint16_t value);
  bool AppendByte(uint8_t value);
  // For n = 2 or 4: zero bytes up to the next multiple of n. Any other n
  // does nothing.
  void AlignTo(int n);

  uint32_t GetLength() const { return length_; }
  uint32_t GetAllocated() const { return allocated_; }
  // The block stays owned by the string; valid until the next append.
  const uint8_t* GetData() const { return data_; }

 private:
  bool Grow();

  uint8_t* data_ = nullptr;
  uint32_t allocated_ = 0;
  uint32_t length_ = 0;
};

}  // namespace gesk
