/*
 * Checks the chunk container from both ends: the bytes an encoder lays down, and what a reader
 * accepts or refuses. File tests go through Open, WriteChunk and Close on CPackerEncode, then read
 * back with CPackerDecode or compare raw bytes. Damage tests build an image in memory with
 * RawChunk or StoredChunk and pass it through Find to FindPackerChunk, so sizes and totals can be
 * false. Several saves ignore the result of WriteChunk, because Close has to report a chunk that
 * failed earlier. The save tests also look at the target folder, where the old file must stay
 * whole and alone after a failure.
 */
#include "document/Packer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/AllocationWatch.h"
#include "support/ReplaceFileFaults.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Bytes(const std::string& path) { return TempDir::ReadBytes(path); }

void Put(const std::string& path, const std::vector<uint8_t>& bytes) {
  TempDir::Write(path, std::string(bytes.begin(), bytes.end()));
}

// GoogleTest builds a new fixture for each test, so each gets its own dir_. The tests that count
// the files in the folder depend on this.
class PackerTest : public ::testing::Test {
 protected:
  std::string PathOf(const char* name) const { return dir_ / name; }
  TempDir dir_;
};

// Writes the low byte first whatever the host's byte order: 142 becomes 8e 00 00 00.
void Append32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// A raw chunk as a damaged or foreign writer might have produced it.
std::vector<uint8_t> RawChunk(const std::string& name, uint32_t method, uint32_t total,
                              uint32_t stored, uint32_t size, const std::vector<uint8_t>& payload) {
  // The total, stored and size fields are written as given and not checked against the payload,
  // which is what lets a test state a false one.
  std::vector<uint8_t> out = {'P', 'A', 'C', ' '};
  Append32(out, total);
  Append32(out, method);
  Append32(out, stored);
  Append32(out, size);
  // The magic and four fields take 20 bytes, so these 48 zeros put the name field at offset 68 and
  // the payload at 132.
  out.resize(out.size() + 48, 0);
  std::vector<uint8_t> field(64, 0);
  // The copy stops at 64 characters. A name of that length fills the field and leaves no NUL,
  // which NameIsReadWithinItsField relies on.
  memcpy(field.data(), name.data(), std::min<size_t>(name.size(), 64));
  out.insert(out.end(), field.begin(), field.end());
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

// Keeps the fields consistent for method 0: both sizes are n and the total is n + 132, so a
// payload of 3 bytes gives a total of 135.
std::vector<uint8_t> StoredChunk(const std::string& name, const std::vector<uint8_t>& payload) {
  const uint32_t n = uint32_t(payload.size());
  return RawChunk(name, 0, n + 132, n, n, payload);
}

constexpr uint32_t kLimit = 1u << 20;

// Runs one search on an image in memory. Each refusal is also checked to leave data null, so
// callers need to test only the result. The header is copied out even after a refusal.
bool Find(const std::vector<uint8_t>& image, const std::string& name,
          std::vector<uint8_t>* out = nullptr, TPackerHeader* header = nullptr,
          uint32_t limit = kLimit) {
  TPackerHeader h{};
  std::unique_ptr<uint8_t[]> data;
  const bool ok = FindPackerChunk(image, name, limit, h, data);
  if (!ok) {
    EXPECT_EQ(data, nullptr);
  }
  // For an empty chunk data is null and the size 0, so the range is empty and out is cleared.
  if (ok && out) out->assign(data.get(), data.get() + h.uncompressedSize);
  if (header) *header = h;
  return ok;
}

TEST_F(PackerTest, StoredThumbChunkIsByteExact) {
  const uint8_t payload[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  CPackerEncode enc;
  ASSERT_TRUE(enc.Open(PathOf("a.bin")));
  ASSERT_TRUE(enc.WriteChunk(payload, 10, "thumb", 0));
  ASSERT_TRUE(enc.Close());

  // "PAC ", total 142, method 0, stored 10, size 10, 48 zeros, "thumb" + 59 NULs, payload.
  std::string hex =
      "50414320"
      "8e000000"
      "00000000"
      "0a000000"
      "0a000000" +
      std::string(96, '0') + "7468756d62" + std::string(118, '0') + "00010203040506070809";
  std::vector<uint8_t> expected;
  // Two hex digits make one byte, so the 96 zeros in the text stand for 48 bytes and the 118 for
  // the 59 NULs after "thumb".
  for (size_t i = 0; i < hex.size(); i += 2)
    expected.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
  ASSERT_EQ(expected.size(), 142u);
  EXPECT_EQ(Bytes(PathOf("a.bin")), expected);
}

// A name may have at most 63 characters, because its 64-byte field must also hold the closing NUL.
TEST_F(PackerTest, NameLengthLimit) {
  const std::string name63(63, 'n'), name64(64, 'n');
  CPackerEncode enc;
  ASSERT_TRUE(enc.Open(PathOf("a.bin")));
  EXPECT_TRUE(enc.WriteChunk("abc", 3, name63, 0));
  ASSERT_TRUE(enc.Close());
  const std::vector<uint8_t> bytes = Bytes(PathOf("a.bin"));
  ASSERT_EQ(bytes.size(), 135u);
  // The last character of the name lies at offset 130 and its NUL at 131, the final byte before
  // the payload.
  EXPECT_EQ(bytes[68 + 62], 'n');
  EXPECT_EQ(bytes[68 + 63], 0);

  std::vector<uint8_t> got;
  EXPECT_TRUE(Find(bytes, name63, &got));
  EXPECT_EQ(got, (std::vector<uint8_t>{'a', 'b', 'c'}));
  EXPECT_FALSE(Find(bytes, name64));
}

// A save ends in the user's file only through a Close that finds every chunk
// written: an encoder abandoned without Close (an early return) or one that
// refused a chunk leaves the old file byte for byte and no temporary.
TEST_F(PackerTest, OnlyAWholeSaveReplacesTheFile) {
  const std::vector<uint8_t> old = {1, 2, 3};
  const struct {
    const char* what;
    std::string name;
    uint32_t method;
    bool close;
  } cases[] = {
      {"abandoned", "layer", 1, false},
      {"name too long", std::string(64, 'n'), 1, true},
      {"unknown method", "layer", 2, true},
  };
  for (const auto& c : cases) {
    Put(PathOf("doc.bin"), old);
    {
      // The encoder lives in an inner scope so that its destructor has run before the file and the
      // folder are examined. In the abandoned case that destructor is the only cleanup there is.
      CPackerEncode enc;
      ASSERT_TRUE(enc.Open(PathOf("doc.bin")));
      EXPECT_TRUE(enc.WriteChunk("abc", 3, "thumb", 1));
      // The close flag also gives the expected result: only the abandoned case has an acceptable
      // second chunk, and the two cases that go on to Close have a refused one.
      EXPECT_EQ(enc.WriteChunk("def", 3, c.name, c.method), !c.close) << c.what;
      if (c.close) {
        EXPECT_FALSE(enc.Close()) << c.what;
      }
    }
    EXPECT_EQ(Bytes(PathOf("doc.bin")), old) << c.what;
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_.Path())) ++files;
    EXPECT_EQ(files, 1u) << c.what;
  }
}

TEST_F(PackerTest, SaveFailingAtAnySystemCallKeepsTheOldFile) {
  std::vector<uint8_t> layer(50000);
  for (size_t i = 0; i < layer.size(); ++i) layer[i] = uint8_t(i * 31);
  // The lambda is one complete save that reports success as a bool, so that it can be repeated
  // under different faults. It opens a new encoder on every call and carries no state from one
  // attempt to the next.
  ExpectEveryFaultKeepsTheOldFile(dir_, PathOf("doc.bin"), [&] {
    CPackerEncode enc;
    if (!enc.Open(PathOf("doc.bin"))) return false;
    enc.WriteChunk("thumb", 5, "thumb", 0);
    enc.WriteChunk(layer.data(), uint32_t(layer.size()), "layer0", 0);
    enc.WriteChunk(layer.data(), uint32_t(layer.size()), "layer1", 1);
    return enc.Close();
  });
}

TEST_F(PackerTest, RoundTripsCompressedAndEmptyChunks) {
  std::vector<uint8_t> big(100000);
  // The value changes only about every 143 bytes, and these long runs let the check below expect a
  // stored size smaller than the payload.
  for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 7 / 1000);
  CPackerEncode enc;
  ASSERT_TRUE(enc.Open(PathOf("a.bin")));
  enc.WriteChunk(big.data(), uint32_t(big.size()), "layer", 1);
  enc.WriteChunk(nullptr, 0, "empty", 1);
  enc.WriteChunk("xy", 2, "thumb", 1);
  ASSERT_TRUE(enc.Close());

  CPackerDecode dec;
  ASSERT_TRUE(dec.Open(PathOf("a.bin")));
  TPackerHeader h;
  std::unique_ptr<uint8_t[]> data;
  ASSERT_TRUE(dec.ReadChunk("layer", kLimit, h, data));
  EXPECT_EQ(h.method, 1u);
  EXPECT_LT(h.storedSize, big.size());
  EXPECT_EQ(std::vector<uint8_t>(data.get(), data.get() + big.size()), big);
  ASSERT_TRUE(dec.ReadChunk("empty", kLimit, h, data));
  // The buffer still held the "layer" payload before this read, so null shows that an empty chunk
  // clears what the caller passed in.
  EXPECT_EQ(data, nullptr);
  ASSERT_TRUE(dec.ReadChunk("thumb", kLimit, h, data));
  EXPECT_EQ(memcmp(data.get(), "xy", 2), 0);
  EXPECT_FALSE(dec.ReadChunk("missing", kLimit, h, data));
  // A prefix of an existing name must not match: names are compared whole.
  EXPECT_FALSE(dec.ReadChunk("thum", kLimit, h, data));
}

TEST_F(PackerTest, InterchangesWithIndependentWalker) {
  // The script is named by a relative path, so python3 must be available and the working directory
  // must contain the script. An exit status of 0 counts as success.
  const std::string walker = "python3 chunk_walker.py";
  // The walker's chunks, read by us.
  ASSERT_EQ(std::system((walker + " write " + PathOf("py.bin")).c_str()), 0);
  CPackerDecode dec;
  ASSERT_TRUE(dec.Open(PathOf("py.bin")));
  TPackerHeader h;
  std::unique_ptr<uint8_t[]> data;
  ASSERT_TRUE(dec.ReadChunk("layer0", kLimit, h, data));
  ASSERT_EQ(h.uncompressedSize, 20000u);
  // Index 4 starts the second group of four and 19999 ends the last one, which fits the 7, 7, 7, 1
  // pattern written in the other direction below.
  EXPECT_EQ(data[4], 7);
  EXPECT_EQ(data[19999], 1);
  ASSERT_TRUE(dec.ReadChunk("thumb", kLimit, h, data));
  EXPECT_EQ(data[9], 9);
  EXPECT_TRUE(dec.ReadChunk("empty", kLimit, h, data));
  ASSERT_TRUE(dec.ReadChunk(std::string(63, 'x'), kLimit, h, data));
  EXPECT_EQ(memcmp(data.get(), "longest name", 12), 0);

  // Ours, read by the walker.
  std::vector<uint8_t> thumb(10), layer;
  for (int i = 0; i < 10; ++i) thumb[i] = uint8_t(i);
  for (int i = 0; i < 5000; ++i) layer.insert(layer.end(), {7, 7, 7, 1});
  CPackerEncode enc;
  ASSERT_TRUE(enc.Open(PathOf("ours.bin")));
  enc.WriteChunk(thumb.data(), 10, "thumb", 0);
  enc.WriteChunk(layer.data(), uint32_t(layer.size()), "layer0", 1);
  enc.WriteChunk(nullptr, 0, "empty", 1);
  enc.WriteChunk("longest name", 12, std::string(63, 'x'), 1);
  ASSERT_TRUE(enc.Close());
  EXPECT_EQ(std::system((walker + " check " + PathOf("ours.bin")).c_str()), 0);
}

TEST_F(PackerTest, SkipsUnknownMethodAndKeepsFirstKnown) {
  // The total of 135 is right for 3 payload bytes, so stepping over the unknown method lands
  // exactly on the second chunk. That one is the answer, and the third, of the same name, must not
  // replace it.
  std::vector<uint8_t> image = RawChunk("a", 2, 135, 3, 3, {1, 2, 3});
  const auto second = StoredChunk("a", {4, 5});
  const auto third = StoredChunk("a", {6});
  image.insert(image.end(), second.begin(), second.end());
  image.insert(image.end(), third.begin(), third.end());
  std::vector<uint8_t> got;
  ASSERT_TRUE(Find(image, "a", &got));
  EXPECT_EQ(got, (std::vector<uint8_t>{4, 5}));
}

// Damaged containers: each must fail cleanly, never read past the image,
// never loop and never size an allocation from a claim the file cannot back.
TEST_F(PackerTest, RefusesDamagedContainers) {
  std::vector<uint8_t> zstream(64);
  // On the way in zlen is the room in the buffer, and compress sets it to the length used. The
  // buffer is then cut to that length, so that zn is the true stored size.
  uLongf zlen = zstream.size();
  const uint8_t text[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
  ASSERT_EQ(compress(zstream.data(), &zlen, text, 8), Z_OK);
  zstream.resize(zlen);
  std::vector<uint8_t> broken = zstream;
  broken[broken.size() / 2] ^= 0x55;
  const uint32_t zn = uint32_t(zstream.size());

  // Puts a sound chunk "t" behind a damaged one. Not finding "t" then shows that the walk stopped
  // at the damage and did not search onward for the next magic.
  auto thenTarget = [](std::vector<uint8_t> first) {
    const auto target = StoredChunk("t", {1});
    first.insert(first.end(), target.begin(), target.end());
    return first;
  };
  const auto whole = StoredChunk("t", {});
  // The header still claims 4 payload bytes, but only 3 remain in the image.
  auto truncated = StoredChunk("t", {1, 2, 3, 4});
  truncated.pop_back();
  // The total of 140 lies 4 bytes too far and leaves 129 bytes, less than a header. In the
  // wrapping case 0xFFFFFFFF + 132 is 131 in 32 bits, so a sum check done in 32 bits would pass.
  // The sizes 9 and 7 lie on either side of the 8 bytes the stream really holds.
  const struct {
    const char* what;
    std::vector<uint8_t> image;
  } cases[] = {
      {"no magic", {'P', 'A', 'X', ' ', 0, 0, 0, 0}},
      {"half a header", {whole.begin(), whole.begin() + 100}},
      {"payload past the end", truncated},
      {"total of zero", thenTarget(RawChunk("a", 0, 0, 0, 0, {}))},
      {"total disagrees with stored", thenTarget(RawChunk("a", 0, 140, 4, 4, {1, 2, 3, 4}))},
      {"total wraps around", thenTarget(RawChunk("a", 0, 131, 0xFFFFFFFF, 0, {}))},
      {"stored sizes disagree", RawChunk("t", 0, 136, 4, 9, {1, 2, 3, 4})},
      {"inflate fails", RawChunk("t", 1, zn + 132, zn, 8, broken)},
      {"inflates short", RawChunk("t", 1, zn + 132, zn, 9, zstream)},
      {"inflates long", RawChunk("t", 1, zn + 132, zn, 7, zstream)},
      {"absurd uncompressed size", RawChunk("t", 1, zn + 132, zn, 0xFFFFFFF0, zstream)},
  };
  for (const auto& c : cases) EXPECT_FALSE(Find(c.image, "t")) << c.what;
  // Garbage after the last chunk is harmless for chunks before it and fails
  // the search for anything else.
  auto tail = StoredChunk("t", {1});
  tail.insert(tail.end(), {'j', 'u', 'n', 'k'});
  // The search for "t" ends at its match before reaching the junk. The search for "u" has to go on
  // and finds 4 bytes, too few for a header.
  EXPECT_TRUE(Find(tail, "t"));
  EXPECT_FALSE(Find(tail, "u"));
  // The sound zlib chunk, for contrast, reads.
  std::vector<uint8_t> got;
  EXPECT_TRUE(Find(RawChunk("t", 1, zn + 132, zn, 8, zstream), "t", &got));
  EXPECT_EQ(got.size(), 8u);
}

// One damaged chunk hides none of the chunks after it: a search for another
// name passes over it by its total size, and only the damaged chunk itself is
// refused.
TEST_F(PackerTest, DamagedChunkHidesNoOther) {
  std::vector<uint8_t> pixels(3000);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i / 7);
  CPackerEncode enc;
  ASSERT_TRUE(enc.Open(PathOf("doc.bin")));
  const char* const names[] = {"thumb", "layer0", "layer1", "layer2"};
  for (const char* name : names) enc.WriteChunk(pixels.data(), uint32_t(pixels.size()), name, 1);
  ASSERT_TRUE(enc.Close());
  const std::vector<uint8_t> file = Bytes(PathOf("doc.bin"));
  // The start of each chunk, by its own total.
  std::vector<size_t> at = {0};
  // Only the two low bytes of the total are read, which is enough while each chunk stays under
  // 65536 bytes. These hold 3000 bytes before compression.
  for (size_t i = 1; i < 4; ++i)
    at.push_back(at.back() + (file[at.back() + 4] | file[at.back() + 5] << 8));

  // Ways a chunk can be damaged while its magic and total survive.
  const struct {
    const char* what;
    // Offset 17 is the second byte of the uncompressed size. Flipping it turns 3000 (0x0BB8) into
    // 20920 (0x51B8), still below kLimit, so the limit alone cannot catch it. Offset 140 is 8
    // bytes into the payload.
    size_t offset;  // within the chunk
  } damages[] = {
      {"stored size", 12},
      {"uncompressed size", 17},
      {"payload", 140},
  };
  // Damages the first chunk and then one with neighbours on both sides.
  for (size_t damaged : {size_t(0), size_t(2)}) {
    for (const auto& d : damages) {
      std::vector<uint8_t> image = file;
      image[at[damaged] + d.offset] ^= 0x5A;
      for (size_t i = 0; i < 4; ++i) {
        std::vector<uint8_t> got;
        EXPECT_EQ(Find(image, names[i], &got), i != damaged) << d.what << " " << names[i];
        if (i != damaged) {
          EXPECT_EQ(got, pixels) << d.what << " " << names[i];
        }
      }
    }
  }
}

// The caller names the largest chunk it can use; a larger claim, such as a
// few megabytes that say they inflate to 4 GiB, is refused before anything
// of its size is allocated.
TEST_F(PackerTest, ClaimsBeyondTheCallersLimitAreRefusedUnallocated) {
  // These 4 MiB really are in the image, so the stored size and total are true and only the
  // claimed uncompressed size is out of proportion.
  std::vector<uint8_t> zeros(4u << 20, 0);
  const uint32_t zn = uint32_t(zeros.size());
  const struct {
    const char* what;
    std::vector<uint8_t> image;
    uint32_t limit;
    bool found;
  } cases[] = {
      {"stored, at the limit", StoredChunk("t", std::vector<uint8_t>(100, 7)), 100, true},
      {"stored, over the limit", StoredChunk("t", std::vector<uint8_t>(101, 7)), 100, false},
      {"zlib bomb", RawChunk("t", 1, zn + 132, zn, 0xFFFFFFFFu, zeros), 64u << 20, false},
  };
  if (!ScopedAllocationWatch::Available()) GTEST_SKIP() << "needs the sanitizer runtime";
  for (const auto& c : cases) {
    // A new watch for each case starts after the images are built, so their own large buffers do
    // not count. The limit itself is allowed: the first case may allocate exactly 100 bytes.
    ScopedAllocationWatch watch;
    EXPECT_EQ(Find(c.image, "t", nullptr, nullptr, c.limit), c.found) << c.what;
    EXPECT_LE(watch.Largest(), c.limit) << c.what;
  }
}

TEST_F(PackerTest, NameIsReadWithinItsField) {
  // A name field without a terminating NUL matches its 64 characters only.
  std::vector<uint8_t> image = RawChunk(std::string(64, 'q'), 0, 133, 1, 1, {5});
  // The first name is a prefix of the field, and the second agrees with all 64 characters and then
  // goes on past the field's end.
  EXPECT_FALSE(Find(image, std::string(63, 'q')));
  EXPECT_FALSE(Find(image, std::string(64, 'q') + "x"));
}

TEST_F(PackerTest, FailedSaveKeepsTheExistingFile) {
  Put(PathOf("doc.bin"), {1, 2, 3});
  std::vector<uint8_t> big(1 << 16, 0xAB);
  {
    CPackerEncode enc;
    ASSERT_TRUE(enc.Open(PathOf("doc.bin")));
    enc.WriteChunk("abc", 3, "thumb", 0);
    // Nothing reaches the user's file before Close.
    EXPECT_EQ(Bytes(PathOf("doc.bin")), (std::vector<uint8_t>{1, 2, 3}));
    // The disk "fills up" under the next write.
    ScopedFileSizeLimit limit(4096);
    // Method 0 matters here: 65536 equal bytes would compress to far less than the 4096 allowed,
    // and the write would not fail.
    enc.WriteChunk(big.data(), uint32_t(big.size()), "layer", 0);
    EXPECT_FALSE(enc.Close());
  }
  EXPECT_EQ(Bytes(PathOf("doc.bin")), (std::vector<uint8_t>{1, 2, 3}));
  CPackerEncode enc;
  EXPECT_FALSE(enc.Open(PathOf("no/such/folder/doc.bin")));
  // Close after a failed Open must report failure too, so a caller that checks only Close still
  // learns that nothing was saved.
  EXPECT_FALSE(enc.Close());
  // No temporary is left behind.
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_.Path())) ++files;
  EXPECT_EQ(files, 1u);
}

TEST_F(PackerTest, MissingAndEmptyFilesDoNotOpen) {
  CPackerDecode dec;
  EXPECT_FALSE(dec.Open(PathOf("none.bin")));
  Put(PathOf("empty.bin"), {});
  EXPECT_FALSE(dec.Open(PathOf("empty.bin")));
  TPackerHeader h;
  std::unique_ptr<uint8_t[]> data;
  // Both opens failed, so this read has no file behind it and must return false.
  EXPECT_FALSE(dec.ReadChunk("thumb", kLimit, h, data));
}

}  // namespace
}  // namespace gesk
