#include "base/PathHelpers.h"

#include <gtest/gtest.h>

namespace gesk {
namespace {

TEST(PathHelpers, SplitsUtf8Paths) {
  const struct {
    const char* path;
    const char* name;
    const char* folder;
    const char* ext;
  } cases[] = {
      {"/a/b.kvx", "b.kvx", "/a/", ".kvx"},
      {"/a.d/b", "b", "/a.d/", ""},
      {"b.tar.gz", "b.tar.gz", "", ".gz"},
      {"/a/", "", "/a/", ""},
      {"", "", "", ""},
      // UTF-8 bytes that look like Shift_JIS lead bytes must not hide a '/'.
      {"/\xE3\x81\x82/\xE6\x97\xA5.png", "\xE6\x97\xA5.png", "/\xE3\x81\x82/", ".png"},
      {"C:\\a\\b.kvx", "C:\\a\\b.kvx", "", ".kvx"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetFileName(c.path), c.name) << c.path;
    EXPECT_EQ(GetFolderPath(c.path), c.folder) << c.path;
    EXPECT_EQ(GetFileExtension(c.path), c.ext) << c.path;
  }
}

TEST(PathHelpers, ReplaceExtensionOnlyInTheFileName) {
  EXPECT_EQ(ReplaceExtension("/a/b.kvx", ".png"), "/a/b.png");
  EXPECT_EQ(ReplaceExtension("/a/b", ".png"), "/a/b");
  EXPECT_EQ(ReplaceExtension("/a/", ".png"), "/a/");
  EXPECT_EQ(ReplaceExtension("", ".png"), "");
  // A dot in a folder name is not an extension.
  EXPECT_EQ(ReplaceExtension("/a.d/b", ".png"), "/a.d/b");
  EXPECT_EQ(ReplaceExtension("/a.d/b.c.kvx", ".png"), "/a.d/b.c.png");
}

TEST(PathHelpers, ValidFileNames) {
  for (const char* bad : {"", "a/b", "a|b", "a\\b", "a:b", "a*b", "a?b", "a<b", "a>b"}) {
    EXPECT_FALSE(IsValidFileName(bad)) << bad;
  }
  EXPECT_TRUE(IsValidFileName("say \"hi\".kvx"));
  EXPECT_TRUE(IsValidFileName("\xE6\x97\xA5.kvx"));
}

TEST(PathHelpers, AddTrailingBackslashEndsFolderPathsInOneSeparator) {
  EXPECT_EQ(AddTrailingBackslash("/home/data"), "/home/data/");
  EXPECT_EQ(AddTrailingBackslash("/home/data/"), "/home/data/");
  EXPECT_EQ(AddTrailingBackslash("/\xE8\xA1\xA8"), "/\xE8\xA1\xA8/");  // ends in a multi-byte character
  EXPECT_EQ(AddTrailingBackslash(""), "");
}

TEST(PathHelpers, FindLastCharStepsOverDoubleByteCharacters) {
  // 0x95 0x5C is one Shift_JIS character whose second byte is a backslash.
  EXPECT_EQ(FindLastChar("a\\\x95\x5C", '\\'), 1);
  EXPECT_EQ(FindLastChar("a\\b\\", '\\'), 3);
  EXPECT_EQ(FindLastChar("abc", '\\'), -1);
  EXPECT_EQ(FindLastChar("x.\x82", '.'), 1);  // a lead byte at the end ends the scan
  EXPECT_EQ(FindLastChar("\xB1.", '.'), 1);   // half-width katakana stands alone
  EXPECT_TRUE(IsSingleByteChar(0x5C));
  EXPECT_TRUE(IsSingleByteChar(0xA1));
  EXPECT_FALSE(IsSingleByteChar(0x81));
  EXPECT_FALSE(IsSingleByteChar(0xFC));
  EXPECT_TRUE(IsSingleByteChar(0xFD));
}

}  // namespace
}  // namespace gesk
