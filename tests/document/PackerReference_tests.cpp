// The chunk reader checked against a plain, slow walk of the chunk layout, on
// random and damaged chunk files.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "document/Packer.h"

namespace gesk {
namespace {

using Bytes = std::vector<uint8_t>;

uint32_t Le32(const Bytes& b, uint64_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}

struct RefChunk {
  Bytes header;  // the 132 bytes as they lie in the file
  Bytes data;    // the uncompressed payload
};

// Walks the file from its first byte. A chunk needs its whole 132-byte header
// and the magic "PAC ". The first chunk of the wanted name with method 0 or 1
// is the answer: it is refused when its total is not stored + 132, when its
// payload runs past the end of the file, when it claims more than maxSize
// bytes, when a stored payload's two sizes differ, or when a zlib payload does
// not inflate to exactly its stated size. Any other chunk is stepped over by its
// total size, which must be at least a header and no more than what remains;
// the walk ends when nothing remains.
std::optional<RefChunk> RefFind(const Bytes& file, const std::string& want, uint64_t maxSize) {
  uint64_t pos = 0;
  uint64_t remaining = file.size();
  for (;;) {
    if (remaining < 132) return std::nullopt;
    if (file[pos] != 'P' || file[pos + 1] != 'A' || file[pos + 2] != 'C' || file[pos + 3] != ' ')
      return std::nullopt;
    const uint32_t total = Le32(file, pos + 4);
    const uint32_t method = Le32(file, pos + 8);
    const uint32_t stored = Le32(file, pos + 12);
    const uint32_t size = Le32(file, pos + 16);
    std::string name;
    for (int i = 0; i < 64 && file[pos + 68 + i] != 0; ++i) name += char(file[pos + 68 + i]);
    const bool nameEnds = name.size() < 64;
    if (nameEnds && name == want && (method == 0 || method == 1)) {
      RefChunk out;
      out.header.assign(file.begin() + pos, file.begin() + pos + 132);
      if (uint64_t(total) != uint64_t(stored) + 132) return std::nullopt;
      if (uint64_t(stored) + 132 > remaining) return std::nullopt;
      if (size > maxSize) return std::nullopt;
      if (method == 0 && stored != size) return std::nullopt;
      if (size == 0) return out;
      const uint8_t* payload = file.data() + pos + 132;
      if (method == 0) {
        out.data.assign(payload, payload + size);
        return out;
      }
      // Inflated in small steps, so that a false claim costs no memory.
      z_stream z{};
      if (inflateInit(&z) != Z_OK) return std::nullopt;
      z.next_in = const_cast<uint8_t*>(payload);
      z.avail_in = stored;
      uint8_t step[4096];
      int rc = Z_OK;
      while (rc == Z_OK && out.data.size() <= size) {
        z.next_out = step;
        z.avail_out = sizeof step;
        rc = inflate(&z, Z_NO_FLUSH);
        out.data.insert(out.data.end(), step, z.next_out);
      }
      inflateEnd(&z);
      if (rc != Z_STREAM_END || out.data.size() != size) return std::nullopt;
      return out;
    }
    if (total < 132 || total > remaining) return std::nullopt;
    pos += total;
    remaining -= total;
    if (remaining < 1) return std::nullopt;
  }
}

void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

const char* const kNames[] = {"thumb", "layer0", "layer1", "doc", "x"};

// A well-formed chunk as the document writer lays it down.
Bytes MakeChunk(std::mt19937& rng, uint32_t method) {
  const std::string name = kNames[rng() % std::size(kNames)];
  Bytes payload(rng() % 4 == 0 ? 0 : rng() % 400);
  const bool runs = rng() % 2 == 0;
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = uint8_t(runs ? i / 37 : rng());
  Bytes stored = payload;
  if (method == 1) {
    uLongf n = compressBound(uLong(payload.size()));
    stored.resize(n);
    EXPECT_EQ(compress(stored.data(), &n, payload.data(), uLong(payload.size())), Z_OK);
    stored.resize(n);
  }
  Bytes chunk(132, 0);
  memcpy(chunk.data(), "PAC ", 4);
  Put32(chunk, 4, uint32_t(stored.size() + 132));
  Put32(chunk, 8, method);
  Put32(chunk, 12, uint32_t(stored.size()));
  Put32(chunk, 16, uint32_t(payload.size()));
  memcpy(chunk.data() + 68, name.data(), name.size());
  chunk.insert(chunk.end(), stored.begin(), stored.end());
  return chunk;
}

// Breaks the file in one of the ways a damaged disk or a hostile writer would.
void Damage(std::mt19937& rng, Bytes& file, const std::vector<size_t>& starts) {
  if (file.empty()) return;
  const size_t chunk = starts.empty() ? 0 : starts[rng() % starts.size()];
  const uint32_t field = 4 + 4 * (rng() % 4);  // total, method, stored or size
  switch (rng() % 8) {
    case 0:  // a flipped byte anywhere
      file[rng() % file.size()] ^= uint8_t(1 + rng() % 255);
      break;
    case 1:  // truncated
      file.resize(rng() % file.size());
      break;
    case 2:  // a header field off by a little
      if (chunk + 20 <= file.size())
        Put32(file, chunk + field, Le32(file, chunk + field) + rng() % 9 - 4);
      break;
    case 3:  // a header field set to anything
      if (chunk + 20 <= file.size()) Put32(file, chunk + field, uint32_t(rng()));
      break;
    case 4:  // a header field set to an edge
      if (chunk + 20 <= file.size()) {
        const uint32_t edges[] = {0,   1,          131,        132,
                                  133, 0x7FFFFFFF, 0xFFFFFFFF, uint32_t(file.size() - chunk)};
        Put32(file, chunk + field, edges[rng() % std::size(edges)]);
      }
      break;
    case 5:  // a payload byte of a chunk changed
      if (chunk + 140 < file.size()) file[chunk + 132 + rng() % 8] ^= 0x55;
      break;
    case 6:  // garbage after the last chunk
      for (int i = int(rng() % 200); i > 0; --i) file.push_back(uint8_t(rng()));
      break;
    default:  // the name field without its end
      if (chunk + 132 <= file.size()) memset(file.data() + chunk + 68, 'x', 64);
      break;
  }
}

constexpr int kRounds = 4000;

TEST(PackerReference, RandomAndDamagedFilesReadAsAPlainWalk) {
  std::mt19937 rng(2024);
  int found = 0, refused = 0;
  for (int round = 0; round < kRounds; ++round) {
    Bytes file;
    std::vector<size_t> starts;
    const int chunks = int(rng() % 6);
    for (int c = 0; c < chunks; ++c) {
      starts.push_back(file.size());
      const uint32_t method = rng() % 8 == 0 ? 2 + rng() % 3 : rng() % 2;
      const Bytes chunk = MakeChunk(rng, method);
      file.insert(file.end(), chunk.begin(), chunk.end());
    }
    const int damages = int(rng() % 3);
    for (int d = 0; d < damages; ++d) Damage(rng, file, starts);

    for (const char* name : kNames) {
      const uint32_t limits[] = {UINT32_MAX, 400, 100, 0};
      const uint32_t maxSize = limits[rng() % 4];
      const auto want = RefFind(file, name, maxSize);
      TPackerHeader header{};
      std::unique_ptr<uint8_t[]> data(new uint8_t[1]);
      const bool ok = FindPackerChunk(file, name, maxSize, header, data);
      ASSERT_EQ(ok, want.has_value()) << "round " << round << " name " << name;
      if (!ok) {
        EXPECT_EQ(data, nullptr);
        ++refused;
        continue;
      }
      ++found;
      ASSERT_EQ(memcmp(&header, want->header.data(), 132), 0) << "round " << round;
      if (want->data.empty()) {
        EXPECT_EQ(data, nullptr) << "round " << round;
      } else {
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(Bytes(data.get(), data.get() + want->data.size()), want->data)
            << "round " << round;
      }
    }
  }
  // Both outcomes must have been reached often enough to mean something.
  EXPECT_GT(found, 2000);
  EXPECT_GT(refused, 2000);
}

}  // namespace
}  // namespace gesk
