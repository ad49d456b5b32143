/*
 * Each test makes its input with the program's own writers from seeded random pictures, loads it
 * through LoadPreviewPicture and compares the result with an answer worked out separately. The
 * fixture registers the preview readers and installs headless services, so a message box becomes a
 * recorded call that can be counted. PNG, packed and directly copied pixels have to match exactly,
 * while a PSD thumbnail has been through JPEG and gets a tolerance. The last test drops pixel
 * comparison and feeds damaged copies of files that were first shown to preview.
 */
#include <gtest/gtest.h>
#include <QImage>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/PreviewFormats.h"
#include "docfile/PackedDocument.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaSystem.h"
#include "document/SaveOptions.h"
#include "fileio/BmpWrite.h"
#include "fileio/JpegWrite.h"
#include "fileio/PngWrite.h"
#include "fileio/PsdWrite.h"
#include "image/Image32.h"
#include "image/ImageTile.h"
#include "platform/Platform.h"
#include "support/QtTestApp.h"
#include "support/ReferenceRandom.h"
#include "support/TempDir.h"

// A plain second reading of the open dialog's preview pictures: a packed
// document shows the thumbnail it stored, a PNG its pixels composited over
// white, a PSD its thumbnail resource, each as 24-bit red, green and blue;
// and damaged files of every previewed kind give no picture or a picture,
// never a message or a crash.

namespace gesk {
namespace {

// What a pixel of straight alpha looks like over opaque white.
uint32_t RefOverWhite(uint32_t p) {
  const uint32_t a = p >> 24;
  // Both shortcuts agree with the formula below: full alpha leaves the colour, zero alpha leaves
  // white whatever colour is stored.
  if (a == 255) return p & 0xFFFFFFu;
  if (a == 0) return 0xFFFFFFu;
  uint32_t out = 0;
  for (int shift : {0, 8, 16}) {
    const uint32_t c = (p >> shift) & 0xFF;
    // The added 1 and the double shift divide by 255 exactly, rounding down. With a = 128 and c =
    // 0, t is 32386, t >> 8 is 126, and 32512 >> 8 gives 127.
    const uint32_t t = 255 * (255 - a) + c * a + 1;
    out |= ((t + (t >> 8)) >> 8) << shift;
  }
  return out;
}

// The mask removes the opaque alpha that QImage reports for 24-bit pictures, so results compare
// directly with 0xRRGGBB values.
uint32_t Rgb(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; }

// Opaque pixels without a plain run, for pages and pictures.
uint32_t Pattern(int x, int y) {
  // The product wraps at 32 bits and the shift by 8 leaves 24, so the hash never reaches the alpha
  // byte. Pixel (1, 0) becomes 0xFF538453.
  return 0xFF000000u | uint32_t(x * 7 + y * 131) * 2654435761u >> 8;
}

// Members are built in the order written and the constructor body runs after them, so the readers
// are registered with the Qt application and the headless services already in place.
class PreviewReference : public ::testing::Test {
 protected:
  PreviewReference() { RegisterPreviewFormats(); }
  QImage Preview(const std::string& path) {
    return LoadPreviewPicture(QString::fromStdString(path));
  }

  CQtTestApp qt;
  CHeadlessPlatform headless;
  // Must stay below headless, whose services it is initialised from.
  CPlatformScope scope{headless.Services()};
  CMangaSystem system;
  TempDir dir;
};

TEST_F(PreviewReference, PngPixelsOverWhite) {
  refrandom::Rng rng(5311);
  for (int c = 0; c < refrandom::Cases(40); ++c) {
    SCOPED_TRACE(c);
    // Width and height are drawn in separate statements because the order of evaluating arguments
    // is unspecified; drawn inside the call, one seed could give different sizes on different
    // compilers.
    const int imageWidth = rng.Int(1, 40);
    const int imageHeight = rng.Int(1, 40);
    CImage32 image(imageWidth, imageHeight);
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x) {
        // Alpha 0 and alpha 255 are each forced in about a quarter of the pixels, so both
        // shortcuts of RefOverWhite are exercised often.
        const int pick = rng.Int(0, 3);
        const uint32_t alpha = pick == 0 ? 0 : pick == 1 ? 255 : uint32_t(rng.Int(0, 255));
        // Fully transparent pixels keep a random colour, which must not show through the white.
        image.SetPixel(x, y, alpha << 24 | uint32_t(rng.Int(0, 0xFFFFFF)));
      }
    // Alternates the case of the extension, so choosing a reader must not depend on it.
    const std::string path = dir / (c % 2 ? "p.png" : "p.PNG");
    ASSERT_TRUE(WritePng32(path, image, nullptr));
    const QImage picture = Preview(path);
    // The sizes are asserted, not just expected, because the pixel loop would otherwise read
    // outside a smaller picture.
    ASSERT_EQ(picture.width(), image.Width());
    ASSERT_EQ(picture.height(), image.Height());
    EXPECT_EQ(picture.depth(), 24);
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x)
        ASSERT_EQ(Rgb(picture, x, y), RefOverWhite(image.GetPixel(x, y))) << x << "," << y;
  }
}

TEST_F(PreviewReference, PackedDocumentShowsWhatItStored) {
  refrandom::Rng rng(5312);
  for (int c = 0; c < refrandom::Cases(12); ++c) {
    SCOPED_TRACE(c);
    CMangaEngine doc(nullptr, &system);
    const int newCanvasWidth = rng.Int(1, 700);
    const int newCanvasHeight = rng.Int(1, 700);
    doc.NewCanvas(newCanvasWidth, newCanvasHeight, kLayer32);
    CMangaLayer& layer = *doc.GetLayer(0);
    for (int y = 0; y < doc.GetHeight(); ++y)
      for (int x = 0; x < doc.GetWidth(); ++x) layer.GetTile32().SetPixel(x, y, Pattern(x, y));
    // The pixels went straight into the tile, so the layer is refreshed before the document is
    // written.
    layer.RefreshAll();
    const std::string path = dir / "page.kvp";
    ASSERT_TRUE(WritePackedDocument(doc, path, nullptr));
    CImage32 stored;
    int32_t w = 0, h = 0;
    // The expected picture is read back from the file instead of being scaled from the page, so
    // this checks what the preview shows and not how the thumbnail was reduced.
    ASSERT_TRUE(ReadPackedDocumentThumbnail(stored, path, w, h));
    const QImage picture = Preview(path);
    ASSERT_EQ(picture.width(), stored.Width());
    ASSERT_EQ(picture.height(), stored.Height());
    EXPECT_EQ(picture.depth(), 24);
    for (int y = 0; y < stored.Height(); ++y)
      for (int x = 0; x < stored.Width(); ++x)
        ASSERT_EQ(Rgb(picture, x, y), stored.GetPixel(x, y) & 0xFFFFFFu) << x << "," << y;
  }
}

TEST_F(PreviewReference, PsdShowsItsThumbnailResource) {
  refrandom::Rng rng(5313);
  for (int c = 0; c < refrandom::Cases(8); ++c) {
    SCOPED_TRACE(c);
    CMangaEngine doc(nullptr, &system);
    doc.NewCanvas(64, 32, kLayer32);
    // The page is plain grey while the thumbnail has two random colours, so a preview made from
    // the page would not pass for the thumbnail.
    doc.GetLayer(0)->GetTile32().FillAll(0xFF808080u);
    // Flat colour blocks, which the thumbnail's JPEG keeps within a few steps.
    const int thumbnailWidth = rng.Int(16, 90);
    const int thumbnailHeight = rng.Int(16, 90);
    CImage32 thumbnail(thumbnailWidth, thumbnailHeight);
    const uint32_t left = 0xFF000000u | uint32_t(rng.Int(0, 0xFFFFFF));
    const uint32_t right = 0xFF000000u | uint32_t(rng.Int(0, 0xFFFFFF));
    for (int y = 0; y < thumbnail.Height(); ++y)
      for (int x = 0; x < thumbnail.Width(); ++x)
        thumbnail.SetPixel(x, y, x < thumbnail.Width() / 2 ? left : right);
    const std::string path = dir / "page.psd";
    ASSERT_TRUE(
        WritePsdDocument(path, doc, TSaveOptions(), &thumbnail, EncodeJpegQuality90, nullptr));
    const QImage picture = Preview(path);
    ASSERT_EQ(picture.width(), thumbnail.Width());
    ASSERT_EQ(picture.height(), thumbnail.Height());
    const int y = thumbnail.Height() / 2;
    // Samples lie well inside each half, away from the seam where JPEG mixes the colours. At width
    // 16 the seam is at 8 and the samples are 2 and 13.
    for (int x : {2, thumbnail.Width() - 3}) {
      const uint32_t want = thumbnail.GetPixel(x, y) & 0xFFFFFFu, got = Rgb(picture, x, y);
      // Channels are compared as signed ints, since an unsigned difference would wrap when the
      // preview is the brighter one.
      for (int shift : {0, 8, 16})
        EXPECT_LE(std::abs(int((want >> shift) & 0xFF) - int((got >> shift) & 0xFF)), 6)
            << std::hex << want << " " << got;
    }
  }
}

TEST_F(PreviewReference, CopyTakesRedGreenBlueAndDropsAlpha) {
  refrandom::Rng rng(5314);
  for (int c = 0; c < refrandom::Cases(40); ++c) {
    const int imageWidth = rng.Int(1, 30);
    const int imageHeight = rng.Int(1, 30);
    CImage32 image(imageWidth, imageHeight);
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x) {
        // An int draw reaches only 0x7FFFFFFF, so doubling it and adding a separate low bit covers
        // all 32 bits, up to 0xFFFFFFFF. Two statements keep the order of the draws fixed.
        const uint32_t first = uint32_t(rng.Int(0, 0x7FFFFFFF)) * 2u;
        const uint32_t second = uint32_t(rng.Int(0, 1));
        image.SetPixel(x, y, first + second);
      }
    // Starts with another size and format, both of which the copy has to replace.
    QImage bitmap(5, 5, QImage::Format_ARGB32);
    CopyImage32ToBitmap(bitmap, image);
    ASSERT_EQ(bitmap.width(), image.Width());
    ASSERT_EQ(bitmap.height(), image.Height());
    EXPECT_EQ(bitmap.depth(), 24);
    // Colours are expected unchanged even under low alpha; unlike the PNG preview, the copy does
    // not blend with white.
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x)
        ASSERT_EQ(Rgb(bitmap, x, y), image.GetPixel(x, y) & 0xFFFFFFu);
  }
}

// Valid files of every previewed kind, then cut short, with bytes flipped
// and with size fields blown up: whatever the picture, no message and no
// crash (the sanitizers watch the reads).
TEST_F(PreviewReference, DamagedFilesNeverRaiseAMessage) {
  CMangaEngine doc(nullptr, &system);
  doc.NewCanvas(90, 60, kLayer32);
  doc.GetLayer(0)->GetTile32().FillAll(0xFF336699u);
  CImage32 image(40, 30);
  // The exclusive or changes only alpha, which falls from 255 at x = 0 to 177 at x = 39, so the
  // PNG holds partly transparent pixels.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) image.SetPixel(x, y, Pattern(x, y) ^ uint32_t(x << 25));
  CImageTile32 tiles;
  tiles.Resize(40, 30);
  tiles.FillAll(0xFF102030u);
  ASSERT_TRUE(WritePackedDocument(doc, dir / "v.kvp", nullptr));
  ASSERT_TRUE(WritePng32(dir / "v.png", image, nullptr));
  ASSERT_TRUE(
      WritePsdDocument(dir / "v.psd", doc, TSaveOptions(), &image, EncodeJpegQuality90, nullptr));
  ASSERT_TRUE(WriteBmpTile32(tiles, dir / "v.bmp", 72, nullptr));
  ASSERT_TRUE(SaveJpegFile(&image, dir / "v.jpg", 80));
  std::vector<std::pair<std::string, std::string>> originals;
  for (const char* ext : {"kvp", "png", "psd", "bmp", "jpg"}) {
    originals.emplace_back(ext, TempDir::ReadText(dir / (std::string("v.") + ext)));
    // An intact file has to preview first, or the damaged copies would prove nothing about its
    // reader.
    EXPECT_FALSE(Preview(dir / (std::string("v.") + ext)).isNull()) << ext;
  }

  refrandom::Rng rng(5315);
  for (int c = 0; c < refrandom::Cases(400); ++c) {
    // Cases take the five kinds in turn: case 0 is kvp, case 4 is jpg, case 5 is kvp again.
    const auto& [ext, bytes] = originals[size_t(c) % originals.size()];
    std::string damaged = bytes;
    switch (rng.Int(0, 2)) {
      case 0:
        // The new length is below the original one and may be 0, which leaves an empty file.
        damaged.resize(size_t(rng.Int(0, int(bytes.size()) - 1)));
        break;
      case 1:
        // One to eight single-bit flips; two can hit the same bit and cancel out.
        for (int n = rng.Int(1, 8); n > 0; --n)
          damaged[size_t(rng.Int(0, int(damaged.size()) - 1))] ^= char(1 << rng.Int(0, 7));
        break;
      default: {
        // A size, count or offset field made huge or odd.
        const size_t at = size_t(rng.Int(0, std::min(int(damaged.size()) - 4, 400)));
        // The offset is at most 400 and at most four below the size, so the write stays near the
        // start and inside the data. All ones reads as -1 in a signed field and as the maximum in
        // an unsigned one.
        const uint32_t value = rng.Chance(0.5) ? 0xFFFFFFFFu : uint32_t(rng.Int(0, 0x7FFFFFFF));
        // Bytes go low first, so 0x12345678 is stored as 78 56 34 12; a big-endian reader, as for
        // PNG or PSD, sees the value reversed.
        for (int k = 0; k < 4; ++k) damaged[at + size_t(k)] = char(value >> (8 * k));
      }
    }
    const std::string path = dir / ("d." + ext);
    TempDir::Write(path, damaged);
    const QImage picture = Preview(path);
    // Damage may leave a readable picture, so null is not required, but a picture that is returned
    // must have an area.
    if (!picture.isNull()) {
      EXPECT_GT(picture.width() * picture.height(), 0) << c << " " << ext;
    }
    // Stops at the first message, so the case number and extension printed belong to the file that
    // raised it.
    ASSERT_EQ(headless.messageBox.Calls().size(), 0u) << c << " " << ext;
  }
}

}  // namespace
}  // namespace gesk
