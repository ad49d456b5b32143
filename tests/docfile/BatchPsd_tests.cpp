// The batch conversion to PSD: the drop queue's rules and the export loop
// on real packed and layered documents, with its failures.

#include "docfile/BatchPsd.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "docfile/LayeredDocument.h"
#include "docfile/PackedDocument.h"
#include "document/ComposeOptions.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaSystem.h"
#include "fileio/JpegWrite.h"
#include "fileio/PngWrite.h"
#include "fileio/PsdRead.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

// An extension counts in any letter case, but a path already queued is found by comparing the
// whole text. So "/a/PAGE.KVP" is taken although "/a/page.kvp" is in the queue, while the same
// spelling twice is refused.
TEST(BatchPsd, QueueTakesDocumentsOnceByExactText) {
  std::vector<std::string> queue;
  EXPECT_TRUE(AddBatchPath(queue, "/a/page.kvp"));
  EXPECT_FALSE(AddBatchPath(queue, "/a/page.kvp"));
  EXPECT_TRUE(AddBatchPath(queue, "/a/PAGE.KVP"));
  EXPECT_TRUE(AddBatchPath(queue, "/a/book.Kvx"));
  // The extension has to match to its end and needs its dot: "kvxbin" only begins like "kvx", and
  // a file named just "kvp" has no extension.
  EXPECT_FALSE(AddBatchPath(queue, "/a/book.kvxbin"));
  EXPECT_FALSE(AddBatchPath(queue, "/a/page.psd"));
  EXPECT_FALSE(AddBatchPath(queue, "/a/kvp"));
  EXPECT_EQ(queue.size(), 3u);
  EXPECT_EQ(BatchPsdTarget("/out/", "/a/book.Kvx"), "/out/book.psd");
}

class BatchExport : public ::testing::Test {
 protected:
  // The hooks capture this fixture by pointer and reach system and warned through it, so they must
  // not be used once the fixture is gone.
  BatchExport() {
    hooks.newDocument = [this] { return std::make_unique<CMangaEngine>(nullptr, &system); };
    hooks.warnMissingBinary = [this](const std::string& path) { warned.push_back(path); };
    hooks.encoder = EncodeJpegQuality90;
    std::filesystem::create_directories(dir.Path() / "out");
  }
  // A 40 x 30 page of three layers.
  void MakeDocument(CMangaEngine& doc) {
    // A failed ASSERT here returns from this helper alone; the calling test goes on with whatever
    // the document holds by then.
    ASSERT_TRUE(doc.NewCanvas(40, 30, kLayer32));
    doc.SetDpi(350);
    int32_t index = -1;
    ASSERT_NE(doc.InsertLayer8(index), nullptr);
    // Set back to -1 so that the second insert asks for the same place as the first did.
    index = -1;
    ASSERT_NE(doc.InsertLayer32(index), nullptr);
  }
  std::string Out(const std::string& name) { return dir / ("out/" + name); }

  TempDir dir;
  CMangaSystem system;
  TBatchPsdHooks hooks;
  std::vector<std::string> warned;
};

TEST_F(BatchExport, LayeredAndMergedExportsAndFailures) {
  {
    // The document ends with this block, so the export below has just the files to work from.
    CMangaEngine doc(nullptr, &system);
    MakeDocument(doc);
    ASSERT_TRUE(WritePackedDocument(doc, dir / "page.kvp", nullptr));
    ASSERT_TRUE(WriteLayeredDocument(doc, dir / "book.kvx", nullptr));
  }
  // Three sources that cannot be converted: one that does not parse, one without its binary part,
  // and gone.kvp, which is queued but not written at all.
  TempDir::Write(dir / "broken.kvp", "not a packed document");
  TempDir::Write(dir / "lone.kvx", "<xml/>");
  // An older PSD of a broken source stays as it was.
  TempDir::Write(Out("broken.psd"), "older");

  // The good documents stand first and last, so the loop has to get past every failure to reach
  // book.kvx.
  std::vector<std::string> queue = {dir / "page.kvp", dir / "broken.kvp", dir / "gone.kvp",
                                    dir / "lone.kvx", dir / "book.kvx"};
  TBatchPsdOptions options;
  options.combine = false;
  const TBatchPsdResult result = ExportPsdBatch(queue, dir / "out", options, hooks);
  // The export empties the queue it is given, failures included, which is why the second run has
  // to fill it again.
  EXPECT_TRUE(queue.empty());
  EXPECT_EQ(result.written, (std::vector<std::string>{dir / "page.kvp", dir / "book.kvx"}));
  // gone.kvp is in neither list: a source that no longer exists is passed over without being
  // reported as skipped.
  EXPECT_EQ(result.skipped, (std::vector<std::string>{dir / "broken.kvp", dir / "lone.kvx"}));
  EXPECT_EQ(warned, (std::vector<std::string>{dir / "lone.kvxbin"}));
  EXPECT_EQ(TempDir::ReadText(Out("broken.psd")), "older");
  EXPECT_FALSE(std::filesystem::exists(Out("gone.psd")));
  for (const char* name : {"page.psd", "book.psd"}) {
    CMangaEngine back(nullptr, &system);
    ASSERT_TRUE(ReadPsdDocument(Out(name), back, false, false, nullptr)) << name;
    EXPECT_EQ(back.GetLayerCount(), 3) << name;
    EXPECT_EQ(back.GetWidth(), 40);
    EXPECT_EQ(back.GetDpi(), 350);
  }

  // Merged at 8 bits: one grey layer.
  queue = {dir / "page.kvp"};
  options.combine = true;
  // The depth is a choice, not a number of bits: 1 selects 8 bits here.
  options.depth = 1;
  // This run writes over the out/page.psd of the first one, so the layer count read back falls
  // from 3 to 1.
  ExportPsdBatch(queue, dir / "out", options, hooks);
  CMangaEngine merged(nullptr, &system);
  ASSERT_TRUE(ReadPsdDocument(Out("page.psd"), merged, false, false, nullptr));
  EXPECT_EQ(merged.GetLayerCount(), 1);
  EXPECT_TRUE(IsPsdGray(Out("page.psd")));
  EXPECT_EQ(merged.GetDpi(), 350);

  // scripts/interop/batch-psd opens these in other programs.
  if (const char* keep = std::getenv("KV_INTEROP_DIR")) {
    // The folder must exist already, since copy_file creates none and throws when it cannot write.
    const std::string to = std::string(keep) + "/";
    std::filesystem::copy_file(Out("page.psd"), to + "merged-grey.psd",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(Out("book.psd"), to + "layered.psd",
                               std::filesystem::copy_options::overwrite_existing);
    TComposeOptions compose;
    InitComposeOptions(compose);
    CImage32 flat;
    merged.FlattenToImage32(flat, compose, nullptr);
    EXPECT_TRUE(WritePng32(to + "merged-grey-ours.png", flat, nullptr));
  }
}

}  // namespace
}  // namespace gesk
