/*
 * Saves small pages as packed files and checks the bytes, the read-back, the refusals, the
 * thumbnail, the memory use and what a failed save leaves behind. Most of the tests build the same
 * two-layer page, write it with WritePackedDocument, then read the file as raw bytes or hand it,
 * sometimes damaged, to the readers. The unpacked pair of files, read by the layered reader,
 * serves as the reference for the packed one. Where leftovers matter, TMPDIR is pointed at a
 * folder of the test before the first save, and that folder must be empty afterwards.
 */
#include "docfile/PackedDocument.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/CrtRandom.h"
#include "base/LittleEndian.h"
#include "docfile/LayeredDocument.h"
#include "document/Packer.h"
#include "image/Image32.h"
#include "support/AllocationWatch.h"
#include "support/DocumentFixture.h"
#include "support/ReplaceFileFaults.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

using testing_doc::Doc;
using testing_doc::InsertLayer;

// Points the temporary folder at a folder of the test while in scope, so
// that what a packed operation leaves there can be seen.
class TempFolderScope {
 public:
  // The old value is copied into a string before setenv runs, because the pointer from getenv may
  // not survive a change to the environment. The folder is created here since IsEmptyFolder throws
  // on a path that does not exist.
  explicit TempFolderScope(const std::string& folder) {
    if (const char* old = getenv("TMPDIR")) saved_ = old, had_ = true;
    std::filesystem::create_directories(folder);
    setenv("TMPDIR", folder.c_str(), 1);
  }
  // Restores the variable but leaves the folder on disk. The environment belongs to the whole
  // process, so scopes must nest and not overlap across threads.
  ~TempFolderScope() {
    if (had_)
      setenv("TMPDIR", saved_.c_str(), 1);
    else
      unsetenv("TMPDIR");
  }

 private:
  std::string saved_;
  // Tells a TMPDIR that was unset from one that was set to an empty string; the first has to be
  // unset again, not set to "".
  bool had_ = false;
};

bool IsEmptyFolder(const std::string& folder) { return std::filesystem::is_empty(folder); }

// Makes the page whose details the tests look up later: layer 0 is 32-bit with a sloping line of
// pixels, where i = 50 gives the pixel at (100, 50), and layer 1 is 1-bit with one pixel in the
// last column and row, (499, 299). Changing the size, the order of layers or the name breaks the
// expectations in the first test.
void BuildPage(CMangaEngine& e) {
  e.ResetDocument(500, 300);
  CMangaLayer* a = InsertLayer(e, kLayer32);
  for (int i = 0; i < 200; ++i) a->GetTile32().SetPixel(i * 2, i, 0xFF0000FFu);
  CMangaLayer* b = InsertLayer(e, kLayer1);
  b->GetTile1().SetPixel(499, 299, 1);
  b->SetName("ink");
}

TEST(PackedDocument, HeaderThenBothPartsThatReopenSplit) {
  TempDir dir;
  // Declared after the TempDir, so it is destroyed first and TMPDIR is restored before the folder
  // it points into goes away.
  TempFolderScope temp(dir / "tmp");
  Doc d;
  BuildPage(d.engine);
  const std::string path = dir / "page.kvp";
  ASSERT_TRUE(WritePackedDocument(d.engine, path, nullptr));
  EXPECT_TRUE(IsEmptyFolder(dir / "tmp"));
  const std::vector<uint8_t> file = TempDir::ReadBytes(path);
  ASSERT_GE(file.size(), 20u);
  // The length 8 is given explicitly so that the closing zero byte takes part in the comparison; a
  // plain literal would stop at seven characters.
  EXPECT_EQ(std::string(file.begin(), file.begin() + 8), std::string("kvxpack\0", 8));
  EXPECT_EQ(LoadLE32(&file[8]), 0u);
  // The header holds the XML part's size at 12 and the binary part's at 16, both little-endian.
  // The XML starts at 20 and the binary part at 20 + x.
  const uint32_t x = LoadLE32(&file[12]), b = LoadLE32(&file[16]);
  EXPECT_EQ(file.size(), 20u + x + b);
  EXPECT_EQ(std::string(file.begin() + 20, file.begin() + 25), "<?xml");

  // Cut apart, the two parts are a layered document of the same page.
  TempDir::Write(dir / "split.kvx", std::string(file.begin() + 20, file.begin() + 20 + x));
  // The reader below is given just the .kvx path, so the binary part must lie beside it under the
  // same stem.
  TempDir::Write(dir / "split.kvxbin", std::string(file.begin() + 20 + x, file.end()));
  Doc split, packed;
  TOpenResult r1, r2;
  ASSERT_TRUE(ReadLayeredDocument(split.engine, dir / "split.kvx", nullptr, r1, nullptr));
  ASSERT_TRUE(ReadPackedDocument(packed.engine, path, nullptr, r2, nullptr));
  EXPECT_TRUE(IsEmptyFolder(dir / "tmp"));
  for (const CMangaEngine* e : {&split.engine, &packed.engine}) {
    ASSERT_EQ(e->GetLayerCount(), 2);
    EXPECT_EQ(e->GetWidth(), 500);
    EXPECT_EQ(e->GetLayer(0)->GetTile32().GetPixel(100, 50), 0xFF0000FFu);
    EXPECT_EQ(e->GetLayer(1)->GetTile1().GetPixel(499, 299), 1);
    EXPECT_EQ(e->GetLayer(1)->GetNameString(), "ink");
  }
  CImage32 thumb;
  int32_t w = 0, h = 0;
  ASSERT_TRUE(ReadPackedDocumentThumbnail(thumb, path, w, h));
  EXPECT_EQ(w, 500);
  EXPECT_EQ(h, 300);
  EXPECT_EQ(thumb.Width(), 256);
  // The longer side is scaled to 256 and the other follows with the fraction dropped: 300 * 256 /
  // 500 = 153.6, so 153.
  EXPECT_EQ(thumb.Height(), 153);
  EXPECT_TRUE(IsEmptyFolder(dir / "tmp"));
}

TEST(PackedDocument, TwoSavesDifferOnlyInTheUpdateAndRevision) {
  TempDir dir;
  Doc d;
  BuildPage(d.engine);
  ASSERT_TRUE(WritePackedDocument(d.engine, dir / "a.kvp", nullptr));
  // Both saves come from the same open document, which is why the revision goes from 1 to 2.
  ASSERT_TRUE(WritePackedDocument(d.engine, dir / "b.kvp", nullptr));
  std::string a = TempDir::ReadText(dir / "a.kvp"), b = TempDir::ReadText(dir / "b.kvp");
  // Put the first file's update element and revision into the second.
  auto element = [](const std::string& s) {
    const size_t at = s.find("<UpdateTime");
    return s.substr(at, s.find("/>", at) - at);
  };
  std::string ea = element(a), eb = element(b);
  ASSERT_NE(ea.find("rev=\"1\""), std::string::npos);
  ASSERT_NE(eb.find("rev=\"2\""), std::string::npos);
  // The binary part's mark, last in the file, repeats the update's time
  // hash and the revision, and then, in a chunk of its own, the save's id.
  const auto mark = [](const std::string& e, const char* rev) {
    const size_t at = e.find("timeHash=\"") + 10;
    return " " + e.substr(at, 32) + " " + rev;
  };
  const auto id = [](const std::string& e) {
    const size_t at = e.find("pairId=\"") + 8;
    return e.substr(at, 16);
  };
  ASSERT_NE(id(ea), id(eb));
  ASSERT_EQ(b.substr(b.size() - 16), id(eb));
  b.replace(b.size() - 16, 16, id(ea));
  const std::string ma = mark(ea, "1"), mb = mark(eb, "2");
  // The id's chunk is a header followed by 16 bytes, so the mark's text ends where that header
  // begins.
  const size_t markEnd = b.size() - 16 - kPackerHeaderSize;
  ASSERT_EQ(b.substr(markEnd - mb.size(), mb.size()), mb);
  b.replace(markEnd - mb.size(), mb.size(), ma);
  // Comes last because mb and the checks above need the second file's own values. The replacement
  // is expected to be as long as the original, as the size comparison below confirms.
  b.replace(b.find(eb), eb.size(), ea);
  // Starting at 12 takes in the two part sizes as well as both parts.
  EXPECT_EQ(a.substr(12), b.substr(12));
  EXPECT_EQ(a.size(), b.size());
}

TEST(PackedDocument, RefusesWhatIsNotAWholePackedFile) {
  TempDir dir;
  TempFolderScope temp(dir / "tmp");
  Doc d;
  BuildPage(d.engine);
  ASSERT_TRUE(WritePackedDocument(d.engine, dir / "good.kvp", nullptr));
  const std::string good = TempDir::ReadText(dir / "good.kvp");
  std::string wrongZero = good;
  wrongZero[7] = 1;
  std::string wrongWord = good;
  wrongWord[8] = 1;
  std::string huge = good;
  // Sets both sizes to 0xFFFFFFFF. Added to the 20 of the header in 32 bits they would wrap round
  // to 18, which looks smaller than the file, so the refusal must not rest on such a sum.
  huge.replace(12, 8, std::string(8, '\xFF'));
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {{"byte after kvxpack", wrongZero},
               {"word at 8", wrongWord},
               {"short by one", good.substr(0, good.size() - 1)},
               {"header only", good.substr(0, 20)},
               {"nineteen bytes", good.substr(0, 19)},
               {"sizes past the file", huge}};
  for (const auto& c : cases) {
    TempDir::Write(dir / "bad.kvp", c.bytes);
    std::string xml, bin;
    EXPECT_FALSE(UnpackPackedDocument(dir / "bad.kvp", xml, bin)) << c.name;
    Doc e;
    TOpenResult r;
    EXPECT_FALSE(ReadPackedDocument(e.engine, dir / "bad.kvp", nullptr, r, nullptr)) << c.name;
    EXPECT_TRUE(IsEmptyFolder(dir / "tmp")) << c.name;
  }
  // Bytes after the two parts are not looked at.
  TempDir::Write(dir / "longer.kvp", good + "trailing");
  Doc e;
  TOpenResult r;
  EXPECT_TRUE(ReadPackedDocument(e.engine, dir / "longer.kvp", nullptr, r, nullptr));
  std::string xml, bin;
  ASSERT_TRUE(UnpackPackedDocument(dir / "good.kvp", xml, bin));
  EXPECT_TRUE(std::filesystem::exists(xml));
  // After a successful unpack the two files belong to the caller, and this call is what empties
  // the temporary folder again.
  RemoveUnpackedDocument(xml, bin);
  EXPECT_TRUE(IsEmptyFolder(dir / "tmp"));
}

// The preview's thumbnail comes from the packed file in place: for the
// file as saved and for every damage below it answers what the two parts,
// unpacked into a pair of files, give the layered reader (the result, the
// page size and every pixel), and it leaves nothing in the temporary folder.
TEST(PackedDocument, ThumbnailInPlaceIsTheUnpackedPairsThumbnail) {
  TempDir dir;
  TempFolderScope temp(dir / "tmp");
  Doc d;
  BuildPage(d.engine);
  ASSERT_TRUE(WritePackedDocument(d.engine, dir / "good.kvp", nullptr));
  const std::string good = TempDir::ReadText(dir / "good.kvp");
  const uint32_t x = LoadLE32(reinterpret_cast<const uint8_t*>(good.data()) + 12);
  const size_t chunk = 20 + x;  // the first chunk: the thumbnail's
  ASSERT_EQ(good.substr(chunk, 4), "PAC ");
  ASSERT_EQ(good.substr(chunk + 68, 5), std::string("thumb", 5));
  // Overwrites as many bytes as it is given, so the file keeps its length and the offsets of
  // everything else; each case damages a fresh copy of the good file.
  const auto with = [&](size_t at, const std::string& bytes) {
    std::string s = good;
    s.replace(at, bytes.size(), bytes);
    return s;
  };
  const auto word = [](uint32_t v) {
    std::string s(4, '\0');
    StoreLE32(reinterpret_cast<uint8_t*>(s.data()), v);
    return s;
  };
  const size_t thumbAt = good.find("<Thumb");
  ASSERT_NE(thumbAt, std::string::npos);
  // No expected result is listed, since the unpacked pair decides it for each case. The offsets
  // from chunk on are fields of the first chunk's header, which is 132 bytes long, so a cut at
  // chunk + 140 leaves 8 bytes of its data. The larger picture claims 262145 bytes, one more than
  // 256 * 256 pixels of 4 bytes.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"as saved", good},
      {"trailing bytes", good + "trailing"},
      {"no XML part", with(12, word(0))},
      {"no binary part", with(16, word(0))},
      {"binary part cut to its first header", with(16, word(132))},
      {"file cut inside the thumbnail", good.substr(0, chunk + 140)},
      {"chunk magic", with(chunk, "PAX ")},
      {"chunk total of 0", with(chunk + 4, word(0))},
      {"chunk total past the part", with(chunk + 4, word(0x7FFFFFF0))},
      {"chunk method 7", with(chunk + 8, word(7))},
      {"chunk claims a larger picture", with(chunk + 16, word(256 * 256 * 4 + 1))},
      {"chunk inflates short", with(chunk + 16, word(4))},
      {"chunk renamed", with(chunk + 68, "thumc")},
      {"element renamed", with(thumbAt, "<Thumc")},
      {"width of 300", with(good.find("width=", thumbAt), "width=\"300\"")},
  };
  for (const auto& c : cases) {
    TempDir::Write(dir / "case.kvp", c.bytes);
    CImage32 want, got;
    int32_t ww = -1, wh = -1, gw = -1, gh = -1;
    std::string xml, bin;
    // The layered reader runs only if unpacking succeeded; a refusal to unpack counts as "no
    // thumbnail".
    const bool wanted = UnpackPackedDocument(dir / "case.kvp", xml, bin) &&
                        ReadLayeredDocumentThumbnail(want, xml, ww, wh);
    // The pair has to go before the folder is checked below, or its files would be blamed on the
    // in-place reader.
    if (!xml.empty()) RemoveUnpackedDocument(xml, bin);
    const bool read = ReadPackedDocumentThumbnail(got, dir / "case.kvp", gw, gh);
    EXPECT_EQ(read, wanted) << c.name;
    EXPECT_TRUE(IsEmptyFolder(dir / "tmp")) << c.name;
    // If both fail there is no picture to compare, and a disagreement has already been reported
    // above.
    if (!read || !wanted) continue;
    EXPECT_EQ(gw, ww) << c.name;
    EXPECT_EQ(gh, wh) << c.name;
    ASSERT_EQ(got.Width(), want.Width()) << c.name;
    ASSERT_EQ(got.Height(), want.Height()) << c.name;
    for (int y = 0; y < got.Height(); ++y)
      ASSERT_EQ(0, std::memcmp(got.RowAddress(y), want.RowAddress(y), size_t(got.Width()) * 4))
          << c.name << " row " << y;
  }
}

// A page of noise (its tiles do not deflate) saves to a file of megabytes;
// its preview takes the thumbnail's bytes, not the file's.
TEST(PackedDocument, ThumbnailTakesLittleMemoryOfALargeFile) {
  if (!ScopedAllocationWatch::Available()) GTEST_SKIP() << "needs the sanitizer runtime";
  TempDir dir;
  Doc d;
  d.engine.ResetDocument(1024, 1024);
  CMangaLayer* layer = InsertLayer(d.engine, kLayer32);
  // A fixed seed keeps the noise repeatable from run to run.
  CrtSrand(83);
  for (int y = 0; y < 1024; ++y)
    for (int x = 0; x < 1024; ++x)
      layer->GetTile32().SetPixel(x, y, uint32_t(CrtRand()) << 16 ^ uint32_t(CrtRand()));
  ASSERT_TRUE(WritePackedDocument(d.engine, dir / "noise.kvp", nullptr));
  // Guards the premise of the test: the pixels take 4 MiB raw, and a file above 3 MiB shows that
  // they hardly shrank. With a small file the limit below would prove nothing.
  ASSERT_GT(std::filesystem::file_size(dir / "noise.kvp"), 3u << 20);
  CImage32 thumb;
  int32_t w = 0, h = 0;
  // Made after the save, so that building and writing the page stay out of the measurement.
  ScopedAllocationWatch watch;
  ASSERT_TRUE(ReadPackedDocumentThumbnail(thumb, dir / "noise.kvp", w, h));
  // The limit of 1 MiB leaves room for a 256 by 256 thumbnail of 262144 bytes, but not for loading
  // the file, which is over three times the limit.
  EXPECT_LT(watch.Peak(), size_t(1) << 20);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(thumb.Width(), 256);
}

TEST(PackedDocument, AFailedSaveKeepsTheOldFile) {
  TempDir dir;
  TempDir::Write(dir / "other", "");
  std::filesystem::remove(dir / "other");
  // Here the temporary folder is a sibling of the test's folder, not inside it, so it stays apart
  // from the folder handed to the fault helper. It is therefore removed by hand at the end.
  const std::string temp = dir.Path().string() + "_tmp";
  TempFolderScope scope(temp);
  Doc d;
  BuildPage(d.engine);
  // The save is passed as a callable that returns its result, so the helper can run it under the
  // faults it sets up.
  ExpectEveryFaultKeepsTheOldFile(dir, dir / "page.kvp", [&] {
    return WritePackedDocument(d.engine, dir / "page.kvp", nullptr);
  });
  EXPECT_TRUE(IsEmptyFolder(temp));
  std::filesystem::remove_all(temp);
}

}  // namespace
}  // namespace gesk
