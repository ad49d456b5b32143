/*
 * Checks the TGA codec from raw bytes up to whole files. Small helpers build headers and data by
 * hand and feed them through in-memory streams, either to the low-level reader, which answers with
 * a result code, or to the loader above it, which fills a 32-bit image and answers true or false.
 * The encoder is checked packet by packet, then by writing files and reading them back. Finally
 * the loader's pixels are compared with ImageMagick's for the files of a shared corpus.
 */
#include "fileio/Tga.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "fileio/FileTools.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

namespace fs = std::filesystem;

// Builds the 18-byte TGA header with no image id and its origin at 0, 0. Two-byte fields go low
// byte first: width 32761, which is 0x7FF9, is stored as F9 7F. Values are not checked, so broken
// headers can be made as easily as good ones.
std::string Header(int type, int width, int height, int depth, int descriptor, int mapType = 0,
                   int mapFirst = 0, int mapLength = 0, int entrySize = 0) {
  const uint8_t h[18] = {0,
                         uint8_t(mapType),
                         uint8_t(type),
                         uint8_t(mapFirst),
                         uint8_t(mapFirst >> 8),
                         uint8_t(mapLength),
                         uint8_t(mapLength >> 8),
                         uint8_t(entrySize),
                         0,
                         0,
                         0,
                         0,
                         uint8_t(width),
                         uint8_t(width >> 8),
                         uint8_t(height),
                         uint8_t(height >> 8),
                         uint8_t(depth),
                         uint8_t(descriptor)};
  // The length is passed because the header contains zero bytes, at which a plain C string would
  // end.
  return std::string(reinterpret_cast<const char*>(h), 18);
}

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(char(v));
  return s;
}

// A stream over the bytes, for the codec's stream entries.
struct TMemoryFile {
  // The stream reads straight from the member copy, not from the argument, so a temporary string
  // may be passed. The bytes must stay unchanged while the stream is open.
  explicit TMemoryFile(const std::string& bytes) : data(bytes) {
    stream = fmemopen(data.data(), data.size(), "rb");
  }
  ~TMemoryFile() {
    if (stream) fclose(stream);
  }
  std::string data;
  FILE* stream;
};

// Frees the image after a failed read as well, so TgaFree has to cope with whatever state the
// reader leaves behind.
int ReadCode(const std::string& bytes) {
  TMemoryFile file(bytes);
  TgaImage image;
  const int code = TgaReadImage(&image, file.stream);
  TgaFree(&image);
  return code;
}

bool LoadBytes(const std::string& bytes, CImage32& image) {
  TMemoryFile file(bytes);
  return LoadTgaStream(image, file.stream);
}

std::vector<uint32_t> PixelsOf(const CImage32& image) {
  return {image.Pixels(), image.Pixels() + size_t(image.Width()) * image.Height()};
}

// Encodes one row as an image of height 1 and returns the packets alone, without header or footer.
// The row's length must be a multiple of bytesPerPixel.
std::string EncodeRow(const std::vector<uint8_t>& row, int bytesPerPixel) {
  char* out = nullptr;
  size_t size = 0;
  FILE* stream = open_memstream(&out, &size);
  TgaImage image;
  TgaInitHeader(&image, row.data(), int(row.size()) / bytesPerPixel, 1, bytesPerPixel * 8);
  EXPECT_EQ(TgaEncodeRleRow(stream, &image, row.data()), kTgaOk);
  // The buffer and its size are dependable only after a flush or close, so the stream is closed
  // before they are read. The buffer then belongs to the caller and is released with free.
  fclose(stream);
  std::string bytes(out, size);
  std::free(out);
  return bytes;
}

// A packet's first byte holds the pixel count less one, with the top bit set for a run. Five equal
// pixels give 0x80 + 4 = 0x84 and one pixel; the three different ones after them give 0x02 and all
// three pixels.
TEST(TgaEncodeRleRow, PacketsOfTheRow) {
  const std::vector<uint8_t> p = {1, 2, 3, 4}, q = {5, 6, 7, 8}, r = {9, 9, 9, 9}, s = {0, 0, 0, 1};
  std::vector<uint8_t> row;
  for (int i = 0; i < 5; ++i) row.insert(row.end(), p.begin(), p.end());
  for (const auto& v : {q, r, s}) row.insert(row.end(), v.begin(), v.end());
  EXPECT_EQ(EncodeRow(row, 4), Bytes({0x84, 1, 2, 3, 4, 0x02, 5, 6, 7, 8, 9, 9, 9, 9, 0, 0, 0, 1}));

  // Two equal one-byte pixels are no run; three are.
  EXPECT_EQ(EncodeRow({7, 7, 9}, 1), Bytes({0x02, 7, 7, 9}));
  EXPECT_EQ(EncodeRow({7, 7, 7, 9}, 1), Bytes({0x82, 7, 0x00, 9}));

  std::vector<uint8_t> long_row;
  for (int i = 0; i < 300; ++i) long_row.insert(long_row.end(), p.begin(), p.end());
  // A packet holds at most 128 pixels, so 300 split into 128 + 128 + 44, and the last header is
  // 0x80 + 43 = 0xAB.
  EXPECT_EQ(EncodeRow(long_row, 4), Bytes({0xFF, 1, 2, 3, 4, 0xFF, 1, 2, 3, 4, 0xAB, 1, 2, 3, 4}));
}

// Ties each kind of damage to its own result code. Packets may not go past the image: in a picture
// 2 pixels wide, header 0x82 asks for a run of 3. The 32000 x 32000 case declares about 4 GB of
// pixels but brings 5 bytes of data, and must be reported as a short read.
TEST(TgaReadImage, RefusesBrokenFilesWithTheirCodes) {
  const std::string rgba = Bytes({1, 2, 3, 4});
  const struct {
    const char* name;
    std::string bytes;
    int code;
  } cases[] = {
      {"empty", "", kTgaShortRead},
      {"short header", Header(2, 1, 1, 32, 0).substr(0, 9), kTgaShortRead},
      {"colour-map type 2", Header(2, 1, 1, 32, 0, 2), kTgaBadColorMapType},
      {"type 0", Header(0, 1, 1, 32, 0), kTgaNoImageData},
      {"type 4", Header(4, 1, 1, 32, 0), kTgaBadImageType},
      {"mapped without map", Header(1, 1, 1, 8, 0), kTgaMissingColorMap},
      {"map with true colour", Header(2, 1, 1, 32, 0, 1, 0, 1, 24), kTgaUnexpectedColorMap},
      {"map of length 0", Header(1, 1, 1, 8, 0, 1, 0, 0, 24), kTgaEmptyColorMap},
      {"entry of 15 bits", Header(1, 1, 1, 8, 0, 1, 0, 1, 15), kTgaBadEntrySize},
      {"width 0", Header(2, 0, 1, 32, 0), kTgaZeroSize},
      {"side over the largest canvas", Header(10, 32761, 1, 32, 0) + Bytes({0x80}) + rgba,
       kTgaNoMemory},
      {"depth 15", Header(2, 1, 1, 15, 0), kTgaBadDepth},
      {"mapped depth 16", Header(1, 1, 1, 16, 0, 1, 0, 1, 24), kTgaBadDepth},
      {"short image id", Bytes({5}) + Header(2, 1, 1, 32, 0).substr(1) + "ab", kTgaShortRead},
      {"short colour map", Header(1, 1, 1, 8, 0, 1, 0, 2, 24) + Bytes({1, 2, 3}), kTgaShortRead},
      {"short pixels", Header(2, 2, 1, 32, 0) + rgba, kTgaShortRead},
      {"run past the end", Header(10, 2, 1, 32, 0) + Bytes({0x82}) + rgba, kTgaRunPastEnd},
      {"raw packet past the end", Header(10, 2, 1, 32, 0) + Bytes({0x00}) + rgba + Bytes({0x01}),
       kTgaRunPastEnd},
      {"run-length data far too short for the size",
       Header(10, 32000, 32000, 32, 0) + Bytes({0xFF}) + rgba, kTgaShortRead},
      {"packet cut short", Header(10, 2, 1, 32, 0) + Bytes({0x01}) + rgba, kTgaShortRead},
      {"no packet header", Header(10, 2, 1, 32, 0) + Bytes({0x80}) + rgba, kTgaShortRead},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadCode(c.bytes), c.code) << c.name;
  CImage32 image;
  EXPECT_FALSE(LoadBytes(Header(0, 1, 1, 32, 0), image));
}

// Expected pixels are 0xAARRGGBB while the file stores blue first, so bytes 1, 2, 3 become
// 0xFF030201. In 16-bit pixels each 5-bit field is shifted up by 3, so 31 becomes 0xF8, and the
// top bit has no effect on alpha. Descriptor bit 0x20 means the top row comes first, and 0x10 that
// rows run right to left. In the colour-map case the entries start at index 1, so index 2 picks
// the second one, 40, 50, 60.
TEST(LoadTgaStream, DecodesEveryDepthInEveryOrder) {
  const struct {
    const char* name;
    std::string bytes;
    std::vector<uint32_t> pixels;  // top row first
  } cases[] = {
      {"8-bit grey", Header(3, 1, 1, 8, 0) + Bytes({0x40}), {0xFF404040}},
      {"16-bit",
       Header(2, 2, 1, 16, 0) + Bytes({0xFF, 0x7F, 0x1F, 0x80}),
       {0xFFF8F8F8, 0xFF0000F8}},
      {"24-bit", Header(2, 1, 1, 24, 0) + Bytes({1, 2, 3}), {0xFF030201}},
      {"32-bit keeps alpha", Header(2, 1, 1, 32, 0) + Bytes({1, 2, 3, 4}), {0x04030201}},
      {"bottom-up",
       Header(3, 2, 2, 8, 0x00) + Bytes({1, 2, 3, 4}),
       {0xFF030303, 0xFF040404, 0xFF010101, 0xFF020202}},
      {"top-down",
       Header(3, 2, 2, 8, 0x20) + Bytes({1, 2, 3, 4}),
       {0xFF010101, 0xFF020202, 0xFF030303, 0xFF040404}},
      {"right-to-left",
       Header(3, 2, 2, 8, 0x30) + Bytes({1, 2, 3, 4}),
       {0xFF020202, 0xFF010101, 0xFF040404, 0xFF030303}},
      {"run-length",
       Header(11, 3, 1, 8, 0x20) + Bytes({0x81, 9, 0x00, 5}),
       {0xFF090909, 0xFF090909, 0xFF050505}},
      // Index 0 lies below the first stored entry and reads as zeros.
      {"colour map",
       Header(1, 3, 1, 8, 0x20, 1, 1, 2, 24) + Bytes({10, 20, 30, 40, 50, 60, 2, 1, 0}),
       {0xFF3C3228, 0xFF1E140A, 0xFF000000}},
  };
  for (const auto& c : cases) {
    CImage32 image;
    ASSERT_TRUE(LoadBytes(c.bytes, image)) << c.name;
    EXPECT_EQ(PixelsOf(image), c.pixels) << c.name;
  }
}

// Reading alone accepts the file, since indices are compared with the map only when it is
// expanded. The loader does both steps and therefore fails.
TEST(LoadTgaStream, FailsWhenTheColourMapCannotBeExpanded) {
  // Index 3 lies past the map's two entries.
  const std::string bytes = Header(1, 2, 1, 8, 0, 1, 0, 2, 24) + Bytes({1, 2, 3, 4, 5, 6, 1, 3});
  TMemoryFile file(bytes);
  TgaImage image;
  ASSERT_EQ(TgaReadImage(&image, file.stream), kTgaOk);
  EXPECT_EQ(TgaExpandColorMap(&image), kTgaIndexOutside);
  TgaFree(&image);
  CImage32 target;
  EXPECT_FALSE(LoadBytes(bytes, target));
}

TEST(SaveTgaFile, WritesARunLengthTopDownFileThatReadsBack) {
  TempDir dir;
  CImage32 image(5, 3);
  for (int y = 0; y < 3; ++y) {
    // The first three pixels of a row are equal and the last two differ, which forces one packet
    // of each kind. Their alpha values, 0x80 and 0, also show that transparency survives the round
    // trip.
    for (int x = 0; x < 5; ++x) image.SetPixel(x, y, x < 3 ? 0x80112233u : uint32_t(y * 5 + x));
  }
  ASSERT_TRUE(SaveTgaFile(&image, dir / "s.tga"));
  const auto bytes = TempDir::ReadBytes(dir / "s.tga");
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 18), Header(10, 5, 3, 32, 0x20));
  // The file ends in the 26-byte TGA 2.0 footer, whose two offsets are zero here. The explicit
  // length keeps the leading zeros and the final one in the comparison.
  EXPECT_EQ(std::string(bytes.end() - 26, bytes.end()),
            std::string("\0\0\0\0\0\0\0\0TRUEVISION-XFILE.\0", 26));
  // Each row: a run of three, then a raw packet of two.
  EXPECT_EQ(bytes.size(), 18u + 3 * (1 + 4 + 1 + 8) + 26);
  CImage32 back;
  ASSERT_TRUE(LoadTgaFile(back, dir / "s.tga"));
  EXPECT_EQ(PixelsOf(back), PixelsOf(image));
  EXPECT_FALSE(SaveTgaFile(nullptr, dir / "n.tga"));
  EXPECT_FALSE(LoadTgaFile(back, dir / "missing.tga"));
}

// Types 1, 2 and 3 are colour-mapped, true colour and grey; 9, 10 and 11 are the same with
// run-length packets. The sample has runs as well as single pixels.
TEST(TgaWriteFile, EveryTypeReadsBackAsWritten) {
  TempDir dir;
  const std::vector<uint8_t> grey = {1, 1, 1, 1, 2, 3, 3, 3};  // 4 x 2
  // Four entries of three bytes, though the map length below is 3: the zeros fill the slot under
  // colorMapFirst. The reader gives back a map that starts at index 0 too, hence the 12 bytes
  // compared at the end.
  std::vector<uint8_t> map = {0, 0, 0, 10, 20, 30, 40, 50, 60, 70, 80, 90};
  std::vector<uint8_t> colour;
  for (uint8_t v : grey) colour.insert(colour.end(), {v, uint8_t(v * 2), uint8_t(v * 3)});
  for (int type : {1, 2, 3, 9, 10, 11}) {
    TgaImage image;
    const bool mapped = type == 1 || type == 9, rgb = type == 2 || type == 10;
    TgaInitHeader(&image, rgb ? colour.data() : grey.data(), 4, 2, rgb ? 24 : 8);
    // Set after TgaInitHeader, so that the type under test is the one written.
    image.imageType = uint8_t(type);
    if (mapped) {
      image.colorMapType = 1;
      image.colorMapFirst = 1;
      image.colorMapLength = 3;
      image.colorMapEntrySize = 24;
      // The image borrows the vectors' memory, so it must not go to TgaFree; just the image read
      // back is freed.
      image.colorMap = map.data();
    }
    const std::string path = dir / (std::string("t").append(std::to_string(type)) + ".tga");
    ASSERT_EQ(TgaWriteFile(path, &image), kTgaOk) << type;
    FILE* in = fopen(path.c_str(), "rb");
    TgaImage back;
    ASSERT_EQ(TgaReadImage(&back, in), kTgaOk) << type;
    fclose(in);
    EXPECT_EQ(back.imageType, type);
    EXPECT_EQ(std::vector<uint8_t>(back.pixels, back.pixels + (rgb ? 24 : 8)), rgb ? colour : grey);
    if (mapped) {
      EXPECT_EQ(std::vector<uint8_t>(back.colorMap, back.colorMap + 12), map);
    }
    TgaFree(&back);
  }
}

// What ImageMagick makes of a file, turned the way the file says it lies.
std::vector<uint32_t> MagickPixels(const std::string& path) {
  // Asks for raw 8-bit blue, green, red, alpha. Copied into 32-bit words on a little-endian
  // machine, these become 0xAARRGGBB, the layout of our own pixels.
  const TToolRun run = RunTool("convert '" + path + "' -auto-orient -depth 8 bgra:-");
  std::vector<uint32_t> pixels(run.out.size() / 4);
  std::memcpy(pixels.data(), run.out.data(), pixels.size() * 4);
  return pixels;
}

// 5-bit channels: ImageMagick scales them to 255, the reader shifts them
// by 3; both must come from the same field.
uint32_t FieldsOf16(uint32_t pixel, bool magick) {
  // Packs the three colour fields into 15 bits and leaves alpha out. For a field of 16 the reader
  // gives 128, and 128 >> 3 is 16; scaling gives 132, and (132 * 31 + 127) / 255 is 16 again.
  uint32_t fields = 0;
  for (int c = 0; c < 3; ++c) {
    const uint32_t v = (pixel >> (8 * c)) & 255;
    fields |= (magick ? (v * 31 + 127) / 255 : v >> 3) << (5 * c);
  }
  return fields;
}

// The corpus path is relative, so the test depends on the directory it is run from. Files whose
// names start with "bad-" are skipped, as they are not meant to load.
TEST(LoadTgaFile, ReadsWhatImageMagickWritesAsItDecodesIt) {
  ASSERT_TOOL("convert");
  int files = 0;
  for (const auto& e : fs::directory_iterator("../fuzz/corpus/tga")) {
    const std::string name = e.path().filename().string();
    if (name.rfind("bad-", 0) == 0) continue;
    SCOPED_TRACE(name);
    CImage32 image;
    ASSERT_TRUE(LoadTgaFile(image, e.path().string()));
    std::vector<uint32_t> ours = PixelsOf(image), theirs = MagickPixels(e.path().string());
    ASSERT_EQ(ours.size(), theirs.size());
    if (name.find("16bit") != std::string::npos) {
      for (size_t i = 0; i < ours.size(); ++i) {
        EXPECT_EQ(FieldsOf16(ours[i], false), FieldsOf16(theirs[i], true)) << i;
      }
      // Leaves before the counter, so 16-bit files are not part of the total checked at the end.
      continue;
    }
    EXPECT_EQ(ours, theirs);
    ++files;
  }
  // The fixed total keeps the test from passing on an incomplete corpus. Adding a good file that
  // is not 16-bit means raising it.
  EXPECT_EQ(files, 8);  // types 1, 2 (RGB and RGBA), 3, 9, 10 (RGB and RGBA), 11
}

}  // namespace
}  // namespace gesk
