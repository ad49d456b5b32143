/*
 * Checks the JPEG writer against other readers of the format. A generated image is written as a
 * file and as a memory block, both must hold the same bytes, and two decoders must agree on the
 * pixels. The encoder hands back a block that the caller owns, which the tests release with
 * std::free. Refused images must leave no file behind and must reset the output pointer and size.
 */
#include "fileio/JpegWrite.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "fileio/FileTools.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

// libjpeg-turbo's own decoding of a JPEG block with its defaults: B, G, R, A.
std::vector<uint8_t> DecodeJpeg(const std::vector<uint8_t>& block) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr error;
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, block.data(), block.size());
  jpeg_read_header(&cinfo, TRUE);
  // jpeg_read_header picks a default output format, so BGRA has to be chosen after it and before
  // jpeg_start_decompress, which fixes the output size. JPEG stores no alpha here, so the decoder
  // fills that byte with 255.
  cinfo.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&cinfo);
  std::vector<uint8_t> pixels(size_t(cinfo.output_width) * cinfo.output_height * 4);
  while (cinfo.output_scanline < cinfo.output_height) {
    // jpeg_read_scanlines advances output_scanline, which gives the next row's offset and ends the
    // loop.
    JSAMPROW row = pixels.data() + size_t(cinfo.output_scanline) * cinfo.output_width * 4;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return pixels;
}

// Smooth colours with a few hard edges; alpha runs from 0 to 255 and is
// not looked at by the encoder.
CImage32 TestImage(int width, int height) {
  CImage32 image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Red and green stay just under 255, for example 66 * 255 / 67 = 251 in the last column at
      // width 67. Blue changes between 40 and 200 in squares of 8 pixels.
      const uint32_t r = x * 255 / width, g = y * 255 / height, b = (x / 8 + y / 8) % 2 ? 200 : 40;
      image.SetPixel(x, y, uint32_t((x + y) % 256) << 24 | r << 16 | g << 8 | b);
    }
  }
  return image;
}

TEST(SaveJpegFile, FileIsTheMemoryBlockAndDecodesAsLibjpegDecodesIt) {
  ASSERT_TOOL("identify");
  TempDir dir;
  // Neither 67 nor 45 is a multiple of 8, so the blocks at the right and bottom edges are partly
  // outside the image.
  const CImage32 image = TestImage(67, 45);
  ASSERT_TRUE(SaveJpegFile(&image, dir / "q.jpg", 80));
  const std::vector<uint8_t> file = TempDir::ReadBytes(dir / "q.jpg");
  uint8_t* bytes = nullptr;
  size_t size = 0;
  ASSERT_TRUE(EncodeJpegToMemory(&image, 80, bytes, size));
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + size), file);
  std::free(bytes);

  const TToolRun identify = RunTool("identify -verbose '" + (dir / "q.jpg") + "'");
  EXPECT_NE(identify.out.find("Quality: 80\n"), std::string::npos) << identify.out;
  EXPECT_NE(identify.out.find("Geometry: 67x45+0+0"), std::string::npos);
  const std::vector<uint8_t> decoded = DecodeJpeg(file);
  EXPECT_EQ(MagickBgra(dir / "q.jpg"), decoded);
  // Alpha is not looked at: the same colours made opaque give the same file.
  CImage32 opaque(image);
  // Source alpha is at most 66 + 44 = 110, so this changes each pixel's top byte.
  opaque.BitOpAll(1, 0xFF000000);
  ASSERT_TRUE(SaveJpegFile(&opaque, dir / "o.jpg", 80));
  EXPECT_EQ(TempDir::ReadBytes(dir / "o.jpg"), file);
}

TEST(EncodeJpegQuality90, IsTheEncoderAtQuality90) {
  const CImage32 image = TestImage(20, 9);
  uint8_t *a = nullptr, *b = nullptr;
  size_t sizeA = 0, sizeB = 0;
  ASSERT_TRUE(EncodeJpegQuality90(&image, a, sizeA));
  ASSERT_TRUE(EncodeJpegToMemory(&image, 90, b, sizeB));
  EXPECT_EQ(std::vector<uint8_t>(a, a + sizeA), std::vector<uint8_t>(b, b + sizeB));
  std::free(a);
  std::free(b);
  // Noise, so the block has to grow a few times.
  CImage32 big(700, 500);
  uint32_t seed = 1;
  for (int y = 0; y < 500; ++y) {
    // Unsigned arithmetic wraps modulo 2^32, so the sequence is the same on each run.
    for (int x = 0; x < 700; ++x) big.SetPixel(x, y, seed = seed * 1103515245u + 12345u);
  }
  ASSERT_TRUE(EncodeJpegQuality90(&big, a, sizeA));
  EXPECT_GT(sizeA, 256u * 1024);
  EXPECT_EQ(DecodeJpeg({a, a + sizeA}).size(), 700u * 500 * 4);
  std::free(a);
}

TEST(SaveJpegFile, NullOrEmptyImageIsRefused) {
  TempDir dir;
  // Non-null start values show that a refused call clears both outputs itself.
  uint8_t* bytes = reinterpret_cast<uint8_t*>(1);
  size_t size = 1;
  EXPECT_FALSE(SaveJpegFile(nullptr, dir / "n.jpg", 80));
  EXPECT_FALSE(EncodeJpegToMemory(nullptr, 80, bytes, size));
  EXPECT_EQ(bytes, nullptr);
  EXPECT_EQ(size, 0u);
  CImage32 empty(4, 4);
  // The object still exists but has no pixels, a different case from a null pointer.
  empty.Free();
  EXPECT_FALSE(SaveJpegFile(&empty, dir / "e.jpg", 80));
  EXPECT_FALSE(std::filesystem::exists(dir / "n.jpg"));
  EXPECT_FALSE(std::filesystem::exists(dir / "e.jpg"));
}

}  // namespace
}  // namespace gesk
