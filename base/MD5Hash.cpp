/*
 * Digests one buffer at a time: Digest resets the four state words, passes each whole 64-byte
 * block to Compress, then pads the tail and passes that on too. The constructor fills the sine
 * table that Compress reads, so one object can serve many digests in turn. GetState and HexDigest
 * report the state the last Digest left.
 */
#include "base/MD5Hash.h"

#include <boost/format.hpp>
#include <cmath>
#include <cstring>

#include "base/LittleEndian.h"

namespace gesk {
namespace {

constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// n is 4 to 23 in kShift, so 32 - n is always a valid shift count.
constexpr uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

}  // namespace

CMD5Hash::CMD5Hash() : state_{}, block_{} {
  for (int i = 0; i < 64; ++i) {
    sine_[i] = static_cast<uint32_t>(std::floor(std::fabs(std::sin(i + 1.0)) * 4294967296.0));
  }
}

void CMD5Hash::Compress(const uint8_t* block64) {
  for (int i = 0; i < 16; ++i) block_[i] = LoadLE32(block64 + 4 * i);
  uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  for (int i = 0; i < 64; ++i) {
    const int round = i / 16;
    uint32_t f;
    int k;
    switch (round) {
      case 0:
        f = (b & c) | (~b & d);
        k = i;
        break;
      case 1:
        f = (d & b) | (~d & c);
        // The odd multiplier makes a round use each of the 16 words once; i = 16, 17, 18 reads
        // words 1, 6, 11.
        k = (5 * i + 1) & 15;
        break;
      case 2:
        f = b ^ c ^ d;
        k = (3 * i + 5) & 15;
        break;
      default:
        f = c ^ (b | ~d);
        k = (7 * i) & 15;
        break;
    }
    // The sum below still needs the old a, so the old d waits in t.
    const uint32_t t = d;
    d = c;
    c = b;
    b = b + Rotl(a + f + sine_[i] + block_[k], kShift[round][i & 3]);
    a = t;
  }
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
}

bool CMD5Hash::Digest(const void* data, int32_t length) {
  state_[0] = 0x67452301;
  state_[1] = 0xEFCDAB89;
  state_[2] = 0x98BADCFE;
  state_[3] = 0x10325476;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  const uint32_t n = length > 0 ? static_cast<uint32_t>(length) : 0;
  uint32_t done = 0;
  for (; n - done >= 64; done += 64) Compress(p + done);

  // The tail, the 0x80 byte, zeros up to 56 mod 64, and the length in bits
  // (low 32 bits only); a tail of 56 bytes or more takes a second block.
  uint8_t tail[128] = {};
  const uint32_t rest = n - done;
  if (rest) std::memcpy(tail, p + done, rest);
  tail[rest] = 0x80;
  // With 55 bytes left, 0x80 takes byte 55 and the length starts at 56. With 56 left they would
  // collide, so the length moves to byte 120.
  const uint32_t blocks = rest >= 56 ? 2 : 1;
  StoreLE32(tail + blocks * 64 - 8, n << 3);
  for (uint32_t i = 0; i < blocks; ++i) Compress(tail + 64 * i);
  return true;
}

void CMD5Hash::GetState(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d) const {
  a = state_[0];
  b = state_[1];
  c = state_[2];
  d = state_[3];
}

std::string CMD5Hash::HexDigest() const {
  // The digest's bytes lie lowest first in each word, so a word 0x67452301 must print as 01234567.
  return (boost::format("%08x%08x%08x%08x") % Swap32(state_[0]) % Swap32(state_[1]) %
          Swap32(state_[2]) % Swap32(state_[3]))
      .str();
}

std::string Md5HexOfString(const std::string& text) {
  CMD5Hash hash;
  hash.Digest(text.data(), static_cast<int32_t>(text.size()));
  return hash.HexDigest();
}

}  // namespace gesk
