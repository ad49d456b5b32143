/*
 * Exercises CFileSeek on real files in a temporary folder: a failure flag for each direction, the
 * position counter, little-endian integers with zero padding, and the promise that a failed write
 * leaves the old file alone. One object can serve for writing and then reading, and opening it
 * clears the flag of that direction only.
 */
#include "base/FileSeek.h"

#include <gtest/gtest.h>

#include "support/Fifo.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

TEST(CFileSeek, FlagsFollowTheirOwnDirection) {
  TempDir dir;
  TempDir::Write(dir / "in", "0123456789");
  CFileSeek f;
  EXPECT_TRUE(f.ReadFailed());
  EXPECT_TRUE(f.WriteFailed());
  EXPECT_FALSE(f.OpenRead(dir / "missing"));
  ASSERT_TRUE(f.OpenRead(dir / "in"));
  EXPECT_FALSE(f.ReadFailed());
  EXPECT_TRUE(f.WriteFailed());

  char buf[10];
  EXPECT_FALSE(f.Read(buf, 0));
  EXPECT_EQ(f.Position(), 0u);
  EXPECT_TRUE(f.Read(buf, 4));
  EXPECT_TRUE(f.Skip(3));
  EXPECT_TRUE(f.Read(buf, 1));
  EXPECT_EQ(buf[0], '7');
  // A short read still advances the counter, and the flag sticks.
  EXPECT_FALSE(f.Read(buf, 10));
  // The counter adds the bytes asked for, not those delivered: 4 + 3 + 1 + 10 = 18 in a file of 10
  // bytes.
  EXPECT_EQ(f.Position(), 18u);
  EXPECT_TRUE(f.ReadFailed());
  EXPECT_TRUE(f.Rewind());
  EXPECT_TRUE(f.Read(buf, 2));
  // Neither Rewind nor a good read clears the flag, so one check after a run of reads shows
  // whether any failed.
  EXPECT_TRUE(f.ReadFailed());
  f.Close();
  EXPECT_EQ(f.Position(), 0u);
  EXPECT_TRUE(f.ReadFailed());
}

TEST(CFileSeek, WritesIntegersAndPadding) {
  TempDir dir;
  CFileSeek f;
  ASSERT_TRUE(f.OpenWrite(dir / "out"));
  EXPECT_FALSE(f.WriteFailed());
  EXPECT_TRUE(f.WriteIntBytes(0x11223344, 3));
  // A width of 5 bytes is refused and writes nothing, so the position goes 3, 4, 8.
  EXPECT_FALSE(f.WriteIntBytes(0x11223344, 5));
  EXPECT_TRUE(f.AlignWrite(2));  // position 3: one zero byte
  EXPECT_TRUE(f.AlignWrite(2));  // position 4: nothing
  EXPECT_TRUE(f.WriteIntBytes(0xAABBCCDD, 4));
  EXPECT_EQ(f.Position(), 8u);
  f.Close();
  EXPECT_FALSE(f.WriteFailed());
  EXPECT_EQ(TempDir::ReadText(dir / "out"), std::string("\x44\x33\x22\x00\xDD\xCC\xBB\xAA", 8));

  ASSERT_TRUE(f.OpenRead(dir / "out"));
  char c;
  f.Read(&c, 1);
  EXPECT_TRUE(f.AlignRead(2));
  EXPECT_EQ(f.Position(), 2u);
  f.Read(&c, 1);
  EXPECT_EQ(c, '\x22');
}

TEST(CFileSeek, FailedWriteLeavesTheExistingFile) {
  TempDir dir;
  TempDir::Write(dir / "keep", "precious");
  CFileSeek f;
  ASSERT_TRUE(f.OpenWrite(dir / "keep"));
  // The earlier content stays in place until the new file is complete.
  EXPECT_EQ(TempDir::ReadText(dir / "keep"), "precious");
  const std::string block(100000, 'x');
  {
    ScopedFileSizeLimit limit(1000);
    EXPECT_FALSE(f.Write(block.data(), int32_t(block.size())));
  }
  EXPECT_TRUE(f.WriteFailed());
  f.Close();
  EXPECT_EQ(TempDir::ReadText(dir / "keep"), "precious");
  // A single entry means the abandoned write left no partial file beside the target.
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++files;
  EXPECT_EQ(files, 1u);

  // A write to an uncreatable place fails at open.
  EXPECT_FALSE(f.OpenWrite(dir / "no/such/folder/file"));
}

TEST(CFileSeek, RefusesToReadPipesWithoutWaiting) {
  TempDir dir;
  CFileSeek f;
  // Starts as true so that the check below proves the call ran and returned false.
  bool opened = true;
  EXPECT_TRUE(ReturnsWithoutWriter(dir / "pipe", [&] { opened = f.OpenRead(dir / "pipe"); }));
  EXPECT_FALSE(opened);
  EXPECT_FALSE(f.IsOpen());
}

}  // namespace
}  // namespace gesk
