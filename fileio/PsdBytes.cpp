/*
 * Packs rows into PackBits packets and unpacks them through CPsdCursor. A packet starts with a
 * signed header h: from 0 up, h + 1 literal bytes follow; from -1 down to -127, one byte follows
 * that stands for 1 - h copies.
 */
#include "fileio/PsdBytes.h"

namespace gesk {

namespace {

constexpr size_t kMaxPacket = 125;

}  // namespace

void PackBitsEncode(const uint8_t* row, size_t n, std::vector<uint8_t>& out) {
  size_t i = 0;
  while (i < n) {
    const uint8_t b = row[i];
    const bool run = i + 1 < n && row[i + 1] == b;
    size_t length = 1;
    if (run) {
      while (i + length < n && length < kMaxPacket && row[i + length] == b) ++length;
      // A run of 5 gives 1 - 5 = -4, stored as 252.
      out.push_back(uint8_t(1 - int(length)));
      out.push_back(b);
    } else {
      // A byte equal to the one before it ends the literal; it starts the
      // next packet, a run.
      while (i + length < n && length < kMaxPacket && row[i + length] != row[i + length - 1]) {
        ++length;
      }
      out.push_back(uint8_t(length - 1));
      out.insert(out.end(), row + i, row + i + length);
    }
    i += length;
  }
}

void PackBitsUniformRow(size_t n, uint8_t v, std::vector<uint8_t>& out) {
  // 137 is 1 - 120 as a byte. For n = 250 two such packets are written, then one of 10 with header
  // 247.
  for (size_t k = n / 120; k > 0; --k) {
    out.push_back(uint8_t(137));
    out.push_back(v);
  }
  // A remainder of 1 gets header 0, a one-byte literal, which still decodes to a single v.
  if (const size_t r = n % 120; r != 0) {
    out.push_back(uint8_t(1 - int(r)));
    out.push_back(v);
  }
}

bool PackBitsDecode(CPsdCursor& in, uint8_t* out, size_t count) {
  size_t done = 0;
  while (done < count) {
    const int h = int8_t(in.U8());
    if (in.Failed()) return false;
    // A no-op packet: it has no data byte and writes nothing.
    if (h == -128) continue;
    if (h < 0) {
      const size_t length = size_t(1 - h);
      const uint8_t v = in.U8();
      if (in.Failed() || length > count - done) return false;
      std::memset(out + done, v, length);
      done += length;
    } else {
      const size_t length = size_t(h) + 1;
      if (length > count - done) return false;
      if (!in.Bytes(out + done, length)) return false;
      done += length;
    }
  }
  return true;
}

bool ReadPsdRowCounts(CPsdCursor& in, size_t n, std::vector<uint16_t>* counts) {
  // Halving Left() avoids the overflow that 2 * n could have.
  if (in.Left() / 2 < n) {
    in.Fail();
    return false;
  }
  if (counts == nullptr) return in.Skip(2 * n);
  counts->resize(n);
  for (size_t i = 0; i < n; ++i) (*counts)[i] = in.U16();
  return true;
}

}  // namespace gesk
