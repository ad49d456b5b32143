/*
 * Checks the files that the TIFF writers for 32, 8 and 1 bit tile images produce. Each test writes
 * a small image into a temporary folder, then reads it back through tiffdump's text, as raw bytes,
 * or both. The fixed offsets follow one layout: directory at byte 8, then the values too long for
 * a directory entry, then the pixel rows.
 */
#include "fileio/TiffWrite.h"

#include <gtest/gtest.h>

#include <regex>

#include "fileio/FileTools.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

// The tags tiffdump lists, with their values, and where it found the
// directory.
struct TDump {
  // Stays -1 when tiffdump prints no directory line, which cannot match the expected 8.
  long directoryAt = -1;
  std::vector<std::pair<int, std::string>> tags;
};

TDump TiffDump(const std::string& path) {
  TDump dump;
  const std::string out = RunTool("tiffdump '" + path + "'").out;
  std::smatch m;
  if (std::regex_search(out, m, std::regex("Directory 0: offset (\\d+)"))) {
    dump.directoryAt = std::stol(m[1]);
  }
  // An entry such as (256) SHORT (3) 1<5> gives tag 256 with value 5. The iterator keeps a pointer
  // to this regex, so it must be a named object.
  const std::regex tag("\\((\\d+)\\) \\w+ \\(\\d+\\) \\d+<([^>]*)>");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), tag); it != std::sregex_iterator();
       ++it) {
    dump.tags.emplace_back(std::stoi((*it)[1]), (*it)[2]);
  }
  return dump;
}

TEST(WriteTiffTile32, DirectoryAsTiffdumpReadsIt) {
  ASSERT_TOOL("tiffdump");
  TempDir dir;
  CImageTile32 image;
  image.Resize(5, 3);
  ASSERT_TRUE(WriteTiffTile32(image, 350, dir / "c.tif", nullptr));
  const TDump dump = TiffDump(dir / "c.tif");
  EXPECT_EQ(dump.directoryAt, 8);
  // Eleven 12 byte entries, a 2 byte count and a 4 byte link end at 8 + 138 = 146. Three 2 byte
  // depths and two 8 byte resolutions put the pixels (273) at 168.
  const std::vector<std::pair<int, std::string>> expected = {
      {256, "5"}, {257, "3"},  {258, "8 8 8"}, {259, "1"},   {262, "2"}, {273, "168"},
      {277, "3"}, {279, "45"}, {282, "350"},   {283, "350"}, {296, "2"}};
  EXPECT_EQ(dump.tags, expected);
}

TEST(WriteTiffTile1, RowsAreWholeBytesMostSignificantBitFirst) {
  ASSERT_TOOL("tiffdump");
  TempDir dir;
  CImageTile1 image;
  // 13 pixels wide: ink at x = 0 and 12 of row 1.
  FillTiles(image, 13, 3, [](int x, int y) { return uint8_t(y == 1 && (x == 0 || x == 12)); });
  ASSERT_TRUE(WriteTiffTile1(image, 72, dir / "m.tif", nullptr));
  const TDump dump = TiffDump(dir / "m.tif");
  EXPECT_EQ(dump.directoryAt, 8);
  const std::vector<std::pair<int, std::string>> expected = {
      {256, "13"}, {257, "3"}, {258, "1"},  {259, "1"},  {262, "0"}, {273, "162"},
      {277, "1"},  {279, "6"}, {282, "72"}, {283, "72"}, {296, "2"}};
  EXPECT_EQ(dump.tags, expected);
  const auto bytes = TempDir::ReadBytes(dir / "m.tif");
  ASSERT_EQ(bytes.size(), 162u + 6);
  // Both resolutions come first as 72/1, then three rows of 2 bytes. Pixel 12 is 0x80 >> 4 = 0x08
  // in its row's second byte.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 146, bytes.end()),
            (std::vector<uint8_t>{72, 0, 0,    0,    1, 0, 0, 0, 72, 0, 0, 0, 1, 0, 0, 0,  //
                                  0,  0, 0x80, 0x08, 0, 0}));
}

TEST(WriteTiffTile32, PixelsGoOverWhiteAsRgb) {
  TempDir dir;
  CImageTile32 image;
  image.Resize(3, 1);
  // Alpha 0x80 lets 127/255 of the white through, so green and blue become 127. Alpha 0 gives
  // white whatever the colour.
  image.SetPixel(0, 0, 0x80FF0000);
  image.SetPixel(1, 0, 0x00123456);
  image.SetPixel(2, 0, 0xFF010203);
  ASSERT_TRUE(WriteTiffTile32(image, 600, dir / "p.tif", nullptr));
  const auto bytes = TempDir::ReadBytes(dir / "p.tif");
  ASSERT_EQ(bytes.size(), 168u + 9);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 168, bytes.end()),
            (std::vector<uint8_t>{255, 127, 127, 255, 255, 255, 1, 2, 3}));
}

TEST(WriteTiffTile8, DensitiesAreStoredAsTheyAre) {
  TempDir dir;
  CImageTile8 image;
  const uint8_t values[] = {0, 255, 100};
  FillTiles(image, 3, 1, [&](int x, int) { return values[x]; });
  ASSERT_TRUE(WriteTiffTile8(image, 600, dir / "g.tif", nullptr));
  const auto bytes = TempDir::ReadBytes(dir / "g.tif");
  ASSERT_EQ(bytes.size(), 162u + 3);
  // Entries start at 10, after the count; tag 262 is the fifth, and its value lies 8 bytes into
  // the entry.
  EXPECT_EQ(Le16(bytes, 10 + 4 * 12 + 8), 0u);  // PhotometricInterpretation: WhiteIsZero
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 162, bytes.end()),
            (std::vector<uint8_t>{0, 255, 100}));
}

}  // namespace
}  // namespace gesk
