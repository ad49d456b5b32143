/*
 * Pins the PackBits coder, and the byte cursor it decodes from, to packets written out by hand.
 * Encoding is checked against exact bytes, decoding against encoding on random rows, and the
 * decoder and cursor on data that runs short or does not fit the wanted count.
 */
#include "fileio/PsdBytes.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/CrtRandom.h"

namespace gesk {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Encode(const Bytes& row) {
  Bytes out;
  PackBitsEncode(row.data(), row.size(), out);
  return out;
}

Bytes Repeat(size_t n, uint8_t v) { return Bytes(n, v); }

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// A header from 0 to 127 copies that many bytes plus one; one from 0x81 up, read as a signed h,
// repeats the next byte 1 - h times. So 0xFE is -2 and makes 3 copies, and 0x84 is -124 and makes
// 125.
TEST(PackBits, EncodesRunsAndLiteralsOfAtMost125Bytes) {
  Bytes ascending(130);
  for (size_t i = 0; i < ascending.size(); ++i) ascending[i] = uint8_t(i);
  const struct {
    Bytes row, packets;
  } cases[] = {
      {{}, {}},
      {{7}, {0, 7}},
      {{1, 2, 3}, {2, 1, 2, 3}},
      {{5, 5, 5}, {0xFE, 5}},
      // The second of an equal pair ends the literal and starts a run.
      {{1, 2, 2, 2, 3}, {1, 1, 2, 0xFF, 2, 0, 3}},
      {{4, 4, 9}, {0xFF, 4, 0, 9}},
      {Repeat(130, 6), {0x84, 6, 0xFC, 6}},  // 125 then 5
      {ascending, Join({{124},
                        Bytes(ascending.begin(), ascending.begin() + 125),
                        {4},
                        Bytes(ascending.begin() + 125, ascending.end())})},
  };
  for (const auto& c : cases) EXPECT_EQ(Encode(c.row), c.packets) << c.row.size();
}

// The header of a run is 257 - n: 300 bytes split into 120, 120 and 60, giving 137, 137 and 197. A
// single byte goes out as a literal with header 0.
TEST(PackBits, UniformRowsAreRunsOf120) {
  const struct {
    size_t n;
    Bytes packets;
  } cases[] = {
      {300, {137, 9, 137, 9, 197, 9}},
      {120, {137, 9}},
      {1, {0, 9}},
      {0, {}},
  };
  for (const auto& c : cases) {
    Bytes out;
    PackBitsUniformRow(c.n, 9, out);
    EXPECT_EQ(out, c.packets) << c.n;
  }
}

TEST(PackBits, DecodeReversesEncodeOnAnyRow) {
  CrtSrand(52);
  for (int round = 0; round < 200; ++round) {
    Bytes row(size_t(CrtRand() % 700));
    // Short alphabets make runs, long ones literals.
    const int alphabet = 1 + CrtRand() % (round % 2 != 0 ? 3 : 256);
    for (auto& b : row) b = uint8_t(CrtRand() % alphabet);
    const Bytes packed = Encode(row);
    // The filler helps a byte that the decoder left unwritten stand out from the row.
    Bytes back(row.size(), 0xAA);
    CPsdCursor in(packed.data(), packed.size());
    ASSERT_TRUE(PackBitsDecode(in, back.data(), back.size()));
    EXPECT_EQ(back, row);
    EXPECT_EQ(in.Left(), 0u);
  }
}

TEST(PackBits, DecodeSkipsNoOpHeadersAndRefusesOverrunsAndShortData) {
  const struct {
    Bytes packets;
    size_t count;
    bool ok;
    Bytes out;
  } cases[] = {
      {{0x80, 1, 4, 5}, 2, true, {4, 5}},  // -128 is no packet
      {{0xFD, 3}, 4, true, {3, 3, 3, 3}},  // run of 4
      {{0xFD, 3}, 3, false, {0, 0, 0}},    // a run past the count writes nothing
      {{2, 1, 2, 3}, 2, false, {0, 0}},    // so does a literal
      {{2, 1, 2}, 3, false, {0, 0, 0}},    // the data ends inside a literal
      {{0xFF}, 2, false, {0, 0}},          // and before a run's byte
      {{}, 1, false, {0}},
  };
  for (const auto& c : cases) {
    Bytes out(c.count, 0);
    CPsdCursor in(c.packets.data(), c.packets.size());
    EXPECT_EQ(PackBitsDecode(in, out.data(), out.size()), c.ok);
    if (c.ok) {
      EXPECT_EQ(out, c.out);
    }
  }
}

TEST(CPsdCursor, ReadsPastTheEndGiveZerosAndStickyFailure) {
  const Bytes b = {0x12, 0x34, 0x56};
  CPsdCursor in(b.data(), b.size());
  EXPECT_EQ(in.U16(), 0x1234);
  // Only 0x56 is left, so the read gives 0 instead of half a value, and the cursor goes to the end
  // rather than offering that byte again.
  EXPECT_EQ(in.U16(), 0);
  EXPECT_TRUE(in.Failed());
  EXPECT_EQ(in.Left(), 0u);
  EXPECT_EQ(in.U8(), 0);
  EXPECT_TRUE(in.Failed());
}

}  // namespace
}  // namespace gesk
