#pragma once

#include <cstdint>
#include <string>

namespace gesk {

// MD5 message digest (RFC 1321). Each Digest is a complete one-shot digest of
// one block of bytes; there is no incremental update.
class CMD5Hash {
 public:
  CMD5Hash();

  // Digests `length` bytes (padding and length included). Messages are
  // limited to 2^29 bytes (the length in bits is kept in 32 bits). Returns
  // true.
  bool Digest(const void* data, int32_t length);

  void GetState(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d) const;

  // The digest as 32 lower-case hexadecimal digits.
  std::string HexDigest() const;

 private:
  void Compress(const uint8_t* block64);

  uint32_t state_[4];
  uint32_t block_[16];
  uint32_t sine_[64];
};

// MD5 hex text of the bytes of `text`.
std::string Md5HexOfString(const std::string& text);

}  // namespace gesk
