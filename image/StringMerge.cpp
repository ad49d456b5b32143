/*
 * Collects bytes in one heap block that is owned here and released with free. The string, line
 * end, integer and alignment calls all go through Append, which has Grow double the block until
 * the content fits. The bytes behind the content are kept zero, which is what terminates the text.
 */
#include "image/StringMerge.h"

#include <cstdlib>
#include <cstring>

namespace gesk {

namespace {
constexpr uint32_t kInitialSize = 16;
constexpr uint64_t kMaxSize = uint64_t(1) << 31;  // the largest block doubling reaches
}  // namespace

CStringMerge::CStringMerge() { Reset(); }

CStringMerge::~CStringMerge() { std::free(data_); }

void CStringMerge::Reset() {
  std::free(data_);
  length_ = 0;
  data_ = static_cast<uint8_t*>(std::calloc(kInitialSize, 1));
  // Without a block the size is 0, and the next Append has Grow start again from the initial size.
  allocated_ = data_ ? kInitialSize : 0;
}

bool CStringMerge::Grow() {
  const uint64_t size = allocated_ == 0 ? kInitialSize : uint64_t(allocated_) * 2;
  if (size > kMaxSize) return false;
  // A failed realloc leaves the old block valid, so the members change only after success.
  auto* block = static_cast<uint8_t*>(std::realloc(data_, size));
  if (!block) return false;
  std::memset(block + length_, 0, size - length_);
  data_ = block;
  allocated_ = uint32_t(size);
  return true;
}

bool CStringMerge::Append(const void* bytes, size_t n) {
  if (n == 0) return true;
  // Growing may move the block: remember where a source inside it lies.
  const auto* src = static_cast<const uint8_t*>(bytes);
  const bool inside = data_ && src >= data_ && src < data_ + allocated_;
  const size_t offset = inside ? size_t(src - data_) : 0;
  const uint64_t needed = uint64_t(length_) + n;
  if (needed >= kMaxSize) return false;  // could never fit: fail before growing
  // One byte stays spare for the closing zero: 10 bytes plus 6 need 16, more than 15, so the block
  // grows to 32.
  while (allocated_ == 0 || needed > uint64_t(allocated_) - 1)
    if (!Grow()) return false;
  std::memmove(data_ + length_, inside ? data_ + offset : src, n);
  length_ = uint32_t(needed);
  return true;
}

bool CStringMerge::AppendString(const char* text) { return Append(text, std::strlen(text)); }

bool CStringMerge::AppendNewLine() { return Append("\r\n", 2); }

bool CStringMerge::AppendInt32(uint32_t value) {
  const uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                        uint8_t(value >> 24)};
  return Append(b, 4);
}

bool CStringMerge::AppendInt16(uint16_t value) {
  const uint8_t b[2] = {uint8_t(value), uint8_t(value >> 8)};
  return Append(b, 2);
}

bool CStringMerge::AppendByte(uint8_t value) { return Append(&value, 1); }

void CStringMerge::AlignTo(int n) {
  if (n != 2 && n != 4) return;
  const uint32_t rest = length_ % uint32_t(n);
  if (rest == 0) return;
  // For n = 4 a length of 5 leaves a rest of 1, and 3 zeros bring it to 8.
  const uint8_t zeros[4] = {};
  Append(zeros, size_t(n) - rest);
}

}  // namespace gesk
